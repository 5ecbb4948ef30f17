// Days of a player's life as whole-program runs: the game binary against a backend in
// process, started on given days (--today) with a saved profile, driven by scripts.
#include <gtest/gtest.h>

#ifdef SNAPOPEN_SERVER_BINARY

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "e2e/Backend.h"
#include "player/HeldServer.h"

namespace {

namespace fs = std::filesystem;

using SnapOpen::testing::ProcessResult;

class PlayerDaysRunTest : public SnapOpen::testing::BackendRunTest {
 protected:
  std::string env;  // put before the game's command

  // A player past the intro and its tutorial whose calendar has paid `rewardsTaken`
  // days, the last on `lastDay`.
  void SaveProfile(const fs::path& data, int rewardsTaken, const std::string& lastDay) {
    fs::create_directories(data);
    auto entry = [](const char* type, nlohmann::json value) { return nlohmann::json{{"type", type}, {"value", value}}; };
    nlohmann::json prefs = {{"showIntro", entry("int", 0)},
                            {"showTutorial", entry("int", 0)},
                            {"dailyRewardNum", entry("int", rewardsTaken - 1)},
                            {"lastDailyReward", entry("string", lastDay)}};
    std::ofstream(data / "prefs.json") << prefs.dump(1);
  }

  ProcessResult Game(const fs::path& data, const std::string& size, const std::string& today,
                     const std::string& script, const std::string& backendArgs = "") {
    const fs::path file = data / "script.txt";
    std::ofstream(file) << script;
    backend.SetDate(today);
    return SnapOpen::testing::RunCommand(
        "cd '" + data.string() + "' && " + env + std::string(SNAPOPEN_BINARY) + " --headless --log-level debug --size " +
        size + " " + (backendArgs.empty() ? "--backend " + backend.url() : backendArgs) + " --data-dir '" +
        data.string() + "' --today " + today + " --seed 3 --input '" + file.string() + "'");
  }

  nlohmann::json Player() {
    auto players = nlohmann::json::parse(backend.Admin("player list --json").output);
    if (players.size() != 1u) return {};
    return nlohmann::json::parse(backend.Admin("player show " + std::string(players[0]["playerId"]) + " --json").output);
  }
};

struct Pixel {
  int r = 0, g = 0, b = 0;
};

// The colour at canvas units (x right, y up from the canvas centre) of a picture of a
// window `size` big, the 1080 x 1920 canvas letterboxed in it.
Pixel At(const fs::path& png, SDL_Point size, float x, float y) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  const float scale = std::min(size.x / 1080.f, size.y / 1920.f);
  const int px = static_cast<int>(size.x / 2.f + x * scale), py = static_cast<int>(size.y / 2.f - y * scale);
  const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + py * rgba->pitch + px * 4;
  Pixel pixel{p[0], p[1], p[2]};
  SDL_FreeSurface(rgba);
  return pixel;
}

TEST_F(PlayerDaysRunTest, TheDayFiveHatCollectedOverARunningGameIsRevealedAndTheGameGoesOn) {
  for (const SDL_Point size : {SDL_Point{540, 960}, SDL_Point{1280, 720}}) {
    const std::string sizeText = std::to_string(size.x) + "x" + std::to_string(size.y);
    SCOPED_TRACE(sizeText);
    const fs::path data = dir / sizeText;
    SaveProfile(data, 4, "2027-01-07");
    // The account, made days before the hat day comes.
    ASSERT_EQ(Game(data, sizeText, "2027-01-04", "0.0 wait Local Lock\n1.0 quit\n").status, 0);
    // The calendar opens over the game that the start began; the reveal comes when the
    // backend has granted the hat.
    ProcessResult run = Game(data, sizeText, "2027-01-08",
                             "0.0 wait Collect Day 5\n"
                             "3.0 click Collect Day 5\n"  // once the game's cover has lifted
                             "3.0 wait Open Button\n"
                             "4.0 screenshot closed.png\n"
                             "4.2 tap 540 980\n"  // the prize lock, where it stands on the canvas
                             "4.2 wait Reveal Equip Button\n"
                             "5.5 click Reveal Equip Button\n"
                             "7.0 key Space\n"  // the dial starts
                             "7.3 key Space\n"  // off the goal
                             "9.0 quit\n");
    ASSERT_EQ(run.status, 0) << run.output;

    // The closed prize lock, about 400 canvas units wide, purple from side to side.
    for (float x : {-150.f, 0.f, 150.f}) {
      const Pixel p = At(data / "closed.png", size, x, -230.f);
      EXPECT_GT(p.b, 150) << "no prize lock at x " << x;
      EXPECT_LT(p.r, p.b) << "no prize lock at x " << x;
    }
    EXPECT_NE(run.output.find("Classic level 1 lost"), std::string::npos) << "the game did not go on:\n" << run.output;
    std::ifstream prefs(data / "prefs.json");
    const auto saved = nlohmann::json::parse(prefs);
    EXPECT_EQ(saved["currentHat"]["value"], "rocket_hat");
  }
}

