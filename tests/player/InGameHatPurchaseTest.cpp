// Buying a hat from the game scene's prompt against the real backend: the stars go, the
// hat is revealed, and the prompt leaves once no other hat could be bought.
#include <gtest/gtest.h>

#include "app/MasterManager.h"
#include "hats/EquipHatMenu.h"
#include "hats/HatPopUp.h"
#include "lock/BuyHatPrompt.h"
#include "lock/GameManager.h"
#include "lock/InGameUI.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "player/InGameFixture.h"

namespace SnapOpen::testing {
namespace {

class InGameHatPurchaseTest : public InGameFixture {};

TEST_F(InGameHatPurchaseTest, ThePromptStaysOnlyWhileAnotherHatCanBeBought) {
  struct Case {
    int stars;
    bool staysAfter;
  } cases[] = {{500, false}, {1000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stars);
    dataDir = dir / ("device-" + std::to_string(c.stars));
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    Function("UpdateUserCurrency", {{"rewardType", "SR"}, {"rewardAmount", c.stars}});
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    ASSERT_EQ(player->displayStars, c.stars);
    GameManager& game = *GameManager::instance;
    BuyHatPrompt& prompt = *game.buyHatPopUp;

    game.EndRound(false, 1);
    Step(40);
    ASSERT_TRUE(prompt.shown());
    game.gameUI->buyNewHatButton->onClick.Invoke();
    ASSERT_TRUE(MasterManager::isBuyingNewHat);
    // The purchase ends when the won hat's reveal has been opened and closed.
    auto* reveal = game.gameUI->popUpLock->GetComponent<HatPopUp>();
    ASSERT_TRUE(StepUntil([&] { return game.gameUI->popUpLock->activeSelf(); }));
    EXPECT_TRUE(MasterManager::isBuyingNewHat);
    reveal->ActuallyUnlock();
    Step(90);
    reveal->equipHatCard->Close();
    ASSERT_TRUE(StepUntil([] { return !MasterManager::isBuyingNewHat; }));
    Step(30);
    EXPECT_EQ(player->displayStars, c.stars - 500);
    EXPECT_EQ(Inventory().currencies.at("SR"), c.stars - 500);
    EXPECT_EQ(prompt.shown(), c.staysAfter);
    EXPECT_NEAR(prompt.node().rect.anchoredPosition.x, c.staysAfter ? prompt.shownX : prompt.hiddenX, 0.5f);
  }
}

}  // namespace
}  // namespace SnapOpen::testing
