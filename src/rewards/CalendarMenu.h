// The daily calendar: five days, four star rewards and the hat "rocket_hat" on the
// fifth. The profile's daily check says which day is due (PlayerManager::CheckDate) and
// the calendar opens on it: that day's panel is armed, marked by a pulsing finger, and
// pays once when collected. Closed without collecting, the day stays due.
//
// A collection is taken from the profile (stored) before anything is paid, so neither
// a double tap nor a game closed during the fly-in pays a day twice. The server pays the
// day on its own calendar: the profile keeps the claim, with the local date it was
// collected on, until the backend has answered (PlayerManager::Claim), so a day
// collected offline pays at the next start that is online. The hat day's reveal follows
// the answer.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/PopUpMenu.h"
#include "platform/backend/BackendRecords.h"
#include "rules/RewardTables.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

class CalendarRewardPanel;
class HatDatabase;

class CalendarMenu : public PopUpMenu {
 public:
  static constexpr const auto& kStarRewards = rules::kDailyStars;
  static constexpr const char* kHatReward = rules::kDailyHat.data();
  // Where an earlier build kept a hat grant still to send; it is claimed anew.
  static constexpr const char* kPendingHatKey = "dailyRewardHatGrant";

  std::vector<CalendarRewardPanel*> calendarPanels;  // in day order
  engine::Node* finger = nullptr;
  HatDatabase* hats = nullptr;  // the catalogue, for the hat's reveal

  void Init() override;
  void Open() override;
  // Pays the reward of day `i` and closes the calendar; nothing for a day not armed
  // now or already collected.
  void CollectReward(int i);

  // The stars of day `i`, 0 for the hat day (index 4 and after).
  static int StarsOf(int i);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  int armed_ = -1;
  engine::Tween pulse_;

  // The hat day's answer, now or at a later start: the hat is revealed and worn.
  void OnClaimPaid(const std::string& function, const engine::ClaimResult& paid);
  void RevealHat();
};

}  // namespace SnapOpen
