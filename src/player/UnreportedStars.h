// Stars the backend has not yet confirmed, kept in the local store from the moment
// they are earned until the backend has them: earned offline, earned online while a
// report is on its way, or earned when a report failed. The next chance reports them
// exactly once.
//
// Reports go out one at a time. Each is frozen with its own Idempotency-Key before it
// is first sent and keeps that key on every later attempt, even across restarts: if
// an answer is lost the server replays its first answer instead of paying twice.
// Stars earned while a report is pending join the next one. Everything lives in one
// local key, so each change is one atomic write.
#pragma once

#include <optional>
#include <string>

namespace SnapOpen {

class UnreportedStars {
 public:
  // The server's default cap for one "UpdateUserCurrency" call.
  static constexpr int kMaxPerReport = 5000;
  // {"earned": N, "report": {"key": "...", "amount": M}}
  static constexpr const char* kKey = "offlineStars";

  struct Report {
    std::string idempotencyKey;
    int amount = 0;
  };

  // Records earned stars (only positive amounts count).
  static void Add(int stars);
  // Everything the backend has not yet confirmed.
  static int Unreported();
  // The pending report, or a new one made from what was earned; none when nothing is due.
  static std::optional<Report> Next();
  // The backend has the report (or refused it for good): forget it.
  static void Done(const Report& report);

 private:
  struct State {
    int earned = 0;
    std::optional<Report> report;
  };
  static State Load();
  static void Save(const State& state);
};

}  // namespace SnapOpen
