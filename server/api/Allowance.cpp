/*
 * Meters what players may gain from play with one stored row per player and kind, refilled by the
 * clock up to a cap. Load brings a row up to the present; TakeCurrency and RaiseLevels spend from
 * it and write it back, while Describe reports it without writing. Rates come from the settings
 * or, where a currency's setting is negative, from title data figures cached under a mutex. What
 * does not fit is recorded as a deferral instead of raising an error.
 */
#include "api/Allowance.h"

#include <algorithm>
#include <cmath>

namespace SnapOpen::server {

namespace {

constexpr const char* kPlay = "play";
constexpr const char* kGems = "GM";
// The title data is re-read this often: an operator's change takes effect within it.
constexpr std::int64_t kTitleDataMillis = 30'000;

// Parsing with exceptions off turns malformed JSON into a value that is not an object, so missing
// or broken payout data yields 0.
int LargestGemPayout(const std::map<std::string, std::string>& titleData) {
  const auto info = titleData.find("multiplayerInfo");
  if (info == titleData.end()) return 0;
  const auto json = nlohmann::json::parse(info->second, nullptr, false);
  int largest = 0;
  if (json.is_object() && json.contains("payouts") && json["payouts"].is_array())
    for (const auto& payout : json["payouts"])
      if (payout.is_object() && payout.value("gemPayout", nlohmann::json()).is_number_integer())
        largest = std::max(largest, payout["gemPayout"].get<int>());
  return largest;
}

}  // namespace

std::shared_ptr<const rules::FastestPlay> Allowance::Fastest(StoreTransaction& tx) {
  const std::int64_t now = clock_();
  {
    std::lock_guard lock(mutex_);
    // A clock that has stepped back also makes the cache stale, or old figures would be kept until
    // it caught up.
    if (fastest_ && now - fastestReadAt_ < kTitleDataMillis && now >= fastestReadAt_) return fastest_;
  }
  // The lock is not held during this read, so two callers may both refresh; the last to finish
  // replaces the pointer, and a replaced object lives on through its holders' shared_ptr.
  const auto titleData = tx.TitleData();
  const auto lockInfo = titleData.find("lockInfo");
  const auto numbers = rules::LockNumbers::FromJson(
      lockInfo == titleData.end() ? nlohmann::json() : nlohmann::json::parse(lockInfo->second, nullptr, false));
  auto fastest = std::make_shared<const rules::FastestPlay>(numbers, LargestGemPayout(titleData));
  std::lock_guard lock(mutex_);
  fastest_ = fastest;
  fastestReadAt_ = now;
  return fastest;
}

double Allowance::PerSecond(StoreTransaction& tx, const std::string& kind) {
  if (kind == kPlay) return settings_.playSpeed;
  const double perHour = kind == kGems ? settings_.gemsPerHour : settings_.starsPerHour;
  // 1800 an hour becomes 0.5 a second. Zero returns here too and means no limit.
  if (perHour >= 0) return perHour / 3600.0;
  const auto fastest = Fastest(tx);
  return kind == kGems ? fastest->gemsPerSecond() : fastest->starsPerSecond();
}

Allowance::Budget Allowance::Load(StoreTransaction& tx, const std::string& playerId, const std::string& kind) {
  Budget budget;
  budget.perSecond = PerSecond(tx, kind);
  // The row is not filled in here, so callers must test perSecond before using it or writing it
  // back.
  if (budget.perSecond <= 0) return budget;
  // Thousandths of a unit a millisecond, numerically the units a second.
  budget.capacityMilli = budget.perSecond * settings_.allowanceHours * 3600.0 * 1000.0;
  const std::int64_t now = clock_();
  if (auto row = tx.FindAllowance(playerId, kind)) {
    budget.row = *row;
  } else {
    // A new budget starts empty at the account's creation.
    const auto player = tx.FindPlayer(playerId);
    budget.row = {kind, 0, player ? player->createdAt : now};
  }
  // At 0.5 a second, ten idle seconds add 10,000 ms * 0.5 = 5,000 thousandths, or 5 units.
  const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now - budget.row.updatedAt));
  const double refilled = std::min(budget.capacityMilli, static_cast<double>(budget.row.milliAmount) +
                                                             elapsed * budget.perSecond);
  budget.row.milliAmount = static_cast<std::int64_t>(refilled);
  // The stamp never moves back, which would credit the same stretch of time twice.
  budget.row.updatedAt = std::max(now, budget.row.updatedAt);
  return budget;
}

