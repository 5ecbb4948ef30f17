// Gains of one kind (a currency, or the multiplayer points) that the backend has not yet
// confirmed, kept in the local store from the moment they are earned until the backend
// has them: earned offline, earned online while a report is on its way, or earned when
// a report failed. The next chance reports them exactly once.
//
// Reports go out one at a time. Each is frozen with its own Idempotency-Key before it
// is first sent and keeps that key on every later attempt, even across restarts: if
// an answer is lost the server replays its first answer instead of paying twice.
// Gains made while a report is pending join the next one. Everything of a kind lives in
// one local key, so each change is one atomic write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace SnapOpen {

class UnreportedGains {
 public:
  struct Report {
    std::string idempotencyKey;
    int amount = 0;
  };

  enum class Kind { Currency, Points };

  // Stars ("SR") under the local key "offlineStars", gems ("GM") under "offlineGems",
  // reported by "UpdateUserCurrency"; the "MultiplayerPoints" statistic under
  // "offlinePoints", reported by "UpdateStatistic".
  static const UnreportedGains& Stars();
  static const UnreportedGains& Gems();
  static const UnreportedGains& Points();

  Kind kind() const { return kind_; }
  // The currency code, or the statistic's name.
  const std::string& code() const { return code_; }
  // The local key: {"earned": N, "report": {"key": "...", "amount": M}}
  const std::string& key() const { return key_; }

  // Records a gain (only positive amounts count).
  void Add(int amount) const;
  // Everything the backend has not yet confirmed.
  int Unreported() const;
  // The pending report, or a new one of at most `maxPerReport` (the most the backend
  // lets one call add) made from what was earned; none when nothing is due.
  std::optional<Report> Next(int maxPerReport) const;
  // The backend has the report (or refused it for good): forget it. `deferred`, what the
  // backend did not pay yet, stays owed for a later report, in the same write.
  void Done(const Report& report, int deferred = 0) const;

 private:
  struct State {
    int earned = 0;
    std::optional<Report> report;
  };

  UnreportedGains(Kind kind, std::string_view code, std::string_view key);
  State Load() const;
  void Save(const State& state) const;

  Kind kind_;
  std::string code_;
  std::string key_;
};

}  // namespace SnapOpen
