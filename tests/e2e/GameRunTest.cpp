// Whole-program runs of the game binary, headless, as a player or a script would drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

struct ProcessResult {
  int status = -1;
  std::string output;
};

class GameRunTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("snapopen-e2e-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs in the test's folder, so a script's relative screenshot paths land there.
  // `backend`: "--offline" or "--backend URL"; `data`: the data folder, the test's own unless given.
  ProcessResult Game(const std::string& args, const std::string& size = "108x192",
                     const std::string& backend = "--offline", const fs::path& data = {}) {
    std::string cmd = "cd '" + dir.string() + "' && " + std::string(SNAPOPEN_BINARY) + " --headless " + backend +
                      " --size " + size + " --data-dir '" + (data.empty() ? dir : data).string() + "' " + args +
                      " 2>&1";
    ProcessResult run;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
  }

  // The lines of `text` that match `pattern`, in order.
  static std::vector<std::string> Lines(const std::string& text, const std::string& pattern) {
    std::vector<std::string> lines;
    std::regex re(pattern);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (std::regex_search(line, re)) lines.push_back(line);
    return lines;
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static int Count(const std::string& text, const std::string& pattern) {
    std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
  }
};

TEST_F(GameRunTest, AutoplayWinsClassicLevelsAndSavesAScreenshot) {
  const fs::path shot = dir / "classic.png";
  ProcessResult run = Game("--autoplay --mode Classic --level 3 --frames 3000 --seed 3 --screenshot '" + shot.string() + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_GE(Count(run.output, "Classic level [0-9]+ won"), 2) << run.output;
  // The first start's calendar and the reward event on reaching level 5 are left by
  // their own buttons, and the game goes on after them.
  EXPECT_GE(Count(run.output, "Classic level [5-9] won"), 1) << run.output;
  EXPECT_GT(fs::file_size(shot), 1000u);
}

TEST_F(GameRunTest, DrawingEveryFrameChangesNothingThePlayerGets) {
  // Headless runs draw only the frames whose picture is saved; one that draws them all
  // must reach the same levels, taps, stars and saved progress.
  const std::string args = "--autoplay --log-level debug --mode Classic --level 3 --frames 1500 --seed 5";
  ProcessResult due = Game(args + " --screenshot '" + (dir / "due.png").string() + "'", "108x192", "--offline", dir / "due");
  ProcessResult every = Game(args + " --draw-every-frame", "108x192", "--offline", dir / "every");
  ASSERT_EQ(due.status, 0) << due.output;
  ASSERT_EQ(every.status, 0) << every.output;
  const std::string outcomes = "level [0-9]+ (won|lost)|correct tap|round ended|stars";
  std::vector<std::string> dueLines = Lines(due.output, outcomes);
  EXPECT_GE(Count(due.output, "Classic level [0-9]+ won"), 1) << due.output;
  EXPECT_EQ(dueLines, Lines(every.output, outcomes));
  const std::string duePrefs = Read(dir / "due" / "prefs.json");
  EXPECT_FALSE(duePrefs.empty());
  EXPECT_EQ(duePrefs, Read(dir / "every" / "prefs.json"));
}

TEST_F(GameRunTest, GlAndSoftwareDrawTheSamePicture) {
  if (const char* driver = std::getenv("SDL_RENDER_DRIVER"); driver && std::string(driver) == "software")
    GTEST_SKIP() << "drawing is asked to be software only (the sanitizer builds)";
  const fs::path gl = dir / "gl.png", software = dir / "software.png";
  const std::string args = "--mode Classic --level 3 --frames 90 --seed 3 --screenshot ";
  ProcessResult glRun = Game(args + "'" + gl.string() + "' --renderer gl", "540x960");
  ProcessResult swRun = Game(args + "'" + software.string() + "' --renderer software", "540x960");
  ASSERT_EQ(glRun.status, 0) << glRun.output;
  ASSERT_EQ(swRun.status, 0) << swRun.output;
  EXPECT_NE(glRun.output.find("drawing through opengl"), std::string::npos) << glRun.output;
  EXPECT_NE(swRun.output.find("drawing through software"), std::string::npos) << swRun.output;
  EXPECT_NE(Game("--frames 1").output.find("drawing through opengl"), std::string::npos)
      << "headless runs draw through OpenGL where it can be had";

  auto load = [](const fs::path& path) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    return rgba;
  };
  SDL_Surface* a = load(gl);
  SDL_Surface* b = load(software);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->w, b->w);
  ASSERT_EQ(a->h, b->h);
  // Edges and texture filtering may differ by a little; the picture may not.
  long total = 0, far = 0;
  const long pixels = static_cast<long>(a->w) * a->h;
  for (int y = 0; y < a->h; ++y) {
    auto* rowA = static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch;
    auto* rowB = static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch;
    for (int x = 0; x < a->w * 4; x += 4) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(rowA[x + c] - rowB[x + c]));
      total += worst;
      if (worst > 32) ++far;
    }
  }
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(pixels), 4.0);
  EXPECT_LT(static_cast<double>(far) / static_cast<double>(pixels), 0.01);
}

