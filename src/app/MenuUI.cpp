/*
 * Wires the menu's footer links, daily reward and hat purchase to the services behind them. A
 * purchase runs from BuyHat through an asynchronous request to OnHatBought, which takes the stars,
 * starts the reveal and puts the hat on. Two flags keep purchases from overlapping: isBuyingHat
 * during the request and MasterManager::isBuyingNewHat from the grant onwards.
 */
#include "app/MenuUI.h"

#include "app/HatPriceLabel.h"

#include <spdlog/spdlog.h>

#include "app/GameModeMenu.h"
#include "app/LinkOpener.h"
#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "multiplayer/MultiplayerMenu.h"
#include "platform/ads/RewardedVideo.h"
#include "platform/backend/BackendError.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "player/PlayerManager.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"

namespace SnapOpen {

// Listeners are added on each call, so this must run once; a second call would make one tap open a
// link twice.
void MenuUI::Initialize() {
  isBuyingHat = false;
  if (twitterFooter) twitterFooter->onClick.AddListener([this] { LinkOpener::Open(twitterUrl); });
  if (discordFooter) discordFooter->onClick.AddListener([this] { LinkOpener::Open(discordUrl); });
  if (multiplayerMenu) multiplayerMenu->Initialize();
  if (buyHatButton) buyHatButton->onClick.AddListener(this, &MenuUI::BuyHat);
  if (dailyReward) {
    dailyReward->onClick.AddListener([this] {
      if (!AdManager::instance) return;
      AdManager::instance->ShowRewardVideo(
          [this](const engine::RewardedPlacement& reward) {
            // Stays hidden until UpdateMenu runs again and finds the placement not capped.
            dailyReward->node().SetActive(false);
            if (PlayerManager::instance) PlayerManager::instance->AddStars(reward.rewardAmount);
          },
          kDailyRewardPlacement);
    });
  }
}

void MenuUI::UpdateMenu() {
  if (gameModeMenu) gameModeMenu->UpdateMenuButtons();
  if (!dailyReward) return;
  const engine::RewardedVideo* video = AdManager::instance ? AdManager::instance->rewardedVideo : nullptr;
  dailyReward->node().SetActive(video && !video->IsPlacementCapped(kDailyRewardPlacement));
}

void MenuUI::BuyHat() {
  PlayerManager* player = PlayerManager::instance;
  if (!player) return;
  spdlog::debug("let's buy a hat: {} stars", player->displayStars);
  if (isBuyingHat || MasterManager::isBuyingNewHat || PlayerManager::status != ConnectionStatus::Connected) return;
  if (!PlayerManager::CanAffordRandomHat()) {
    auto* price = buyHatButton ? buyHatButton->node().GetComponentInChildren<HatPriceLabel>() : nullptr;
    if (price) price->SayNotEnoughStars();
    return;
  }
  // Read before the request and carried along, so the stars taken in OnHatBought match the price
  // at the time of the tap.
  const int price = PlayerManager::RandomHatPrice();
  isBuyingHat = true;
  // The answer can arrive after this component is destroyed, so both callbacks test the token
  // before they touch any member.
  const auto alive = lifetimeToken();
  player->BuyRandomHat(
      [this, alive, price](const engine::PurchaseResult& result) {
        if (alive.expired()) return;
        isBuyingHat = false;
        // The first granted item is the bundle itself; the won hat comes second.
        OnHatBought(result.items[1].itemId, price);
        if (PlayerManager::instance) PlayerManager::instance->UpdateInventory(result.items);
      },
      // The error itself has been shown by then.
      [this, alive](const engine::BackendError&) {
        if (!alive.expired()) isBuyingHat = false;
      });
}

void MenuUI::OnHatBought(const std::string& hatId, int price) {
  MasterManager::isBuyingNewHat = true;
  AnalyticsManager::UnlockHat();
  PlayerManager& player = *PlayerManager::instance;
  player.AddStars(-price);
  currentHat = hatId;
  HatItem* hat = hatDatabase ? &hatDatabase->GetHatItem(currentHat) : nullptr;
  if (hat && showHatReveal) {
    showHatReveal(*hat);
  } else {
    // With no reveal to wait for, the flag is dropped here; left set, it would block BackToMenu
    // and further purchases.
    MasterManager::isBuyingNewHat = false;
  }
  player.UpdatePlayerHat(currentHat);
}

}  // namespace SnapOpen
