/*
 * Keeps a count of unreported stars by loading one JSON string, changing the state and writing it
 * back, with nothing cached between calls. Add raises the loose amount, Next moves part of it into
 * a keyed report and saves before handing it out, and Done drops that report.
 */
#include "player/UnreportedStars.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"

namespace SnapOpen {

namespace {

using nlohmann::json;

engine::Prefs& Store() { return engine::Engine::current().Service<engine::Prefs>(); }

// Anything but an integer counts as 0, and the rest is clamped to 0 through INT_MAX.
int Positive(const json& value) {
  if (!value.is_number_integer()) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), 0, INT_MAX));
}

}  // namespace

UnreportedStars::State UnreportedStars::Load() {
  State state;
  // With exceptions off, broken text parses to a discarded value, which fails the object check and
  // gives an empty state.
  const json stored = json::parse(Store().GetString(kKey, "{}"), nullptr, false);
  if (!stored.is_object()) return state;
  state.earned = Positive(stored.value("earned", json()));
  const json report = stored.value("report", json());
  if (report.is_object() && report.value("key", json()).is_string()) {
    Report pending{report["key"].get<std::string>(), Positive(report.value("amount", json()))};
    if (!pending.idempotencyKey.empty() && pending.amount > 0) state.report = std::move(pending);
  }
  return state;
}

void UnreportedStars::Save(const State& state) {
  json stored{{"earned", state.earned}};
  if (state.report) stored["report"] = {{"key", state.report->idempotencyKey}, {"amount", state.report->amount}};
  Store().SetString(kKey, stored.dump());
}

void UnreportedStars::Add(int stars) {
  if (stars <= 0) return;
  State state = Load();
  state.earned = static_cast<int>(std::min<std::int64_t>(std::int64_t{state.earned} + stars, INT_MAX));
  Save(state);
}

int UnreportedStars::Unreported() {
  const State state = Load();
  return static_cast<int>(
      std::min<std::int64_t>(std::int64_t{state.earned} + (state.report ? state.report->amount : 0), INT_MAX));
}

std::optional<UnreportedStars::Report> UnreportedStars::Next() {
  State state = Load();
  if (state.report) return state.report;
  if (state.earned <= 0) return std::nullopt;
  // With 12000 earned, successive reports carry 5000, 5000 and 2000, each made only after Done
  // clears the one before.
  state.report = Report{engine::BackendClient::NewIdempotencyKey(), std::min(state.earned, kMaxPerReport)};
  state.earned -= state.report->amount;
  Save(state);
  return state.report;
}

void UnreportedStars::Done(const Report& report) {
  State state = Load();
  // A late answer for an older report must not erase the current one.
  if (!state.report || state.report->idempotencyKey != report.idempotencyKey) return;
  state.report.reset();
  Save(state);
}

}  // namespace SnapOpen
