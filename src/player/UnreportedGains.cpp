/*
 * Keeps a small ledger per kind of gain in the local store. Add raises the earned amount, Next
 * moves part of it into a pending report, and Done removes that report and puts back what was
 * deferred. The shared objects hold just their names and keys: every operation loads the state
 * afresh, and a change is saved before the call returns.
 */
#include "player/UnreportedGains.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "player/BackendMethods.h"

namespace SnapOpen {

namespace {

using nlohmann::json;

engine::Prefs& Store() { return engine::Engine::current().Service<engine::Prefs>(); }

// Anything but an integer counts as 0, and the rest is held to 0..INT_MAX, so a damaged entry
// cannot yield a negative gain.
int Positive(const json& value) {
  if (!value.is_number_integer()) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), 0, INT_MAX));
}

// Adds in 64 bits, so two large balances stop at INT_MAX instead of overflowing.
int SaturatedSum(int a, int b) { return static_cast<int>(std::min<std::int64_t>(std::int64_t{a} + b, INT_MAX)); }

}  // namespace

const UnreportedGains& UnreportedGains::Stars() {
  static const UnreportedGains stars(Kind::Currency, BackendMethods::kStars, "offlineStars");
  return stars;
}

const UnreportedGains& UnreportedGains::Gems() {
  static const UnreportedGains gems(Kind::Currency, BackendMethods::kGems, "offlineGems");
  return gems;
}

const UnreportedGains& UnreportedGains::Points() {
  static const UnreportedGains points(Kind::Points, BackendMethods::kMultiplayerPoints, "offlinePoints");
  return points;
}

UnreportedGains::UnreportedGains(Kind kind, std::string_view code, std::string_view key)
    : kind_(kind), code_(code), key_(key) {}

// Text that is not a JSON object reads as nothing owed. A report without a key or a positive
// amount counts as none, since it could not be sent or matched later.
UnreportedGains::State UnreportedGains::Load() const {
  State state;
  const json stored = json::parse(Store().GetString(key_, "{}"), nullptr, false);
  if (!stored.is_object()) return state;
  state.earned = Positive(stored.value("earned", json()));
  const json report = stored.value("report", json());
  if (report.is_object() && report.value("key", json()).is_string()) {
    Report pending{report["key"].get<std::string>(), Positive(report.value("amount", json()))};
    if (!pending.idempotencyKey.empty() && pending.amount > 0) state.report = std::move(pending);
  }
  return state;
}

void UnreportedGains::Save(const State& state) const {
  json stored{{"earned", state.earned}};
  if (state.report) stored["report"] = {{"key", state.report->idempotencyKey}, {"amount", state.report->amount}};
  Store().SetString(key_, stored.dump());
}

void UnreportedGains::Add(int amount) const {
  if (amount <= 0) return;
  State state = Load();
  state.earned = SaturatedSum(state.earned, amount);
  Save(state);
}

int UnreportedGains::Unreported() const {
  const State state = Load();
  // The pending amount has already left `earned`, so the sum counts it once and Next does not
  // change the total.
  return SaturatedSum(state.earned, state.report ? state.report->amount : 0);
}

std::optional<UnreportedGains::Report> UnreportedGains::Next(int maxPerReport) const {
  State state = Load();
  // A pending report goes out again unchanged, whatever the cap is now: the same key must always
  // carry the same amount.
  if (state.report) return state.report;
  if (state.earned <= 0 || maxPerReport <= 0) return std::nullopt;
  // With 7000 earned and a cap of 5000, the report takes 5000 and 2000 stays earned. Saving before
  // returning means the key is on the device before the caller can send it.
  state.report = Report{engine::BackendClient::NewIdempotencyKey(), std::min(state.earned, maxPerReport)};
  state.earned -= state.report->amount;
  Save(state);
  return state.report;
}

void UnreportedGains::Done(const Report& report, int deferred) const {
  State state = Load();
  // A late or repeated answer for another report must not clear the one now pending.
  if (!state.report || state.report->idempotencyKey != report.idempotencyKey) return;
  state.report.reset();
  // If 1200 of a 5000 report is deferred and 2000 is earned, 3200 is owed next. The clamp keeps an
  // answer from adding more than the report held.
  state.earned = SaturatedSum(state.earned, std::clamp(deferred, 0, report.amount));
  Save(state);
}

}  // namespace SnapOpen
