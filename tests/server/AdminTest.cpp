// `snapopen-server admin ...` as an operator runs it, against a store the server used.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "server/support/TestServer.h"

namespace SnapOpen::server {
namespace {

// Runs the admin command line as a child process on the database of a TestServer that has already
// taken requests, and judges it by exit status and printed text. Each test first puts state in
// through the server, then takes the database URL and passes it to Admin(), which returns a Run.
// With --json the output is parsed; otherwise it is searched for a phrase. Some tests read back
// over HTTP, to see that the server serves what the admin wrote.
struct Run {
  int status;
  std::string out;
};

// Arguments are fixed test strings and temporary paths without spaces or quotes.
Run Admin(const std::string& url, const std::string& args) {
  // Folding stderr into stdout lets the tests find error messages in the one pipe that popen
  // gives. It also means that a stray stderr line in a --json run would break the parse.
  const std::string command = std::string(SNAPOPEN_SERVER_BINARY) + " admin --db " + url + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // pclose waits for the child and returns a wait status, not the exit code: on Linux an exit code
  // of 1 arrives as 256. Hence the macros below.
  const int status = pclose(pipe);
  // A process ended by a signal has no exit code; -1 matches neither the 0 nor the 1 that the
  // tests compare with.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(AdminTest, ManagesTitleDataCatalogueAndPlayers) {
  TestServer server;
  auto player = server.PlayerWithStars("admin-device", 700);
  const std::string url = server.Database().Url();
  EXPECT_EQ(Admin(url, "player grant-hats " + player.playerId + " top_hat").status, 0);
  const auto folder = server.Database().Folder();

  // The unnamed stream is destroyed at the semicolon, which flushes and closes the file before the
  // next command opens it. A named stream could still hold the text in its buffer.
  std::ofstream(folder / "pass.json") << R"({"title": "Week 2", "week": 2, "locks": []})";
  std::ofstream(folder / "broken.json") << R"({"title": )";
  EXPECT_EQ(Admin(url, "title-data set currentBattlePass " + (folder / "pass.json").string()).status, 0);
  auto refused = Admin(url, "title-data set lockInfo " + (folder / "broken.json").string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("not valid JSON"), std::string::npos) << refused.out;
  // A payout table the server would pay from must be whole: valid JSON is not enough.
  std::ofstream(folder / "payouts.json") << R"({"maxPlayersPerRoom": 10, "payouts": [{"positions": {"x": 1}}]})";
  auto malformed = Admin(url, "title-data set multiplayerInfo " + (folder / "payouts.json").string());
  EXPECT_EQ(malformed.status, 1);
  // The row has x but no y, and the message must give the path to the faulty field, not just
  // refuse the document.
  EXPECT_NE(malformed.out.find("multiplayerInfo payouts[0].positions: \"y\" must be a whole number"), std::string::npos)
      << malformed.out;
  auto titles = player.client.Get("/api/v1/title-data").Json();
  // The refused file had one row, so six rows show that it replaced nothing. Title data holds JSON
  // as text, hence the second parse.
  EXPECT_EQ(nlohmann::json::parse(titles["multiplayerInfo"].get<std::string>())["payouts"].size(), 6u);
  EXPECT_EQ(nlohmann::json::parse(titles["currentBattlePass"].get<std::string>())["week"], 2);

  std::ofstream(folder / "catalog.json") << R"({"currencies": ["SR"], "statistics": [], "items": [{"itemId": "x"}]})";
  EXPECT_EQ(Admin(url, "catalog load " + (folder / "catalog.json").string()).status, 1);
  // Here --json stands before the command group and elsewhere after it; both places have to work.
  auto loaded = Admin(url, "--json catalog load " + std::string(SNAPOPEN_SERVER_ASSETS) + "/title-data/catalog.json");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(nlohmann::json::parse(loaded.out)["revision"], 2);

  auto list = Admin(url, "player list --json");
  // ASSERT stops the test here on failure, because parsing an error message as JSON would throw
  // and hide the output.
  ASSERT_EQ(list.status, 0) << list.out;
  EXPECT_EQ(nlohmann::json::parse(list.out)[0]["playerId"], player.playerId);
  auto show = Admin(url, "player show " + player.playerId + " --json");
  ASSERT_EQ(show.status, 0) << show.out;
  auto shown = nlohmann::json::parse(show.out);
  EXPECT_EQ(shown["balances"]["SR"], 700);
  // The balance and the sum of its ledger rows are kept apart, so a change written to one alone
  // shows up as a difference here.
  EXPECT_EQ(shown["ledgerSums"]["SR"], 700);
  EXPECT_EQ(shown["items"][0]["itemId"], "top_hat");
  EXPECT_EQ(Admin(url, "player show NOBODY").status, 1);

  // Posted just to leave a refusal on record for the claims command below.
  player.client.Post("/api/v1/functions/ClaimMatchPayout", {{"matchId", "not-a-match"}});
  auto claims = Admin(url, "claims refused --player " + player.playerId + " --json");
  ASSERT_EQ(claims.status, 0) << claims.out;
  EXPECT_EQ(nlohmann::json::parse(claims.out)[0]["code"], "match_not_found");

  auto status = Admin(url, "migrate status --json");
  ASSERT_EQ(status.status, 0) << status.out;
  EXPECT_EQ(nlohmann::json::parse(status.out)["pending"], 0);
  EXPECT_NE(Admin(url, "player").status, 0);  // a group without its command is a usage error
}

TEST(AdminTest, ShowsBudgetsAndRefusedClaimsAndListsSuspects) {
  TestServer server;  // no budgets: its admin, told so, says unlimited
  auto honest = server.Login("honest-device");
  auto cheat = server.Login("cheat-device");
  // Two refusals of different kinds, 403 and 422, give the count of 2 below. The honest player has
  // none and so must be absent from the list.
  EXPECT_EQ(cheat.client.Post("/api/v1/functions/GrantHats", {{"itemIds", {"rocket_hat"}}}).status, 403);
  EXPECT_EQ(cheat.client.Post("/api/v1/functions/ClaimDailyReward", {{"reward", 0}, {"date", "2099-01-01"}}).status,
            422);
  const std::string url = server.Database().Url();

  auto suspects = Admin(url, "players suspect --json");
  ASSERT_EQ(suspects.status, 0) << suspects.out;
  const auto listed = nlohmann::json::parse(suspects.out);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["playerId"], cheat.playerId);
  EXPECT_EQ(listed[0]["refused"], 2);
  EXPECT_EQ(nlohmann::json::parse(Admin(url, "players suspect --since 2099-01-01 --json").out).size(), 0u);

