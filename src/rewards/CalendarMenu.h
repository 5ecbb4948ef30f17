// The daily calendar: five days, four star rewards and the hat "rocket_hat" on the
// fifth. The profile's daily check says which day is due (PlayerManager::CheckDate) and
// the calendar opens on it: that day's panel is armed, marked by a pulsing finger, and
// pays once when collected. Closed without collecting, the day stays due.
//
// A collection is claimed from the profile (stored) before anything is paid, so
// neither a double tap nor a game closed during the fly-in pays a day twice; the stars
// go through the profile, which keeps them owed until the backend has them. The hat is
// granted by the backend with an Idempotency-Key kept under kPendingHatKey until the
// backend confirms; a grant that fails is sent again, with the same key, at the next
// start that is online.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/PopUpMenu.h"
#include "platform/core/Routine.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

class CalendarRewardPanel;
class HatDatabase;

class CalendarMenu : public PopUpMenu {
 public:
  static constexpr std::array<int, 4> kStarRewards{750, 100, 100, 250};
  static constexpr const char* kHatReward = "rocket_hat";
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

 private:
  int armed_ = -1;
  engine::Tween pulse_;

  void GrantHat(const std::string& idempotencyKey);
  engine::Routine ResendPendingGrant();
};

}  // namespace SnapOpen
