// Buying a random hat from the menu and from the lose screen against the real backend
// in-process: the price the backend's catalogue asks, and answers that name no hat.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/HatPriceLabel.h"
#include "app/MasterManager.h"
#include "app/MenuUI.h"
#include "lock/InGameServices.h"
#include "platform/backend/ScriptedServer.h"
#include "player/PlayerFixture.h"
#include "store/Store.h"

namespace SnapOpen::testing {
namespace {

using engine::testing::ScriptedServer;

// Drives hat purchases through MenuUI and InGameServices against a server in the test process,
// then compares the game's star count, the server's inventory and the logged errors. Start builds
// a new engine and scene, so menuUI, priceText and player point to new objects after it, and
// anything kept from an earlier start is gone. GiveStars and BuyFromTheMenu need a Start that
// connected, while SetRandomHatPrice needs only the server, which SetUp has already started.
class HatPurchaseTest : public PlayerFixture {
 protected:
  MenuUI* menuUI = nullptr;
  engine::Text* priceText = nullptr;

  void SetUp() override {
    PlayerFixture::SetUp();
    // The flags are static and outlive a test, so they are cleared on both sides of it.
    MasterManager::ResetFlags();
  }
  void TearDown() override {
    MasterManager::ResetFlags();
    PlayerFixture::TearDown();
  }
  void BuildScene(engine::Scene& scene) override {
    menuUI = &scene.CreateNode("Menu UI").AddComponent<MenuUI>();
    menuUI->hatDatabase = hats.get();
    engine::Node& price = scene.CreateNode("Price");
    priceText = &price.AddComponent<engine::Text>();
    auto& label = price.AddComponent<HatPriceLabel>();
    label.label = priceText;
    label.suffix = " STARS";
  }
  // Edits the catalogue in the store directly, leaving the other items as they were. A running
  // game is not told and goes on with the price it last read.
  void SetRandomHatPrice(int price) {
    auto& store = server->GetStore();
    auto document = nlohmann::json::parse(store.Read([](server::StoreTransaction& tx) { return tx.Catalog()->document; }));
    for (auto& item : document["items"])
      if (item["itemId"] == "RandomHat") item["prices"]["SR"] = price;
    store.Write([&](server::StoreTransaction& tx) { tx.SetCatalog(document.dump(), 1); });
  }
  void GiveStars(int stars) {
    // The server's balance and the game's count are raised separately to keep them equal. Function
    // also returns when the call is refused, so a failed grant shows only in later checks.
    Function("UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", stars}});
    player->displayStars += stars;
  }
  // Taps HAT in the menu and waits for the purchase to end either way.
  void BuyFromTheMenu() {
    menuUI->BuyHat();
    // Without this check a purchase that never began would pass the wait below at once.
    ASSERT_TRUE(menuUI->isBuyingHat);
    ASSERT_TRUE(StepUntil([&] { return !menuUI->isBuyingHat; }));
    Step(2);
  }
};

TEST_F(HatPurchaseTest, ThePriceIsTheCataloguesEverywhereAndTheBuiltInOneOffline) {
  // Set before the login and different from the built-in 500, so a label of 650 can only come from
  // the catalogue.
  SetRandomHatPrice(650);
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  ASSERT_TRUE(StepUntil([] { return PlayerManager::RandomHatPrice() == 650; }));
  Step();
  EXPECT_EQ(priceText->text, "650 STARS");

  GiveStars(649);
  menuUI->BuyHat();
  // No frame has run since the press, so the refusal comes from the game's own count and not from
  // an answer. One more star then makes exactly 650, which is enough and leaves 0.
  EXPECT_FALSE(menuUI->isBuyingHat) << "649 stars do not buy a hat of 650";
  GiveStars(1);
  BuyFromTheMenu();
  EXPECT_EQ(player->displayStars, 0);
  EXPECT_EQ(Inventory().currencies.at("SR"), 0);
  EXPECT_NE(player->currentHat, "classic_hat");

  // The operator changes the price while the game runs: the refused try reads it anew.
  SetRandomHatPrice(400);
  // Enough for the 650 the game still believes in, so the try gets past its own check and the
  // server refuses the outdated price.
  GiveStars(650);
  const auto errorsBefore = Errors().size();
  BuyFromTheMenu();
  EXPECT_EQ(Errors().size(), errorsBefore + 1);
  EXPECT_NE(Errors().back().find("price_mismatch"), std::string::npos) << Errors().back();
  EXPECT_EQ(player->displayStars, 650);
  ASSERT_TRUE(StepUntil([] { return PlayerManager::RandomHatPrice() == 400; }));
  bool bought = false;
  InGameServices::BuyRandomHat([&](const std::string&) { bought = true; }, [] { ADD_FAILURE() << "not bought"; });
  ASSERT_TRUE(StepUntil([&] { return bought; }));
  // Charged at the new price: 650 - 400 = 250.
  EXPECT_EQ(Inventory().currencies.at("SR"), 250);

  StopServer();
  // The data folder is the one used at a price of 400, yet an offline start falls back to the
  // built-in price.
  ASSERT_EQ(Start(), ConnectionStatus::Offline);
  EXPECT_EQ(PlayerManager::RandomHatPrice(), BackendMethods::kRandomHatPrice);
  Step();
  EXPECT_EQ(priceText->text, "500 STARS");
}

