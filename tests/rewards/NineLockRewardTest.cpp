// The nine-lock reward event as the game scene builds it, with the profile against the
// real backend and a rewarded-video service the test finishes or closes.
#include "rewards/NineLockRewardManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "lock/InGameUI.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/Button.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "player/OwedClaims.h"
#include "rewards/PrizePool.h"
#include "rewards/RewardFixture.h"
#include "scenes/RewardEventBuilder.h"

namespace SnapOpen::testing {
namespace {

class NineLockRewardTest : public RewardFixture {
 protected:
  NineLockRewardManager* event = nullptr;
  InGameUI* gameUI = nullptr;
  std::vector<int> prizes;  // the codes drawn, in order

  void BuildScene(engine::Scene& scene) override {
    RewardFixture::BuildScene(scene);
    gameUI = &scene.CreateNode("Game Canvas").AddComponent<InGameUI>();
    event = &BuildRewardEvent(scene, *gameUI);
    gameUI->nineLockRewardManager = event;
  }

  void StartEvent(bool online) {
    engine::Random::InitState(99);
    if (online) {
      ASSERT_EQ(Start(), ConnectionStatus::Connected);
    } else {
      ASSERT_EQ(Start(false), ConnectionStatus::Offline);
    }
    ReachLevel5(online);
    event->InitRewardPanelForUse();
    Run(1.1f);  // the locks are in
  }
  // The event opened by reaching level 5 of Classic; online, once the backend has it.
  void ReachLevel5(bool online) {
    player->UpdateHighScore(GameMode::Classic, 5);
    event->OpenedBy(GameMode::Classic, 5);
    if (online) {
      ASSERT_TRUE(StepUntil([&] { return UserData().at("currentLevels").value.find("[5,") != std::string::npos; }));
    }
  }

  engine::Node& LockAt(int position) { return event->LockCanvas->GetChild(static_cast<std::size_t>(position)); }
  engine::Node& PrizeAt(int position) { return LockAt(position).GetChild(2).GetChild(2); }

