/*
 * Runs the popup that buys one tier's hat for gems. ShowHat sets the tier, and UnlockGemHat checks
 * it and sends the purchase under the key from PurchaseKey. A successful answer goes to OnBought,
 * which updates the gems and hats, closes the popup, starts the reveal and tells the listeners.
 * `isBuying` spans the time from sending to answer and keeps a second purchase from starting. The
 * animations run on delayed tweens, so Close only begins the closing and ReallyClose ends it.
 */
#include "hats/BuyLockMenu.h"

#include <nlohmann/json.hpp>

#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "hats/BattlePassInfo.h"
#include "hats/HatDatabase.h"
#include "hats/HatModels.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/BackendMethods.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {

int Gems() { return PlayerManager::instance ? PlayerManager::instance->displayGems : 0; }

// The price is part of the key, as in "fez_hat_2@300", so a tier whose price has changed counts as
// a different purchase.
std::string TierKey(const std::string& hatId, int price) { return hatId + "@" + std::to_string(price); }

// The granted items of a "BuyGemHat" answer, as the inventory lists them.
std::vector<engine::InventoryItem> GrantedItems(const nlohmann::json& result) {
  std::vector<engine::InventoryItem> items;
  const auto list = result.find("items");
  if (list == result.end() || !list->is_array()) return items;
  for (const auto& entry : *list) {
    // An entry without a text item id is skipped, and the rest are still granted.
    if (!entry.is_object() || !entry.contains("itemId") || !entry["itemId"].is_string()) continue;
    engine::InventoryItem item;
    item.itemId = entry["itemId"].get<std::string>();
    item.itemInstanceId = entry.value("itemInstanceId", "");
    item.itemClass = entry.value("itemClass", std::string(BackendMethods::kHatClass));
    if (const auto data = entry.find("customData"); data != entry.end() && data->is_object())
      for (const auto& [key, value] : data->items())
        if (value.is_string()) item.customData[key] = value.get<std::string>();
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

void BuyLockMenu::Init() {
  // These parts start at zero scale, and the background transparent, so that Open has something to
  // grow or fade in from.
  if (unlockMesh) unlockMesh->localScale = glm::vec3(0.f);
  if (unlockButton) unlockButton->onClick.AddListener(this, &BuyLockMenu::UnlockGemHat);
  if (bg) bg->color.a = 0.f;
  if (carrot) carrot->localScale = glm::vec3(0.f);
  if (window) window->localScale = glm::vec3(0.f);
}

void BuyLockMenu::Open() {
  PopUpMenu::Open();
  if (bg) Tweens::Fade(*bg, kBackgroundAlpha, 0.3f).SetEase(Ease::InOutQuad);
  if (carrot) Tweens::Scale(*carrot, 2.5f, 0.2f).SetDelay(0.3f).SetEase(Ease::InOutQuad);
  if (window) {
    // Clears tweens left from an earlier close, which would pull against the opening ones.
    Tweens::Kill(*window);
    window->localScale = glm::vec3(0.f);
    Tweens::Scale(*window, 1.1f, 0.3f).SetDelay(0.1f).SetEase(Ease::InOutQuad);
    // Starts at 0.4 s, just as the tween above ends (0.1 + 0.3), so the window overshoots to 1.1
    // and then settles at 1.
    Tweens::Scale(*window, 1.f, 0.1f).SetDelay(0.4f).SetEase(Ease::InOutQuad);
  }
  if (closeButton) {
    engine::Node& close = closeButton->node();
    Tweens::Kill(close);
    Tweens::Scale(close, 1.1f, 0.3f).SetDelay(0.2f).SetEase(Ease::InOutQuad);
    Tweens::Scale(close, 1.f, 0.1f).SetDelay(0.5f).SetEase(Ease::InOutQuad);
  }
  if (unlockMesh) {
    Tweens::Kill(*unlockMesh);
    Tweens::Scale(*unlockMesh, kMeshScale, 0.3f).SetDelay(0.2f).SetEase(Ease::OutBack);
  }
}

void BuyLockMenu::Close() {
  if (bg) Tweens::Fade(*bg, 0.f, 0.3f).SetEase(Ease::InOutQuad);
  if (carrot) {
    Tweens::Scale(*carrot, 2.6f, 0.1f).SetEase(Ease::InOutQuad);
    // The carrot's shrink ends at 0.1 + 0.2 = 0.3 s, and its completion is what really closes the
    // popup.
    Tweens::Scale(*carrot, 0.f, 0.2f).SetDelay(0.1f).SetEase(Ease::InOutQuad).OnComplete([this] { ReallyClose(); });
  }
  if (window) {
    Tweens::Scale(*window, 1.1f, 0.1f).SetDelay(0.2f).SetEase(Ease::InOutQuad);
    Tweens::Scale(*window, 0.f, 0.3f).SetDelay(0.3f).SetEase(Ease::InOutQuad);
  }
  if (closeButton) {
    engine::Node& close = closeButton->node();
    Tweens::Scale(close, 1.1f, 0.1f).SetEase(Ease::InOutQuad);
    Tweens::Scale(close, 0.f, 0.3f).SetDelay(0.1f).SetEase(Ease::InOutQuad);
  }
  if (unlockMesh) Tweens::Scale(*unlockMesh, 0.f, 0.2f).SetEase(Ease::InBack);
  // Without a carrot no tween would call ReallyClose, so it is called directly.
  if (!carrot) ReallyClose();
}

void BuyLockMenu::ReallyClose() { PopUpMenu::Close(); }

void BuyLockMenu::ShowHat(const std::string& id, const std::string& title, int cost, int prizeLock) {
  const bool affordable = Gems() >= cost;
  if (unlockButton) {
    unlockButton->node().SetActive(affordable);
    // Another tier can be shown while a purchase is still unanswered; the button then stays dead
    // until the answer comes.
    unlockButton->interactable = !isBuying;
  }
  SayWhy(affordable ? nullptr : kTooFewGems);
  hatId = id;
  price = cost;
  lockNum = prizeLock;
  if (unlockMesh && hatDatabase) {
    for (std::size_t i = unlockMesh->childCount(); i-- > 0;) unlockMesh->GetChild(i).Destroy();
    HatModels::BuildIcon(hatDatabase->GetHatItem(id), *unlockMesh);
  }
  if (titleText) titleText->text = title;
  if (costText) costText->text = std::to_string(cost);
}

void BuyLockMenu::SayWhy(const char* reason) {
  if (!reasonText) return;
  // A null reason hides the line.
  reasonText->node().SetActive(reason != nullptr);
  if (reason) reasonText->text = reason;
}

const std::string& BuyLockMenu::PurchaseKey() {
  // The lookup creates an empty entry the first time, which is then given a new key. Later calls
  // return that same key until an answer erases it, and this is what lets a repeat count as the
  // same purchase.
  std::string& key = keys_[TierKey(hatId, price)];
  if (key.empty()) key = engine::BackendClient::NewIdempotencyKey();
  return key;
}

void BuyLockMenu::UnlockGemHat() {
  if (isBuying) return;
  if (Gems() < price) return SayWhy(kTooFewGems);
  // The checks come before `isBuying` is set and anything is sent, so returning early leaves
  // nothing to undo.
  if (!HatDatabase::ParseLevelledId(hatId)) return SayWhy(kNotForSale);
  isBuying = true;
  if (unlockButton) unlockButton->interactable = false;
  // Kept by the callbacks so that they erase the key of the purchase that was sent, even if
  // ShowHat has since changed `hatId` or `price`.
  const std::string tier = TierKey(hatId, price);
  // The answer may come after this menu is gone, so both callbacks test the token before touching
  // a member.
  const auto alive = lifetimeToken();
  BackendMethods::UnlockGemHat(
      hatId, price,
      [this, alive, tier](const engine::FunctionResult& answer) {
        if (alive.expired()) return;
        keys_.erase(tier);
        OnBought(answer.result);
      },
      [this, alive, tier](const engine::BackendError& error) {
        if (alive.expired()) return;
        isBuying = false;
        if (unlockButton) unlockButton->interactable = true;
        // A refusal is final: trying again is a new purchase. Without an answer the
        // first one may have gone through, so its key stays for the repeat.
        const int status = error.httpStatus();
        // A server error with status 409 drops the key, for example, while a 503 keeps it.
        if (error.kind() == engine::BackendError::Kind::Server && status >= 400 && status < 500) keys_.erase(tier);
        if (error.refusedForGood() && PlayerManager::instance) PlayerManager::instance->ShowServerBalances();
      },
      PurchaseKey());
}

void BuyLockMenu::OnBought(const nlohmann::json& result) {
  isBuying = false;
  if (unlockButton) unlockButton->interactable = true;
  if (PlayerManager* player = PlayerManager::instance) {
    // The backend's balance when it sent one, so the count shows what it holds.
    const nlohmann::json* balance = nullptr;
    if (const auto c = result.find("currencies"); c != result.end() && c->is_object())
      if (const auto g = c->find(std::string(BackendMethods::kGems)); g != c->end() && g->is_number_integer())
        balance = &*g;
    // `balance` points into `result`, so it is still valid outside the checks above. It stays null
    // when the currencies are missing or the gem count is not a whole number, and the price is
    // then subtracted locally.
    if (balance)
      player->SetBackendGems(balance->get<int>());
    else
      player->AddGems(-price);
    // Has to come before onPassHatBought is raised, because BattlePassMenu answers that event by
    // working out the held tiers from the player's hats.
    player->AddGrantedHats(GrantedItems(result));
  }
  Close();
  MasterManager::isBuyingNewHat = true;
  if (PopupManager::instance && hatDatabase) PopupManager::instance->UnlockHat(lockNum, &hatDatabase->GetHatItem(hatId));
  // Listeners receive a reference, so they are given a copy that stays the same even if `hatId` is
  // changed while they run.
  const std::string bought = hatId;
  onPassHatBought.Invoke(bought);
}

}  // namespace SnapOpen
