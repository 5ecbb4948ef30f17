/*
 * Turns each game request into a backend client call whose outcome arrives through handlers. A
 * public method builds its error handler, WithClient finds the client and passes the handler on,
 * and the client later reports a result or an error. Errors go through ShowError, where FailureOf
 * picks what the player is told and PlayerManager hears of a lost connection; login, catalogue,
 * balance and early match-claim errors bypass it. A successful login also sets backendPlayerId,
 * the one piece of state written here.
 */
#include "player/BackendMethods.h"

#include <spdlog/spdlog.h>

#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "player/PlayerManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "player/CloudFunctionArgs.h"

namespace SnapOpen {

namespace {

using engine::BackendClient;
using engine::BackendError;
using ErrorHandler = BackendClient::ErrorHandler;

// Fails on the next frame, as a request would: callers never see a handler run
// inside the call that started it.
void FailLater(const ErrorHandler& onError, BackendError error) {
  // Without an engine there is no main thread to post to, so the handler is dropped and never
  // runs.
  if (!engine::Engine::exists()) return;
  // The posted task owns its handler and error, because the caller's own may be gone by the time
  // it runs.
  engine::Engine::current().mainThread().Post([onError, error = std::move(error)] { onError(error); });
}

// Null has two causes, no engine or no registered client, and callers treat both as running
// offline.
BackendClient* Client() {
  return engine::Engine::exists() ? engine::Engine::current().FindService<BackendClient>() : nullptr;
}

// Runs `send` on the backend client, or fails when the game has none.
template <class Send>
void WithClient(const char* what, ErrorHandler onError, Send send) {
  BackendClient* client = Client();
  if (!client)
    return FailLater(onError, BackendError(BackendError::Kind::Offline, what, "offline",
                                           "the game runs without a backend (offline)"));
  // `send` runs before this function returns, which is what lets the callers' lambdas capture
  // their parameters by reference. Anything the client keeps for later must be moved or copied
  // into its handlers.
  send(*client, std::move(onError));
}

// The error path of every request but the login: shown as what failed for the player
// (`doing`), then the caller moves on.
ErrorHandler ShowThen(Failure doing, BackendMethods::Failed onFailed) {
  return [doing, onFailed = std::move(onFailed)](const BackendError& error) {
    BackendMethods::ShowError(doing, error);
    // Calling an empty std::function throws, and onFailed is empty by default in many requests, so
    // it is tested first.
    if (onFailed) onFailed(error);
  };
}

// What a failed server function meant for the player.
Failure FunctionFailure(const std::string& name, const BackendError& error) {
  // "tier_owned" gets its own failure, which FailureOf passes through unchanged. Other errors of
  // this function stay HatNotBought, which FailureOf can still turn into HatRefused.
  if (name == "BuyGemHat") return error.code() == "tier_owned" ? Failure::HatAlreadyOwned : Failure::HatNotBought;
  if (name == "UpdateStatistic") return Failure::LeaderboardUnavailable;
  return Failure::ServerTrouble;
}

// Passes on only an answer that names the won hat, the second item; any other is a failure.
BackendMethods::Handler<engine::PurchaseResult> RequireWonHat(const char* what,
                                                               BackendMethods::Handler<engine::PurchaseResult> onResult,
                                                               ErrorHandler onError) {
  // `what` is kept as a bare pointer until the answer arrives, so the caller must pass text that
  // lives that long, such as a string literal.
  return [what, onResult = std::move(onResult), onError = std::move(onError)](const engine::PurchaseResult& result) {
    // The size is tested first because index 1 exists only with two items. An answer with one item
    // fails as "(1 items)", and so does one with two items whose second id is empty.
    if (result.items.size() < 2 || result.items[1].itemId.empty())
      return onError(BackendError(BackendError::Kind::MalformedAnswer, what, "no_hat_won",
                                  "the answer names no won hat (" + std::to_string(result.items.size()) + " items)"));
    if (onResult) onResult(result);
  };
}

}  // namespace

bool BackendMethods::HasBackend() { return Client() != nullptr; }

void BackendMethods::LoginToBackend(Handler<engine::LoginResult> onLogin, Failed onFailure) {
  ErrorHandler fail = [onFailure = std::move(onFailure)](const BackendError& error) {
    if (onFailure) onFailure(error);
  };
  WithClient("LoginToBackend", std::move(fail), [&](BackendClient& client, ErrorHandler onError) {
    std::string deviceId;
    try {
      auto& prefs = engine::Engine::current().Service<engine::Prefs>();
      // Finding the device id can throw. The exception becomes an Offline error on a later frame,
      // so the caller sees it just as it sees a missing client.
      deviceId = engine::Device::UniqueIdentifier(prefs.file().parent_path(), prefs);
    } catch (const std::exception& e) {
      return FailLater(onError, BackendError(BackendError::Kind::Offline, "LoginToBackend", "no_device_id", e.what()));
    }
    client.LoginWithDevice(
        deviceId, true,
        [onLogin = std::move(onLogin)](const engine::LoginResult& login) {
          // Stored before onLogin runs, so that handler can already read the id. A failed login
          // leaves an earlier value in place.
          backendPlayerId = login.playerId;
          if (onLogin) onLogin(login);
        },
        std::move(onError));
  });
}

// ServerTrouble is the one failure that FailureOf turns into ServerUnreachable when the backend
// cannot be reached; the profile, data and inventory reads below use it for the same effect.
void BackendMethods::GetTitleData(Handler<engine::TitleData> onResult, Failed onFailed) {
  WithClient("GetTitleData", ShowThen(Failure::ServerTrouble, std::move(onFailed)),
             [&](BackendClient& client, ErrorHandler onError) { client.GetTitleData(std::move(onResult), onError); });
}

void BackendMethods::GetPlayerProfile(Handler<engine::PlayerProfile> onResult, Failed onFailed) {
  WithClient("GetPlayerProfile", ShowThen(Failure::ServerTrouble, std::move(onFailed)),
             [&](BackendClient& client, ErrorHandler onError) { client.GetProfile(std::move(onResult), onError); });
}

void BackendMethods::GetPlayerData(Handler<engine::UserData> onResult, Failed onFailed) {
  WithClient("GetPlayerData", ShowThen(Failure::ServerTrouble, std::move(onFailed)),
             [&](BackendClient& client, ErrorHandler onError) { client.GetUserData(std::move(onResult), onError); });
}

void BackendMethods::GetBalances(Handler<engine::Inventory> onResult) {
  // Bypassing ShowError means a timeout here neither opens a popup nor calls ConnectionLost.
  ErrorHandler logged = [](const BackendError& error) { spdlog::warn("balances not refreshed: {}", error.Report()); };
  WithClient("GetPlayerInventory", logged, [&](BackendClient& client, ErrorHandler onError) {
    client.GetInventory(std::move(onResult), onError);
  });
}

void BackendMethods::GetPlayerInventory(Handler<engine::Inventory> onResult, Failed onFailed) {
  WithClient("GetPlayerInventory", ShowThen(Failure::ServerTrouble, std::move(onFailed)),
             [&](BackendClient& client, ErrorHandler onError) { client.GetInventory(std::move(onResult), onError); });
}

void BackendMethods::PurchaseItem(int price, Handler<engine::PurchaseResult> onResult, Failed onFailed) {
  ErrorHandler shown = ShowThen(Failure::HatNotBought, std::move(onFailed));
  WithClient("PurchaseItem", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    // onError serves two paths: RequireWonHat calls it for an answer without a hat, and the client
    // for a failed request. Both are shown starting from HatNotBought and then reach onFailed.
    client.Purchase(std::string(kRandomHat), price, std::string(kStars),
                    RequireWonHat("PurchaseItem", std::move(onResult), onError), onError);
  });
}