TEST_F(HatPurchaseTest, AHatWonAsAPrizeCostsNothingEvenWithTooFewStarsToBuyOne) {
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  GiveStars(120);
  // The reward event of level 5 opens once the level is reached and saved.
  player->UpdateHighScore(GameMode::Classic, 5);
  // Each pass asks the server again, so the wait ends on the saved level and not on the game's own
  // copy.
  ASSERT_TRUE(StepUntil([&] { return UserData().at("currentLevels").value.find("[5,") != std::string::npos; }));
  std::string won;
  InGameServices::ClaimPrize({{"mode", 0}, {"milestone", 5}, {"pick", 0}, {"prize", 5}}, 0,
                             [&](const std::string& hatId) { won = hatId; });
  ASSERT_TRUE(StepUntil([&] { return !won.empty(); }));
  EXPECT_EQ(Inventory().currencies.at("SR"), 120);
  EXPECT_EQ(player->displayStars, 120);
  // Inventory() returns a new value per call, so one copy is kept for begin() and end() to belong
  // to the same list.
  const auto items = Inventory().items;
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.itemId == won; }));
  EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const auto& item) { return item.itemId == "RandomHat"; }))
      << "the prize's container is opened, not kept";
  EXPECT_TRUE(player->OwnsHat(hats->GetHatItem(won)));
}

TEST_F(HatPurchaseTest, AnAnswerThatNamesNoHatIsAFailedPurchase) {
  // Both answers arrive with status 200, so only their content can fail the purchase: the first
  // holds just the container, the second a hat whose id is empty.
  const std::string noHat[] = {
      R"({"items":[{"itemId":"RandomHat","itemInstanceId":"a","itemClass":"Container","customData":{}}]})",
      R"({"items":[{"itemId":"RandomHat","itemInstanceId":"a","itemClass":"Container","customData":{}},)"
      R"({"itemId":"","itemInstanceId":"b","itemClass":"Hat","customData":{}}]})",
  };
  ASSERT_EQ(Start(), ConnectionStatus::Connected);  // the account exists from here on
  // Start connects to whatever port holds, so the real one is kept for the proxy to forward to and
  // for restoring afterwards.
  const std::uint16_t backend = port;
  for (const std::string& answer : noHat) {
    SCOPED_TRACE(answer);
    // The login and the load of a returning account (six requests) go through to the
    // real server; the purchases meet the script.
    ScriptedServer proxy({{ScriptedServer::Action::Forward, ""},
                          {ScriptedServer::Action::Forward, ""},
                          {ScriptedServer::Action::Forward, ""},
                          {ScriptedServer::Action::Forward, ""},
                          {ScriptedServer::Action::Forward, ""},
                          {ScriptedServer::Action::Forward, ""},
                          ScriptedServer::Answer(200, answer),
                          ScriptedServer::Answer(200, answer)},
                         backend);
    port = proxy.port();
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    player->UpdatePlayerHat("top_hat");
    // Set in the game alone, since a GiveStars request would use up one of the two scripted
    // answers. For the same reason the checks below read local state and never call Inventory().
    player->displayStars = 700;
    starText->text = "700";
    const auto errorsBefore = Errors().size();

    BuyFromTheMenu();
    EXPECT_EQ(Errors().size(), errorsBefore + 1);
    EXPECT_NE(Errors().back().find("names no won hat"), std::string::npos) << Errors().back();
    EXPECT_EQ(player->displayStars, 700);
    EXPECT_EQ(starText->text, "700");
    EXPECT_EQ(player->currentHat, "top_hat");
    EXPECT_EQ(Prefs().GetString("currentHat"), "top_hat");
    EXPECT_FALSE(MasterManager::isBuyingNewHat);

    bool failed = false;
    // The second scripted answer meets the path that bypasses the menu, which must report through
    // its failure callback.
    InGameServices::BuyRandomHat([](const std::string&) { ADD_FAILURE() << "a hat was bought"; },
                                 [&] { failed = true; });
    ASSERT_TRUE(StepUntil([&] { return failed; }));
    EXPECT_EQ(Errors().size(), errorsBefore + 2) << "each failure is shown once";
    EXPECT_EQ(player->currentHat, "top_hat");
    EXPECT_EQ(player->displayStars, 700);
    engine.reset();  // before the proxy goes
    port = backend;
  }
}

}  // namespace
}  // namespace SnapOpen::testing
