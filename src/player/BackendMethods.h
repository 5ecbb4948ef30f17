// Every request the game makes of its backend, and the words it uses there: the
// currencies, the random-hat purchase, the server functions and the statistic.
//
// Each request returns at once; its result handler runs later on the main thread. A
// failure of any request but the login goes to ShowError and the result handler is
// not called; a caller that must move on after a failure passes `onFailed`, which runs
// after the error has been shown. A failed login goes to its failure handler only.
// With no backend client (the game runs --offline) every request fails that way.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Failure.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendRecords.h"

namespace SnapOpen {

class BackendMethods {
 public:
  BackendMethods() = delete;

  static constexpr std::string_view kStars = "SR";
  static constexpr std::string_view kGems = "GM";
  static constexpr std::string_view kRandomHat = "RandomHat";
  // The price of "RandomHat" until the backend's catalogue says otherwise (and offline).
  static constexpr int kRandomHatPrice = 500;
  static constexpr std::string_view kMultiplayerPoints = "MultiplayerPoints";
  static constexpr std::string_view kHatClass = "Hat";
  static constexpr std::string_view kHatLevel = "hatLevel";  // custom data: "1" Basic, "2" Rare, "3" Gold
  static constexpr int kLeaderboardSize = 10;

  // The backend's id of the logged-in player: none before the first successful login;
  // set before the login's handler runs.
  static inline std::optional<std::string> backendPlayerId;

  // False when the game runs without a backend client (--offline).
  static bool HasBackend();

  template <class T>
  using Handler = std::function<void(const T&)>;
  using Failed = std::function<void(const engine::BackendError&)>;

  // Logs this device in, making its account when it has none.
  static void LoginToBackend(Handler<engine::LoginResult> onLogin, Failed onFailure);
  static void GetTitleData(Handler<engine::TitleData> onResult, Failed onFailed = {});
  static void GetPlayerProfile(Handler<engine::PlayerProfile> onResult, Failed onFailed = {});
  static void GetPlayerData(Handler<engine::UserData> onResult, Failed onFailed = {});
  static void GetPlayerInventory(Handler<engine::Inventory> onResult, Failed onFailed = {});
  // The inventory again for its balances; a failure is only logged (it follows one already shown).
  static void GetBalances(Handler<engine::Inventory> onResult);
  // Buys "RandomHat" for `price` "SR" (the catalogue's, PlayerManager::RandomHatPrice).
  // The result handler runs only for an answer that names the won hat, the second
  // granted item; any other answer is a failure.
  static void PurchaseItem(int price, Handler<engine::PurchaseResult> onResult, Failed onFailed = {});
  // Claims a reward the server pays on its own records (OwedClaims), under the key fixed
  // when the claim was made. A refusal is shown as such.
  static void Claim(const std::string& function, const nlohmann::json& arguments, const std::string& idempotencyKey,
                    Handler<engine::ClaimResult> onResult, Failed onFailed = {});
  // What the backend's catalogue sets for the game: the "SR" price of "RandomHat" (none
  // when it is not sold for stars) and, by currency code or statistic name, the most
  // one report may add of stars, gems and multiplayer points.
  struct CatalogTerms {
    std::optional<int> randomHatPrice;
    std::map<std::string, int, std::less<>> reportCaps;
  };
  // The catalogue's terms. A failure, or a catalogue without a positive cap for each of
  // "SR", "GM" and "MultiplayerPoints", goes to `onFailure` only.
  static void GetCatalogTerms(Handler<CatalogTerms> onResult, Failed onFailure);
  // Buys a battle-pass tier "name_hat_level" with gems. Any other form of id sends
  // nothing: it is shown as an error and `onFailed` runs; the result handler never does.
  // A repeat of a purchase whose answer was lost passes the key of the first try, so
  // the backend charges it once.
  static void UnlockGemHat(std::string_view itemId, int price, Handler<engine::FunctionResult> onResult,
                           Failed onFailed = {}, std::string idempotencyKey = {});
  // Runs a server function with an argument record (CloudFunctionArgs.h). The
  // Idempotency-Key is fresh unless given: a caller repeating one logical call across
  // runs passes the same key each time.
  template <class Record>
  static void ExecuteCloudScript(const std::string& functionName, const Record& parameters,
                                 Handler<engine::FunctionResult> onResult, Failed onFailed = {},
                                 std::string idempotencyKey = {}) {
    RunFunction(functionName, nlohmann::json(parameters), std::move(onResult), std::move(onFailed),
                std::move(idempotencyKey));
  }
  // Adds `payout` multiplayer points, then reads the statistics back for `onResult`. A
  // repeat of a report whose answer was lost passes the key of the first try.
  static void SubmitMultiplayerLeaderboard(int payout, Handler<std::vector<engine::StatisticValue>> onResult,
                                           Failed onFailed = {}, std::string idempotencyKey = {});
  // Asks the backend to pay a match from its record ("ClaimMatchPayout"); the answer is
  // what it paid, the same for every repeat. A claim that came before the room's record
  // ("match_not_over", "match_not_found") is not shown as a failure.
  static void ClaimMatchPayout(const std::string& matchId, bool doubleGems, Handler<engine::FunctionResult> onResult,
                               Failed onFailed);
  // A match claim that came before the room's record: it passes a little later.
  static bool MatchClaimEarly(const engine::BackendError& error);
  static void GetPlayerStatistics(Handler<std::vector<engine::StatisticValue>> onResult, Failed onFailed = {});
  static void GetLeaderboard(Handler<std::vector<engine::LeaderboardEntry>> onResult);
  static void GetLeaderboardAroundPlayer(Handler<std::vector<engine::LeaderboardEntry>> onResult);

  // The profile's own writes.
  static void UpdateUserData(const std::map<std::string, std::string>& data, Handler<engine::UserData> onResult,
                             Failed onFailed = {});
  static void UpdateDisplayName(const std::string& displayName, Handler<engine::PlayerProfile> onResult,
                                Failed onFailed = {});

  // Shows a failed request to the player as what failed for them (`doing`), and its
  // full report in the log. A backend that stopped answering takes the game offline.
  static void ShowError(Failure doing, const engine::BackendError& error);
  // What the player is told when a request made for `doing` fails with `error`: a
  // background request that cannot reach the backend says so; a name the backend
  // refuses says that.
  static Failure FailureOf(Failure doing, const engine::BackendError& error);

 private:
  static void RunFunction(const std::string& name, const nlohmann::json& arguments,
                          Handler<engine::FunctionResult> onResult, Failed onFailed, std::string idempotencyKey);
};

}  // namespace SnapOpen
