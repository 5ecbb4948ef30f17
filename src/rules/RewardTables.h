// What the daily calendar and the nine-lock reward event pay: the game shows these and
// the server pays them, so both read them from here.
#pragma once

#include <array>
#include <string_view>

namespace SnapOpen::rules {

// The calendar: four star days, then the hat; the fifth day is the last.
inline constexpr std::array<int, 4> kDailyStars{750, 100, 100, 250};
inline constexpr std::string_view kDailyHat = "rocket_hat";
inline constexpr int kDailyRewardCount = 5;

// The reward event's pool of prize codes, drawn without replacement: codes 1 to 4 pay
// kEventStars[code - 1] stars, kEventHatPrize opens kEventHatContainer.
inline constexpr int kEventHatPrize = 5;
inline constexpr std::array<int, 9> kEventPool{1, 1, 1, 2, 2, 2, 3, 4, kEventHatPrize};
inline constexpr std::array<int, 4> kEventStars{5, 10, 20, 40};
inline constexpr std::string_view kEventHatContainer = "RandomHat";
// Prizes one event can open (its free pick and two more).
inline constexpr int kEventPicks = 3;
// The event opens on reaching each level that is a multiple of this.
inline constexpr int kEventMilestoneStep = 5;

}  // namespace SnapOpen::rules
