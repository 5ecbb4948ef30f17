// The main menu built as the menu scene builds it, on the manual clock: the mode
// buttons' labels and markers, the header forms, showing and hiding, buying a hat.
#include <gtest/gtest.h>

#include <string>

#include "app/BubbleButton.h"
#include "app/GameModeMenu.h"
#include "app/HatPriceLabel.h"
#include "app/MasterManager.h"
#include "app/MenuInfoBubble.h"
#include "app/MenuManager.h"
#include "app/MenuUI.h"
#include "app/PlayerNameLabel.h"
#include "platform/core/Node.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "platform/audio/AudioSource.h"
#include "player/PlayerManager.h"
#include "scenes/MenuBuilder.h"
#include "WidgetFixture.h"

namespace SnapOpen {
namespace {

// Drives the menu through its own calls and reads the result back from its widgets: texts, active
// flags, alpha and the sounds in use. MenuTest loads a player and the menu into the widget
// fixture's scene and keeps pointers to them. A test sets the static game state and the player's
// counters first, because ShowMenu fills the buttons from them when it is called, and then checks
// at once or after running the clock. ButtonView is a copy of what one mode button shows, so views
// taken at different moments can be compared. The purchases tried here all end without a hat.
struct ButtonView {
  std::string title;
  std::string level;
  bool markerShown;
  std::string marker;
};

// The flags are static, so they are reset both before the scene is built and after the test.
// PlayerManager::status is not among what this class resets: a test that depends on it sets it
// itself. The menu is built with a null hat database, so nothing here can rely on a particular
// hat.
class MenuTest : public testing::WidgetFixture {
 protected:
  MenuManager* menu = nullptr;
  MenuUI* menuUI = nullptr;
  PlayerManager* player = nullptr;

  MenuTest() {
    MasterManager::ResetFlags();
    Load([this](engine::Scene& scene) {
      // A reference to the manager's own list, so the clips added below are the ones it plays. The
      // fixture's scene must already hold the "Sound Manager" node, since the result of Find is
      // used unchecked.
      auto& clips = scene.Find("Sound Manager")->GetComponent<SoundManager>()->audioClips;
      for (const char* name : {"bgMenuMusic", "bgGameMusic"})
        clips.push_back({name, engine::AudioClip::Make(name, std::vector<float>(4000, .1f), 1000)});
      player = &scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
      MainMenuParts parts = BuildMainMenu(scene, nullptr);
      menu = &parts.manager;
      menuUI = &parts.menuUI;
      player->starText = &parts.starText;
      player->gemText = &parts.gemText;
    });
  }
  ~MenuTest() override { MasterManager::ResetFlags(); }

  GameModeMenu& modes() const { return *menuUI->gameModeMenu; }

