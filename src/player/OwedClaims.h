// Rewards the server pays on its own records, claimed by the game and kept in the local
// store from the moment they are won until the backend has answered: a calendar day
// ("ClaimDailyReward") and a reward-event prize ("ClaimRewardEvent"). Each claim holds
// its server function, its arguments, the Idempotency-Key fixed when it is made, and
// the stars it pays (shown in the balance until then). They are sent one at a time,
// oldest first, so days collected offline arrive in order, each exactly once.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace SnapOpen {

class OwedClaims {
 public:
  OwedClaims() = delete;

  struct Claim {
    std::string function;
    nlohmann::json args;
    std::string idempotencyKey;
    int stars = 0;
  };

  // The local key: [{"function", "args", "key", "stars"}, ...]
  static constexpr const char* kKey = "owedClaims";

  // Keeps a claim and returns it, with its Idempotency-Key.
  static Claim Add(std::string function, nlohmann::json args, int stars);
  static std::vector<Claim> All();
  // The oldest claim, or none.
  static std::optional<Claim> Next();
  // The backend answered the claim with this key: forget it.
  static void Done(const std::string& idempotencyKey);
  // The stars of every claim not answered yet.
  static int Stars();

 private:
  static void Save(const std::vector<Claim>& claims);
};

}  // namespace SnapOpen
