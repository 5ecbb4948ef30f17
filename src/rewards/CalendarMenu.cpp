/*
 * Shows each day's state, pays the armed day and sees the hat grant through to an answer. Open
 * reads the profile, wires the due day's button and places the finger; the tap leads to
 * CollectReward, which claims the day, then adds stars or calls GrantHat. The hat's key sits in
 * the preferences from before the request until an answer settles it, and ResendPendingGrant picks
 * up a leftover key after Start.
 */
#include "rewards/CalendarMenu.h"

#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/tween/Tweens.h"
#include "player/BackendMethods.h"
#include "player/CloudFunctionArgs.h"
#include "player/PlayerManager.h"
#include "player/PlayerPrefsMethods.h"
#include "rewards/CalendarRewardPanel.h"

namespace SnapOpen {

namespace {
constexpr glm::vec2 kFingerOffset{80.f, -95.f};
}  // namespace

int CalendarMenu::StarsOf(int i) {
  return i >= 0 && i < static_cast<int>(kStarRewards.size()) ? kStarRewards[static_cast<std::size_t>(i)] : 0;
}

void CalendarMenu::Init() {
  if (finger)
    pulse_ = engine::Tweens::Scale(*finger, 0.9f, 0.4f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*this);
}

void CalendarMenu::Start() { StartRoutine(ResendPendingGrant()); }

void CalendarMenu::Open() {
  PopUpMenu::Open();
  const PlayerManager* player = PlayerManager::instance;
  // Without a profile both values become -1, which matches no panel, so every day shows as
  // upcoming and nothing is armed.
  const int collected = player ? player->dailyRewardNum : -1;
  const std::optional<int> due = player ? player->DueDailyReward() : std::nullopt;
  armed_ = due.value_or(-1);
  for (std::size_t index = 0; index < calendarPanels.size(); ++index) {
    CalendarRewardPanel* panel = calendarPanels[index];
    if (!panel) continue;
    const int i = static_cast<int>(index);
    // Collected is tested first, so a day already paid never gets a live button, even if it were
    // also reported as due.
    if (i <= collected) {
      panel->Show(CalendarRewardPanel::State::Collected);
    } else if (i != armed_) {
      panel->Show(CalendarRewardPanel::State::Upcoming);
    } else {
      panel->Show(CalendarRewardPanel::State::Collectable);
      if (panel->collectButton) {
        // Open can run many times on the same panels; without this, old listeners would pile up
        // and one tap would call CollectReward repeatedly.
        panel->collectButton->onClick.RemoveAllListeners();
        panel->collectButton->onClick.AddListener([this, i] { CollectReward(i); });
      }
    }
  }
  if (!finger) return;
  CalendarRewardPanel* armedPanel =
      armed_ >= 0 && armed_ < static_cast<int>(calendarPanels.size()) ? calendarPanels[static_cast<std::size_t>(armed_)]
                                                                      : nullptr;
  finger->SetActive(armedPanel && armedPanel->collectButton);
  if (armedPanel && armedPanel->collectButton) {
    finger->SetParent(&armedPanel->collectButton->node());
    // Both anchors sit at the button's centre, so the offset is measured from there whatever the
    // button's size.
    finger->rect.anchorMin = finger->rect.anchorMax = {0.5f, 0.5f};
    finger->rect.anchoredPosition = kFingerOffset;
  }
}

void CalendarMenu::CollectReward(int i) {
  PlayerManager* player = PlayerManager::instance;
  // Claimed first: whatever happens from here, this day never pays again.
  if (i != armed_ || !player || !player->ClaimDailyReward(i)) return;
  // Once disarmed, a second tap on the same day already fails the armed check above.
  armed_ = -1;
  CalendarRewardPanel* panel = calendarPanels[static_cast<std::size_t>(i)];
  if (panel && panel->collectButton) {
    panel->collectButton->onClick.RemoveAllListeners();
    panel->collectButton->interactable = false;
  }
  // Indices 0 to 3 pay stars, such as 750 for index 0; index 4 takes the hat branch.
  if (i < static_cast<int>(kStarRewards.size())) {
    player->AddStars(StarsOf(i));
  } else {
    const std::string key = engine::BackendClient::NewIdempotencyKey();
    // The key is stored before the request goes out, so a game closed while waiting can still
    // resend with it.
    PlayerPrefsMethods::PrefSet(kPendingHatKey, key);
    GrantHat(key);
  }
  Close();
}

void CalendarMenu::GrantHat(const std::string& idempotencyKey) {
  BackendMethods::ExecuteCloudScript(
      "GrantHats", GrantHatsArgs{{kHatReward}},
      [this, alive = lifetimeToken(), idempotencyKey](const engine::FunctionResult&) {
        // An answer counts only while its key is still stored. The first success clears it, so a
        // second answer to a resent request adds nothing.
        if (PlayerPrefsMethods::PrefsGet(kPendingHatKey, "").Get<std::string>() != idempotencyKey) return;
        PlayerPrefsMethods::PrefSet(kPendingHatKey, "");
        PlayerManager* player = PlayerManager::instance;
        if (!player) return;
        player->UpdateInventory(kHatReward);
        // The menu may be gone when the answer arrives, so the token is checked before `hats` is
        // read through `this`. The inventory goes through the profile and does not need the menu.
        if (!alive.expired() && hats && PopupManager::instance)
          PopupManager::instance->UnlockHat(0, &hats->GetHatItem(kHatReward));
        player->UpdatePlayerHat(kHatReward);
      },
      [idempotencyKey](const engine::BackendError& error) {
        // A refusal of the request itself will never pass; a network failure may.
        if (error.refusedForGood() &&
            PlayerPrefsMethods::PrefsGet(kPendingHatKey, "").Get<std::string>() == idempotencyKey)
          PlayerPrefsMethods::PrefSet(kPendingHatKey, "");
      },
      idempotencyKey);
}

engine::Routine CalendarMenu::ResendPendingGrant() {
  co_await engine::WaitUntil{[] { return PlayerManager::status != ConnectionStatus::Off; }};
  const std::string key = PlayerPrefsMethods::PrefsGet(kPendingHatKey, "").Get<std::string>();
  // This is checked once per start. If the status left Off without becoming Connected, the key
  // stays stored for a later start.
  if (!key.empty() && PlayerManager::status == ConnectionStatus::Connected) GrantHat(key);
}

}  // namespace SnapOpen
