// The hat reveal in the menu and in the game scene: the order the player sees it in,
// the one tap it takes, which prize lock it shows, and how it ends.
#include <gtest/gtest.h>

#include "hats/EquipHatMenu.h"
#include "hats/HatPopUp.h"
#include "hats/HatScreensFixture.h"
#include "hats/PrizeLock.h"
#include "lock/LockAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/input/Button.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "scenes/HatScreensBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen::testing {
namespace {

// Plays the hat reveal from the purchase to its end, on a manual clock that is stopped just before
// and just after the moments that matter. Build chooses the menu's or the game's version, Reveal
// starts it as a purchase would, and a tap on the open button leads to the card. Closing the card,
// or equipping from it, drops the reveal, and that is when isBuyingNewHat is cleared. Build must
// come before Reveal, since it fills the pointers the tests use.
class HatRevealTest : public HatScreensFixture {
 protected:
  HatPopUp* popUp = nullptr;
  EquipHatMenu* card = nullptr;
  engine::Node* prompt = nullptr;

  // `inGame`: the game scene's reveal, unless `menuReveal` asks for the menu's over a game.
  void Build(bool inGame, bool menuReveal = false) {
    // Set before Load, so the scene is built and runs its first frame under this flag.
    MasterManager::inGame = inGame;
    Load([this, inGame, menuReveal](engine::Scene& scene) {
      // Build(true) gives the game's reveal, while Build(false) and Build(true, true) both give
      // the menu's.
      HatRevealParts parts = BuildHatReveal(scene, !inGame || menuReveal, gameLock);
      popUp = &parts.popUp;
      card = &parts.card;
      // A bare node is enough for the prompt, as the tests read nothing but its x.
      prompt = &ui::Node(scene.CreateNode("Prompt Canvas"), "Buy Hat Prompt", ui::kLeft, {0.f, 0.f}, {300.f, 100.f});
      popUp->buyHatPopUp = prompt;
    });
  }
  void Reveal(int hatType, const char* hatId) {
    // The flag goes up first, as in a purchase, and the node is active before UnlockHat is called
    // on it.
    MasterManager::isBuyingNewHat = true;
    popUp->node().SetActive(true);
    popUp->UnlockHat(hatType, &hats->GetHatItem(hatId));
  }
  // Valid once a reveal has started, as the prize lock is looked up as the first child of
  // lockParent.
  PrizeLock& Prize() const { return *popUp->lockParent->GetChild(0).GetComponent<PrizeLock>(); }
};

TEST_F(HatRevealTest, DropTapOpenFallThenTheCard) {
  Build(false);
  Reveal(0, "party_hat");
  // No frame has run since Reveal, so these are the starting values that UnlockHat sets itself.
  EXPECT_FLOAT_EQ(popUp->canvasGroup->alpha, 0.f);
  EXPECT_FLOAT_EQ(popUp->continueButton->localScale.x, 0.f);
  EXPECT_FLOAT_EQ(popUp->parentObj->rect.anchoredPosition.y, -200.f);
  EXPECT_FLOAT_EQ(popUp->parentObj->localScale.x, HatPopUp::kMenuBodyScale);
  Run(0.65f);
  EXPECT_FLOAT_EQ(popUp->canvasGroup->alpha, 1.f);
  EXPECT_NEAR(popUp->continueButton->localScale.x, 0.9f, 1e-4f);
  Run(5.f);
  EXPECT_FALSE(Prize().opened()) << "the lock opened without a tap";

  const engine::Node& open = popUp->openButton->node();
  ASSERT_TRUE(Click(open));
  EXPECT_FALSE(open.activeSelf());
  EXPECT_TRUE(Prize().opened());
  // The first tap hid the button, so Click finds no place to press and returns false.
  EXPECT_FALSE(Click(open)) << "the open button still takes a second tap";
  // A trigger left set could start the unlocking a second time.
  EXPECT_FALSE(popUp->unlockAnimator->GetTrigger(HatPopUp::kUnlockTrigger));

  Run(1.15f);  // just before the card
  EXPECT_FALSE(card->isOpen());
  EXPECT_GT(popUp->parentObj->rect.anchoredPosition.y, -300.f) << "the body fell before the lock had opened";
  Run(0.2f);
  ASSERT_TRUE(card->isOpen());
  EXPECT_EQ(card->nameText->text, "Party Hat");
  EXPECT_FLOAT_EQ(card->node().localScale.x, 1.f);
  Run(0.5f);
  // The resting height depends on the screen's height, here the fixture's 1920.
  EXPECT_FLOAT_EQ(popUp->parentObj->rect.anchoredPosition.y, HatPopUp::DropY(1920));
  EXPECT_NEAR(card->godraySpin->localScale.x, EquipHatMenu::kRayScale, 1e-3f);
  EXPECT_TRUE(MasterManager::isBuyingNewHat);

  ASSERT_TRUE(Click(card->closeButton->node()));
  Run(0.6f);
  // Closing takes between 0.6 s and 1 s, and the purchase counts as under way until the reveal has
  // gone.
  EXPECT_TRUE(MasterManager::isBuyingNewHat) << "the purchase ended before the reveal had dropped away";
  Run(0.4f);
  EXPECT_FALSE(MasterManager::isBuyingNewHat);
  EXPECT_FALSE(popUp->node().activeSelf());
}

TEST_F(HatRevealTest, TheMenusRevealOverARunningGameHasItsMenuSizes) {
  Build(true, true);  // the calendar's hat, collected while a game runs behind it
  Reveal(0, "rocket_hat");
  Run(0.65f);
  // inGame is true here, so the size must come from which reveal was built and not from the flag.
  EXPECT_FLOAT_EQ(popUp->parentObj->localScale.x, HatPopUp::kMenuBodyScale);
  EXPECT_NEAR(popUp->continueButton->localScale.x, 0.9f, 1e-4f);
  ASSERT_TRUE(Click(popUp->openButton->node()));
  Run(1.4f);
  ASSERT_TRUE(card->isOpen());
  EXPECT_FLOAT_EQ(card->node().localScale.x, 1.f);
}

TEST_F(HatRevealTest, EachTierShowsItsOwnPrizeLock) {
  Build(false);
  const struct {
    int hatType;
    const char* shown;
  } cases[] = {{0, "Prize Lock 0"}, {2, "Prize Lock 2"}, {1, "Prize Lock 1"}, {9, "Prize Lock 0"}};
  for (const auto& c : cases) {
    Reveal(c.hatType, "top_hat");
    // A frame passes before the children are counted, so the previous prize lock has time to go.
    Step();
    EXPECT_EQ(popUp->lockParent->GetChild(0).name(), c.shown) << c.hatType;
    EXPECT_EQ(popUp->lockParent->childCount(), 1u) << "an old prize lock stayed";
    EXPECT_TRUE(popUp->openButton->node().activeSelf());
  }
}

TEST_F(HatRevealTest, InTheGameTheBodyKeepsItsScaleAndThePromptGoesAsideWhenStarsRunShort) {
  Build(true);
  // One star short of 500 and exactly 500, the two sides of the limit, played on the same reveal.
  for (int stars : {499, 500}) {
    SCOPED_TRACE(stars);
    player->displayStars = stars;
    // The first pass leaves the prompt at 1020, so it is put back before the second.
    prompt->rect.anchoredPosition.x = 0.f;
    Reveal(0, "party_hat");
    Run(0.7f);
    EXPECT_FLOAT_EQ(popUp->parentObj->localScale.x, 1.f);
    EXPECT_NEAR(popUp->continueButton->localScale.x, 1.f, 1e-4f);
    // Called directly in place of the tap on the open button.
    popUp->ActuallyUnlock();
    Run(1.4f);
    ASSERT_TRUE(card->isOpen());
    EXPECT_FLOAT_EQ(card->node().localScale.x, 1.3f);
    // Equipping closes the card, which drops the reveal.
    card->EquipHat();
    Run(1.2f);
    EXPECT_FALSE(MasterManager::isBuyingNewHat);
    // With 499 stars the prompt ends off to the side at 1020, and with 500 it stays at 0.
    EXPECT_FLOAT_EQ(prompt->rect.anchoredPosition.x, stars < 500 ? 1020.f : 0.f);
    // The lock handed to BuildHatReveal is the one that wears the hat.
    EXPECT_EQ(gameLock->lastHat, &hats->GetHatItem("party_hat"));
  }
}

}  // namespace
}  // namespace SnapOpen::testing
