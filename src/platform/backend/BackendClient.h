// The game backend (snapopen-server) as the game calls it: one operation per request,
// each taking a result handler and an error handler. Requests go out on a worker
// thread; their answers are read there and handed to the main thread through the
// engine's main-thread queue, so handlers run at the start of a frame and may touch
// game objects. Exactly one of the two handlers runs per request, unless the client
// is destroyed first.
//
// The login's session ticket stays inside the client: it is sent with every later
// request and never handed out or logged. When the server answers 401 (the session
// has expired), the client logs in again with the same device and repeats the request
// once, unseen by the caller; requests that meet the same expired session share one
// new login. Purchases and server functions carry an Idempotency-Key, fresh per call
// unless the caller passes one, and the same on the client's own repeat, so the server
// charges or grants at most once.
//
// Held as an engine service: `engine.AddService<BackendClient>(settings)`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendError.h"
#include "platform/backend/BackendRecords.h"
#include "platform/backend/BackendSettings.h"
#include "platform/core/EngineService.h"

namespace SnapOpen::engine {

class HttpTransport;
class MainThreadQueue;
struct HttpAnswer;
struct HttpCall;

class BackendClient : public EngineService {
 public:
  template <class T>
  using Handler = std::function<void(const T&)>;
  using ErrorHandler = std::function<void(const BackendError&)>;

  // Throws std::invalid_argument for an address that is not http://HOST[:PORT][/BASE].
  // Answers go to `answers`, by default the current engine's main-thread queue.
  explicit BackendClient(BackendSettings settings);
  BackendClient(BackendSettings settings, MainThreadQueue& answers);
  ~BackendClient() override;

  const BackendSettings& settings() const { return settings_; }
  // A login has succeeded and its session is held.
  bool loggedIn() const;
  // The session ticket, for the room service's upgrade request only; "" before a login.
  std::string sessionTicket() const;

  void LoginWithDevice(const std::string& deviceId, bool createAccount, Handler<LoginResult> onResult,
                       ErrorHandler onError);
  void GetTitleData(Handler<TitleData> onResult, ErrorHandler onError);
  void GetProfile(Handler<PlayerProfile> onResult, ErrorHandler onError);
  void SetDisplayName(const std::string& displayName, Handler<PlayerProfile> onResult, ErrorHandler onError);
  void GetUserData(Handler<UserData> onResult, ErrorHandler onError);
  // Sets the given keys (a null value removes one); answers the whole user data after.
  void UpdateUserData(const std::map<std::string, std::optional<std::string>>& changes, Handler<UserData> onResult,
                      ErrorHandler onError);
  void GetInventory(Handler<Inventory> onResult, ErrorHandler onError);
  void GetCatalog(Handler<Catalog> onResult, ErrorHandler onError);
  // `idempotencyKey` "" makes a fresh one.
  void Purchase(const std::string& itemId, int price, const std::string& currency, Handler<PurchaseResult> onResult,
                ErrorHandler onError, std::string idempotencyKey = {});
  void RunFunction(const std::string& name, const nlohmann::json& arguments, Handler<FunctionResult> onResult,
                   ErrorHandler onError, std::string idempotencyKey = {});
  // Runs a server function that pays a reward on the server's records
  // ("ClaimDailyReward", "ClaimRewardEvent"): its answer names the stars and items paid.
  void Claim(const std::string& function, const nlohmann::json& arguments, Handler<ClaimResult> onResult,
             ErrorHandler onError, std::string idempotencyKey);
  // `names` empty: every statistic the player has.
  void GetStatistics(const std::vector<std::string>& names, Handler<std::vector<StatisticValue>> onResult,
                     ErrorHandler onError);
  void GetLeaderboard(const std::string& statistic, int start, int max, Handler<std::vector<LeaderboardEntry>> onResult,
                      ErrorHandler onError);
  void GetLeaderboardAroundPlayer(const std::string& statistic, int max,
                                  Handler<std::vector<LeaderboardEntry>> onResult, ErrorHandler onError);
  // `idempotencyKey` names the batch: a batch sent again under it is stored once.
  void SendEvents(const std::vector<AnalyticsEvent>& events, std::function<void()> onResult, ErrorHandler onError,
                  std::string idempotencyKey = {});

  // 128 random bits as 32 hex digits.
  static std::string NewIdempotencyKey();

 private:
  // Reads the JSON answer on the worker thread; throws to report a malformed answer.
  template <class T>
  using Reader = std::function<T(const nlohmann::json&)>;

  using Completion = std::function<void(HttpAnswer)>;
  // Runs on the worker thread with the new ticket, or none and the failed login's answer.
  using Renewed = std::function<void(std::optional<std::string> ticket, const HttpAnswer& login)>;

  template <class T>
  void Request(HttpCall call, bool needsSession, Reader<T> read, Handler<T> onResult, ErrorHandler onError);
  // Sends with `ticket`; a 401 renews the session and sends once more when `mayRenew`.
  void SendWithSession(HttpCall call, std::string ticket, bool mayRenew, Completion done);
  // Worker thread only: a new login unless the session was renewed since `expired`.
  void RenewSession(const std::string& expired, Renewed then);
  HttpCall LoginCall() const;
  LoginResult ReadLogin(const nlohmann::json& body);
  std::optional<BackendError> Check(const std::string& label, const HttpAnswer& answer) const;
  void Deliver(std::function<void()> work);

  BackendSettings settings_;
  std::string basePath_;
  std::string where_;  // host:port, for messages
  MainThreadQueue& answers_;
  mutable std::mutex sessionMutex_;
  std::string ticket_;                        // written by the worker when a login answers
  std::string deviceId_;                      // of the last login asked for, to renew its session
  bool createAccount_ = false;
  // Worker thread only: the requests waiting for a new login, while one is out.
  std::vector<Renewed> renewWaiters_;
  std::unique_ptr<HttpTransport> transport_;  // last: its worker stops before the rest goes
};

}  // namespace SnapOpen::engine