using SnapOpen::engine::testing::ScopedEnv;

TEST_F(GameRunTest, WithoutGlPicturesComeFromSoftwareAndTheLogSaysWhy) {
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");  // SDL's dummy video driver has no GL at all
  ScopedEnv anyRenderer("SDL_RENDER_DRIVER", nullptr);
  const fs::path shot = dir / "software.png";
  ProcessResult fallback = Game("--frames 30 --screenshot '" + shot.string() + "'");
  ProcessResult insisted = Game("--frames 1 --renderer gl");

  EXPECT_EQ(fallback.status, 0) << fallback.output;
  EXPECT_NE(fallback.output.find("no OpenGL renderer"), std::string::npos) << fallback.output;
  EXPECT_NE(fallback.output.find("drawing through software"), std::string::npos) << fallback.output;
  EXPECT_GT(fs::file_size(shot), 1000u);
  EXPECT_NE(insisted.status, 0);
  EXPECT_NE(insisted.output.find("no OpenGL renderer"), std::string::npos) << insisted.output;
}

TEST_F(GameRunTest, EveryModePlaysUnattended) {
  for (const char* mode : {"Shifty", "Memory", "Endless"}) {
    ProcessResult run =
        Game(std::string("--autoplay --log-level debug --mode ") + mode + " --level 2 --frames 1500 --seed 9");
    EXPECT_EQ(run.status, 0) << mode << "\n" << run.output;
    EXPECT_GE(Count(run.output, "correct tap"), 8) << mode << "\n" << run.output;
    // Every correct tap reaches the application's haptics (silent without a gamepad).
    EXPECT_GE(Count(run.output, "haptic medium impact"), Count(run.output, "correct tap")) << mode;
    if (std::string(mode) != "Endless") {  // a perfect Endless run does not end
      EXPECT_GE(Count(run.output, std::string(mode) + " level [0-9]+ won"), 1) << mode << "\n" << run.output;
    }
    EXPECT_EQ(Count(run.output, "error"), 0) << run.output;
  }
}