TEST_F(PlayerDaysRunTest, EventsOfAnOfflineRunAreSentByTheNextRunOnlineOnceEach) {
  const fs::path data = dir / "player";
  SaveProfile(data, 1, "2027-01-08");
  // Offline: a round lost, the game quit with its events queued.
  ProcessResult offline = Game(data, "108x192", "2027-01-08",
                               "0.0 wait Local Lock\n"
                               "2.5 key Space\n"
                               "2.8 key Space\n"
                               "5.0 quit\n",
                               "--offline");
  ASSERT_EQ(offline.status, 0) << offline.output;
  ASSERT_NE(offline.output.find("Classic level 1 lost"), std::string::npos) << offline.output;
  // Online the next day: the game is left to run a moment, then quit, twice.
  for (const char* day : {"2027-01-09", "2027-01-09"}) {
    ProcessResult online = Game(data, "108x192", day, "0.0 wait Local Lock\n3.0 quit\n");
    ASSERT_EQ(online.status, 0) << online.output;
  }
  const auto player = Player();
  ASSERT_FALSE(player.is_null());
  const auto events =
      nlohmann::json::parse(backend.Admin("events list --player " + std::string(player["playerId"]) + " --json").output);
  int failed = 0;
  for (const auto& event : events) failed += event["name"] == "level_failed";
  EXPECT_EQ(failed, 1) << events.dump(1);
}

TEST_F(PlayerDaysRunTest, AHeadlessStartWaitsForABackendThatAnswersLate) {
  const fs::path data = dir / "player";
  SaveProfile(data, 1, "2027-01-08");
  // The login reaches the backend only after a moment of real time, however few frames
  // a headless run has drawn by then.
  SnapOpen::testing::HeldServer late;
  const auto upstream = static_cast<std::uint16_t>(std::stoi(backend.url().substr(backend.url().rfind(':') + 1)));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    late.Release(upstream);
  });
  ProcessResult run = Game(data, "108x192", "2027-01-08", "0.0 wait Local Lock\n2.0 quit\n",
                           "--backend http://127.0.0.1:" + std::to_string(late.port()));
  release.join();
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("playing offline"), std::string::npos) << run.output;
  EXPECT_FALSE(Player().is_null()) << "the login never reached the backend";
}

