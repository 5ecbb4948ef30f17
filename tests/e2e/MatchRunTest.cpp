// One quick match end to end: three game processes against one backend play a ten-lock
// match. One never taps and is out at its first goal; the other two play every goal
// and tap wrong on seeing, one the first loss, the other the second. All three must
// count to the same start moment of the room's clock, show the same computer opponents
// and see the same locks go out in the same order at the same moments; afterwards the
// backend holds each player's points and gems for the placing that player's own screen
// showed.
#include <gtest/gtest.h>

#ifdef SNAPOPEN_SERVER_BINARY

#include <chrono>
#include <deque>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "e2e/Backend.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A sanitizer build runs each frame many times slower, so the race takes longer.
#ifdef __SANITIZE_ADDRESS__
constexpr int kSlowdown = 8;
#else
constexpr int kSlowdown = 1;
#endif

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first capture of `pattern` in each matching line of `text`, in order.
std::vector<std::string> Captures(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (std::smatch m; std::regex_search(line, m, re)) found.push_back(m[1]);
  return found;
}

// A game process whose output goes to a file.
struct Player {
  std::string role;
  fs::path data;
  fs::path log;
  pid_t pid = -1;

  std::string Output() const { return Read(log); }
  bool Logged(const std::string& pattern) const { return !Captures(Output(), pattern).empty(); }
  int Actor() const {
    const auto actors = Captures(Output(), R"(match start: .* actor (\d+))");
    return actors.empty() ? 0 : std::stoi(actors.front());
  }
  int Placing() const {
    const auto placings = Captures(Output(), R"(match (?:lost|won), placing (\d+))");
    return placings.empty() ? 0 : std::stoi(placings.front());
  }
};

class MatchRunTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("snapopen-e2e-match-" + std::to_string(::getpid()));
  SnapOpen::testing::Backend backend;
  std::deque<Player> players;  // stable references as players are added

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    backend.Start(dir);
  }
  void TearDown() override {
    for (Player& p : players) Stop(p);
    backend.Stop();
    fs::remove_all(dir);
  }

  Player& Launch(const std::string& role, std::vector<std::string> extra) {
    Player& p = players.emplace_back();
    p.role = role;
    p.data = dir / role;
    p.log = dir / (role + ".log");
    std::vector<std::string> args = {SNAPOPEN_BINARY, "--headless", "--size", "108x192", "--backend",
                                     backend.url(), "--data-dir", p.data.string(),
                                     "--mode", "Classic", "--quick-match", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    EXPECT_EQ(posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return p;
  }
  static void Stop(Player& p) {
    if (p.pid <= 0) return;
    ::kill(p.pid, SIGTERM);
    int status = 0;
    ::waitpid(p.pid, &status, 0);
    p.pid = -1;
  }
  static bool Within(std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  std::string Admin(const std::string& args) const { return backend.Admin(args).output; }
  std::string Report() const {
    std::string all;
    for (const Player& p : players) all += "--- " + p.role + "\n" + p.Output();
    return all;
  }
};

TEST_F(MatchRunTest, ThreePlayersStartTogetherSeeTheSameMatchAndArePaidTheirPlacings) {
  // Each loss follows the sight of the one before: "late" taps wrong once the silent
  // player's lock is out on its screen, "last" once two players' locks are. However fast
  // each process runs, the order is the script's.
  const fs::path late_script = dir / "late.txt";
  const fs::path last_script = dir / "last.txt";
  const std::string wrong_taps = "0.1 key Space\n0.15 key Space\n0.2 key Space\n";
  std::ofstream(late_script) << "0 wait Player Placing\n" << wrong_taps;
  std::ofstream(last_script) << "0 wait 2 Player Placing\n" << wrong_taps;
  Player& last = Launch("last", {"--autoplay", "--seed", "1", "--input", last_script.string()});
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  Player& silent = Launch("silent", {"--seed", "2"});
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  Player& late = Launch("late", {"--autoplay", "--seed", "3", "--input", late_script.string()});

  ASSERT_TRUE(Within(std::chrono::seconds(50 * kSlowdown), [&] {
    for (const Player& p : players)
      if (Captures(p.Output(), R"((eliminated actor \d+ placing))").size() < 3 || !p.Logged("match lost")) return false;
    return true;
  })) << Report();

  // The same start moment on the room's clock: every screen reads the one the server
  // stamped, and none starts before the count has run out. (How soon after it each starts
  // depends on when its process gets to run its next frame.)
  const auto stamped = Captures(last.Output(), R"(match start: starttime ([\d.]+))");
  ASSERT_EQ(stamped.size(), 1u);
  const double frame = 1.0 / 60.0;
  for (const Player& p : players) {
    EXPECT_EQ(Captures(p.Output(), R"(match start: starttime ([\d.]+))"), stamped) << p.role;
    const auto at = Captures(p.Output(), R"(match starts at ([\d.]+) on the room clock)");
    ASSERT_EQ(at.size(), 1u) << p.role;
    EXPECT_GE(std::stod(at[0]), std::stod(stamped[0]) + 10.0 - 1e-3) << p.role;
  }

  // The same computer opponents.
  const auto computers = Captures(last.Output(), R"(opponents: .*; computers: (.*))");
  ASSERT_EQ(computers.size(), 1u);
  EXPECT_EQ(std::count(computers[0].begin(), computers[0].end(), ','), 6) << computers[0];
  for (const Player& p : players) EXPECT_EQ(Captures(p.Output(), R"(opponents: .*; computers: (.*))"), computers) << p.role;

  // The same eliminations everywhere, players and computers alike, in the same order
  // with the same placings at the same moments of the room's clock.
  struct Out {
    std::string who, placing;
    double at;
  };
  auto outs = [](const Player& p) {
    std::vector<Out> found;
    const std::regex re(R"(eliminated (actor \d+|computer \S+) placing (\d+) at ([\d.]+))");
    std::istringstream in(p.Output());
    for (std::string line; std::getline(in, line);)
      if (std::smatch m; std::regex_search(line, m, re)) found.push_back({m[1], m[2], std::stod(m[3])});
    return found;
  };
  std::vector<std::vector<Out>> seen;
  std::size_t common = SIZE_MAX;
  for (const Player& p : players) {
    seen.push_back(outs(p));
    common = std::min(common, seen.back().size());
  }
  ASSERT_GE(common, 3u);
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t k = 0; k < common; ++k) {
      SCOPED_TRACE(players[i].role + " elimination " + std::to_string(k));
      EXPECT_EQ(seen[i][k].who, seen[0][k].who);
      EXPECT_EQ(seen[i][k].placing, seen[0][k].placing);
      EXPECT_NEAR(seen[i][k].at, seen[0][k].at, frame);
    }
  std::vector<std::string> humans;
  for (const Out& out : seen[0])
    if (out.who.starts_with("actor ")) humans.push_back(out.who.substr(6));
  EXPECT_EQ(humans, (std::vector<std::string>{std::to_string(silent.Actor()), std::to_string(late.Actor()),
                                               std::to_string(last.Actor())}))
      << Report();
  EXPECT_GT(silent.Placing(), late.Placing());
  EXPECT_GT(late.Placing(), last.Placing());

  // Each account holds the points and gems of its own placing, once the panels have paid.
  const Json info = Json::parse(Read(fs::path(SNAPOPEN_E2E_ASSETS) / "title-data" / "multiplayerInfo.json"));
  auto payout = [&](int placing) {
    for (const Json& row : info["payouts"])
      if (placing >= row["positions"]["x"].get<int>() && placing <= row["positions"]["y"].get<int>()) return row;
    return info["payouts"].back();
  };
  const Json list = Json::parse(Admin("player list --json"));
  ASSERT_EQ(list.size(), 3u);
  std::vector<Json> accounts(list.begin(), list.end());
  std::sort(accounts.begin(), accounts.end(), [](const Json& a, const Json& b) { return a["createdAt"] < b["createdAt"]; });
  for (std::size_t i = 0; i < players.size(); ++i) {
    SCOPED_TRACE(players[i].role);
    const Json row = payout(players[i].Placing());
    const std::string id = accounts[i]["playerId"];
    Json shown;
    EXPECT_TRUE(Within(std::chrono::seconds(10 * kSlowdown), [&] {
      shown = Json::parse(Admin("player show " + id + " --json"));
      return shown["statistics"].value("MultiplayerPoints", 0) == row["pointPayout"].get<int>() &&
             shown["balances"].value("GM", 0) == row["gemPayout"].get<int>();
    })) << shown.dump() << "\n" << Report();
  }
}

}  // namespace

#endif  // SNAPOPEN_SERVER_BINARY
