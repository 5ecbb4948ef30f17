/*
 * Shows the battle pass held in the player's title data and keeps its tier cells in step with the
 * player's hats and gems. Opening the screen or buying a tier runs Refresh, which reads the pass
 * again, fills the cells and then calls ShowAffordable to shade them. While the screen is open,
 * Update calls ShowAffordable too, so a changed balance shows without a full refresh. The pass,
 * the cells and the last balance shown are the state these steps share.
 */
#include "hats/BattlePassMenu.h"

#include <spdlog/spdlog.h>

#include "app/UiSpace.h"
#include "hats/BattleLockItem.h"
#include "hats/BattlePassRules.h"
#include "hats/BuyLockMenu.h"
#include "hats/HatDatabase.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "services/AnalyticsManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

std::optional<BattlePassInfo> BattlePassMenu::CurrentPass() {
  const PlayerManager* player = PlayerManager::instance;
  if (!player) return std::nullopt;
  const auto entry = player->titleData.find(std::string(BattlePassInfo::kTitleDataKey));
  if (entry == player->titleData.end()) return std::nullopt;
  auto pass = BattlePassInfo::FromJson(entry->second);
  if (!pass) spdlog::warn("the backend's currentBattlePass is not a battle pass; none is shown");
  return pass;
}

void BattlePassMenu::Awake() {
  if (canvas) canvas->SetActive(false);
  if (openButton) openButton->onClick.AddListener([this] { ShowMenu(true); });
  if (closeButton) closeButton->onClick.AddListener([this] { ShowMenu(false); });
  if (buyLockMenu) buyLockMenu->onPassHatBought.AddListener(this, &BattlePassMenu::OnPassHatBought);
}

bool BattlePassMenu::isOpen() const { return canvas && canvas->activeSelf(); }

void BattlePassMenu::ShowMenu(bool show) {
  if (!canvas) return;
  if (show) {
    Refresh();
    canvas->SetActive(true);
    if (canvasGroup) {
      // Stops a fade left over from closing, whose completion would otherwise hide the canvas just
      // shown.
      Tweens::Kill(*canvasGroup);
      canvasGroup->alpha = 0.f;
      Tweens::Fade(*canvasGroup, 1.f, 0.25f);
    }
    if (panel) {
      Tweens::Kill(*panel);
      // Starts one canvas height down, so the panel slides in from below the screen.
      panel->rect.anchoredPosition.y = -UiSpace::CanvasHeight(*panel);
      Tweens::AnchorPosY(*panel, 0.f, 0.4f).SetEase(Ease::OutQuart);
    }
    return;
  }
  engine::Node* node = canvas;
  if (panel) Tweens::AnchorPosY(*panel, -UiSpace::CanvasHeight(*panel), 0.35f).SetEase(Ease::InOutQuad);
  // The canvas is hidden when the fade ends, at 0.15 + 0.25 = 0.4 s, by which time the panel's
  // 0.35 s slide is over. Without a group there is no fade to wait for, so it is hidden at once.
  if (canvasGroup)
    Tweens::Fade(*canvasGroup, 0.f, 0.25f).SetDelay(0.15f).OnComplete([node] { node->SetActive(false); });
  else
    node->SetActive(false);
}

// Refreshes first, so that the search runs over the pass just read. The tier is found by its item
// id and reported counting from 1; an id that is not in the pass reports nothing.
void BattlePassMenu::OnPassHatBought(const std::string& itemId) {
  Refresh();
  if (!pass_) return;
  for (std::size_t i = 0; i < pass_->locks.size(); ++i)
    if (pass_->locks[i].itemId == itemId) {
      // The pass names no season of its own.
      AnalyticsManager::UnlockLootHat(static_cast<int>(i) + 1, 0, pass_->week);
      return;
    }
}

void BattlePassMenu::Refresh() {
  pass_ = CurrentPass();
  const bool any = pass_ && !pass_->locks.empty();
  if (emptyText) emptyText->node().SetActive(!any);
  if (titleText) titleText->text = pass_ ? pass_->title : std::string();
  if (weekText) weekText->text = pass_ ? "WEEK " + std::to_string(pass_->week) : std::string();
  if (!cellParent || !templateCell || !hatDatabase) return;
  const std::size_t count = pass_ ? pass_->locks.size() : 0;
  // Cells are reused and never removed here. A shorter pass leaves extra ones, which are switched
  // off below, so `cells_` can be longer than the pass.
  while (cells_.size() < count) {
    BattleLockItem& cell = templateCell(*cellParent);
    // With a pitch of 250 the first cell lies at -125 and the second at -375, half a pitch inside
    // the content height set below.
    cell.node().rect.anchoredPosition.y = -(static_cast<float>(cells_.size()) + 0.5f) * cellPitch;
    cell.node().SetName(BattleLockItem::TierTitle(static_cast<int>(cells_.size())));
    cells_.push_back(&cell);
  }
  for (std::size_t i = 0; i < cells_.size(); ++i) cells_[i]->node().SetActive(i < count);
  cellParent->rect.sizeDelta.y = static_cast<float>(count) * cellPitch;

  PlayerManager* player = PlayerManager::instance;
  static const std::vector<HatItem*> kNone;
  const std::vector<HatItem*>& owned = player ? player->unlockedHats : kNone;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& tier = pass_->locks[i];
    cells_[i]->Initialize(BattlePassRules::TierOwned(tier, *hatDatabase, owned), tier, static_cast<int>(i));
  }
  // Forgetting the balance shown makes ShowAffordable visit the cells even when the gems are
  // unchanged; otherwise newly filled cells would keep their old shading.
  shownGems_ = -1;
  ShowAffordable();
  if (player && pass_) {
    const int highest = BattlePassRules::HighestOwnedTier(*pass_, *hatDatabase, owned);
    // Saved only on a change, so reopening the screen does not send the profile again. The number
    // can also fall, for instance when another pass has come in.
    if (highest != player->currentBattleLock) {
      player->currentBattleLock = highest;
      player->SaveToBackend();
    }
  }
}

void BattlePassMenu::ShowAffordable() {
  const int gems = PlayerManager::instance ? PlayerManager::instance->displayGems : 0;
  // Update calls this every frame, so an unchanged balance ends it here.
  if (gems == shownGems_) return;
  shownGems_ = gems;
  if (gemText) gemText->text = std::to_string(gems);
  if (!pass_) return;
  // Both bounds are needed: `cells_` may hold hidden extras, or none when Refresh stopped for want
  // of a parent, template or database.
  for (std::size_t i = 0; i < pass_->locks.size() && i < cells_.size(); ++i)
    cells_[i]->SetAffordable(gems >= pass_->locks[i].price);
}

void BattlePassMenu::Update(float) {
  if (isOpen()) ShowAffordable();
}

}  // namespace SnapOpen
