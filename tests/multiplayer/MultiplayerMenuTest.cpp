// The menu's multiplayer panel against the real backend: the two leaderboards as the
// player sees them, the switch between them and the find-match button.
#include <gtest/gtest.h>

#include "app/BubbleButton.h"
#include "app/MenuInfoBubble.h"
#include "app/PopupManager.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerLobbyMenu.h"
#include "multiplayer/MultiplayerMenu.h"
#include "platform/input/Button.h"
#include "platform/input/ExpectPressable.h"
#include "platform/render/Canvas.h"
#include "platform/render/text/Text.h"
#include "player/BackendMethods.h"
#include "player/PressFixture.h"
#include "scenes/LobbyBuilder.h"
#include "scenes/MultiplayerMenuBuilder.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"
#include "store/Store.h"
#include "store/StoreTransaction.h"

namespace SnapOpen::testing {
namespace {

class MultiplayerMenuTest : public PressFixture {
 protected:
  MultiplayerMenu* menu = nullptr;
  MultiplayerLobbyMenu* lobby = nullptr;

  void BuildScene(engine::Scene& scene) override {
    auto& popups = scene.CreateNode("Popup Manager").AddComponent<PopupManager>();
    lobby = &BuildLobbyMenu(scene, popups, Theme::Load(AssetsDir()).LockPalettes());
    engine::Node& canvas = scene.CreateNode("Main Menu Canvas");
    canvas.AddComponent<engine::Canvas>();
    BubbleButton& battle = BuildBubbleButton(canvas, "Battle Button", "BATTLE", ui::kCentre, {0.f, 200.f},
                                             {230.f, 110.f}, BubbleStyle::Green());
    menu = &BuildMultiplayerMenu(canvas, battle);
  }

  // `count` other players on the board, the best first: P0 with 1000 points, then 10 fewer each.
  void FillBoard(int count) {
    server->GetStore().Write([&](server::StoreTransaction& tx) {
      for (int i = 0; i < count; ++i) {
        const std::string id = "other-" + std::to_string(i);
        tx.CreatePlayer({id, "device-" + id, "P" + std::to_string(i), 0});
        tx.AddToStatistic(id, "MultiplayerPoints", 1000 - 10 * i, 1000, i);
      }
    });
  }
  // The logged-in player's points, as a paid match would have left them.
  void Points(int points) {
    server->GetStore().Write([&](server::StoreTransaction& tx) {
      tx.AddToStatistic(*BackendMethods::backendPlayerId, "MultiplayerPoints", points, 1000, 1000);
    });
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < menu->leaderScrollHolder->childCount(); ++i) {
      const engine::Node& row = menu->leaderScrollHolder->GetChild(i);
      if (!row.destroyPending()) titles.push_back(row.GetComponent<MenuInfoBubble>()->titleText->text);
    }
    return titles;
  }
  MenuInfoBubble& Row(std::size_t i) const {
    return *menu->leaderScrollHolder->GetChild(i).GetComponent<MenuInfoBubble>();
  }
  // Opened from the menu, as a player would.
  void Open() {
    ExpectPressable(*engine, *input, menu->openButton->node());
    ASSERT_TRUE(ClickNode(menu->openButton->node()));
    ASSERT_TRUE(menu->panel->activeInHierarchy());
  }
};

TEST_F(MultiplayerMenuTest, TheTwoBoardsShowPlacesFromOneWithThePlayersRowInGold) {
  FillBoard(14);
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdatePlayerName("zed");
  // The name is shown in capitals, and the change takes a round trip, so it is awaited before the
  // board is asked for.
  ASSERT_TRUE(StepUntil([&] { return player->playerName == "ZED"; }));
  Points(915);  // tenth, below P8's 920 and above P9's 910
  Open();
  menu->Initialize();
  // Before any answer both lists are empty.
  EXPECT_TRUE(Titles().empty());
  // The two lists are answered separately, and the second half of the test needs the top one
  // without waiting again.
  ASSERT_TRUE(StepUntil([&] { return !menu->youLeaderboard.empty() && !menu->topLeaderboard.empty(); }));
  // One frame clears the replaced rows, so that Row and Titles count alike.
  Step();

  // Around the player, shown when it arrives: ten rows, the player's own in gold.
  const auto around = Titles();
  ASSERT_EQ(around.size(), 10u);
  // Starts past the end to mean "not found", so a missing row fails the check below before it is
  // used as an index.
  std::size_t own = around.size();
  for (std::size_t i = 0; i < around.size(); ++i)
    if (around[i] == "10. ZED") own = i;
  ASSERT_LT(own, around.size()) << around.front();
  for (std::size_t i = 0; i < around.size(); ++i) {
    SCOPED_TRACE(around[i]);
    EXPECT_EQ(Row(i).titleText->color, i == own ? MultiplayerMenu::kPlayerRowColor : MultiplayerMenu::kRowColor);
    EXPECT_EQ(Row(i).levelText->color, Row(i).titleText->color);
  }
  EXPECT_EQ(Row(own).levelText->text, "915");

  // The top: from position 0, so the best player is "1. P0"; the highlight slides over.
  ExpectPressable(*engine, *input, menu->topLeaderButton->node());
  ASSERT_TRUE(ClickNode(menu->topLeaderButton->node()));
  // A little longer than the slide takes, so the highlight is at rest when its position is
  // compared.
  engine->Advance(MultiplayerMenu::kSwitchSeconds + 0.1f);
  const auto top = Titles();
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top[0], "1. P0");
  EXPECT_EQ(Row(0).levelText->text, "1000");
  // Nine players are ahead of 915 points, P8 with 920 being the last, so the player just makes the
  // top ten.
  EXPECT_EQ(top[9], "10. ZED");
  EXPECT_EQ(menu->leaderButtonBG->rect.anchoredPosition, menu->topLeaderButton->node().rect.anchoredPosition);
  ASSERT_TRUE(ClickNode(menu->youLeaderButton->node()));
  engine->Advance(MultiplayerMenu::kSwitchSeconds + 0.1f);
  // Nothing is awaited here: the list from before is kept and shown again, not fetched anew.
  EXPECT_EQ(Titles(), around);
  EXPECT_EQ(menu->leaderButtonBG->rect.anchoredPosition, menu->youLeaderButton->node().rect.anchoredPosition);
}

