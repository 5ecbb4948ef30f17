/*
 * Runs the popups and the screen transition in a small hand-built scene, by taps at canvas
 * positions and by direct calls. A popup counts as open while its canvas is enabled: Close starts
 * it leaving and the canvas goes 0.3 s later, whereas DisableGroup hides it at once. The manager
 * owns the transition, whose cover is driven by one material value, _Alpha, running from 0 to .5
 * to cover the screen and from .5 to 1 to uncover it. The builder callback wires every popup's
 * fields before the scene starts, as the popups hook up their own buttons.
 */
#include "app/ErrorPopup.h"
#include "app/PopUpMenu.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "app/PopupManager.h"
#include "app/WarpTextParent.h"
#include "app/ProfileMenu.h"
#include "app/TransitionCover.h"
#include "multiplayer/MultiplayerLobbyMenu.h"
#include "platform/input/Button.h"
#include "platform/input/InputField.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {
namespace {

// Open and Close count and then hand on to the base, so it still behaves as a popup. The counts
// show whether the buttons reach the overrides and not just the base class.
class CountingPopup : public PopUpMenu {
 public:
  int inits = 0, opens = 0, closes = 0;
  void Init() override { ++inits; }
  void Open() override {
    ++opens;
    PopUpMenu::Open();
  }
  void Close() override {
    ++closes;
    PopUpMenu::Close();
  }
};

engine::Button& PlainButton(engine::Node& parent, std::string name, glm::vec2 at) {
  engine::Node& node = ui::Node(parent, std::move(name), ui::kCentre, at, {200.f, 100.f});
  // Without this the panel would let taps through and the button would never be pressed.
  ui::Panel(node, engine::Color{}).raycastTarget = true;
  return node.AddComponent<engine::Button>();
}

class PopupTest : public testing::WidgetFixture {
 protected:
  CountingPopup* popup = nullptr;
  PopUpMenu* plain = nullptr;
  MultiplayerLobbyMenu* lobby = nullptr;
  PopupManager* manager = nullptr;
  PlayerManager* player = nullptr;
  engine::Button* below = nullptr;  // on the menu, under every popup
  engine::MaterialRef sharedMaterial = std::make_shared<engine::Material>();
  engine::Image* sharingImage = nullptr;

  void SetUp() override {
    engine.AddService<engine::FontLibrary>();  // the name entry lays its text out
    Load([this](engine::Scene& scene) {
      engine::Node& menu = scene.CreateNode("Menu Canvas");
      menu.AddComponent<engine::Canvas>();
      engine::Button& open = PlainButton(menu, "Open", {0.f, -600.f});
      below = &PlainButton(menu, "Below", {0.f, 0.f});
      sharingImage = &ui::Panel(ui::Node(menu, "Sharing", ui::kCentre, {300.f, 300.f}, {50.f, 50.f}), {});
      sharingImage->material = sharedMaterial;

      engine::Node& root = scene.CreateNode("Popup Canvas");
      auto& canvas = root.AddComponent<engine::Canvas>();
      // Puts the popups over the menu's canvas, so that they get a tap first.
      canvas.sortOrder = 10;
      engine::Button& close = PlainButton(root, "Close", {0.f, 300.f});
      popup = &root.AddComponent<CountingPopup>();
      popup->canvas = &canvas;
      popup->openButton = &open;
      popup->closeButton = &close;
      // A popup's canvas is what makes it open, so this one starts closed.
      canvas.SetEnabled(false);

      engine::Node& other = scene.CreateNode("Plain Canvas");
      plain = &other.AddComponent<PopUpMenu>();
      plain->canvas = &other.AddComponent<engine::Canvas>();
      engine::Node& lobbyNode = scene.CreateNode("Lobby Canvas");
      lobby = &lobbyNode.AddComponent<MultiplayerLobbyMenu>();
      lobby->canvas = &lobbyNode.AddComponent<engine::Canvas>();

      player = &scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
      manager = &BuildPopups(scene, nullptr, nullptr).manager;
      sharedMaterial->SetColor("_Tint", engine::Color{1.f, .5f, .5f, 1.f});
      // The same material as the sharing image's, handed over before the manager starts and takes
      // its own copy.
      manager->transitionImage->material = sharedMaterial;
    });
  }