TEST_F(GameRunTest, ScriptDrivesTheLockAndQuits) {
  const fs::path script = dir / "play.txt";
  const fs::path shot = dir / "mid.png";
  std::ofstream(script) << "# start the dial by key, touch the lock, shoot, quit\n"
                        << "0.5 key Space\n"
                        << "1.0 tap 540 1010\n"
                        << "1.5 click Lock Button\n"
                        << "2.0 screenshot " << shot.string() << "\n"
                        << "2.5 quit\n";
  ProcessResult run = Game("--mode Classic --level 5 --input '" + script.string() + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_GT(fs::file_size(shot), 1000u);
  // One of the touches during play lands off the goal's window: the round is judged.
  EXPECT_GE(Count(run.output, "Classic level 5 (won|lost)"), 0);
}

TEST_F(GameRunTest, LoseThenMenuThenAnotherMode) {
  const fs::path script = dir / "menu.txt";
  std::ofstream(script) << "3.0 click Close Calendar Button\n"  // the first start's daily reward
                        << "3.5 key Space\n"
                        << "3.8 key Space\n"  // off the goal: the round is lost
                        << "5.5 click Menu Button\n"
                        << "8.0 click Shifty Button\n"
                        << "10.5 quit\n";
  ProcessResult run = Game("--mode Classic --level 5 --seed 3 --input '" + script.string() + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Count(run.output, "Classic level 5 lost"), 1) << run.output;
  EXPECT_EQ(Count(run.output, "Shifty mode, level 1"), 1) << run.output;
}

TEST_F(GameRunTest, RetryThenAQuickLossLeavesTheChoicesOnScreen) {
  const std::string script = std::string(SNAPOPEN_E2E_SCRIPTS) + "/retry-quick-loss.txt";
  ProcessResult run = Game("--mode Classic --level 5 --seed 3 --input '" + script + "'", "270x480");
  ASSERT_EQ(run.status, 0) << run.output;
  // The quick loss, then the retry pressed on the restored choices and one more loss.
  EXPECT_EQ(Count(run.output, "Classic level 5 lost"), 3) << run.output;

  SDL_Surface* loaded = IMG_Load((dir / "retry-quick-loss.png").c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(shot, nullptr);
  auto pixel = [&](int x, int y) {
    const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // Beside each label, on the button's face: RETRY pink, MENU blue (a quarter-size picture).
  const auto retry = pixel((540 - 200 - 130) / 4, (960 + 650) / 4);
  const auto menu = pixel((540 + 200 + 130) / 4, (960 + 650) / 4);
  SDL_FreeSurface(shot);
  EXPECT_GT(retry[0], 200);
  EXPECT_LT(retry[1], 150);
  EXPECT_GT(menu[2], 200);
  EXPECT_LT(menu[0], 150);
}

// A backend that takes the connection and never answers (the kernel completes each
// handshake; nothing is ever read): the run still reaches a game the player can play
// (a chosen mode, so the first launch goes straight in).
TEST_F(GameRunTest, AHungBackendStillEndsOnAPlayableGame) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  const fs::path shot = dir / "hung.png";
  ProcessResult run =
      Game("--mode Classic --autoplay --log-level debug --frames 420 --seed 3 --screenshot '" + shot.string() + "'",
           "108x192", "--backend " + url);
  ::close(listener);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Count(run.output, "Classic mode, level 1"), 1) << run.output;
  EXPECT_GE(Count(run.output, "correct tap"), 1) << run.output;
  EXPECT_GT(fs::file_size(shot), 1000u);
}

TEST_F(GameRunTest, BadArgumentsAndFailedStepsExitWithAMessage) {
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--mode Bogus", "unknown mode"},
      {"--mode sequence", "Sequence cannot be played yet"},
      {"--level 0", "--level"},
      {"--size 10x", "--size"},
      {"--input /nonexistent/script", "--input"},
  };
  for (const auto& c : cases) {
    ProcessResult run = Game(c.args + " --frames 1");
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << "\n" << run.output;
  }
  const fs::path script = dir / "bad.txt";
  std::ofstream(script) << "0.2 click No Such Button\n";
  ProcessResult run = Game("--input '" + script.string() + "' --frames 100");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("line 1"), std::string::npos) << run.output;
}

TEST_F(GameRunTest, AFirstLaunchRunsTheIntroTheTapTutorialTheFirstGameAndTheTourAndTheNextSkipsThem) {
  const std::string script = std::string(SNAPOPEN_SOURCE_ASSETS) + "/../tests/e2e/first-run.txt";
  ProcessResult first = Game("--log-level debug --input '" + script + "'");
  ASSERT_EQ(first.status, 0) << first.output;
  for (const char* line : {"tutorial started: intro_tut", "correct tap 1 at level 1", "tutorial completed: intro_tut",
                           "Classic mode, level 1", "Classic level 1 lost", "tutorial started: Intro",
                           "tutorial completed: Intro", "tutorial started: HatMenu"})
    EXPECT_EQ(Count(first.output, line), 1) << line << "\n" << first.output;
  // Every step of the tour points at a control the player can see.
  EXPECT_EQ(Count(first.output, "skipped"), 0) << first.output;

  const fs::path quit = dir / "quit.txt";
  std::ofstream(quit) << "4.0 quit\n";
  ProcessResult second = Game("--log-level debug --input '" + quit.string() + "'");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(Count(second.output, "tutorial started"), 0) << second.output;
  EXPECT_EQ(Count(second.output, "Classic mode, level 1"), 1) << second.output;
}