void BackendMethods::Claim(const std::string& function, const nlohmann::json& arguments,
                           const std::string& idempotencyKey, Handler<engine::ClaimResult> onResult, Failed onFailed) {
  ErrorHandler shown = [onFailed = std::move(onFailed)](const BackendError& error) {
    // The refusal is told apart here because FailureOf has no rule for rewards: given
    // ServerTrouble and a final refusal, it would return ServerTrouble.
    ShowError(error.refusedForGood() ? Failure::RewardRefused : Failure::ServerTrouble, error);
    if (onFailed) onFailed(error);
  };
  WithClient(function.c_str(), std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    client.Claim(function, arguments, std::move(onResult), onError, idempotencyKey);
  });
}

void BackendMethods::GetCatalogTerms(Handler<CatalogTerms> onResult, Failed onFailure) {
  ErrorHandler fail = [onFailure = std::move(onFailure)](const BackendError& error) {
    if (onFailure) onFailure(error);
  };
  WithClient("GetCatalogTerms", fail, [&](BackendClient& client, ErrorHandler onError) {
    client.GetCatalog(
        [onResult = std::move(onResult), onError](const engine::Catalog& catalog) {
          CatalogTerms terms;
          for (const auto& item : catalog.items) {
            // A missing item, a missing star price or a price of 0 leaves randomHatPrice empty and
            // is not an error, unlike a missing cap below. If the id occurs more than once, the
            // last positive price wins.
            if (item.itemId != kRandomHat) continue;
            const auto price = item.prices.find(std::string(kStars));
            if (price != item.prices.end() && price->second > 0) terms.randomHatPrice = price->second;
          }
          for (const std::string_view code : {kStars, kGems, kMultiplayerPoints}) {
            const auto cap = catalog.limits.find(std::string(code));
            // The first bad cap ends the whole handler, so onResult never sees partly filled
            // terms. With caps of 100 for stars and 0 for gems, for example, the answer fails on
            // gems and the star cap is discarded.
            if (cap == catalog.limits.end() || cap->second <= 0)
              return onError(BackendError(BackendError::Kind::MalformedAnswer, "GetCatalogTerms", "no_limit",
                                          "the catalogue sets no positive limit for \"" + std::string(code) + "\""));
            terms.reportCaps.emplace(code, cap->second);
          }
          if (onResult) onResult(terms);
        },
        std::move(onError));
  });
}

