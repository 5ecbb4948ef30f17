#include "lock/LockStats.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "lock/LockUtils.h"

namespace SnapOpen {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// The values a rule can work with. Turn times start at the dial's floor, so no tuning
// skips it; a zero level divisor would put every goal at infinity; a tap window of
// half a turn or more would hit everything and never miss.
struct Field {
  const char* name;
  float LockStats::*member;
  float min;
  bool minIncluded;
  float max;
};
constexpr Field kFields[] = {
    {"baseSpeed", &LockStats::baseSpeed, LockUtils::kMinTurnTime, true, kInf},
    {"levelSpeedIncrement", &LockStats::levelSpeedIncrement, -kInf, true, kInf},
    {"levelOneSpeed", &LockStats::levelOneSpeed, LockUtils::kMinTurnTime, true, kInf},
    {"levelToLowerSpeedCurve", &LockStats::levelToLowerSpeedCurve, 0.f, true, kInf},
    {"lowerSpeedCurveBase", &LockStats::lowerSpeedCurveBase, 0.f, true, kInf},
    {"checkBuffer", &LockStats::checkBuffer, 0.f, false, 90.f},
    {"baseGoalDistance", &LockStats::baseGoalDistance, 0.f, true, kInf},
    {"currentLevelOffset", &LockStats::currentLevelOffset, 0.f, false, kInf},
    {"randomGoalOffset_noStar", &LockStats::randomGoalOffset_noStar, 0.f, true, kInf},
    {"randomGoalOffset_star", &LockStats::randomGoalOffset_star, 0.f, true, kInf},
    {"shiftySpeedMultiplier", &LockStats::shiftySpeedMultiplier, 0.f, false, kInf},
};

// Judged as read, before narrowing: a double beyond a float's range must not reach the cast.
bool InRange(const Field& f, double v) {
  return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max() &&
         (f.minIncluded ? v >= f.min : v > f.min) && v <= f.max;
}

std::string RangeText(const Field& f) {
  std::string text = f.min == -kInf ? "finite" : fmt::format("{} {}", f.minIncluded ? ">=" : ">", f.min);
  if (f.max != kInf) text += fmt::format(" and <= {}", f.max);
  return text;
}
}  // namespace

LockStats LockStats::FromJson(const nlohmann::json& record, std::vector<std::string>* ignored) {
  LockStats stats;
  for (const Field& f : kFields) {
    const nlohmann::json* value = nullptr;
    if (record.is_object()) {
      auto it = record.find(f.name);
      if (it != record.end()) value = &*it;
    }
    const float fallback = stats.*f.member;
    if (!value || !value->is_number()) {
      spdlog::warn("lockInfo: \"{}\" is missing or not a number; keeping its default {}", f.name, fallback);
    } else if (const double v = value->get<double>(); !InRange(f, v)) {
      spdlog::warn("lockInfo: \"{}\" = {} is out of range (must be {}); keeping its default {}", f.name, value->dump(),
                   RangeText(f), fallback);
    } else {
      stats.*f.member = static_cast<float>(v);
      continue;
    }
    if (ignored) ignored->emplace_back(f.name);
  }
  return stats;
}

nlohmann::json LockStats::ToJson() const {
  nlohmann::json j = nlohmann::json::object();
  for (const Field& f : kFields) j[f.name] = this->*f.member;
  return j;
}

}  // namespace SnapOpen
