// The battle pass against the real backend: the pass record, the tier cells, and
// buying a tier with gems through "BuyGemHat" (refused, failed, repeated and done).
#include <gtest/gtest.h>

#include "app/ErrorPopup.h"
#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "hats/BattleLockItem.h"
#include "hats/BattlePassInfo.h"
#include "hats/BattlePassMenu.h"
#include "hats/BuyLockMenu.h"
#include "hats/HatPopUp.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "player/PlayerFixture.h"
#include "scenes/HatScreensBuilder.h"
#include "scenes/PopupBuilder.h"

namespace SnapOpen::testing {
namespace {

TEST(BattlePassInfoTest, ReadsThePassLikeThePlainRecordItIs) {
  auto pass = BattlePassInfo::FromJson(
      R"({"title": "Hats Off", "week": 3, "extra": true, "locks": [{"lockNum": 2, "itemId": "rocket_hat_2", "price": 150}, {"itemId": "top_hat_1"}]})");
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->title, "Hats Off");
  EXPECT_EQ(pass->week, 3);
  ASSERT_EQ(pass->locks.size(), 2u);
  EXPECT_EQ(pass->locks[0].lockNum, 2);
  EXPECT_EQ(pass->locks[0].price, 150);
  EXPECT_EQ(pass->locks[1].lockNum, 0);  // missing: its default
  EXPECT_EQ(pass->locks[1].price, 0);
  EXPECT_TRUE(BattlePassInfo::FromJson("{}"));
  for (const char* bad : {"", "[1]", R"({"week": "3"})", R"({"locks": {}})", R"({"locks": [{"price": 1.5}]})",
                          R"({"week": 4294967296})", R"({"title": )"})
    EXPECT_FALSE(BattlePassInfo::FromJson(bad)) << bad;

  const struct {
    const char* id;
    std::optional<int> level;
  } levels[] = {{"rocket_hat_2", 2}, {"rocket_hat", std::nullopt}, {"rocket_cap_2", std::nullopt},
                {"a_hat_2_x", std::nullopt}, {"x_hat_", std::nullopt}, {"x_hat_z", std::nullopt},
                {"_hat_2", std::nullopt}, {"a-b_hat_2", std::nullopt}};
  for (const auto& l : levels) {
    const auto parsed = HatDatabase::ParseLevelledId(l.id);
    EXPECT_EQ(parsed ? std::optional<int>(parsed->level) : std::nullopt, l.level) << l.id;
  }
}

class BattlePassTest : public PlayerFixture {
 protected:
  // Sits on the boundary: it equals the price of tier 6 exactly and falls short of tier 7, so both
  // "just enough" and "too few" are covered.
  static constexpr int kGems = 150;

  PopupManager* popups = nullptr;
  BuyLockMenu* buy = nullptr;
  BattlePassMenu* pass = nullptr;
  HatPopUp* reveal = nullptr;
  ErrorPopup* errors = nullptr;
  // Ids announced by onPassHatBought, in order, so the size tells how many purchases the menu
  // reported as done.
  std::vector<std::string> bought;

  void AddServices() override { engine->AddService<engine::InputRouter>().SetScreenSize({1080.f, 1920.f}); }
  // The buy menu is built before the pass because BuildBattlePass takes it by reference. The raw
  // pointers kept here refer to components of the scene and are null until this has run.
  void BuildScene(engine::Scene& scene) override {
    popups = &scene.CreateNode("Popup Manager").AddComponent<PopupManager>();
    errors = &BuildErrorPopup(scene);
    popups->errorPopup = errors;
    reveal = &BuildHatReveal(scene, true, nullptr).popUp;
    popups->hatPopUp = reveal;
    buy = &BuildBuyLockMenu(scene, hats.get());
    popups->buyLockMenu = buy;
    pass = &BuildBattlePass(scene, hats.get(), *buy);
    buy->onPassHatBought.AddListener([this](const std::string& id) { bought.push_back(id); });
  }

  // A connected player holding kGems gems, with the pass screen open.
  void SetUp() override {
    PlayerFixture::SetUp();
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    // The grant changes the balance on the backend only. The second Start loads it into the
    // player, which the check on displayGems confirms.
    Function("UpdateUserCurrency", {{"rewardType", "GM"}, {"rewardAmount", kGems}});
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    ASSERT_EQ(player->displayGems, kGems);
    pass->ShowMenu(true);
    Run(0.5f);
  }