void BackendMethods::UnlockGemHat(std::string_view itemId, int price, Handler<engine::FunctionResult> onResult,
                                  Failed onFailed, std::string idempotencyKey) {
  const auto tier = HatDatabase::ParseLevelledId(itemId);
  // The id is split into hat and level before anything is sent, since the server function takes
  // them as separate arguments. The error is posted through FailLater, so even a bad id is
  // reported after this call has returned.
  if (!tier)
    return FailLater(ShowThen(Failure::HatNotBought, std::move(onFailed)),
                     BackendError(BackendError::Kind::BadRequest, "UnlockGemHat", "not_a_tier",
                                  "\"" + std::string(itemId) +
                                      "\" is not a battle-pass tier id (name_hat_level); nothing was bought"));
  ExecuteCloudScript("BuyGemHat", BuyGemHatArgs{std::string(tier->hatId), tier->level, price}, std::move(onResult),
                     std::move(onFailed), std::move(idempotencyKey));
}

void BackendMethods::RunFunction(const std::string& name, const nlohmann::json& arguments,
                                 Handler<engine::FunctionResult> onResult, Failed onFailed,
                                 std::string idempotencyKey) {
  // The name is copied into the handler because the parameter is a reference that may not last
  // until the failure, when FunctionFailure needs it.
  ErrorHandler shown = [name, onFailed = std::move(onFailed)](const BackendError& error) {
    ShowError(FunctionFailure(name, error), error);
    if (onFailed) onFailed(error);
  };
  WithClient("ExecuteCloudScript", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    client.RunFunction(name, arguments, std::move(onResult), onError, std::move(idempotencyKey));
  });
}

void BackendMethods::SubmitMultiplayerLeaderboard(int payout, Handler<std::vector<engine::StatisticValue>> onResult,
                                                  Failed onFailed, std::string idempotencyKey) {
  // Two requests run in sequence, and onFailed is copied rather than moved because either may
  // fail. It can therefore run after the points were added, when only the read-back failed; a
  // repeat must carry the same key to avoid adding them twice.
  ExecuteCloudScript(
      "UpdateStatistic", UpdateStatisticArgs{payout},
      [onResult = std::move(onResult), onFailed](const engine::FunctionResult&) {
        GetPlayerStatistics(onResult, onFailed);
      },
      onFailed, std::move(idempotencyKey));
}

void BackendMethods::ClaimMatchPayout(const std::string& matchId, bool doubleGems,
                                      Handler<engine::FunctionResult> onResult, Failed onFailed) {
  ErrorHandler shown = [onFailed = std::move(onFailed)](const BackendError& error) {
    // An early claim skips only the message; onFailed still runs, so the caller learns of it and
    // can use MatchClaimEarly to decide on a retry.
    if (!MatchClaimEarly(error)) ShowError(Failure::LeaderboardUnavailable, error);
    if (onFailed) onFailed(error);
  };
  WithClient("ClaimMatchPayout", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    // No idempotency key is passed; the match id in the arguments is what identifies a repeat.
    client.RunFunction("ClaimMatchPayout", {{"matchId", matchId}, {"doubleGems", doubleGems}}, std::move(onResult),
                       onError);
  });
}

bool BackendMethods::MatchClaimEarly(const BackendError& error) {
  return error.code() == "match_not_over" || error.code() == "match_not_found";
}