  // Taps the lock at `position` and records the prize it drew, if any.
  void Pick(int position) {
    const std::vector<int> before = event->PrizeList;
    ASSERT_TRUE(ClickNode(LockAt(position).GetChild(1)));
    if (event->PrizeList.size() < before.size()) {
      std::vector<int> left = event->PrizeList, all = before;
      std::sort(left.begin(), left.end());
      std::sort(all.begin(), all.end());
      std::vector<int> taken;
      std::set_difference(all.begin(), all.end(), left.begin(), left.end(), std::back_inserter(taken));
      prizes.insert(prizes.end(), taken.begin(), taken.end());
    }
  }
  bool Shown(engine::Button* button) const { return button->interactable && button->node().localScale.x > 0.9f; }
  bool Hidden(engine::Button* button) const { return !button->interactable && button->node().localScale.x < 0.01f; }
  int StarsOfPrizes() const {
    int stars = 0;
    for (int code : prizes) stars += PrizePool::StarsOf(code);
    return stars;
  }
};

TEST_F(NineLockRewardTest, TheFifthLevelsPayoutOpensTheEventAfterASecondAndAHalf) {
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  gameUI->InitPayout();
  Run(1.4f);
  EXPECT_FALSE(MasterManager::isInRewardPanel);
  Run(0.2f);
  EXPECT_TRUE(MasterManager::isInRewardPanel);
  EXPECT_TRUE(event->blackBG->node().activeInHierarchy());
  EXPECT_EQ(event->PrizeList.size(), 9u);
  EXPECT_EQ(event->numPicksLeftText->text, "PICK 1");
  EXPECT_EQ(event->numPicksLeftTextShadow->text, "PICK 1");
}

TEST_F(NineLockRewardTest, AnEventGoneWithItsSceneNoLongerHoldsTheGame) {
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  event->InitRewardPanelForUse();
  Run(1.1f);
  ASSERT_TRUE(MasterManager::isInRewardPanel);
  event->node().Destroy();
  Step();
  EXPECT_FALSE(MasterManager::isInRewardPanel);  // else no lock could start again
}

TEST_F(NineLockRewardTest, OfflineTheFreePickPaysAndOnlyTheCloseButtonFollows) {
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  engine::Random::InitState(99);
  ReachLevel5(false);
  event->InitRewardPanelForUse();
  Run(0.8f);
  // Before the locks are in, a tap opens nothing.
  Pick(1);
  EXPECT_TRUE(prizes.empty());
  Run(0.3f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(LockAt(i).GetChild(2).GetChild(1).activeInHierarchy()) << i;

  Pick(1);
  ASSERT_EQ(prizes.size(), 1u);
  EXPECT_EQ(event->numPicksLeftText->text, "MORE?");
  EXPECT_EQ(player->displayStars, StarsOfPrizes());
  Run(1.f);  // the lock's turn ends and the button has popped in
  if (prizes[0] != PrizePool::kHatPrize) {
    EXPECT_NEAR(PrizeAt(1).localScale.x, 1.f, 1e-3f);
    EXPECT_EQ(PrizeAt(1).GetChild(2).GetComponent<engine::Text>()->text, PrizePool::LabelOf(prizes[0]));
  }
  EXPECT_TRUE(Shown(event->closeButton));
  EXPECT_TRUE(Hidden(event->rewardVideoButton));

  // Another lock now only brings the close button up again.
  Pick(0);
  EXPECT_EQ(prizes.size(), 1u);
  EXPECT_NEAR(PrizeAt(0).localScale.x, 0.f, 1e-3f);

  ASSERT_TRUE(ClickNode(event->closeButton->node()));
  Run(1.f);
  EXPECT_FALSE(MasterManager::isInRewardPanel);
  EXPECT_FALSE(event->blackBG->node().activeInHierarchy());
  for (std::size_t i = 0; i < event->LockCanvas->childCount(); ++i) {
    engine::Node& lock = event->LockCanvas->GetChild(i);
    EXPECT_FALSE(lock.GetChild(2).GetChild(1).activeSelf());
    EXPECT_EQ(lock.GetChild(2).GetChild(2).localScale.x, 0.f);
  }
}

TEST_F(NineLockRewardTest, VideosBuyTheNextPicksAndEveryStarPrizeReachesTheBackendOnce) {
  StartEvent(true);
  Pick(0);
  ASSERT_EQ(prizes.size(), 1u);
  Run(1.f);
  ASSERT_TRUE(Shown(event->rewardVideoButton));
  EXPECT_TRUE(Shown(event->closeButton));

  // A video closed early gives no pick.
  ASSERT_TRUE(ClickNode(event->rewardVideoButton->node()));
  ASSERT_TRUE(videos.showing);
  EXPECT_EQ(videos.placement, NineLockRewardManager::kVideoPlacement);
  videos.Finish(false);
  Pick(1);
  EXPECT_EQ(prizes.size(), 1u);
  EXPECT_EQ(event->numPicksLeft, 0);

  for (int position : {1, 2}) {
    ASSERT_TRUE(ClickNode(event->rewardVideoButton->node()));
    videos.Finish(true);
    EXPECT_EQ(event->numPicksLeftText->text, "PICK 1");
    Run(0.6f);
    EXPECT_TRUE(Hidden(event->rewardVideoButton));
    EXPECT_TRUE(Hidden(event->closeButton));
    Pick(position);
    Run(1.f);
  }
  ASSERT_EQ(prizes.size(), 3u);
  EXPECT_LE(std::count(prizes.begin(), prizes.end(), PrizePool::kHatPrize), 1);
  EXPECT_EQ(event->PrizeList.size(), 6u);

  // The last allowed prize ends the event by itself, a second after the lock's turn
  // (0.45 s after the tap), without offering anything more.
  Run(0.4f);
  EXPECT_TRUE(MasterManager::isInRewardPanel);
  EXPECT_TRUE(Hidden(event->closeButton));
  Run(1.2f);
  EXPECT_FALSE(MasterManager::isInRewardPanel);

  Run(3.f);  // the star fly-ins land; their reports go one at a time
  EXPECT_TRUE(StepUntil([&] { return StarBalance() == StarsOfPrizes(); })) << StarBalance();
  // Owed stars may travel together in one report, so the ledger is compared as a sum.
  std::int64_t expected = 0;
  for (int code : prizes) expected += PrizePool::StarsOf(code);
  const auto ledger = StarLedger();
  EXPECT_EQ(std::accumulate(ledger.begin(), ledger.end(), std::int64_t{0}), expected);
  EXPECT_TRUE(std::all_of(ledger.begin(), ledger.end(), [](std::int64_t row) { return row > 0; }));

  // The next event starts from the full pool again.
  event->InitRewardPanelForUse();
  EXPECT_EQ(event->PrizeList.size(), 9u);
  EXPECT_EQ(event->numPrizesUnopened, 3);
}

// A hat drawn offline pays nothing at once; it is owed as the event's claim and
// granted, exactly once, when the backend answers at a later start.
TEST_F(NineLockRewardTest, AHatDrawnOfflineIsOwedAndGrantedOnceOnline) {
  ASSERT_EQ(Start(false), ConnectionStatus::Offline);
  ReachLevel5(false);
  event->InitRewardPanelForUse();
  Run(1.1f);
  event->PrizeList = {PrizePool::kHatPrize};
  Pick(0);
  ASSERT_EQ(prizes, std::vector<int>{PrizePool::kHatPrize});
  Run(3.f);
  const auto owed = OwedClaims::All();
  ASSERT_EQ(owed.size(), 1u);
  EXPECT_EQ(owed[0].args, (nlohmann::json{{"mode", 0}, {"milestone", 5}, {"pick", 0}, {"prize", 5}}));

  const auto ownedBefore = player->unlockedHats.size();
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  ASSERT_TRUE(StepUntil([] { return OwedClaims::All().empty(); }));
  const auto items = Inventory().items;
  const auto hats = std::count_if(items.begin(), items.end(), [](const auto& i) { return i.itemClass == "Hat"; });
  EXPECT_EQ(hats, 1);
  EXPECT_EQ(player->unlockedHats.size(), ownedBefore + 1) << "the won hat is owned without a restart";

  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  Run(1.f);
  const auto again = Inventory().items;
  EXPECT_EQ(std::count_if(again.begin(), again.end(), [](const auto& i) { return i.itemClass == "Hat"; }), 1);
}

}  // namespace
}  // namespace SnapOpen::testing