void Allowance::Defer(StoreTransaction& tx, const std::string& playerId, const std::string& kind,
                      const std::string& detail) {
  tx.AddClaimRefusal({playerId, kind, detail, true, clock_()});
  metrics_.CountRefusal(kind);
}

Allowance::Taken Allowance::TakeCurrency(StoreTransaction& tx, const std::string& playerId,
                                         const std::string& currency, std::int64_t amount) {
  Budget budget = Load(tx, playerId, currency);
  if (budget.perSecond <= 0) return {amount, 0, 0};
  // Only whole units are paid; the leftover thousandths stay in the row for next time.
  const std::int64_t fits = std::min(amount, budget.row.milliAmount / 1000);
  Taken taken{fits, amount - fits, 0};
  budget.row.milliAmount -= fits * 1000;
  tx.SetAllowance(playerId, budget.row);
  if (taken.deferred > 0) {
    // With 30,500 thousandths at 0.5 a second, a report of 100 pays 30 and defers 70; 500 remain,
    // 69,500 are missing, and the wait is 139 seconds.
    const double missing = static_cast<double>(taken.deferred * 1000 - budget.row.milliAmount);
    taken.retryAfterSeconds = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(missing / budget.perSecond / 1000.0)));
    Defer(tx, playerId, "deferred_" + currency,
          "reported " + std::to_string(amount) + " " + currency + ", paid " + std::to_string(fits));
  }
  return taken;
}

std::vector<int> Allowance::RaiseLevels(StoreTransaction& tx, const std::string& playerId,
                                        const std::vector<int>& stored, const std::vector<int>& wanted, bool& held) {
  held = false;
  std::vector<int> out = wanted;
  Budget budget = Load(tx, playerId, kPlay);
  if (budget.perSecond <= 0) return out;
  const auto fastest = Fastest(tx);
  double available = static_cast<double>(budget.row.milliAmount) / 1000.0 / budget.perSecond;  // seconds of play
  bool spent = false;
  for (std::size_t mode = 0; mode < out.size(); ++mode) {
    const int from = std::max(1, mode < stored.size() ? stored[mode] : 1);
    // A counter that does not rise costs nothing and is returned as wanted, even when it is below
    // the stored one.
    if (out[mode] <= from) continue;
    const int m = static_cast<int>(mode);
    int reach = out[mode];
    if (fastest->SecondsToRaise(m, from, reach) > available) {
      held = true;
      int low = from, high = reach;  // the highest counter that fits: low fits, high does not
      // From 10 towards 18 with 12 affordable, mid goes 14 (too much), 12 (fits), 13 (too much),
      // and the search ends with low at 12. Later modes still get to try what time is left.
      while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        (fastest->SecondsToRaise(m, from, mid) <= available ? low : high) = mid;
      }
      reach = low;
    }
    available -= fastest->SecondsToRaise(m, from, reach);
    out[mode] = reach;
    spent = true;
  }
  if (!spent && !held) return out;
  budget.row.milliAmount = static_cast<std::int64_t>(std::max(0.0, available) * budget.perSecond * 1000.0);
  tx.SetAllowance(playerId, budget.row);
  if (held) {
    std::string detail = "levels held back: wanted";
    for (int level : wanted) detail += " " + std::to_string(level);
    Defer(tx, playerId, "deferred_levels", detail);
  }
  return out;
}

nlohmann::json Allowance::Describe(StoreTransaction& tx, const std::string& playerId) {
  nlohmann::json out = nlohmann::json::object();
  for (const char* kind : {"SR", kGems, kPlay}) {
    const Budget budget = Load(tx, playerId, kind);
    if (budget.perSecond <= 0) {
      out[kind] = {{"available", nullptr}, {"capacity", nullptr}, {"perHour", 0}};
      continue;
    }
    out[kind] = {{"available", budget.row.milliAmount / 1000},
                 {"capacity", static_cast<std::int64_t>(budget.capacityMilli / 1000)},
                 {"perHour", budget.perSecond * 3600.0}};
  }
  return out;
}

}  // namespace SnapOpen::server
