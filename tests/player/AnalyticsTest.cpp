// Analytics events from the game's operations to the real backend's store: their names
// and typed parameters, the wait while the backend is down, the bound and the pace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/backend/AnalyticsUploader.h"
#include "player/PlayerFixture.h"
#include "services/AnalyticsManager.h"
#include "store/Store.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::testing {
namespace {

using nlohmann::json;

// Sends events through AnalyticsManager and reads them back from the store of the server running
// in the test. A test first changes options, then calls Start(), because AddServices() hands the
// options to the uploader it adds. From there StepUntil() runs the engine until the uploader has
// done its work, and Stored() shows what the server kept. Stopping the server or launching without
// a backend leaves events queued, which is how the waiting, the bound and the kept file are
// tested.
class AnalyticsTest : public PlayerFixture {
 protected:
  // A pace of 1 ms keeps the interval from slowing the tests; those about bounds, batches or pace
  // set their own values.
  engine::AnalyticsUploader::Options options{.capacity = 500, .batchSize = 20, .interval = std::chrono::milliseconds(1)};
  // Null until AddServices() has run, so it is used only after a start.
  engine::AnalyticsUploader* uploader = nullptr;

  void AddServices() override { uploader = &engine->AddService<engine::AnalyticsUploader>(options); }

  std::vector<server::EventRecord> Stored() {
    // Asks the server's own store under the id the login left in BackendMethods, so a test sees
    // what arrived and not what the client believes it sent.
    const std::string id = BackendMethods::backendPlayerId.value_or("");
    return server->GetStore().Read([&](server::StoreTransaction& tx) { return tx.PlayerEvents(id, 1000); });
  }
  // An empty queue and no request under way are both required, so the store is not read while an
  // answer is still due.
  bool AllSent() { return StepUntil([&] { return uploader->pending() == 0 && !uploader->sending(); }); }
};

TEST_F(AnalyticsTest, EveryOperationSendsItsEventWithItsNamesAndTypes) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  struct Case {
    std::function<void()> send;
    const char* name;
    json params;
  };
  // Listed in the order sent, since the stored events are matched to them by index. 0.25 has an
  // exact binary form, so the float sent equals the double expected here.
  const Case cases[] = {
      {[] { AnalyticsManager::CompleteLevel("Classic", 7, 2); }, "level_complete",
       {{"level_name", "Classic"}, {"level_index", 7}, {"stars_collected", 2}}},
      {[] { AnalyticsManager::FailLevel("Shifty", 12, 1, 0.25f, true, false); }, "level_failed",
       {{"level_name", "Shifty"}, {"level_index", 12}, {"stars_collected", 1}, {"percent_complete", 0.25},
        {"continue_trigger", true}, {"continue_selected", false}}},
      {[] { AnalyticsManager::StartTutorial("intro_tut"); }, "tutorial_start", {{"tutorial_id", "intro_tut"}}},
      {[] { AnalyticsManager::EndTutorial("HatMenu"); }, "tutorial_complete", {{"tutorial_id", "HatMenu"}}},
      {[] { AnalyticsManager::UnlockHat(); }, "random_unlock", json::object()},
      {[] { AnalyticsManager::UnlockLootHat(3, 1, 2); }, "bp_unlock", {{"tier", 3}, {"season", 1}, {"week", 2}}},
      {[] { AnalyticsManager::MultiplayerRoundComplete(3, 1250, 1, 40); }, "multiplayer_round_end",
       {{"position", 3}, {"global_leaderboard_position", 1250}, {"reward_lock", 1}, {"goals", 40}}},
  };
  for (const auto& c : cases) c.send();
  ASSERT_TRUE(AllSent());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), std::size(cases));
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(stored[i].name, cases[i].name);
    const json params = json::parse(stored[i].params);
    // nlohmann::json holds 7 and 7.0 equal, so this check alone would let a number change its
    // type.
    EXPECT_EQ(params, cases[i].params);
    // Ints stay ints and floats floats on the way through.
    for (const auto& [key, value] : cases[i].params.items()) {
      EXPECT_EQ(params[key].is_number_integer(), value.is_number_integer()) << key;
      EXPECT_EQ(params[key].is_number_float(), value.is_number_float()) << key;
    }
    // The next line dereferences the optional, so an absent time must end the test here.
    ASSERT_TRUE(stored[i].clientTime);
    // Ten characters of date, the T, twelve of time with milliseconds and the Z make 24.
    EXPECT_EQ(stored[i].clientTime->size(), 24u) << *stored[i].clientTime;  // 2026-12-24T21:55:36.123Z
  }
}

