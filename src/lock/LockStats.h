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

  // Reads a "lockInfo" record. A key that is missing or not a number keeps its default,
  // so a partial record can never stop the dial; each such key is listed in `ignored`.
  static LockStats FromJson(const nlohmann::json& record, std::vector<std::string>* ignored = nullptr);
  nlohmann::json ToJson() const;
};

}  // namespace SnapOpen