// A player's first week, seven starts on seven days, online and offline mixed: every
// calendar day collected, a hat bought for stars, a battle-pass tier for gems, the day-5
// hat over a running game, a reward event, one share. At the end the backend holds what
// the screens counted.
TEST_F(PlayerDaysRunTest, AFirstWeekOnlineAndOfflineEndsWithTheBackendHoldingWhatTheScreensCounted) {
  const fs::path data = dir / "player";
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << R"({"showIntro": {"type": "int", "value": 0},
                                           "showTutorial": {"type": "int", "value": 0}})";
  // Sharing opens the browser: a stand-in notes the link instead.
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" >> \"" << (dir / "opened.txt").string() << "\"\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  env = "PATH='" + bin.string() + "':\"$PATH\" ";
  const std::string online = "--backend " + backend.url(), offline = "--offline";
  const std::string loseARound = "3.5 key Space\n3.8 key Space\n";

  struct Day {
    const char* date;
    std::string args;
    std::string script;
  };
  const Day firstDays[] = {
      {"2027-01-04", online,
       "0.0 wait Collect Day 1\n3.0 click Collect Day 1\n" + loseARound +
           "6.0 click Menu Button\n6.0 wait Buy Hat\n7.5 click Buy Hat\n7.5 wait Open Button\n"
           "8.5 click Open Button\n8.5 wait Reveal Equip Button\n10.0 click Reveal Equip Button\n11.5 quit\n"},
      {"2027-01-05", offline, "0.0 wait Collect Day 2\n3.0 click Collect Day 2\n" + loseARound + "6.0 quit\n"},
  };
  for (const Day& day : firstDays) {
    ProcessResult run = Game(data, "540x960", day.date, day.script, day.args);
    ASSERT_EQ(run.status, 0) << day.date << "\n" << run.output;
  }
  const auto player = Player();
  ASSERT_FALSE(player.is_null());
  const std::string id = player["playerId"];
  // Gems as multiplayer placings would pay them.
  ASSERT_EQ(backend.Admin("player grant " + id + " GM 150 --reason e2e --json").status, 0);
  const Day laterDays[] = {
      {"2027-01-06", online,
       "0.0 wait Collect Day 3\n3.0 click Collect Day 3\n" + loseARound +
           "6.0 click Menu Button\n6.0 wait Pass Button\n8.0 click Pass Button\n8.0 wait Tier 3\n9.0 click Tier 3\n"
           "10.0 click Unlock Button\n10.0 wait Open Button\n11.0 click Open Button\n"
           "11.0 wait Reveal Equip Button\n12.5 click Reveal Equip Button\n14.0 quit\n"},
      {"2027-01-07", offline, "0.0 wait Collect Day 4\n3.0 click Collect Day 4\n" + loseARound + "6.0 quit\n"},
      {"2027-01-08", online,
       "0.0 wait Collect Day 5\n3.0 click Collect Day 5\n3.0 wait Open Button\n4.0 click Open Button\n"
       "4.0 wait Reveal Equip Button\n5.5 click Reveal Equip Button\n7.0 key Space\n7.3 key Space\n9.0 quit\n"},
      // Level 4 won makes level 5 the first reach of a fifth level: the reward event,
      // which the autoplayer opens a prize of and leaves.
      {"2027-01-09", online + " --autoplay --mode Classic --level 4",
       "0.0 wait Local Lock\n0.0 wait Prize Lock Button\n12.0 quit\n"},
      {"2027-01-10", online + " --autoplay --mode Classic",
       "0.0 wait Twitter Button\n0.5 click Twitter Button\n4.0 quit\n"},
  };
  std::string lastDay;
  for (const Day& day : laterDays) {
    ProcessResult run = Game(data, "540x960", day.date, day.script, day.args);
    ASSERT_EQ(run.status, 0) << day.date << "\n" << run.output;
    lastDay = run.output;
  }

  std::ifstream prefsFile(data / "prefs.json");
  const auto prefs = nlohmann::json::parse(prefsFile);
  const auto shown = Player();
  EXPECT_EQ(shown["balances"]["SR"], prefs["displayStars"]["value"]);
  EXPECT_EQ(shown["balances"]["GM"], prefs["displayGems"]["value"]);
  EXPECT_EQ(shown["balances"]["GM"], 100);
  EXPECT_EQ(shown["ledgerSums"], shown["balances"]);
  EXPECT_GE(prefs["displayStars"]["value"].get<int>(), 700) << "750 + 100 + 100 + 250 stars, less one 500-star hat";
  std::map<std::string, std::string> levels;
  for (const auto& item : shown["items"])  // the highest level held of each hat
    levels[item["itemId"]] = std::max(levels[item["itemId"]], item["customData"].value("hatLevel", std::string()));
  EXPECT_EQ(levels["pirate_hat"], "2");
  EXPECT_TRUE(levels.count("rocket_hat"));
  // The 500-star hat is drawn at random: it may be one of the others again.
  EXPECT_GE(shown["items"].size(), 3u) << "the hat bought for stars is missing";
  EXPECT_EQ(prefs["currentHat"]["value"], "rocket_hat");
  EXPECT_EQ(prefs["dailyRewardNum"]["value"], 4);
  std::ifstream opened(dir / "opened.txt");
  const std::string links((std::istreambuf_iterator<char>(opened)), std::istreambuf_iterator<char>());
  // The share names the level the round before it beat.
  std::smatch won;
  ASSERT_TRUE(std::regex_search(lastDay, won, std::regex("Classic level ([0-9]+) won"))) << lastDay;
  EXPECT_NE(links.find("I%20just%20beat%20level%20" + won[1].str() + "%20on%20Classic"), std::string::npos) << links;
}

}  // namespace

#endif  // SNAPOPEN_SERVER_BINARY
