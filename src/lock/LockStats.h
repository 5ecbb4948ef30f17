// The lock's eleven tuning numbers. The backend serves the same record as the JSON
// title-data entry "lockInfo", keyed by the field names.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "rules/FastestPlay.h"

namespace SnapOpen {

struct LockStats {
  // The numbers the server's budgets are worked out from keep their defaults there.
  static constexpr rules::LockNumbers kShared{};

  float baseSpeed = static_cast<float>(kShared.baseSpeed);
  float levelSpeedIncrement = 1.f;
  float levelOneSpeed = static_cast<float>(kShared.levelOneSpeed);
  float levelToLowerSpeedCurve = static_cast<float>(kShared.levelToLowerSpeedCurve);
  float lowerSpeedCurveBase = static_cast<float>(kShared.lowerSpeedCurveBase);
  float checkBuffer = static_cast<float>(kShared.checkBuffer);
  float baseGoalDistance = static_cast<float>(kShared.baseGoalDistance);
  float currentLevelOffset = static_cast<float>(kShared.currentLevelOffset);
  float randomGoalOffset_noStar = 80.f;
  float randomGoalOffset_star = 120.f;
  float shiftySpeedMultiplier = static_cast<float>(kShared.shiftySpeedMultiplier);

  // Reads a "lockInfo" record. A key that is missing, not a number or out of the range
  // its rule can work with keeps its default, so a partial or mistyped record can never
  // stop the dial; each such key is warned about and listed in `ignored`.
  static LockStats FromJson(const nlohmann::json& record, std::vector<std::string>* ignored = nullptr);
  nlohmann::json ToJson() const;
};

}  // namespace SnapOpen