void BackendMethods::GetPlayerStatistics(Handler<std::vector<engine::StatisticValue>> onResult, Failed onFailed) {
  ErrorHandler shown = ShowThen(Failure::LeaderboardUnavailable, std::move(onFailed));
  WithClient("GetPlayerStatistics", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    // Only the multiplayer points are asked for, so the result holds no other statistic.
    client.GetStatistics({std::string(kMultiplayerPoints)}, std::move(onResult), onError);
  });
}

void BackendMethods::GetLeaderboard(Handler<std::vector<engine::LeaderboardEntry>> onResult) {
  ErrorHandler shown = ShowThen(Failure::LeaderboardUnavailable, {});
  WithClient("GetLeaderboard", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    // Starts at position 0, the top of the board, and asks for at most kLeaderboardSize entries.
    // There is no onFailed, so a caller is not told of a failure.
    client.GetLeaderboard(std::string(kMultiplayerPoints), 0, kLeaderboardSize, std::move(onResult), onError);
  });
}

void BackendMethods::GetLeaderboardAroundPlayer(Handler<std::vector<engine::LeaderboardEntry>> onResult) {
  ErrorHandler shown = ShowThen(Failure::LeaderboardUnavailable, {});
  WithClient("GetLeaderboardAroundPlayer", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    client.GetLeaderboardAroundPlayer(std::string(kMultiplayerPoints), kLeaderboardSize, std::move(onResult), onError);
  });
}

void BackendMethods::UpdateUserData(const std::map<std::string, std::string>& data, Handler<engine::UserData> onResult,
                                    Failed onFailed) {
  ErrorHandler shown = ShowThen(Failure::ProgressNotSaved, std::move(onFailed));
  WithClient("UpdateUserData", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    // The client takes optional values, and each one built here is filled, so this method cannot
    // send an entry without a value.
    std::map<std::string, std::optional<std::string>> changes(data.begin(), data.end());
    client.UpdateUserData(changes, std::move(onResult), onError);
  });
}

void BackendMethods::UpdateDisplayName(const std::string& displayName, Handler<engine::PlayerProfile> onResult,
                                       Failed onFailed) {
  // NameNotSaved is also what lets FailureOf answer NameRefused when the backend rejects the name
  // for good.
  ErrorHandler shown = ShowThen(Failure::NameNotSaved, std::move(onFailed));
  WithClient("UpdateDisplayName", std::move(shown), [&](BackendClient& client, ErrorHandler onError) {
    client.SetDisplayName(displayName, std::move(onResult), onError);
  });
}

Failure BackendMethods::FailureOf(Failure doing, const BackendError& error) {
  using Kind = BackendError::Kind;
  // These kinds say nothing about the request itself, so they are sorted out before the refusal
  // rules. Kind::Refused belongs here, apart from refusedForGood(), which the rules below test.
  const bool unreachable = error.kind() == Kind::Offline || error.kind() == Kind::NotLoggedIn ||
                           error.kind() == Kind::Refused || error.kind() == Kind::TimedOut ||
                           error.kind() == Kind::TornAnswer;
  // A timeout while doing ServerTrouble becomes ServerUnreachable, while a timeout while doing
  // HatNotBought stays HatNotBought, so the player still hears which action failed.
  if (unreachable) return doing == Failure::ServerTrouble ? Failure::ServerUnreachable : doing;
  if (doing == Failure::NameNotSaved && error.refusedForGood()) return Failure::NameRefused;
  if (doing == Failure::HatNotBought && error.refusedForGood()) return Failure::HatRefused;
  return doing;
}

namespace {

// Nothing answers, or the answer never came whole.
bool LostTheBackend(const BackendError& error) {
  using Kind = BackendError::Kind;
  // Narrower than the unreachable test in FailureOf: Offline and NotLoggedIn are left out because
  // they do not show that a working connection was lost.
  return error.kind() == Kind::Refused || error.kind() == Kind::TimedOut || error.kind() == Kind::TornAnswer;
}

}  // namespace

void BackendMethods::ShowError(Failure doing, const BackendError& error) {
  // The backend stopped answering in play: the game is offline until a login succeeds.
  if (LostTheBackend(error) && PlayerManager::instance) PlayerManager::instance->ConnectionLost();
  // Without a popup manager the report goes to the log alone, and the failure chosen by FailureOf
  // is not used.
  if (PopupManager::instance) {
    PopupManager::instance->ShowError(FailureOf(doing, error), error.Report());
  } else {
    spdlog::error("{}", error.Report());
  }
}

}  // namespace SnapOpen