  const auto shown =
      nlohmann::json::parse(Admin(url, "player show " + cheat.playerId + " --stars-per-hour 0 --json").out);
  ASSERT_EQ(shown["claims"].size(), 2u);
  // Newest first: the daily reward was claimed after the hats, yet it is listed before them.
  EXPECT_EQ(shown["claims"][0]["kind"], "date_ahead");
  EXPECT_EQ(shown["claims"][1]["kind"], "operators_only");
  EXPECT_TRUE(shown["allowances"]["SR"]["available"].is_null());
  // Without the flag the admin shows default budgets, although the server in this test runs with
  // none.
  const auto text = Admin(url, "player show " + honest.playerId).out;
  EXPECT_NE(text.find("refused or deferred claims: none"), std::string::npos) << text;
  EXPECT_NE(text.find("allowances: GM="), std::string::npos) << "the default budgets are shown: " << text;
}

TEST(AdminTest, SummarisesAndListsEvents) {
  TestServer server;
  auto player = server.Login("events-device");
  ASSERT_EQ(player.client
                .Post("/api/v1/events", {{"events",
                                          {{{"name", "level_complete"}, {"params", {{"level_index", 7}}}, {"time", "t1"}},
                                           {{"name", "level_complete"}},
                                           {{"name", "level_failed"}, {"params", {{"percent_complete", 0.25}}}}}}})
                .status,
            200);
  const std::string url = server.Database().Url();

  auto summary = Admin(url, "events summary --json");
  ASSERT_EQ(summary.status, 0) << summary.out;
  auto counts = nlohmann::json::parse(summary.out);
  ASSERT_EQ(counts.size(), 2u) << summary.out;
  EXPECT_EQ(counts[0]["name"], "level_complete");
  // Events are grouped by name and day, so the three sent above make two rows, with counts 2 and
  // 1.
  EXPECT_EQ(counts[0]["count"], 2);
  EXPECT_EQ(counts[1]["name"], "level_failed");
  EXPECT_EQ(counts[0]["day"].get<std::string>().size(), 10u);
  auto text = Admin(url, "events summary --since 2020-01-01");
  EXPECT_NE(text.out.find("level_failed  1"), std::string::npos) << text.out;
  EXPECT_EQ(nlohmann::json::parse(Admin(url, "events summary --since 2999-01-01 --json").out).size(), 0u);
  // Month 13, 30 February, a word and a date without zero padding: the value must be a real
  // calendar day in the full form, or the command fails and names the option.
  for (const char* bad : {"2026-13-01", "2026-02-30", "yesterday", "2026-1-1"}) {
    auto refused = Admin(url, std::string("events summary --since ") + bad);
    EXPECT_EQ(refused.status, 1) << bad;
    EXPECT_NE(refused.out.find("--since"), std::string::npos) << refused.out;
  }

  auto list = Admin(url, "events list --player " + player.playerId + " --json");
  ASSERT_EQ(list.status, 0) << list.out;
  auto events = nlohmann::json::parse(list.out);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["params"]["level_index"], 7);
  EXPECT_EQ(events[0]["clientTime"], "t1");
  // An event sent without a time is listed with null, not with an empty string.
  EXPECT_TRUE(events[1]["clientTime"].is_null());
  EXPECT_EQ(events[2]["name"], "level_failed");
  EXPECT_EQ(Admin(url, "events list --player nobody").status, 1);
}

