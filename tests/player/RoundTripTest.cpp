// A whole round trip: progress made in one start of the game shows in the operator's
// view of the player, and the next start on the same data folder reads it back.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include "app/AdminCommands.h"
#include "player/PlayerFixture.h"

namespace SnapOpen::testing {
namespace {

// `snapopen-server admin player show PLAYER_ID --json` against the test's store.
nlohmann::json AdminPlayerShow(const std::string& storeUrl, const std::string& playerId) {
  server::ServerConfig config;
  CLI::App app;
  server::ServerConfig::AddServerOptions(app, config);
  server::AdminCommands admin(app, config);
  std::vector<std::string> words{"snapopen-server", "admin", "player", "show", playerId, "--json", "--db", storeUrl};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  app.parse(static_cast<int>(argv.size()), argv.data());
  ::testing::internal::CaptureStdout();
  const int status = admin.Run();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << out;
  return nlohmann::json::parse(out, nullptr, false);
}

class RoundTripTest : public PlayerFixture {};

TEST_F(RoundTripTest, ProgressReachesTheBackendAndComesBackOnTheNextStart) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  const std::string playerId = *BackendMethods::backendPlayerId;
  player->UpdateHighScore(GameMode::Sequence, 12);
  player->AddStars(35);
  Inventory();

  const auto shown = AdminPlayerShow("sqlite:" + (dir / "store.db").string(), playerId);
  ASSERT_TRUE(shown.is_object());
  EXPECT_EQ(shown["balances"]["SR"], 35);
  EXPECT_EQ(shown["ledgerSums"]["SR"], 35);
  EXPECT_EQ(shown["userData"]["currentLevels"], R"({"values":[1,1,1,12,1]})");

  engine.reset();
  std::filesystem::remove(dataDir / "prefs.json");  // only the device id is left to find the account by
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_EQ(BackendMethods::backendPlayerId, playerId);
  EXPECT_FALSE(player->showIntroTutorial);
  EXPECT_EQ(player->currentLevels.values[static_cast<int>(GameMode::Sequence)], 12);
  EXPECT_EQ(player->displayStars, 35);
  EXPECT_EQ(starText->text, "35");
}

}  // namespace
}  // namespace SnapOpen::testing