  // The mode's integer value indexes both the bubbles and the buttons. The marker is found by
  // position, as the button's second child with its text as first child, so reordering those
  // children in the builder breaks this. The marker's text is read even while the marker is
  // hidden.
  ButtonView View(GameMode mode) const {
    const int i = static_cast<int>(mode);
    const MenuInfoBubble& bubble = *modes().menuInfoBubbles[i];
    engine::Node& marker = modes().menuButtons[i]->node().GetChild(1);
    return {bubble.titleText->text, bubble.levelText->text, marker.activeSelf(),
            marker.GetChild(0).GetComponent<engine::Text>()->text};
  }
};

TEST_F(MenuTest, ModeButtonsShowTheirCounterAndTheLastPlayedMarker) {
  struct Case {
    const char* what;
    GameMode lastPlayed;
    int classicLevel;
    GameMode shown;
    ButtonView expected;
  };
  // Classic's marker says START HERE only at level 1; from level 2 it says LAST PLAYED, as the
  // other modes' markers do. In the third case Shifty was played last, so Classic's marker is
  // hidden and its text is not compared.
  const Case cases[] = {
      {"fresh profile", GameMode::Classic, 1, GameMode::Classic, {"CLASSIC", "LEVEL 1", true, "START HERE"}},
      {"classic played on", GameMode::Classic, 2, GameMode::Classic, {"CLASSIC", "LEVEL 2", true, "LAST PLAYED"}},
      {"another mode last", GameMode::Shifty, 1, GameMode::Classic, {"CLASSIC", "LEVEL 1", false, "START HERE"}},
      {"its marker", GameMode::Shifty, 1, GameMode::Shifty, {"SHIFTY", "LEVEL 4", true, "LAST PLAYED"}},
      {"endless shows its best", GameMode::Endless, 1, GameMode::Endless, {"ENDLESS", "TOP 37", true, "LAST PLAYED"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MasterManager::gameMode = c.lastPlayed;
    // Only Classic's level varies. The fixed 4 gives Shifty its "LEVEL 4" and the final 37 gives
    // Endless its "TOP 37".
    player->currentLevels.values = {c.classicLevel, 4, 9, 1, 37};
    menu->ShowMenu(true);
    const ButtonView view = View(c.shown);
    EXPECT_EQ(view.title, c.expected.title);
    EXPECT_EQ(view.level, c.expected.level);
    ASSERT_EQ(view.markerShown, c.expected.markerShown);
    if (view.markerShown) EXPECT_EQ(view.marker, c.expected.marker);
  }
  // A fresh profile's Endless has no best to show yet.
  player->currentLevels.values = {1, 1, 1, 1, 1};
  // A stored 1 counts as no best for Endless, so the label is kNoBestYet and not "TOP 1".
  menu->ShowMenu(true);
  EXPECT_EQ(View(GameMode::Endless).level, GameModeMenu::kNoBestYet);
}

TEST_F(MenuTest, SequenceKeepsItsSceneLabelsAndHasNoHandler) {
  const int sequence = static_cast<int>(GameMode::Sequence);
  // Taken before the first ShowMenu, so it holds the labels the builder wrote. Making Sequence the
  // last played mode must not change them or bring up its marker.
  const ButtonView before = View(GameMode::Sequence);
  MasterManager::gameMode = GameMode::Sequence;
  menu->ShowMenu(true);
  const ButtonView after = View(GameMode::Sequence);
  EXPECT_EQ(after.level, before.level);
  EXPECT_EQ(after.markerShown, before.markerShown);
  EXPECT_FALSE(modes().menuButtons[sequence]->interactable);
  for (int i = 0; i < kGameModeCount; ++i)
    EXPECT_EQ(modes().menuButtons[i]->onClick.listenerCount(), i == sequence ? 0u : 1u) << "button " << i;
}

TEST_F(MenuTest, UnlockedLabelIsSpacedAndRightAligned) {
  menu->ShowMenu(true);
  const engine::Text& level = *modes().menuInfoBubbles[1]->levelText;
  EXPECT_EQ(level.characterSpacing, 10.f);
  EXPECT_EQ(level.horizontalAlignment, engine::HorizontalAlignment::Right);

  MenuInfoBubble& bubble = *modes().menuInfoBubbles[2];
  // Locks the bubble at index 2, Memory, behind the mode at index 1, Shifty, which is where the
  // name in the text comes from. Both forms share one text widget, so the locked form has to set
  // its own spacing and alignment.
  bubble.LockLevel(true, 2, 1);
  EXPECT_EQ(bubble.titleText->text, "MEMORY");
  EXPECT_EQ(bubble.levelText->text, "<size=45>Complete 5 Shifty Levels");
  EXPECT_EQ(bubble.levelText->characterSpacing, 0.f);
  EXPECT_EQ(bubble.levelText->horizontalAlignment, engine::HorizontalAlignment::Center);
}

TEST_F(MenuTest, HeaderHidesTheStarsAndSettingsInMultiplayerOnly) {
  struct Case {
    bool isMenu, isMultiplayer, shown;
  };
  // Only the multiplayer flag decides: with it off, the stars and settings show whether or not the
  // menu flag is set.
  for (const Case c : {Case{false, true, false}, Case{false, false, true}, Case{true, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "menu " << c.isMenu << " multiplayer " << c.isMultiplayer);
    menu->SetHeader(c.isMenu, c.isMultiplayer);
    EXPECT_EQ(menu->starCounter->activeInHierarchy(), c.shown);
    EXPECT_EQ(menu->settingsButton->activeSelf(), c.shown);
  }
}

TEST_F(MenuTest, HiddenUntilShownThenFadesOutAfterADelay) {
  EXPECT_FALSE(menu->scroll->activeSelf());
  EXPECT_EQ(menu->parentGroup->alpha, 0.f);

  menu->ShowMenu(true);
  EXPECT_TRUE(menu->scroll->activeSelf());
  EXPECT_TRUE(menu->menuLockRoot->activeSelf());
  EXPECT_EQ(menu->parentGroup->alpha, 1.f);

  menu->ShowMenu(false);
  // Stops .05 seconds short of the delay, where the menu must still be fully opaque. The next run
  // passes the end of the fade by the same .05, and by then the nodes must be switched off too.
  Run(MenuManager::kHideDelay - .05f);
  EXPECT_EQ(menu->parentGroup->alpha, 1.f);
  Run(MenuManager::kHideSeconds + .1f);
  EXPECT_EQ(menu->parentGroup->alpha, 0.f);
  EXPECT_FALSE(menu->scroll->activeSelf());
  EXPECT_FALSE(menu->menuLockRoot->activeSelf());
}

TEST_F(MenuTest, ShowingAgainCancelsAHideStillFading) {
  menu->ShowMenu(true);
  menu->ShowMenu(false);
  Run(.7f);
  menu->ShowMenu(true);
  // Gives a leftover fade, or the switching off at its end, time to act. A check straight after
  // ShowMenu would pass even if the old hide were still pending.
  Run(1.f);
  EXPECT_EQ(menu->parentGroup->alpha, 1.f);
  EXPECT_TRUE(menu->scroll->activeSelf());
}

TEST_F(MenuTest, MenuAndGameMusicSwapWithTheMenu) {
  // Names the clip of each source in use. Comparing the whole list also catches a second track
  // playing alongside the expected one.
  auto playing = [] {
    std::vector<std::string> names;
    for (auto* source : SoundManager::instance->sourcesInUse())
      names.push_back(source->clip->name());
    return names;
  };

  menu->ShowMenu(true);
  Step();
  ASSERT_EQ(playing(), std::vector<std::string>{"bgMenuMusic"});
  EXPECT_TRUE(SoundManager::instance->sourcesInUse().front()->loop);

  menu->ShowMenu(false);
  // A stopped source counts as in use until kStopReturnSeconds have passed, so an earlier look
  // could still list the menu's music.
  Run(SoundManager::kStopReturnSeconds + .1f);
  EXPECT_EQ(playing(), std::vector<std::string>{"bgGameMusic"});
}

TEST_F(MenuTest, BuyingAHatNeedsTheStarsAConnectionAndNoOtherPurchase) {
  struct Case {
    const char* what;
    int stars;
    ConnectionStatus status;
    bool buyingAlready;
    bool saysShort;
  };
  // Each case breaks one condition and meets the other two. Only the lack of stars is answered on
  // the price tag; the other refusals leave it silent.
  const Case cases[] = {
      {"499 stars", 499, ConnectionStatus::Connected, false, true},
      {"offline", 500, ConnectionStatus::Offline, false, false},
      {"a hat being revealed", 500, ConnectionStatus::Connected, true, false},
  };
  menu->ShowMenu(true);
  auto* price = menuUI->buyHatButton->node().GetComponentInChildren<HatPriceLabel>();
  ASSERT_NE(price, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->displayStars = c.stars;
    PlayerManager::status = c.status;
    // The shared flag for a purchase under way anywhere, apart from the menu's own isBuyingHat,
    // which must stay false even when this one is true.
    MasterManager::isBuyingNewHat = c.buyingAlready;
    Step();
    // The limit is inclusive: at 499 stars the label has kDimAlpha, at 500 it is fully opaque. The
    // step above lets the label take up the new count.
    EXPECT_NEAR(price->label->color.a, c.stars >= 500 ? 1.f : HatPriceLabel::kDimAlpha, 1e-3f)
        << "the price is dimmed exactly while the stars fall short";
    menuUI->BuyHat();
    EXPECT_FALSE(menuUI->isBuyingHat);
    EXPECT_EQ(player->displayStars, c.stars);
    EXPECT_EQ(price->saying(), c.saysShort);
    // On a tag of its own, never squeezed into the price's pill.
    ASSERT_NE(price->note, nullptr);
    EXPECT_EQ(price->note->node().activeInHierarchy(), c.saysShort);
    if (c.saysShort) EXPECT_EQ(price->note->text, HatPriceLabel::kNotEnoughStars);
    EXPECT_NE(price->label->text, HatPriceLabel::kNotEnoughStars);
    // Outlasts the note, which also lets the next case start with a quiet tag, since all cases
    // share one scene.
    Run(HatPriceLabel::kNoteSeconds + .1f);
    EXPECT_FALSE(price->saying());
    EXPECT_FALSE(price->note->node().activeInHierarchy());
  }
}

TEST_F(MenuTest, AFailedPurchaseTakesNoStarsAndAllowsAnotherTry) {
  // No backend client here: the purchase fails.
  player->displayStars = 500;
  // With exactly 500 stars, a connection and no other purchase, every condition from the test
  // above is met, so the attempt gets as far as the backend.
  PlayerManager::status = ConnectionStatus::Connected;
  menuUI->BuyHat();
  // Lets the failure come back. Both flags must then be clear, because either one left set would
  // block the next try.
  Step(3);
  EXPECT_FALSE(menuUI->isBuyingHat);
  EXPECT_FALSE(MasterManager::isBuyingNewHat);
  EXPECT_EQ(player->displayStars, 500);
}

}  // namespace
// The name button shows a name as typed, and never the word held for one offline.
TEST(PlayerNameLabelTest, ShowsTheNameOrAsksForOne) {
  // A null pointer, an empty string and the offline word all give the same caption asking for a
  // name. The tags in the last name must come back untouched, not stripped or escaped.
  const std::string offline = PlayerManager::kOfflineName, empty, named = "<b>ACE</b>";
  EXPECT_EQ(PlayerNameLabel::Caption(nullptr), PlayerNameLabel::kNoName);
  EXPECT_EQ(PlayerNameLabel::Caption(&empty), PlayerNameLabel::kNoName);
  EXPECT_EQ(PlayerNameLabel::Caption(&offline), PlayerNameLabel::kNoName);
  EXPECT_EQ(PlayerNameLabel::Caption(&named), named);
}

}  // namespace SnapOpen
