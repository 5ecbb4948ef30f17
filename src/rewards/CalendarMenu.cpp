/*
 * Shows the daily-reward calendar and turns a tap on the due panel into a claim. Open reads the
 * player's progress and arms one reward; CollectReward marks it as handed out, hands the claim to
 * PlayerManager and closes the menu. The hat is not revealed on the tap but when onClaimPaid
 * reports it, which may be for a claim from an earlier start. `armed_` links Open and
 * CollectReward: it holds the collectable index, or -1.
 */
#include "rewards/CalendarMenu.h"

#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "player/PlayerPrefsMethods.h"
#include "rewards/CalendarRewardPanel.h"

namespace SnapOpen {

namespace {
constexpr glm::vec2 kFingerOffset{80.f, -95.f};
}  // namespace

int CalendarMenu::StarsOf(int i) {
  // Indexes outside the table pay no stars, including the one just past its end, which Start
  // claims for the hat.
  return i >= 0 && i < static_cast<int>(kStarRewards.size()) ? kStarRewards[static_cast<std::size_t>(i)] : 0;
}

void CalendarMenu::Init() {
  if (finger)
    pulse_ = engine::Tweens::Scale(*finger, 0.9f, 0.4f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(*this);
}

void CalendarMenu::Start() {
  PlayerManager* player = PlayerManager::instance;
  if (!player) return;
  // Subscribed before the claim below, so its answer finds this listener in place.
  player->onClaimPaid.AddListener(this, &CalendarMenu::OnClaimPaid);
  const std::string pending = PlayerPrefsMethods::PrefsGet(kPendingHatKey, "").Get<std::string>();
  if (pending.empty()) return;
  PlayerPrefsMethods::PrefSet(kPendingHatKey, "");
  // The reward index is the size of the star table, and the star amount is 0, so nothing is added
  // to the balance up front.
  player->Claim("ClaimDailyReward",
                {{"reward", static_cast<int>(kStarRewards.size())}, {"date", LocalDate::ToText(player->lastDailyReward)}},
                0);
}

void CalendarMenu::Open() {
  PopUpMenu::Open();
  const PlayerManager* player = PlayerManager::instance;
  const int collected = player ? player->dailyRewardNum : -1;
  const std::optional<int> due = player ? player->DueDailyReward() : std::nullopt;
  // With none due, -1 matches no panel, so those not collected show as upcoming. With
  // dailyRewardNum 1 and reward 2 due, panels 0 and 1 are collected, 2 is collectable and later
  // ones are upcoming.
  armed_ = due.value_or(-1);
  for (std::size_t index = 0; index < calendarPanels.size(); ++index) {
    CalendarRewardPanel* panel = calendarPanels[index];
    if (!panel) continue;
    const int i = static_cast<int>(index);
    if (i <= collected) {
      panel->Show(CalendarRewardPanel::State::Collected);
    } else if (i != armed_) {
      panel->Show(CalendarRewardPanel::State::Upcoming);
    } else {
      panel->Show(CalendarRewardPanel::State::Collectable);
      if (panel->collectButton) {
        // The menu can be opened repeatedly; without clearing, one tap would run CollectReward
        // several times.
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
  // Refuses a tap on a reward that this opening did not arm, or that was already collected.
  if (i != armed_ || !player) return;
  // Both values are read before ClaimDailyReward, which moves the progress on to today.
  const int previous = player->dailyRewardNum;
  const std::string lastDate = LocalDate::ToText(player->lastDailyReward);
  // Taken first: whatever happens from here, this day never pays again.
  if (!player->ClaimDailyReward(i)) return;
  armed_ = -1;
  CalendarRewardPanel* panel = calendarPanels[static_cast<std::size_t>(i)];
  if (panel && panel->collectButton) {
    panel->collectButton->onClick.RemoveAllListeners();
    panel->collectButton->interactable = false;
  }
  // Read after ClaimDailyReward, so the date is the day this reward was handed out, not the
  // previous one.
  nlohmann::json claim{{"reward", i}, {"date", LocalDate::ToText(player->lastDailyReward)}};
  // Where the save stood, for a server that keeps no calendar for this player yet.
  if (previous >= 0) claim["lastDate"] = lastDate;
  // The claim is kept locally until answered, so closing the menu straight away does not lose it.
  player->Claim("ClaimDailyReward", std::move(claim), StarsOf(i));
  Close();
}

void CalendarMenu::OnDestroy() {
  // The player object may already be gone at teardown; while it lives, the listener must go before
  // this menu does.
  if (PlayerManager::instance) PlayerManager::instance->onClaimPaid.RemoveListener(this, &CalendarMenu::OnClaimPaid);
  PopUpMenu::OnDestroy();
}

void CalendarMenu::OnClaimPaid(const std::string& function, const engine::ClaimResult& paid) {
  if (function != "ClaimDailyReward") return;
  // Star days carry no such item and end here; returning at the first match reveals the hat once
  // per answer.
  for (const auto& item : paid.items)
    if (item.itemId == kHatReward) return RevealHat();
}

void CalendarMenu::RevealHat() {
  if (hats && PopupManager::instance) PopupManager::instance->UnlockHat(0, &hats->GetHatItem(kHatReward));
  // The hat is put on even when the popup or the catalogue is absent.
  if (PlayerManager::instance) PlayerManager::instance->UpdatePlayerHat(kHatReward);
}

}  // namespace SnapOpen
