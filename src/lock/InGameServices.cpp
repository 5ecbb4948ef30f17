/*
 * Forwards requests from the in-game screens to the profile, the advert service, the hat reveal
 * and the menu. Each call looks its manager up afresh and has an answer for when it is absent, so
 * a screen can run in a scene without them. Purchases, claims and videos report back through the
 * callbacks handed in.
 */
#include "lock/InGameServices.h"

#include <spdlog/spdlog.h>

#include "app/MasterManager.h"
#include "hats/HatItem.h"
#include "hats/HatPopUp.h"
#include "lock/GameManager.h"
#include "lock/InGameUI.h"
#include "platform/core/Node.h"
#include "platform/backend/BackendError.h"
#include "player/BackendMethods.h"
#include "player/PlayerManager.h"
#include "platform/ads/RewardedVideo.h"
#include "services/AdManager.h"

namespace SnapOpen::InGameServices {

bool Connected() { return PlayerManager::instance && PlayerManager::status == ConnectionStatus::Connected; }

int Stars() { return PlayerManager::instance ? PlayerManager::instance->displayStars : 0; }

void AddStars(int amount) {
  if (PlayerManager::instance) PlayerManager::instance->AddStars(amount);
}

namespace {
engine::RewardedVideo* Videos() { return AdManager::instance ? AdManager::instance->rewardedVideo : nullptr; }
}  // namespace

bool VideoReady(const std::string& placement) { return Videos() && Videos()->IsRewardedVideoAvailable(placement); }

// No video service counts as capped, so callers that test this withhold their offer instead of
// showing one that cannot be met.
bool Capped(const std::string& placement) { return !Videos() || Videos()->IsPlacementCapped(placement); }

std::optional<float> VideoSeconds(const std::string& placement) {
  return Videos() ? Videos()->VideoSeconds(placement) : std::nullopt;
}

// On false neither callback is kept or run, so the caller has to provide its own way on.
// `rewarded` is called without a check and must not be empty; `closedEarly` is handed on as it is.
bool ShowVideo(const std::string& placement, std::function<void()> rewarded, std::function<void()> closedEarly) {
  if (!VideoReady(placement)) return false;
  AdManager::instance->ShowRewardVideo([rewarded = std::move(rewarded)](const auto&) { rewarded(); }, placement,
                                       std::move(closedEarly));
  return true;
}

int HatPrice() { return PlayerManager::RandomHatPrice(); }

// `bought` runs before the hat is put on and added to the inventory, so it should not count on
// either. Without a profile `failed` runs at once, inside this call.
void BuyRandomHat(std::function<void(const std::string& hatId)> bought, std::function<void()> failed) {
  PlayerManager* player = PlayerManager::instance;
  if (!player) return failed();
  player->BuyRandomHat(
      [bought = std::move(bought)](const engine::PurchaseResult& result) {
        // The first item is the container; the second is the hat it held.
        const std::string hatId = result.items[1].itemId;
        bought(hatId);
        if (PlayerManager* player = PlayerManager::instance) {
          player->UpdatePlayerHat(hatId);
          player->UpdateInventory(result.items);
        }
      },
      // The error has been shown by then.
      [failed = std::move(failed)](const engine::BackendError&) { failed(); });
}

// Without a profile nothing is claimed and `won` does not run. It may be empty, and it is skipped
// when the answer holds fewer than two items.
void ClaimPrize(nlohmann::json claim, int stars, std::function<void(const std::string& hatId)> won) {
  PlayerManager* player = PlayerManager::instance;
  if (!player) return;
  player->Claim("ClaimRewardEvent", std::move(claim), stars, [won = std::move(won)](const engine::ClaimResult& paid) {
    // A hat prize answers as a purchase does: the container, then the hat it held.
    if (won && paid.items.size() >= 2) won(paid.items[1].itemId);
  });
}

// Expects MasterManager::isBuyingNewHat to be set by the caller. With no reveal to clear it later,
// it is cleared here, or restarts and further purchases would stay refused.
void RevealHat(HatItem* hat) {
  InGameUI* ui = GameManager::instance ? GameManager::instance->gameUI : nullptr;
  HatPopUp* reveal = ui && ui->popUpLock ? ui->popUpLock->GetComponent<HatPopUp>() : nullptr;
  if (!reveal) {
    // No reveal in this scene: the purchase ends here.
    MasterManager::isBuyingNewHat = false;
    return;
  }
  // The reveal ends the purchase when it closes.
  ui->popUpLock->SetActive(true);
  reveal->UnlockHat(0, hat);
}

void BackToMenu() {
  if (MasterManager::instance) MasterManager::instance->BackToMenu(false);
}

}  // namespace SnapOpen::InGameServices
