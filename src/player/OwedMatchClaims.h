// Match payouts the backend has not answered yet, kept in the prefs ("owedMatchClaims")
// so that a result the game could not send goes later, under the same match key. The
// backend pays a match once per player, so sending a claim again never pays twice.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace SnapOpen {

struct MatchClaim {
  std::string matchId;
  bool doubleGems = false;  // the placing's gems once more, after the double video
};

class OwedMatchClaims {
 public:
  // A second claim of one match only ever adds the double.
  static void Add(const MatchClaim& claim);
  static std::optional<MatchClaim> Next();
  // Forgets the claim once answered; a double asked meanwhile stays owed.
  static void Done(const MatchClaim& answered);

 private:
  static std::vector<MatchClaim> Load();
  static void Save(const std::vector<MatchClaim>& claims);
};

}  // namespace SnapOpen
