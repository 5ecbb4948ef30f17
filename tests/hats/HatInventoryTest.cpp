// The hat inventory as the menu scene builds it: the tabs' cells and counts, what a
// press on a cell does, equipping from the card, the tabs and the turning lock.
#include <gtest/gtest.h>

#include <cmath>

#include "hats/EquipHatMenu.h"
#include "hats/HatMenu.h"
#include "hats/HatScreensFixture.h"
#include "hats/HatUIItem.h"
#include "hats/HatUiManager.h"
#include "lock/LockAnimator.h"
#include "platform/core/Prefs.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Button.h"
#include "platform/input/ScrollRect.h"
#include "platform/input/Toggle.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "scenes/HatScreensBuilder.h"

namespace SnapOpen::testing {
namespace {

// Drives the hat inventory on a small catalogue of 12 Basic and 2 Rare hats, by pressing cells and
// buttons and then reading texts, scales and positions. The fixture's Load builds the scene, so
// the menu and the profile exist before a test body starts. A test sets what is owned first, then
// calls Open, because the counts and locked looks it checks are read after an opening. Cells and
// the card are looked up again through the helpers at each use, so they follow a hat that changes
// tab.
class HatInventoryTest : public HatScreensFixture {
 protected:
  HatMenu* menu = nullptr;

  void SetUp() override {
    Load([this](engine::Scene& scene) { menu = &BuildHatInventory(scene, hats.get()); });
    // currentHat is static and outlives a test, so it is pointed at this fixture's own catalogue.
    // The equipping test compares this very address and expects the header to read Classic.
    MasterManager::currentHat = &hats->GetClassic();
  }

