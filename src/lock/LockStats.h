// The lock's eleven tuning numbers. The backend serves the same record as the JSON
// title-data entry "lockInfo", keyed by the field names.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace SnapOpen {

struct LockStats {
  float baseSpeed = 3.5f;
  float levelSpeedIncrement = 1.f;
  float levelOneSpeed = 7.5f;
  float levelToLowerSpeedCurve = 110.f;
  float lowerSpeedCurveBase = 209.f;
  float checkBuffer = 11.f;
  float baseGoalDistance = 35.f;
  float currentLevelOffset = 7.75f;
  float randomGoalOffset_noStar = 80.f;
  float randomGoalOffset_star = 120.f;
  float shiftySpeedMultiplier = 3.f;

  // Reads a "lockInfo" record. A key that is missing, not a number or out of the range
  // its rule can work with keeps its default, so a partial or mistyped record can never
  // stop the dial; each such key is warned about and listed in `ignored`.
  static LockStats FromJson(const nlohmann::json& record, std::vector<std::string>* ignored = nullptr);
  nlohmann::json ToJson() const;
};

}  // namespace SnapOpen