TEST_F(AnalyticsTest, EventsWaitWhileTheBackendIsDownAndArriveOnceItReturns) {
  options.capacity = 5;
  options.batchSize = 2;
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  // Kept so that the server can come back on the port the running client already uses.
  const auto at = port;
  StopServer();
  for (int level = 1; level <= 8; ++level) AnalyticsManager::CompleteLevel("Classic", level, 0);
  // Never more than the bound, whatever the failed sends put back.
  for (int i = 0; i < 60; ++i) {
    // Each turn sleeps longer than the 1 ms interval, so the pace alone does not hold back further
    // attempts during the outage.
    Step();
    ASSERT_LE(uploader->pending(), 5u);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  StartServer(at);
  ASSERT_TRUE(AllSent());
  const auto stored = Stored();
  // Eight events into a bound of five push out levels 1 to 3, so index i holds level i + 4, from 4
  // to 8.
  ASSERT_EQ(stored.size(), 5u);
  // The oldest went first; the rest arrive in order, each once.
  for (std::size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(json::parse(stored[i].params)["level_index"], static_cast<int>(i) + 4);
  EXPECT_EQ(uploader->dropped(), 3u);
}

TEST_F(AnalyticsTest, EventsQueuedWhenTheGameQuitsAreSentByTheNextStartOnceEach) {
  options.batchSize = 2;
  // With a store file the queue outlives the engine; the path must be set before Start(), like the
  // other options.
  options.store = dataDir / engine::AnalyticsUploader::kStoreFileName;
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  const auto at = port;
  StopServer();
  for (int level = 1; level <= 3; ++level) AnalyticsManager::CompleteLevel("Classic", level, 0);
  // The first batch is formed and tried (it may still be on its way); the game quits with
  // it and one more event.
  ASSERT_TRUE(StepUntil([&] { return uploader->batches().size() == 1 && uploader->pending() == 3; }));
  // Copied as a string, because the uploader it comes from does not last past the next launch.
  const std::string key = uploader->batches().front().idempotencyKey;

  Launch(false);  // the next start, before it reaches a backend
  EXPECT_EQ(uploader->pending(), 3u);
  ASSERT_EQ(uploader->batches().size(), 1u);
  // The server may have stored the batch although its answer was never seen. The unchanged key
  // marks the second sending as a repeat; a new one could store the same two events twice.
  EXPECT_EQ(uploader->batches().front().idempotencyKey, key) << "a batch must keep the key it was formed with";
  EXPECT_EQ(uploader->batches().front().events.size(), 2u);

  StartServer(at);
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  ASSERT_TRUE(AllSent());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 3u);
  for (std::size_t i = 0; i < stored.size(); ++i)
    EXPECT_EQ(json::parse(stored[i].params)["level_index"], static_cast<int>(i) + 1);
  // With no backend this run can send nothing, so an empty queue means the file itself no longer
  // holds the events.
  Launch(false);
  EXPECT_EQ(uploader->pending(), 0u) << "sent events were kept for another run";
}

TEST_F(AnalyticsTest, AKeptQueueThatCannotBeReadIsSetAsideAndEventsGoOn) {
  options.store = dataDir / engine::AnalyticsUploader::kStoreFileName;
  // An ofstream does not create missing directories, and the file has to be there before the first
  // start.
  std::filesystem::create_directories(dataDir);
  // The text breaks off inside the open array, so it is not valid JSON. The temporary stream
  // closes at the end of the statement, which puts the text on disk before Start() reads it.
  std::ofstream(options.store) << R"({"batches": [{"idempotencyKey": 7}], "open": [)";
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_EQ(uploader->pending(), 0u);
  EXPECT_TRUE(std::filesystem::exists(options.store.string() + ".bad"));
  AnalyticsManager::UnlockHat();
  ASSERT_TRUE(AllSent());
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(AnalyticsTest, OneRequestAnIntervalWhileEventsFlow) {
  auto now = std::chrono::steady_clock::now();
  options.batchSize = 1;
  options.interval = std::chrono::seconds(1);
  // The uploader's time is this variable, which stands still until the test moves it; real time
  // spent stepping does not count.
  options.clock = [&now] { return now; };
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  for (int i = 0; i < 3; ++i) AnalyticsManager::UnlockHat();
  // The first event goes out at once, leaving two of the three.
  ASSERT_TRUE(StepUntil([&] { return uploader->pending() == 2 && !uploader->sending(); }));
  Step(30);  // the answer is in, but no second has passed
  EXPECT_EQ(uploader->pending(), 2u);
  // Exactly one interval is enough for the next request, and it lets only one more event go.
  now += std::chrono::milliseconds(1000);
  ASSERT_TRUE(StepUntil([&] { return uploader->pending() == 1 && !uploader->sending(); }));
  EXPECT_EQ(Stored().size(), 2u);
}

TEST_F(AnalyticsTest, ABatchTheServerRefusesIsDroppedNotRetriedForever) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  uploader->Queue({"bad", json{{"nested", {{"a", 1}}}}, {}});
  // Ends only if the refused batch leaves the queue. Waiting here also keeps the bad event out of
  // the batch that carries the good one below.
  ASSERT_TRUE(AllSent());
  EXPECT_EQ(uploader->dropped(), 1u);
  AnalyticsManager::UnlockHat();
  ASSERT_TRUE(AllSent());
  ASSERT_EQ(Stored().size(), 1u);
  EXPECT_EQ(Stored()[0].name, "random_unlock");
}

}  // namespace
}  // namespace SnapOpen::testing
