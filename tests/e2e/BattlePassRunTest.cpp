// The battle pass end to end: the game binary against a backend, gems granted with
// `snapopen-server admin`, a replay script that buys a tier, opens the reveal and equips
// the hat; the backend then holds the hat with its level and the gems are gone.
#include <gtest/gtest.h>

#ifdef SNAPOPEN_SERVER_BINARY

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/Backend.h"

namespace {

namespace fs = std::filesystem;

using SnapOpen::testing::ProcessResult;

class BattlePassRunTest : public SnapOpen::testing::BackendRunTest {
 protected:
  ProcessResult Game(const fs::path& script) {
    return SnapOpen::testing::RunCommand(std::string(SNAPOPEN_BINARY) + " --headless --size 108x192 --backend " +
               backend.url() + " --data-dir '" + (dir / "game").string() +
               "' --mode Classic --level 5 --seed 3 --input '" + script.string() + "'");
  }
  ProcessResult Admin(const std::string& args) { return backend.Admin(args); }
};

TEST_F(BattlePassRunTest, AScriptBuysATierWithGrantedGemsRevealsAndEquipsIt) {
  const fs::path first = dir / "first.txt";
  std::ofstream(first) << "5.0 quit\n";  // the new account's first run, its intro played
  ASSERT_EQ(Game(first).status, 0);
  auto players = nlohmann::json::parse(Admin("player list --json").output);
  ASSERT_EQ(players.size(), 1u);
  const std::string id = players[0]["playerId"];
  ASSERT_EQ(Admin("player grant " + id + " GM 150 --reason e2e --json").status, 0);

  const fs::path script = dir / "buy.txt";
  // The waits hold the script for the backend's answers, however slow they are.
  std::ofstream(script) << "0.0 wait Local Lock\n"  // the game starts once the login has answered
                        << "0.0 wait Close Calendar Button\n"  // the day's reward
                        << "2.5 click Close Calendar Button\n"  // once the game's cover has lifted
                        << "3.5 key Space\n"
                        << "3.8 key Space\n"  // off the goal: the round is lost
                        << "6.0 click No Thanks Button\n"  // level 5 online: the continue offer first
                        << "6.5 click Menu Button\n"
                        << "6.5 wait Pass Button\n"
                        << "9.0 click Pass Button\n"
                        << "9.0 wait Tier 3\n"
                        << "10.0 click Tier 3\n"
                        << "11.0 click Unlock Button\n"
                        << "11.0 wait Open Button\n"
                        << "11.5 click Open Button\n"
                        << "13.5 click Reveal Equip Button\n"
                        << "15.0 quit\n";
  ProcessResult run = Game(script);
  ASSERT_EQ(run.status, 0) << run.output;

  auto shown = nlohmann::json::parse(Admin("player show " + id + " --json").output);
  EXPECT_EQ(shown["balances"]["GM"], 100);
  EXPECT_EQ(shown["ledgerSums"]["GM"], 100);
  ASSERT_EQ(shown["items"].size(), 1u);
  EXPECT_EQ(shown["items"][0]["itemId"], "pirate_hat");
  EXPECT_EQ(shown["items"][0]["customData"]["hatLevel"], "2");
  EXPECT_EQ(shown["userData"]["currentBattleLock"], "3");
  std::ifstream prefs(dir / "game" / "prefs.json");
  const std::string stored((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
  EXPECT_NE(stored.find("pirate_hat"), std::string::npos) << "the equipped hat was not stored";
}

}  // namespace

#endif  // SNAPOPEN_SERVER_BINARY