  // The fallback of -1 lies outside the range the cover uses, so a material without the value
  // fails the checks.
  float Alpha() const { return manager->transitionMaterial->GetFloat("_Alpha", -1.f); }
  bool TransitionShown() const { return manager->transitionCanvas->enabled(); }
};

TEST_F(PopupTest, ItsButtonsRunTheSubclassOpenAndCloseAndTheCanvasGoesAfterThreeTenths) {
  EXPECT_EQ(popup->inits, 1);
  EXPECT_FALSE(popup->isOpen());
  Tap({0.f, -600.f});
  EXPECT_EQ(popup->opens, 1);
  EXPECT_TRUE(popup->isOpen());

  Tap({0.f, 300.f});
  EXPECT_EQ(popup->closes, 1);
  // The two runs bracket the 0.3 s: still there at .28, gone at .32.
  Run(.28f);
  EXPECT_TRUE(popup->isOpen());
  Run(.04f);
  EXPECT_FALSE(popup->isOpen());
}

TEST_F(PopupTest, WithoutButtonsCodeOpensAndClosesItAndAQuickReopenStillCloses) {
  plain->Open();
  EXPECT_TRUE(plain->isOpen());
  plain->Close();
  Run(.1f);
  // Reopening after .1 s does not call off the hiding already under way. It still comes .3 s after
  // Close, so at .35 s the popup is gone.
  plain->Open();
  Run(.25f);
  EXPECT_FALSE(plain->isOpen());
}

// What holds the game behind: a popup from Open until Close (or its hiding, or its
// end), never the error popup, which stays out of the way of play.
TEST_F(PopupTest, AnOpenPopupHoldsTheGameUntilItClosesAndTheErrorPopupNever) {
  engine::ModalPanels& modals = engine.modalPanels();
  popup->Open();
  // Opening twice holds only once: with the plain popup the count is 2, not 3. One Close is
  // therefore enough to let go.
  popup->Open();
  plain->Open();
  EXPECT_EQ(modals.count(), 2u);
  popup->Close();
  // The hold ends when Close is called, not when the canvas goes, so play resumes while the popup
  // is still leaving.
  EXPECT_FALSE(modals.Holds(*popup)) << "still held while it leaves";
  EXPECT_TRUE(modals.Holds(*plain));
  plain->DisableGroup();
  EXPECT_FALSE(modals.any());

  manager->ShowError(Failure::ServerUnreachable);
  Run(.5f);
  // Makes sure that the error popup really is up, or the check after it would prove nothing.
  ASSERT_TRUE(manager->errorPopup->isOpen());
  EXPECT_FALSE(modals.any());

  plain->Open();
  // Leaves without a Close, so the hold must end with the popup itself. The pointer must not be
  // used after this frame.
  plain->node().Destroy();
  Step();
  EXPECT_FALSE(modals.any()) << "a popup destroyed while open still holds";
}

TEST_F(PopupTest, TransitionCoversInHalfASecondThenUncoversAndHidesBeforeItsCallback) {
  int covered = 0;
  manager->ShowTransition(true, [&] { ++covered; }, "Classic MODE");
  EXPECT_TRUE(TransitionShown());
  EXPECT_EQ(manager->transitionText->m_TextComponents.at(0)->text, "Classic MODE");
  Run(.25f);
  EXPECT_GT(Alpha(), 0.f);
  EXPECT_LT(Alpha(), .5f);
  EXPECT_EQ(covered, 0);
  // .52 s in all, just past the half second. The value has stopped at exactly .5 and the callback
  // has run once.
  Run(.27f);
  EXPECT_FLOAT_EQ(Alpha(), .5f);
  EXPECT_EQ(covered, 1);
  EXPECT_TRUE(TransitionShown());

  // Covered for as long as the caller likes; an empty caption keeps the one shown.
  Run(1.f);
  EXPECT_TRUE(TransitionShown());
  // Starts true so that only the callback, finding the cover already hidden, can make it false.
  bool shownInCallback = true;
  int uncovered = 0;
  manager->ShowTransition(false, [&] {
    ++uncovered;
    shownInCallback = TransitionShown();
  }, "");
  EXPECT_EQ(manager->transitionText->m_TextComponents.at(0)->text, "Classic MODE");
  Run(.25f);
  EXPECT_GT(Alpha(), .5f);
  EXPECT_LT(Alpha(), 1.f);
  EXPECT_TRUE(TransitionShown());
  Run(.27f);
  EXPECT_FLOAT_EQ(Alpha(), 1.f);
  EXPECT_EQ(uncovered, 1);
  EXPECT_FALSE(shownInCallback);
  EXPECT_EQ(covered, 1);

  // The cover worked on a copy of the material it was given.
  EXPECT_NE(manager->transitionMaterial, sharedMaterial);
  EXPECT_FALSE(sharedMaterial->HasFloat("_Alpha"));
  EXPECT_TRUE(manager->transitionMaterial->HasColor("_Tint"));
}

TEST_F(PopupTest, NothingBelowTakesATapWhileTheScreenIsBeingChanged) {
  int clicks = 0;
  below->onClick.AddListener([&] { ++clicks; });
  // One tap falls in each phase: covering, fully covered and uncovering. None may reach the
  // button. The last comes after .6 s, past the half second of uncovering, and is the only one
  // counted.
  manager->ShowTransition(true, {}, "BACK TO MENU");
  Step();
  Tap({0.f, 0.f});
  Run(1.f);
  Tap({0.f, 0.f});
  manager->ShowTransition(false, {}, "");
  Step();
  Tap({0.f, 0.f});
  EXPECT_EQ(clicks, 0);
  Run(.6f);
  Tap({0.f, 0.f});
  EXPECT_EQ(clicks, 1);
}

TEST_F(PopupTest, TheLobbyAsksForANameFirst) {
  // Replaces the manager's own lobby with the bare one built above, which is hidden first because
  // its canvas was never switched off.
  manager->lobbyMenu = lobby;
  lobby->DisableGroup();
  struct Case {
    std::optional<std::string> name;
    bool lobby;
  } cases[] = {{std::nullopt, false}, {"", false}, {"offline", true}, {"ACE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.value_or("(none)"));
    player->playerName = c.name;
    manager->ShowLobby();
    EXPECT_EQ(lobby->isOpen(), c.lobby);
    EXPECT_EQ(manager->nameMenu->isOpen(), !c.lobby);
    // Both are hidden at once, so neither is left open for the next case to find.
    lobby->DisableGroup();
    manager->nameMenu->DisableGroup();
  }
}

TEST_F(PopupTest, TheNameEntryTakesTheKeysOnlyWhileOpen) {
  ProfileMenu& menu = *manager->nameMenu;
  manager->ShowNameMenu();
  EXPECT_TRUE(menu.inputField->isFocused());
  // A press elsewhere could take the focus away by itself, so closing by code is the harder case.
  // If the field kept the focus, the letter typed next would land in a popup no one can see.
  menu.Close();  // by code, with no press anywhere
  EXPECT_FALSE(menu.inputField->isFocused());
  input->InjectText("x");
  Step();
  EXPECT_EQ(menu.inputField->text(), "");
}

}  // namespace
}  // namespace SnapOpen
