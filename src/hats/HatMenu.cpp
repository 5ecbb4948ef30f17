/*
 * Opens and closes the inventory, builds its cells and keeps them placed, locked and counted.
 * ShowMenu drives this: the first opening goes through Initialize, which ends in UpdateHatsStatus,
 * and later ones call UpdateHatsStatus directly. Ownership is read from PlayerManager and the worn
 * hat from MasterManager at each opening. Update works apart from that, turning the lock to follow
 * the strip.
 */
#include "hats/HatMenu.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "app/MasterManager.h"
#include "app/UiSpace.h"
#include "hats/EquipHatMenu.h"
#include "hats/HatDatabase.h"
#include "hats/HatUIItem.h"
#include "lock/LockAnimator.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/input/ScrollRect.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {


// Compares addresses, so unlockedHats must point at the catalogue's own items. Without a player
// nothing counts as owned.
bool Owned(const HatItem& hat) {
  const PlayerManager* player = PlayerManager::instance;
  if (!player) return false;
  return std::find(player->unlockedHats.begin(), player->unlockedHats.end(), &hat) != player->unlockedHats.end();
}

// Null for a tab without a scroll view; callers skip such a tab.
engine::Node* Content(const HatMenu::HatRarityMenu& tab) { return tab.scroll ? tab.scroll->content : nullptr; }

}  // namespace

std::string HatMenu::CollectionText(int owned, int total) {
  return std::to_string(owned) + "/" + std::to_string(total);
}

void HatMenu::Awake() {
  if (canvas) canvas->SetActive(false);
  if (closeButton) closeButton->onClick.AddListener([this] { ShowMenu(false); });
  if (openButton) openButton->onClick.AddListener([this] { ShowMenu(true); });
}

void HatMenu::Update(float) {
  if (!playerCurrentLock || !lockRotateScrollView) return;
  engine::Node& lock = playerCurrentLock->node();
  // The first and third components of the rotation are carried over as they stand (0
  // for an upright lock); the strip's x turns the lock about its vertical axis.
  const glm::vec3 e = glm::radians(lock.localEulerAngles);
  const glm::quat q = glm::angleAxis(e.y, glm::vec3(0.f, 1.f, 0.f)) * glm::angleAxis(e.x, glm::vec3(1.f, 0.f, 0.f)) *
                      glm::angleAxis(e.z, glm::vec3(0.f, 0.f, 1.f));
  // The angle is set, not added up, so a strip at x = -90 holds the lock at 90 degrees however
  // many frames pass.
  lock.localEulerAngles = {q.x, -lockRotateScrollView->rect.anchoredPosition.x, q.z};
}

void HatMenu::ShowMenu(bool show) {
  if (!show) {
    if (canvasGroup) {
      engine::Node* node = canvas;
      Tweens::Kill(*canvasGroup);
      // The canvas goes off at 0.3 + 0.3 = 0.6 s, just after the panel's slide ends at 0.15 + 0.4
      // = 0.55 s, so the slide isn't cut short.
      Tweens::Fade(*canvasGroup, 0.f, 0.3f).SetDelay(0.3f).OnComplete([node] {
        if (node) node->SetActive(false);
      });
    }
    if (parent) Tweens::AnchorPosY(*parent, -UiSpace::CanvasHeight(*parent), 0.4f).SetDelay(0.15f).SetEase(Ease::InOutQuad);
    if (playerCurrentLock && playerCurrentLock->lockParent)
      Tweens::Scale(*playerCurrentLock->lockParent, 0.f, 0.175f).SetEase(Ease::InBack);
    if (lockPlayButton) Tweens::Scale(*lockPlayButton, 0.f, 0.15f).SetEase(Ease::InBack);
    if (header) Tweens::Scale(*header, 0.f, 0.125f).SetDelay(0.15f).SetEase(Ease::InBack);
    // Cleared as closing starts, not when the fade ends, so code that asks during the animation
    // already sees false.
    MasterManager::inInventory = false;
    return;
  }

  // The flag stays false when Initialize lacks the database or the template, so the next opening
  // tries again.
  if (isInitialized) {
    UpdateHatsStatus();
    if (playerCurrentLock) playerCurrentLock->SetNewLockTop(MasterManager::currentHat, false);
  } else {
    Initialize();
    SetNewEquippedHatInInventory();
  }
  if (playerCurrentLock) playerCurrentLock->SetInventoryLockPalette();
  SetCurrentHatDisplayText();
  if (canvas) canvas->SetActive(true);
  if (canvasGroup) {
    // Stops a fade-out still running from a close, whose completion would switch the canvas off
    // again.
    Tweens::Kill(*canvasGroup);
    canvasGroup->alpha = 0.f;
    Tweens::Fade(*canvasGroup, 1.f, 0.3f).SetDelay(0.1f);
  }
  if (parent) {
    Tweens::Kill(*parent);
    parent->rect.anchoredPosition = {0.f, -UiSpace::CanvasHeight(*parent)};
    Tweens::AnchorPosY(*parent, 0.f, 0.4f).SetEase(Ease::InOutQuad);
  }
  // Killing first drops a shrink left from closing, which would fight the growth from zero.
  auto popIn = [](engine::Node* node, float to, float delay) {
    if (!node) return;
    Tweens::Kill(*node);
    node->localScale = glm::vec3(0.f);
    Tweens::Scale(*node, to, 0.175f).SetDelay(delay).SetEase(Ease::OutBack);
  };
  if (playerCurrentLock) popIn(playerCurrentLock->lockParent, kLockScale, 0.3f);
  popIn(lockPlayButton, 1.f, 0.35f);
  popIn(header, 1.f, 0.45f);
  // Set before onShown is raised, so listeners find the inventory marked as open.
  MasterManager::inInventory = true;
  onShown.Invoke();
}