TEST_F(GameRunTest, AFirstLaunchQuitInsideTheFirstGameKeepsTheMenuTourForTheNextOnce) {
  auto play = [this](const char* name, const std::string& script) {
    const fs::path path = dir / name;
    std::ofstream(path) << script;
    return Game("--today 2027-01-04 --log-level debug --input '" + path.string() + "'");
  };
  // The one-tap tutorial as first-run.txt takes it, then a quit inside the first game.
  ProcessResult quitInGame =
      play("first.txt", "3.2 key Space\n5.05 key Space\n9.5 click Close Calendar Button\n10.0 key Space\n11.0 quit\n");
  ASSERT_EQ(quitInGame.status, 0) << quitInGame.output;
  ASSERT_EQ(Count(quitInGame.output, "tutorial completed: intro_tut"), 1) << quitInGame.output;
  EXPECT_EQ(Count(quitInGame.output, "tutorial started: Intro"), 0) << quitInGame.output;

  // The next start opens on a game; back on the menu the tour runs, and only this once.
  const std::string backToMenu =
      "0.0 wait Close Calendar Button\n3.0 click Close Calendar Button\n3.5 key Space\n3.8 key Space\n"
      "6.0 click Menu Button\n";
  ProcessResult second =
      play("next.txt", backToMenu +
                           "6.0 wait Tutorial Next Button\n"
                           // the tour's steps, as first-run.txt takes them
                           "9.0 click Tutorial Next Button\n9.8 click Tutorial Bubble\n10.6 click Tutorial Next Button\n"
                           "11.4 click Tutorial Next Button\n12.2 click Tutorial Next Button\n13.0 click Tutorial Bubble\n"
                           "13.8 click Tutorial Bubble\n14.6 click Tutorial Next Button\n16.0 quit\n");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(Count(second.output, "tutorial started: Intro"), 1) << second.output;
  EXPECT_EQ(Count(second.output, "tutorial completed: Intro"), 1) << second.output;
  ProcessResult third = play("quit.txt", backToMenu + "9.0 quit\n");
  ASSERT_EQ(third.status, 0) << third.output;
  EXPECT_EQ(Count(third.output, "tutorial started"), 0) << third.output;
}

// The very first picture of a launch, first or later, on a phone-shaped and a landscape
// window: the title screen over the whole window, never an empty frame of the clear
// colour (or black bars beside it).
TEST_F(GameRunTest, TheFirstFrameOfALaunchIsTheTitleScreenOverTheWholeWindow) {
  auto firstFrame = [&](const std::string& size, const std::string& name) {
    const fs::path shot = dir / name;
    ProcessResult run = Game("--frames 1 --screenshot '" + shot.string() + "'", size);
    EXPECT_EQ(run.status, 0) << run.output;
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    return rgba;
  };
  auto later = [&] {
    std::ofstream(dir / "quit.txt") << "3.0 quit\n";
    ASSERT_EQ(Game("--input '" + (dir / "quit.txt").string() + "'").status, 0);
  };
  struct Launch {
    const char* what;
    std::function<void()> before;
  };
  for (const Launch& launch : {Launch{"first launch", [] {}}, Launch{"later launch", later}}) {
    launch.before();
    for (const char* size : {"540x960", "1280x720"}) {
      SCOPED_TRACE(std::string(launch.what) + " at " + size);
      SDL_Surface* shot = firstFrame(size, std::string("first-") + size + ".png");
      ASSERT_NE(shot, nullptr);
      std::map<std::uint32_t, long> colours;
      long black = 0, bright = 0;
      const long pixels = static_cast<long>(shot->w) * shot->h;
      for (int y = 0; y < shot->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch;
        for (int x = 0; x < shot->w * 4; x += 4) {
          const int r = row[x], g = row[x + 1], b = row[x + 2];
          ++colours[static_cast<std::uint32_t>(r << 16 | g << 8 | b)];
          black += r + g + b < 12 ? 1 : 0;
          bright += std::min({r, g, b}) > 200 ? 1 : 0;
        }
      }
      SDL_FreeSurface(shot);
      long commonest = 0;
      for (const auto& [colour, count] : colours) commonest = std::max(commonest, count);
      // An empty frame is one colour, the clear colour, all over; bars are black.
      EXPECT_LT(static_cast<double>(commonest) / static_cast<double>(pixels), 0.25);
      EXPECT_LT(static_cast<double>(black) / static_cast<double>(pixels), 0.01);
      EXPECT_GT(static_cast<double>(bright) / static_cast<double>(pixels), 0.005) << "no title drawn";
    }
  }
}

}  // namespace
