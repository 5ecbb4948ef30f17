// Typed local settings over the engine's key-value store. The type of the boxed value
// chooses how it is kept: an int as an int, a float as a float, a string as a string,
// a bool as the int 1 or 0 (only a stored 1 reads true). Values of any other type are
// neither stored nor read. A read of a missing key stores its default, so after the
// first run every key the game reads is on the device.
//
// Local keys: "showIntro" (bool), "lastPlayed" (int), "showTutorial" (bool),
// "showHatTutorial" (bool), "preferredRegion" (string), "currentHat" (string),
// "dailyRewardNum" (int), "lastDailyReward" (string, YYYY-MM-DD), "rocketHat" (bool),
// "currentLevels" (string, {"values":[...]}), "currentBattleLock" (int),
// "displayStars" (int), "displayGems" (int); "offlineStars", "offlineGems" and
// "offlinePoints" (UnreportedGains.h), the device identifier's copy "deviceId"
// (Device.h) and the sound settings "musicOn" and "sfxOn" go to the store directly.
#pragma once

#include <string_view>

#include "player/BoxedValue.h"

namespace SnapOpen {

class PlayerPrefsMethods {
 public:
  PlayerPrefsMethods() = delete;

  // The stored value as the type of `def`; `def` itself, stored, when the key is
  // missing. A null `def` gives null and touches nothing; a `def` of another type
  // gives `def` and stores nothing.
  static BoxedValue PrefsGet(std::string_view name, const BoxedValue& def);
  // Stores `value` by its type; null and other types store nothing.
  static void PrefSet(std::string_view name, const BoxedValue& value);
};

}  // namespace SnapOpen