  // The rarity's enum value is the index of its tab. The children are read afresh at each call, so
  // a cell that has moved to another tab turns up there, and children without a HatUIItem are
  // passed over.
  std::vector<HatUIItem*> Cells(ItemRarity rarity) const {
    std::vector<HatUIItem*> cells;
    engine::Node& content = *menu->menus[static_cast<std::size_t>(rarity)].scroll->content;
    for (std::size_t i = 0; i < content.childCount(); ++i)
      if (auto* cell = content.GetChild(i).GetComponent<HatUIItem>()) cells.push_back(cell);
    return cells;
  }
  // Throws rather than returning null, so a missing cell ends the test with the id in the message
  // instead of a crash on a null reference.
  HatUIItem& Cell(const char* id) const {
    for (ItemRarity r : {ItemRarity::Basic, ItemRarity::Rare, ItemRarity::Gold})
      for (HatUIItem* cell : Cells(r))
        if (cell->item->id == id) return *cell;
    throw std::runtime_error(std::string("no cell for ") + id);
  }
  // The text reads owned/total: with three of the twelve Basic hats owned it is 3/12.
  std::string Count(ItemRarity rarity) const {
    return menu->menus[static_cast<std::size_t>(rarity)].collectionText->text;
  }
  // The cells share one card, so the first Basic cell's is also the one a Gold cell opens. At
  // least one Basic cell must exist, so call this after Open.
  EquipHatMenu& Card() const { return *Cells(ItemRarity::Basic).front()->equipHatMenu; }
  bool CardOpen() const { return Card().isOpen(); }
  void Open() {
    menu->ShowMenu(true);
    // 42 frames let the menu settle before anything is pressed or measured.
    Run(0.7f);
  }
};

TEST_F(HatInventoryTest, EachTabCountsItsHatsAndShowsOnlyTheOwnedOnes) {
  Own({"classic_hat", "rocket_hat", "party_hat"});
  Open();
  EXPECT_TRUE(MasterManager::inInventory);
  EXPECT_EQ(Count(ItemRarity::Basic), "3/12");
  EXPECT_EQ(Count(ItemRarity::Rare), "0/2");
  EXPECT_EQ(Count(ItemRarity::Gold), "0/0");
  ASSERT_EQ(Cells(ItemRarity::Basic).size(), 12u);
  EXPECT_EQ(Cells(ItemRarity::Rare).size(), 2u);
  EXPECT_TRUE(Cells(ItemRarity::Gold).empty());

  for (HatUIItem* cell : Cells(ItemRarity::Basic)) {
    const bool owned = player->OwnsHat(*cell->item);
    SCOPED_TRACE(cell->item->id);
    EXPECT_EQ(cell->nameText->text, owned ? cell->item->displayName : "? ? ?");
    EXPECT_EQ(cell->toggle->interactable, owned);
    EXPECT_EQ(cell->tagText->text, "B");
    // The icon's parts wear the locked look exactly while the hat is not owned.
    const auto* part = cell->meshFilter->GetComponentInChildren<engine::Graphic>();
    ASSERT_TRUE(part);
    // Comparing two truth values checks both directions: a locked hat must wear materials[1] and
    // an owned one must not.
    EXPECT_EQ(part->material == cell->materials[1], !owned);
  }

  // Click returns true once the node has a point on the screen, whatever the press does. The
  // closed card below is what shows that the lock held.
  ASSERT_TRUE(Click(Cell("top_hat").node()));  // locked
  Run(0.5f);
  EXPECT_FALSE(CardOpen());
  ASSERT_TRUE(Click(Cell("party_hat").node()));
  Run(0.5f);
  ASSERT_TRUE(CardOpen());
  EXPECT_EQ(Card().nameText->text, "Party Hat");
  EXPECT_EQ(Card().rarityText->text, "Basic");
  EXPECT_FLOAT_EQ(Card().godraySpin->localScale.x, 0.f) << "the rays grow only after a reveal";
}

TEST_F(HatInventoryTest, LaterOpeningsRefreshTheSameCells) {
  // Set before the first opening, so the tabs are built with 11 Basic hats and 1 Gold one.
  hats->GetHatItem("top_hat").rarity = ItemRarity::Gold;  // as a load with "hatLevel" 3 does
  Own({"classic_hat"});
  Open();
  EXPECT_EQ(Count(ItemRarity::Gold), "0/1");
  EXPECT_EQ(Count(ItemRarity::Basic), "1/11");
  EXPECT_EQ(Cell("top_hat").tagText->text, "G");
  menu->ShowMenu(false);
  Run(1.f);
  EXPECT_FALSE(MasterManager::inInventory);
  EXPECT_FALSE(menu->canvas->activeSelf());

  // The address is kept across the closing: the same pointer afterwards shows that the cell was
  // refreshed, not built again.
  const HatUIItem* before = &Cell("top_hat");
  Own({"top_hat"});
  Open();
  EXPECT_EQ(&Cell("top_hat"), before);
  // Still one cell, so the second opening added no duplicate.
  EXPECT_EQ(Cells(ItemRarity::Gold).size(), 1u);
  EXPECT_EQ(Cell("top_hat").nameText->text, "Top Hat");
  EXPECT_EQ(Count(ItemRarity::Gold), "1/1");
  // The menu opens on the Basic tab, so Click finds no screen point for a Gold cell and returns
  // false.
  EXPECT_FALSE(Click(Cell("top_hat").node())) << "a cell of a tab not shown can be pressed";
  menu->node().GetComponent<HatUiManager>()->ShowGoldHats();
  Run(0.4f);
  ASSERT_TRUE(Click(Cell("top_hat").node()));
  Run(0.5f);
  EXPECT_EQ(Card().rarityText->text, "Gold");
}

TEST_F(HatInventoryTest, AHatWhoseLevelRisesMovesToItsTabAndEveryCountMatchesItsCells) {
  Own({"classic_hat", "party_hat"});
  Open();
  EXPECT_EQ(Count(ItemRarity::Basic), "2/12");
  menu->ShowMenu(false);
  Run(1.f);

  // A battle-pass tier grants the party hat again, at level 2.
  player->hats = hats.get();
  // The party hat is already owned, so the grant raises its level without a second copy: Basic
  // goes from 2/12 to 1/11, and Rare from 0/2 to 1/3, not 2/3.
  player->AddGrantedHats({{"party_hat", "i2", "Hat", {{"hatLevel", "2"}}}});
  Open();
  ASSERT_EQ(Cells(ItemRarity::Basic).size(), 11u);
  ASSERT_EQ(Cells(ItemRarity::Rare).size(), 3u);
  EXPECT_EQ(Count(ItemRarity::Basic), "1/11");
  EXPECT_EQ(Count(ItemRarity::Rare), "1/3");
  HatUIItem& party = Cell("party_hat");
  EXPECT_EQ(party.tagText->text, "R");
  EXPECT_EQ(party.colorImages.front()->color, menu->menus[1].color);
  // The tab is laid out afresh: no two cells on one place, none left where the hat was.
  for (ItemRarity r : {ItemRarity::Basic, ItemRarity::Rare}) {
    const auto cells = Cells(r);
    // Positions are relative to the tab's own content, so pairs are compared within one tab: 55
    // pairs for 11 cells, 3 pairs for 3.
    for (std::size_t i = 0; i < cells.size(); ++i)
      for (std::size_t j = i + 1; j < cells.size(); ++j)
        EXPECT_NE(cells[i]->node().rect.anchoredPosition, cells[j]->node().rect.anchoredPosition)
            << cells[i]->item->id << " and " << cells[j]->item->id;
  }
}

TEST_F(HatInventoryTest, TheIconsOfATabDoNotTurnAsOne) {
  Open();
  const auto cells = Cells(ItemRarity::Basic);
  ASSERT_GE(cells.size(), 3u);
  // The angles are read in the same frame, so a difference between them is a difference in phase
  // and not in time.
  const float a = cells[0]->meshFilter->localEulerAngles.y, b = cells[1]->meshFilter->localEulerAngles.y,
              c = cells[2]->meshFilter->localEulerAngles.y;
  EXPECT_GT(std::abs(a - b), 5.f);
  EXPECT_GT(std::abs(b - c), 5.f);
}

TEST_F(HatInventoryTest, EquippingWearsTheHatStoresItAndRewritesTheHeaderWhileItIsSmall) {
  Own({"classic_hat", "party_hat"});
  Open();
  const std::string oldHeader = menu->currentHatDisplayText->text;
  EXPECT_EQ(oldHeader, std::string(EquipHatMenu::kCurrentHatHeader) + "Classic");
  ASSERT_TRUE(Click(Cell("party_hat").node()));
  Run(0.6f);
  ASSERT_TRUE(Click(Card().equipButton->node()));
  // The lock shrinks first; the hat goes on at 0.2 s, the header is rewritten at 0.275 s.
  Run(0.1f);
  // Click has already run one frame after the lift, so this is about 0.117 s in, before the hat
  // changes.
  EXPECT_EQ(MasterManager::currentHat, &hats->GetClassic());
  Run(0.15f);
  // About 0.267 s in: past the hat's 0.2 s and just short of the header's 0.275 s. Longer waits
  // here would miss the gap between the two.
  EXPECT_EQ(MasterManager::currentHat, &hats->GetHatItem("party_hat"));
  EXPECT_EQ(player->currentHat, "party_hat");
  // Equipping must reach the profile and the stored prefs as well as the static currentHat, or the
  // choice would be lost at the next start.
  EXPECT_EQ(engine.Service<engine::Prefs>().GetString("currentHat", ""), "party_hat");
  EXPECT_EQ(menu->playerCurrentLock->lastHat, &hats->GetHatItem("party_hat"));
  EXPECT_LT(menu->header->localScale.x, 0.5f);
  EXPECT_EQ(menu->currentHatDisplayText->text, oldHeader) << "rewritten before the header had shrunk";
  Run(0.05f);
  // About 0.317 s in, so the new text has gone on while the header is still small.
  EXPECT_EQ(menu->currentHatDisplayText->text, std::string(EquipHatMenu::kCurrentHatHeader) + "Party Hat");
  Run(0.4f);
  EXPECT_NEAR(menu->header->localScale.x, 1.f, 1e-3f);
  EXPECT_NEAR(menu->playerCurrentLock->lockParent->localScale.x, HatMenu::kLockScale, 1.f);
  Run(0.5f);
  // Nobody pressed close: equipping shuts the card by itself.
  EXPECT_FALSE(CardOpen());
}

TEST_F(HatInventoryTest, OpeningTheCardAgainKeepsOneSpin) {
  Own({"classic_hat", "party_hat"});
  Open();
  // Three rounds of opening and closing give leftover spins the chance to pile up before the
  // fourth opening is measured.
  for (int i = 0; i < 3; ++i) {
    Card().Open();
    Card().Initialize(hats->GetHatItem("party_hat"));
    Run(0.6f);
    Card().Close();
    Run(0.6f);
  }
  Card().Open();
  Card().Initialize(hats->GetHatItem("party_hat"));
  Run(0.6f);
  const float before = Card().equipMesh->localEulerAngles.y;
  Run(1.f);
  // Adding 720 keeps the difference positive when the angle wraps: from 350 to 26 gives 396, which
  // leaves 36. One spin turns 36 degrees in a second, and two added together would give 72.
  const float turned = std::fmod(Card().equipMesh->localEulerAngles.y - before + 720.f, 360.f);
  EXPECT_NEAR(turned, 36.f, 1.f) << "spins stacked up";
}

TEST_F(HatInventoryTest, TabsBringUpTheirPanelAndSendTheOthersAway) {
  Open();
  auto& tabs = *menu->node().GetComponent<HatUiManager>();
  EXPECT_FLOAT_EQ(tabs.basicHatsPanel->rect.anchoredPosition.y, HatUiManager::kShownY);
  EXPECT_FLOAT_EQ(tabs.rareHatsPanel->rect.anchoredPosition.y, HatUiManager::kHiddenY);
  tabs.ShowRareHats();
  Run(0.35f);
  EXPECT_NEAR(tabs.rareHatsPanel->rect.anchoredPosition.y, HatUiManager::kShownY, 1e-3f);
  EXPECT_NEAR(tabs.basicHatsPanel->rect.anchoredPosition.y, HatUiManager::kHiddenY, 1e-3f);
  // The rounded back slides behind the pressed tab, so its x must match that of the node holding
  // the tab's label.
  EXPECT_NEAR(tabs.backRoundedButton->rect.anchoredPosition.x,
              tabs.rareButtonText->node().parent()->rect.anchoredPosition.x, 1e-3f);
  EXPECT_EQ(tabs.rareButtonText->color, HatUiManager::kRareColor);
  EXPECT_EQ(tabs.basicButtonText->color, HatUiManager::kIdleColor);
  // The panel sent away must stop taking input as well as move.
  EXPECT_FALSE(tabs.basicHatsPanel->GetComponent<engine::CanvasGroup>()->interactable);
  EXPECT_TRUE(tabs.rareHatsPanel->GetComponent<engine::CanvasGroup>()->interactable);
}

TEST_F(HatInventoryTest, TheLockTurnsWithTheStrip) {
  Open();
  menu->lockRotateScrollView->rect.anchoredPosition.x = 90.f;
  Step();
  // The yaw is the strip's x with its sign turned, and it follows within one frame, without
  // easing.
  EXPECT_FLOAT_EQ(menu->playerCurrentLock->node().localEulerAngles.y, -90.f);
  EXPECT_FLOAT_EQ(menu->playerCurrentLock->node().localEulerAngles.x, 0.f);
  menu->lockRotateScrollView->rect.anchoredPosition.x = -400.f;
  Step();
  // More than a full turn stays 400 and is not wrapped to 40.
  EXPECT_FLOAT_EQ(menu->playerCurrentLock->node().localEulerAngles.y, 400.f);
}

}  // namespace
}  // namespace SnapOpen::testing