void HatMenu::Initialize() {
  if (!hatDatabase || !templateHatItem) return;
  for (int i = 0; i < static_cast<int>(hatDatabase->size()); ++i) {
    HatItem& hat = hatDatabase->GetHatItem(i);
    // The rarity's numeric value picks the tab, so the order of `menus` must match the enum. A hat
    // whose tab has no content gets no cell.
    engine::Node* content = Content(menus[static_cast<std::size_t>(hat.rarity)]);
    if (!content) continue;
    HatUIItem& cell = templateHatItem(*content);
    cell.node().SetName(hat.id + " Cell");  // what scripts press
    // Spread round the turn, so the icons of a tab do not spin as one.
    cell.spinPhase = static_cast<float>(i) * kSpinPhaseStep;
    cell.Initialize(hat, menus[static_cast<std::size_t>(hat.rarity)].color);
  }
  isInitialized = true;
  UpdateHatsStatus();
}

void HatMenu::UpdateHatsStatus() {
  // A hat's rarity can change while the game runs (a battle-pass level), so each cell is
  // put in its hat's tab again, in catalogue order, and the counts come from the cells.
  std::vector<HatUIItem*> cells;
  // All the cells are gathered before any is moved, since SetParent below would change the child
  // lists being walked.
  for (const HatRarityMenu& tab : menus)
    if (engine::Node* content = Content(tab))
      for (std::size_t i = 0; i < content->childCount(); ++i)
        if (auto* cell = content->GetChild(i).GetComponent<HatUIItem>(); cell && cell->item) cells.push_back(cell);
  if (hatDatabase) {
    const HatItem* first = &hatDatabase->GetHatItem(0);
    // The items lie in one vector, so subtracting the first item's address gives the catalogue
    // position.
    std::sort(cells.begin(), cells.end(), [first](const HatUIItem* a, const HatUIItem* b) { return a->item - first < b->item - first; });
  }
  std::array<int, 3> owned{}, placed{};
  for (HatUIItem* cell : cells) {
    const auto rarity = static_cast<std::size_t>(cell->item->rarity);
    engine::Node* content = Content(menus[rarity]);
    if (!content) continue;
    // A cell that changes tab is initialised again to take the new tab's colour.
    if (cell->node().parent() != content) {
      cell->node().SetParent(content);
      cell->Initialize(*cell->item, menus[rarity].color);
    }
    const int index = placed[rarity]++;
    // Centres each row on x = 0. With 3 columns and a pitch of 320 by 380, index 4 is column 1 of
    // row 1, so x = 0 and y = -1.5 * 380 = -570. `columns` must be at least 1, as it divides here
    // and below.
    cell->node().rect.anchoredPosition = {(static_cast<float>(index % columns) - (columns - 1) / 2.f) * cellPitch.x,
                                          -(static_cast<float>(index / columns) + 0.5f) * cellPitch.y};
    const bool has = Owned(*cell->item);
    cell->SetLock(has);
    if (has) ++owned[rarity];
  }
  for (std::size_t r = 0; r < menus.size(); ++r) {
    if (engine::Node* content = Content(menus[r])) {
      // Rounds up so that a part-filled row gets its full height: 7 cells in 3 columns give 9 / 3
      // = 3 rows, and an empty tab gives 0.
      const int rows = (placed[r] + columns - 1) / columns;
      content->rect.sizeDelta.y = static_cast<float>(rows) * cellPitch.y;
    }
    // The total is the number of cells placed in the tab, so it follows a hat that changes rarity.
    if (menus[r].collectionText) menus[r].collectionText->text = CollectionText(owned[r], placed[r]);
  }
}

void HatMenu::SetCurrentHatDisplayText() {
  if (currentHatDisplayText && MasterManager::currentHat)
    currentHatDisplayText->text = EquipHatMenu::kCurrentHatHeader + MasterManager::currentHat->displayName;
}

void HatMenu::SetNewEquippedHatInInventory() {
  HatItem* hat = MasterManager::currentHat;
  // A hat with an empty display name is treated like no hat: text and lock are left as they are.
  if (!hat || hat->displayName.empty()) return;
  SetCurrentHatDisplayText();
  if (playerCurrentLock) playerCurrentLock->Initialize(hat, GameMode::Endless);
}

}  // namespace SnapOpen