TEST(AdminTest, GrantAddsToTheBalanceWithItsLedgerRowOrRefusesWithoutChange) {
  TestServer server;
  auto player = server.PlayerWithStars("grant-device", 10);
  const std::string url = server.Database().Url();

  auto granted = Admin(url, "player grant " + player.playerId + " GM 150 --reason battle-pass-test --json");
  ASSERT_EQ(granted.status, 0) << granted.out;
  EXPECT_EQ(nlohmann::json::parse(granted.out)["balance"], 150);
  EXPECT_EQ(Admin(url, "player grant " + player.playerId + " SR 5 --reason top-up").status, 0);

  // Each row pairs a command with a fragment its message must hold. Hexadecimal and exponent forms
  // are refused, not read in part. The 20-digit amount overflows 64 bits, while 2147483647 fits 32
  // bits alone but makes 2147483797 on top of the 150 held.
  const struct {
    std::string args;
    std::string message;
  } refused[] = {
      {"player grant NOBODY GM 5 --reason x", "no player"},
      {"player grant " + player.playerId + " XX 5 --reason x", "not a currency"},
      {"player grant " + player.playerId + " GM 0 --reason x", "AMOUNT"},
      {"player grant " + player.playerId + " GM -3 --reason x", "AMOUNT"},
      {"player grant " + player.playerId + " GM 0x10 --reason x", "decimal digits, not \"0x10\""},
      {"player grant " + player.playerId + " GM 1e3 --reason x", "decimal digits"},
      {"player grant " + player.playerId + " GM 99999999999999999999 --reason x", "AMOUNT"},
      {"player grant " + player.playerId + " GM 2147483647 --reason x", "limit"},
      {"player grant " + player.playerId + " GM 5", "reason"},
  };
  for (const auto& r : refused) {
    auto run = Admin(url, r.args);
    // Any failing status will do, since a missing option need not exit with the same code as a
    // refused amount.
    EXPECT_NE(run.status, 0) << r.args;
    EXPECT_NE(run.out.find(r.message), std::string::npos) << r.args << "\n" << run.out;
  }

  // Ten refusals later the sums are still those of the two accepted grants: 150 gems, and 10 + 5 =
  // 15 stars.
  auto shown = nlohmann::json::parse(Admin(url, "player show " + player.playerId + " --json").out);
  EXPECT_EQ(shown["balances"]["GM"], 150);
  EXPECT_EQ(shown["ledgerSums"]["GM"], 150);
  EXPECT_EQ(shown["balances"]["SR"], 15);
  EXPECT_EQ(shown["ledgerSums"]["SR"], 15);
  // The game sees the granted gems.
  EXPECT_EQ(player.client.Get("/api/v1/inventory").Json()["currencies"]["GM"], 150);
}

}  // namespace
}  // namespace SnapOpen::server
