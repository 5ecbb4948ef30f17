#include "lock/LockStats.h"

#include <nlohmann/json.hpp>

namespace SnapOpen {

namespace {
struct Field {
  const char* name;
  float LockStats::*member;
};
constexpr Field kFields[] = {
    {"baseSpeed", &LockStats::baseSpeed},
    {"levelSpeedIncrement", &LockStats::levelSpeedIncrement},
    {"levelOneSpeed", &LockStats::levelOneSpeed},
    {"levelToLowerSpeedCurve", &LockStats::levelToLowerSpeedCurve},
    {"lowerSpeedCurveBase", &LockStats::lowerSpeedCurveBase},
    {"checkBuffer", &LockStats::checkBuffer},
    {"baseGoalDistance", &LockStats::baseGoalDistance},
    {"currentLevelOffset", &LockStats::currentLevelOffset},
    {"randomGoalOffset_noStar", &LockStats::randomGoalOffset_noStar},
    {"randomGoalOffset_star", &LockStats::randomGoalOffset_star},
    {"shiftySpeedMultiplier", &LockStats::shiftySpeedMultiplier},
};
}  // namespace

LockStats LockStats::FromJson(const nlohmann::json& record, std::vector<std::string>* ignored) {
  LockStats stats;
  for (const Field& f : kFields) {
    const nlohmann::json* value = nullptr;
    if (record.is_object()) {
      auto it = record.find(f.name);
      if (it != record.end()) value = &*it;
    }
    if (value && value->is_number()) {
      stats.*f.member = value->get<float>();
    } else if (ignored) {
      ignored->emplace_back(f.name);
    }
  }
  return stats;
}

nlohmann::json LockStats::ToJson() const {
  nlohmann::json j = nlohmann::json::object();
  for (const Field& f : kFields) j[f.name] = this->*f.member;
  return j;
}

}  // namespace SnapOpen