  // Steps whole frames until the added-up time reaches the given seconds, so the real span is
  // rounded up to a frame.
  void Run(float seconds) {
    for (float t = 0.f; t < seconds; t += kFrame) Step();
  }
  // Presses and releases at the node's screen point with a frame after each, so the router sees
  // the two apart. False means the node has no point on screen. True says only that the events
  // were sent, not that a button reacted: a click on an owned tier succeeds and opens nothing.
  bool Click(const engine::Node& node) {
    auto& input = engine->Service<engine::InputRouter>();
    auto point = input.ScreenPointOf(*engine, node);
    if (!point) return false;
    input.InjectPointerDown(*point);
    Step();
    input.InjectPointerUp(*point);
    Step();
    return true;
  }
  // Tiers count from 1 and cells from 0, so Tier(3) is cells()[2]. A number outside the pass
  // throws through at().
  BattleLockItem& Tier(int n) const { return *pass->cells().at(static_cast<std::size_t>(n - 1)); }
  // Asks the backend for the balance, to compare with displayGems, the client's own figure. The
  // two differ while an answer is lost.
  int ServerGems() { return Inventory().currencies["GM"]; }
  bool Shown(const engine::Node& node) const { return node.activeInHierarchy(); }
  // Waits for the answer to the purchase under way.
  bool Answered() { return StepUntil([&] { return !buy->isBuying; }); }
};

TEST_F(BattlePassTest, TheScreenShowsEveryTierWithItsPriceAndGreysTheOnesTooDear) {
  EXPECT_EQ(pass->titleText->text, "Hats Off");
  EXPECT_EQ(pass->weekText->text, "WEEK 1");
  EXPECT_EQ(pass->gemText->text, "150");
  ASSERT_EQ(pass->cells().size(), 7u);
  EXPECT_EQ(Tier(1).lockTitleText->text, "Tier 1");
  // Each row names the hat it holds under its tier.
  EXPECT_EQ(Tier(3).hatNameText->text, hats->GetHatItem("pirate_hat").displayName);
  EXPECT_FALSE(Tier(3).hatNameText->text.empty());
  EXPECT_EQ(Tier(1).gemCountText->text, "20");
  EXPECT_EQ(Tier(6).gemCountText->text, "150");
  EXPECT_FLOAT_EQ(Tier(6).group->alpha, 1.f) << "150 gems reach a tier of 150";
  EXPECT_FLOAT_EQ(Tier(7).group->alpha, BattleLockItem::kTooDearAlpha);
  for (int n = 1; n <= 7; ++n) EXPECT_FALSE(Shown(*Tier(n).ownedMark)) << n;
  EXPECT_EQ(player->currentBattleLock, 0);

  // The tier at position 2 uses its record's prize lock (1), not its position.
  ASSERT_TRUE(Click(Tier(3).node()));
  Run(0.6f);
  ASSERT_TRUE(buy->isOpen());
  EXPECT_EQ(buy->hatId, "pirate_hat_2");
  EXPECT_EQ(buy->lockNum, 1);
  EXPECT_EQ(buy->titleText->text, "Tier 3");
  EXPECT_TRUE(Shown(buy->unlockButton->node()));
  EXPECT_FALSE(Shown(buy->reasonText->node()));

  buy->ShowHat("pirate_hat_2", "Tier 3", kGems + 1, 1);
  EXPECT_FALSE(Shown(buy->unlockButton->node()));
  EXPECT_EQ(buy->reasonText->text, BuyLockMenu::kTooFewGems);
}

TEST_F(BattlePassTest, TooFewGemsSendNothingAndSayWhy) {
  EXPECT_FALSE(Tier(7).node().activeSelf()) << "a tier below the view is drawn";
  pass->cellParent->rect.anchoredPosition.y = 600.f;  // scrolled down to the last tier
  Step();
  ASSERT_TRUE(Click(Tier(7).node()));
  Run(0.6f);
  ASSERT_TRUE(buy->isOpen());
  EXPECT_FALSE(Shown(buy->unlockButton->node()));
  EXPECT_TRUE(Shown(buy->reasonText->node()));
  // Called directly because the button is hidden: the method itself must refuse, and isBuying
  // staying false shows that no purchase was begun.
  buy->UnlockGemHat();
  EXPECT_FALSE(buy->isBuying);
  Run(0.5f);
  EXPECT_EQ(buy->reasonText->text, BuyLockMenu::kTooFewGems);
  EXPECT_EQ(ServerGems(), kGems);
  EXPECT_EQ(player->displayGems, kGems);
  EXPECT_FALSE(reveal->node().activeSelf());
}

TEST_F(BattlePassTest, ABoughtTierTakesItsGemsRevealsItsHatAndIsMarkedOwned) {
  ASSERT_TRUE(Click(Tier(3).node()));
  Run(0.6f);
  ASSERT_TRUE(Click(buy->unlockButton->node()));
  EXPECT_TRUE(buy->isBuying);
  buy->UnlockGemHat();  // a second press while the first is under way buys nothing more
  ASSERT_TRUE(Answered());
  // The price of 50 leaves 100 in both places: the client's figure follows the answer, the
  // backend's is the actual charge.
  EXPECT_EQ(player->displayGems, kGems - 50);
  EXPECT_EQ(ServerGems(), kGems - 50);
  EXPECT_EQ(bought, (std::vector<std::string>{"pirate_hat_2"}));
  ASSERT_TRUE(reveal->node().activeSelf());
  EXPECT_EQ(reveal->lockParent->GetChild(0).name(), "Prize Lock 1");
  EXPECT_EQ(reveal->itemToUnlock, &hats->GetHatItem("pirate_hat"));
  EXPECT_TRUE(MasterManager::isBuyingNewHat);

  // The backend holds the hat under its plain id, with the level as text in customData, so the
  // search is for "pirate_hat" and not "pirate_hat_2". Level 2 also turns the catalogue's entry
  // Rare.
  const auto inventory = Inventory();
  const auto pirate = std::find_if(inventory.items.begin(), inventory.items.end(),
                                   [](const auto& item) { return item.itemId == "pirate_hat"; });
  // Stops the test before the end iterator could be dereferenced.
  ASSERT_NE(pirate, inventory.items.end());
  EXPECT_EQ(pirate->customData.at("hatLevel"), "2");
  EXPECT_EQ(hats->GetHatItem("pirate_hat").rarity, ItemRarity::Rare);
  EXPECT_TRUE(Shown(*Tier(3).ownedMark));
  EXPECT_EQ(player->currentBattleLock, 3);
  EXPECT_EQ(UserData()["currentBattleLock"].value, "3");
  EXPECT_EQ(pass->gemText->text, "100");

  // The owned tier's button does nothing.
  Run(1.f);
  ASSERT_FALSE(buy->isOpen());
  // The reveal is put away and its flag cleared by hand, so that neither can be the reason the
  // menu stays shut.
  reveal->node().SetActive(false);
  MasterManager::isBuyingNewHat = false;
  ASSERT_TRUE(Click(Tier(3).node()));
  Run(0.6f);
  EXPECT_FALSE(buy->isOpen());
}

TEST_F(BattlePassTest, ATierOfAHatOwnedBelowItsLevelRaisesItAndCannotBeBoughtTwice) {
  // The pirate hat from a 500-star drop: Basic, so tier 3 (its Rare copy) is still for sale.
  Function("GrantHats", {{"itemIds", {"pirate_hat"}}});
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  pass->ShowMenu(true);
  Run(0.5f);
  EXPECT_FALSE(Shown(*Tier(3).ownedMark));
  ASSERT_TRUE(Click(Tier(3).node()));
  Run(0.6f);
  ASSERT_TRUE(Click(buy->unlockButton->node()));
  ASSERT_TRUE(Answered());
  EXPECT_EQ(hats->GetHatItem("pirate_hat").rarity, ItemRarity::Rare);
  EXPECT_TRUE(Shown(*Tier(3).ownedMark));
  EXPECT_EQ(player->displayGems, kGems - 50);

  // Bought again (an old screen, a second device): refused, nothing taken.
  reveal->node().SetActive(false);
  MasterManager::isBuyingNewHat = false;
  buy->Open();
  buy->ShowHat("pirate_hat_2", "Tier 3", 50, 1);
  buy->UnlockGemHat();
  ASSERT_TRUE(Answered());
  Run(0.2f);
  ASSERT_TRUE(errors->current());
  EXPECT_EQ(*errors->current(), FailureSentence(Failure::HatAlreadyOwned));
  EXPECT_EQ(ServerGems(), kGems - 50);
  EXPECT_EQ(player->displayGems, kGems - 50);
  EXPECT_FALSE(reveal->node().activeSelf());

  // The next start reads both copies back, in either order: the higher level holds.
  hats->GetHatItem("pirate_hat").rarity = ItemRarity::Basic;
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  EXPECT_EQ(hats->GetHatItem("pirate_hat").rarity, ItemRarity::Rare);
  pass->ShowMenu(true);
  Run(0.5f);
  EXPECT_TRUE(Shown(*Tier(3).ownedMark));
}

// A refusal fails again if repeated, so it says why rather than "try again", and the
// header drops a stale balance for the server's.
TEST_F(BattlePassTest, ARefusedPurchaseTakesNothingShowsTheServersBalanceAndSaysWhy) {
  player->SetBackendGems(kGems + 40);  // a stale count, as left by an earlier answer
  buy->Open();
  buy->ShowHat("pirate_hat_2", "Tier 3", 49, 1);  // not the pass's price
  const std::string key = buy->PurchaseKey();
  buy->UnlockGemHat();
  ASSERT_TRUE(Answered());
  ASSERT_TRUE(StepUntil([&] { return player->displayGems == kGems; }));
  Run(0.2f);
  ASSERT_TRUE(errors->current());
  EXPECT_EQ(*errors->current(), FailureSentence(Failure::HatRefused));
  EXPECT_EQ(errors->current()->find("try again"), std::string::npos);
  EXPECT_TRUE(Logged("price_mismatch"));
  EXPECT_EQ(pass->gemText->text, std::to_string(kGems));
  EXPECT_EQ(ServerGems(), kGems);
  EXPECT_TRUE(buy->isOpen());
  EXPECT_TRUE(buy->unlockButton->interactable);
  EXPECT_FALSE(reveal->node().activeSelf());
  EXPECT_NE(buy->PurchaseKey(), key) << "a refusal is final; trying again is a new purchase";
}

TEST_F(BattlePassTest, ATierBoughtAgainAfterALostAnswerIsChargedOnce) {
  buy->Open();
  buy->ShowHat("pirate_hat_2", "Tier 3", 50, 1);
  // With the backend down the purchase fails: nothing is taken and the key is kept.
  StopServer();
  // Read before the press, to be compared afterwards and reused for the direct call below.
  const std::string key = buy->PurchaseKey();
  buy->UnlockGemHat();
  ASSERT_TRUE(Answered());
  Run(0.2f);
  ASSERT_TRUE(errors->current());
  EXPECT_EQ(*errors->current(), FailureSentence(Failure::HatNotBought));
  EXPECT_TRUE(Logged("BuyGemHat"));
  EXPECT_EQ(player->displayGems, kGems);
  // Without an answer the client cannot tell whether the purchase went through. Keeping the key
  // lets a retry count as the same purchase, whereas a refusal changes it.
  EXPECT_EQ(buy->PurchaseKey(), key);
  StartServer(port);

  // The same purchase reaches the backend but its answer is lost...
  bool done = false;
  // Sent past the menu but with the menu's own key, so the backend charges 50 while the client
  // learns nothing: 100 gems there, still 150 here.
  BackendMethods::UnlockGemHat("pirate_hat_2", 50, [&](const engine::FunctionResult&) { done = true; }, {}, key);
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_EQ(ServerGems(), kGems - 50);
  EXPECT_EQ(player->displayGems, kGems);
  // ...so the player presses again: the backend replays its answer.
  buy->UnlockGemHat();
  ASSERT_TRUE(Answered());
  // A second charge would leave 50. The replayed answer leaves 100 and brings the client's balance
  // down to match.
  EXPECT_EQ(ServerGems(), kGems - 50);
  EXPECT_EQ(player->displayGems, kGems - 50);
  // The failed attempt announced nothing and the direct call bypassed the menu, so only the retry
  // is counted.
  EXPECT_EQ(bought.size(), 1u);
  const auto items = Inventory().items;
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.itemId == "pirate_hat"; }), 1);
}

}  // namespace
}  // namespace SnapOpen::testing