// Points paid after the start-up load (a match's) show the next time the panel opens.
TEST_F(MultiplayerMenuTest, ThePanelOpenedAgainShowsThePointsPaidMeanwhile) {
  FillBoard(3);
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  player->UpdatePlayerName("zed");
  ASSERT_TRUE(StepUntil([&] { return player->playerName == "ZED"; }));
  Points(5);
  Open();
  ASSERT_TRUE(StepUntil([&] { return Titles().size() == 4u; }));
  EXPECT_EQ(Titles().back(), "4. ZED");
  ASSERT_TRUE(ClickNode(menu->closeButton->node()));
  // What a match pays while the panel is closed.
  server->GetStore().Write([&](server::StoreTransaction& tx) {
    tx.AddToStatistic(*BackendMethods::backendPlayerId, "MultiplayerPoints", 2000, 1 << 30, 99);
  });
  engine->Advance(1.f);
  Open();
  ASSERT_TRUE(StepUntil([&] { return !Titles().empty() && Titles().front() == "1. ZED"; }));
}

TEST_F(MultiplayerMenuTest, TheTopBoardIsEmptyUntilItsAnswerAndNamesAreShownAsTyped) {
  FillBoard(3);
  server->GetStore().Write([](server::StoreTransaction& tx) { tx.SetDisplayName("other-1", "<b>BOLD</b>"); });
  ASSERT_EQ(Start(), ConnectionStatus::Connected);
  Open();
  menu->Initialize();
  ASSERT_TRUE(ClickNode(menu->topLeaderButton->node()));
  // However soon the answer lands, the top board shows no rows before it (never the other list's).
  if (menu->topLeaderboard.empty()) EXPECT_TRUE(Titles().empty());
  ASSERT_TRUE(StepUntil([&] {
    if (menu->topLeaderboard.empty()) EXPECT_TRUE(Titles().empty());
    return !menu->topLeaderboard.empty();
  }));
  Step();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"1. P0", "2. <b>BOLD</b>", "3. P2"}));
  EXPECT_FALSE(Row(1).titleText->richText);
}

TEST_F(MultiplayerMenuTest, FindMatchOpensTheLobbyOnlyOnline) {
  struct Case {
    bool online;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.online);
    // Each case has its own data directory, so the offline start finds nothing the online one
    // saved.
    dataDir = dir / (c.online ? "online" : "offline");
    ASSERT_EQ(Start(c.online), c.online ? ConnectionStatus::Connected : ConnectionStatus::Offline);
    player->playerName = "ZED";
    menu->Initialize();
    Open();
    EXPECT_EQ(menu->findMatchButton->interactable, c.online);
    ExpectPressable(*engine, *input, menu->findMatchButton->node());
    ASSERT_TRUE(ClickNode(menu->findMatchButton->node()));
    // The click itself lands in both cases, but offline it must not open the lobby.
    EXPECT_EQ(lobby->isOpen(), c.online);
    if (!c.online) {
      // Offline: no board at all, whichever is chosen.
      ASSERT_TRUE(ClickNode(menu->topLeaderButton->node()));
      Step();
      EXPECT_TRUE(Titles().empty());
    }
  }
}

}  // namespace
}  // namespace SnapOpen::testing
