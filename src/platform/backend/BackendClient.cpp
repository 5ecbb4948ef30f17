/*
 * Turns each backend operation into an HTTP call and its JSON answer into a typed result for a
 * handler. The public methods build a call and a reader and pass both to Request, which sends,
 * checks and parses, then posts the outcome through Deliver. Calls that need a session go through
 * SendWithSession, which answers a 401 by having RenewSession log in again and then repeats the
 * call once. LoginWithDevice has to succeed first, since it supplies the ticket and the device id
 * that renewals reuse. Those are shared between threads under sessionMutex_, while the readers
 * throw on a bad shape and Request turns that into an error.
 */
#include "platform/backend/BackendClient.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <random>

#include "platform/backend/HttpTransport.h"
#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace {

using nlohmann::json;

// A JSON shape the game does not expect; reported as a malformed answer.
struct UnexpectedAnswer : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads 64 bits first, so that a value such as 3000000000 is refused instead of being cut to
// another number. A number written as 1.0 is a float in JSON terms here and is refused as well.
int Int(const json& value, const char* what) {
  if (!value.is_number_integer()) throw UnexpectedAnswer(std::string(what) + " is not an integer");
  const auto wide = value.get<std::int64_t>();
  if (wide < INT_MIN || wide > INT_MAX) throw UnexpectedAnswer(std::string(what) + " does not fit a 32-bit integer");
  return static_cast<int>(wide);
}

// The result points into `object`, which must outlive it. A member that is present but null is
// returned like any other; the caller decides whether null is allowed.
const json& Member(const json& object, const char* name) {
  if (!object.is_object()) throw UnexpectedAnswer(std::string("expected an object holding \"") + name + "\"");
  auto it = object.find(name);
  if (it == object.end()) throw UnexpectedAnswer(std::string("\"") + name + "\" is missing");
  return *it;
}

std::string Text(const json& value, const char* what) {
  if (!value.is_string()) throw UnexpectedAnswer(std::string(what) + " is not a string");
  return value.get<std::string>();
}

// Null gives nullopt, but the key itself must be there: an absent one throws from Member.
std::optional<std::string> OptionalText(const json& object, const char* name) {
  const json& value = Member(object, name);
  if (value.is_null()) return std::nullopt;
  return Text(value, name);
}

const json& Array(const json& value, const char* what) {
  if (!value.is_array()) throw UnexpectedAnswer(std::string(what) + " is not an array");
  return value;
}

InventoryItem ReadItem(const json& entry) {
  InventoryItem item;
  item.itemId = Text(Member(entry, "itemId"), "itemId");
  // Unlike itemId and itemClass, this may be absent or null, and the field then keeps its default.
  // The first Member call has already established that the entry is an object.
  if (auto it = entry.find("itemInstanceId"); it != entry.end() && !it->is_null())
    item.itemInstanceId = Text(*it, "itemInstanceId");
  item.itemClass = Text(Member(entry, "itemClass"), "itemClass");
  if (auto it = entry.find("customData"); it != entry.end() && !it->is_null()) {
    if (!it->is_object()) throw UnexpectedAnswer("customData is not an object");
    for (const auto& [key, value] : it->items()) item.customData[key] = Text(value, "a customData value");
  }
  return item;
}

// One bad item throws and fails the whole answer, so a player never sees a list with items
// silently missing. ReadBoard makes the opposite choice.
std::vector<InventoryItem> ReadItems(const json& body) {
  std::vector<InventoryItem> items;
  for (const auto& entry : Array(Member(body, "items"), "items")) items.push_back(ReadItem(entry));
  return items;
}

// A row this client cannot hold (a value past 32 bits, a missing field) is left out:
// one bad row must not hide everyone else's.
std::vector<LeaderboardEntry> ReadBoard(const json& body) {
  std::vector<LeaderboardEntry> rows;
  for (const auto& row : Array(body, "the leaderboard")) {
    // The try covers a single row, and the entry is added only once all its fields are read, so no
    // half-filled row gets in. A body that is not an array still throws to the caller. Dropping
    // the row at position 2 leaves 1 and 3 with their own positions.
    try {
      LeaderboardEntry entry;
      entry.displayName = OptionalText(row, "displayName");
      entry.position = Int(Member(row, "position"), "position");
      entry.value = Int(Member(row, "value"), "value");
      entry.playerId = Text(Member(row, "playerId"), "playerId");
      rows.push_back(std::move(entry));
    } catch (const UnexpectedAnswer&) {
      // left out, as said above
    }
  }
  return rows;
}

// Percent-encodes one path segment or query value.
std::string Escape(std::string_view text) {
  std::string out;
  // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
  // above 127 can have. Bytes are encoded one by one, so a space becomes %20 and a slash %2F, and
  // a name cannot add a path segment.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string Seconds(std::chrono::milliseconds duration) {
  char text[32];
  // %g drops trailing zeros: 10000 ms reads "10 s" and 1500 ms reads "1.5 s".
  std::snprintf(text, sizeof text, "%g s", static_cast<double>(duration.count()) / 1000.0);
  return text;
}

}  // namespace

// Needs a running engine, whose main-thread queue then receives the answers. The other constructor
// takes any queue.
BackendClient::BackendClient(BackendSettings settings)
    : BackendClient(std::move(settings), Engine::current().mainThread()) {}

BackendClient::BackendClient(BackendSettings settings, MainThreadQueue& answers)
    : settings_(std::move(settings)), answers_(answers) {
  const auto address = settings_.ParseUrl();
  basePath_ = address.basePath;
  where_ = address.host + ":" + std::to_string(address.port);
  transport_ = std::make_unique<HttpTransport>(address.host, address.port, settings_.timeout);
}

BackendClient::~BackendClient() = default;

std::string BackendClient::sessionTicket() const {
  std::lock_guard lock(sessionMutex_);
  return ticket_;
}

// True means that a ticket is held, not that the server still accepts it. Expiry shows only as a
// 401 on a later call, and a failed renewal leaves the old ticket in place.
bool BackendClient::loggedIn() const {
  std::lock_guard lock(sessionMutex_);
  return !ticket_.empty();
}

std::string BackendClient::NewIdempotencyKey() {
  std::random_device device;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    // Four 32-bit draws make 32 hex digits. The padding keeps the length fixed, so a draw of 42
    // gives 0000002a, and the ninth char holds the terminator.
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
    key += part;
  }
  return key;
}

// Result and error handlers pass through here, including the error for a missing login, so callers
// have one place where answers arrive.
void BackendClient::Deliver(std::function<void()> work) { answers_.Post(std::move(work)); }

// Returns nullopt for a 2xx status and an error for anything else. Transport failures are sorted
// out first, because without a complete answer the status and body say nothing. RenewSession uses
// it too, merely to learn whether the login went through.
std::optional<BackendError> BackendClient::Check(const std::string& label, const HttpAnswer& answer) const {
  using Failure = HttpAnswer::Failure;
  using Kind = BackendError::Kind;
  switch (answer.failure) {
    case Failure::Refused:
      return BackendError(Kind::Refused, label, "refused",
                          "nothing answers at " + where_ + " (" + answer.detail + "); is snapopen-server running?");
    case Failure::TimedOut:
      return BackendError(Kind::TimedOut, label, "timed_out",
                          "the backend at " + where_ + " did not answer within " + Seconds(settings_.timeout) + " (" +
                              answer.detail + ")");
    case Failure::Torn:
      return BackendError(Kind::TornAnswer, label, "torn_answer", answer.detail);
    case Failure::BadHttp:
      return BackendError(Kind::MalformedAnswer, label, "malformed_answer", answer.detail);
    case Failure::None:
      break;
  }
  if (answer.status >= 200 && answer.status < 300) return std::nullopt;
  // Parsing without exceptions yields a discarded value for a body such as an HTML page. That is
  // not an object, so the call falls through to the general error below.
  const json body = json::parse(answer.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_object()) {
    const json& error = body["error"];
    const std::string code = error.value("code", "");
    const std::string message = error.value("message", "");
    // Both parts are needed for the server's own wording. With either one empty, a 503 is reported
    // under the code http_503.
    if (!code.empty() && !message.empty()) return BackendError(Kind::Server, label, code, message, answer.status);
  }
  return BackendError(Kind::Server, label, "http_" + std::to_string(answer.status),
                      "the backend answered without saying why", answer.status);
}

// The common path of the public calls. `read` runs in the transport's completion and may throw;
// `onResult` and `onError` are posted and may be empty. The client must outlive the requests it
// has out, since the completion holds `this`.
template <class T>
void BackendClient::Request(HttpCall call, bool needsSession, Reader<T> read, Handler<T> onResult,
                            ErrorHandler onError) {
  // Taken before the base path is added, so error reports name the call as written in this code.
  const std::string label = call.method + " " + call.target;
  call.target = basePath_ + call.target;
  // onError is copied while the others are moved, because the check for a missing ticket below
  // still needs it.
  Completion done = [this, label, read = std::move(read), onResult = std::move(onResult),
                     onError](HttpAnswer answer) {
    auto fail = [&](const BackendError& error) {
      // The posted work holds its own copies, since it may run after this completion and its
      // locals are gone.
      Deliver([onError, error] {
        if (onError) onError(error);
      });
    };
    if (auto error = Check(label, answer)) return fail(*error);
    const json body = json::parse(answer.body, nullptr, false);
    if (body.is_discarded())
      return fail(BackendError(BackendError::Kind::MalformedAnswer, label, "malformed_json",
                               "the answer is not JSON (" + std::to_string(answer.body.size()) + " bytes)"));
    try {
      // read(body) runs while the work is being built, before anything is posted. A reader that
      // throws therefore leaves no result behind, and the catch reports an error instead.
      Deliver([onResult, value = read(body)] {
        if (onResult) onResult(value);
      });
    } catch (const std::exception& e) {
      fail(BackendError(BackendError::Kind::MalformedAnswer, label, "malformed_json",
                        std::string("the answer is not the JSON the game expects: ") + e.what()));
    }
  };
  if (!needsSession) return transport_->Send(std::move(call), std::move(done));
  // The ticket is copied so that the mutex is not held during the send. Passing this copy along
  // also lets RenewSession tell which ticket was turned down.
  std::string ticket;
  {
    std::lock_guard lock(sessionMutex_);
    ticket = ticket_;
  }
  if (ticket.empty()) {
    BackendError error(BackendError::Kind::NotLoggedIn, label, "not_logged_in",
                       "the game has not logged in to the backend yet");
    Deliver([onError, error] {
      if (onError) onError(error);
    });
    return;
  }
  SendWithSession(std::move(call), std::move(ticket), true, std::move(done));
}

void BackendClient::SendWithSession(HttpCall call, std::string ticket, bool mayRenew, Completion done) {
  // The header goes on a copy. The original stays without a ticket for the repeat, yet keeps its
  // other headers, so an idempotency key is the same both times.
  HttpCall sent = call;
  sent.headers.emplace_back("Authorization", "Bearer " + ticket);
  transport_->Send(std::move(sent), [this, call = std::move(call), ticket = std::move(ticket), mayRenew,
                                     done = std::move(done)](HttpAnswer answer) mutable {
    // mayRenew is true on the first try and false on the repeat. A call that gets 401, renews and
    // gets 401 again thus ends with that second answer instead of looping.
    if (!mayRenew || answer.failure != HttpAnswer::Failure::None || answer.status != 401)
      return done(std::move(answer));
    RenewSession(ticket, [this, call = std::move(call), done, expired = std::move(answer)](
                             std::optional<std::string> fresh, const HttpAnswer& login) mutable {
      if (fresh) return SendWithSession(std::move(call), std::move(*fresh), false, std::move(done));
      // A server out of reach says more than the expired session does.
      done(login.failure != HttpAnswer::Failure::None ? login : expired);
    });
  });
}

// Hands `then` a usable ticket, or nullopt when there is none. If calls A and B both fail with
// ticket T1, A starts the login and B joins the waiters; both go on with T2. If C's 401 for T1
// arrives after that, it finds T2 in ticket_ and repeats at once without a login. renewWaiters_
// has no lock and is reached from transport completions, so those must not overlap.
void BackendClient::RenewSession(const std::string& expired, Renewed then) {
  std::string current;
  bool knowsDevice = false;
  {
    std::lock_guard lock(sessionMutex_);
    current = ticket_;
    knowsDevice = !deviceId_.empty();
  }
  if (!current.empty() && current != expired) return then(std::move(current), HttpAnswer{});
  // Without an earlier LoginWithDevice there is nothing to log in with.
  if (!knowsDevice) return then(std::nullopt, HttpAnswer{});
  renewWaiters_.push_back(std::move(then));
  if (renewWaiters_.size() > 1) return;  // a login is out already
  // LoginCall locks sessionMutex_ itself, which is why the block above has released it. This login
  // bypasses Request, so the base path is added here and no game handler is involved.
  HttpCall login = LoginCall();
  login.target = basePath_ + login.target;
  transport_->Send(std::move(login), [this](HttpAnswer answer) {
    std::optional<std::string> ticket;
    if (!Check("renewing the session", answer)) {
      try {
        ReadLogin(json::parse(answer.body));
        // Locked only after ReadLogin has returned, as that takes the same mutex to store the
        // ticket.
        std::lock_guard lock(sessionMutex_);
        ticket = ticket_;
      } catch (const std::exception&) {
        // Marking a failure makes SendWithSession report this login's answer instead of the
        // original 401.
        answer.failure = HttpAnswer::Failure::BadHttp;
        answer.detail = "the login's answer is not the JSON the game expects";
      }
    }
    // The list is emptied before any waiter runs. A waiter sends its call again, and a later 401
    // must find no leftover entries, or it would wait for a login that is already over.
    auto waiters = std::move(renewWaiters_);
    renewWaiters_.clear();
    for (auto& waiter : waiters) waiter(ticket, answer);
  });
}

// Uses the device id and account flag of the latest LoginWithDevice, so a renewal asks for the
// same thing as the player's login did. The target has no base path yet; both callers' paths add
// it.
HttpCall BackendClient::LoginCall() const {
  std::lock_guard lock(sessionMutex_);
  return {"POST", "/api/v1/login/device",
          json{{"deviceId", deviceId_}, {"createAccount", createAccount_}}.dump()};
}

LoginResult BackendClient::ReadLogin(const json& body) {
  LoginResult login;
  login.playerId = Text(Member(body, "playerId"), "playerId");
  const json& created = Member(body, "newlyCreated");
  if (!created.is_boolean()) throw UnexpectedAnswer("newlyCreated is not true or false");
  login.newlyCreated = created.get<bool>();
  // Everything is read before the ticket is stored, so a malformed answer leaves the old one
  // untouched. Request runs this before it posts the result, so a login handler can start session
  // calls right away.
  std::string ticket = Text(Member(body, "sessionTicket"), "sessionTicket");
  std::lock_guard lock(sessionMutex_);
  ticket_ = std::move(ticket);
  return login;
}

void BackendClient::LoginWithDevice(const std::string& deviceId, bool createAccount, Handler<LoginResult> onResult,
                                    ErrorHandler onError) {
  {
    // Stored before the request is sent, because LoginCall builds the body from these members. The
    // block ends first, since LoginCall takes the lock again.
    std::lock_guard lock(sessionMutex_);
    deviceId_ = deviceId;
    createAccount_ = createAccount;
  }
  Request<LoginResult>(
      LoginCall(), false, [this](const json& body) { return ReadLogin(body); }, std::move(onResult),
      std::move(onError));
}

void BackendClient::GetTitleData(Handler<TitleData> onResult, ErrorHandler onError) {
  Request<TitleData>(
      {"GET", "/api/v1/title-data"}, true,
      [](const json& body) {
        if (!body.is_object()) throw UnexpectedAnswer("the title data is not an object");
        TitleData data;
        // Values must be strings; a number or nested object under a single key fails the whole
        // answer.
        for (const auto& [key, value] : body.items()) data[key] = Text(value, "a title-data value");
        return data;
      },
      std::move(onResult), std::move(onError));
}

void BackendClient::GetProfile(Handler<PlayerProfile> onResult, ErrorHandler onError) {
  Request<PlayerProfile>(
      {"GET", "/api/v1/profile"}, true,
      [](const json& body) {
        return PlayerProfile{Text(Member(body, "playerId"), "playerId"), OptionalText(body, "displayName")};
      },
      std::move(onResult), std::move(onError));
}

void BackendClient::SetDisplayName(const std::string& displayName, Handler<PlayerProfile> onResult,
                                   ErrorHandler onError) {
  // The answer is the whole profile, so the caller gets the name as the server reports it, which
  // it should prefer to the one it sent.
  Request<PlayerProfile>(
      {"PUT", "/api/v1/profile/display-name", json{{"displayName", displayName}}.dump()}, true,
      [](const json& body) {
        return PlayerProfile{Text(Member(body, "playerId"), "playerId"), OptionalText(body, "displayName")};
      },
      std::move(onResult), std::move(onError));
}

namespace {
// Each key holds a record, not a bare string: {"a": {"value": "1"}} gives "a" the value "1". Other
// fields of a record are ignored.
UserData ReadUserData(const json& body) {
  if (!body.is_object()) throw UnexpectedAnswer("the user data is not an object");
  UserData data;
  for (const auto& [key, record] : body.items()) data[key] = {Text(Member(record, "value"), "a user-data value")};
  return data;
}
}  // namespace

void BackendClient::GetUserData(Handler<UserData> onResult, ErrorHandler onError) {
  Request<UserData>({"GET", "/api/v1/user-data"}, true, ReadUserData, std::move(onResult), std::move(onError));
}

void BackendClient::UpdateUserData(const std::map<std::string, std::optional<std::string>>& changes,
                                   Handler<UserData> onResult, ErrorHandler onError) {
  // Starts as an object so that no changes are sent as {} and not as null. An entry without a
  // value becomes JSON null: "a" set to "1" and "b" left empty give {"a": "1", "b": null}.
  json data = json::object();
  for (const auto& [key, value] : changes) data[key] = value ? json(*value) : json(nullptr);
  Request<UserData>({"PATCH", "/api/v1/user-data", json{{"data", data}}.dump()}, true, ReadUserData,
                    std::move(onResult), std::move(onError));
}

void BackendClient::GetInventory(Handler<Inventory> onResult, ErrorHandler onError) {
  Request<Inventory>(
      {"GET", "/api/v1/inventory"}, true,
      [](const json& body) {
        Inventory inventory;
        inventory.items = ReadItems(body);
        const json& currencies = Member(body, "currencies");
        if (!currencies.is_object()) throw UnexpectedAnswer("currencies is not an object");
        // Balances share the 32-bit limit of Int, so one that is too large fails the inventory
        // instead of showing a wrong amount.
        for (const auto& [code, balance] : currencies.items()) inventory.currencies[code] = Int(balance, "a balance");
        return inventory;
      },
      std::move(onResult), std::move(onError));
}

void BackendClient::GetCatalog(Handler<Catalog> onResult, ErrorHandler onError) {
  Request<Catalog>(
      {"GET", "/api/v1/catalog"}, true,
      [](const json& body) {
        Catalog catalog;
        // Entries, prices and limits are all required and a bad one fails the catalog. An empty
        // prices object is accepted and leaves the entry without a price.
        for (const auto& item : Array(Member(body, "items"), "items")) {
          CatalogEntry entry{Text(Member(item, "itemId"), "itemId"), Text(Member(item, "itemClass"), "itemClass"), {}};
          const json& prices = Member(item, "prices");
          if (!prices.is_object()) throw UnexpectedAnswer("prices is not an object");
          for (const auto& [code, price] : prices.items()) entry.prices[code] = Int(price, "a price");
          catalog.items.push_back(std::move(entry));
        }
        const json& limits = Member(body, "limits");
        if (!limits.is_object()) throw UnexpectedAnswer("limits is not an object");
        for (const auto& [code, limit] : limits.items()) catalog.limits[code] = Int(limit, "a limit");
        return catalog;
      },
      std::move(onResult), std::move(onError));
}

// An empty key gets a fresh one on each call. A caller that retries a purchase whose outcome is
// unknown must therefore pass the key of the first attempt, or the server cannot tell that the two
// are the same.
void BackendClient::Purchase(const std::string& itemId, int price, const std::string& currency,
                             Handler<PurchaseResult> onResult, ErrorHandler onError, std::string idempotencyKey) {
  HttpCall call{"POST",
                "/api/v1/purchase",
                json{{"itemId", itemId}, {"price", price}, {"currency", currency}}.dump(),
                {{"Idempotency-Key", idempotencyKey.empty() ? NewIdempotencyKey() : std::move(idempotencyKey)}}};
  Request<PurchaseResult>(
      std::move(call), true, [](const json& body) { return PurchaseResult{ReadItems(body)}; }, std::move(onResult),
      std::move(onError));
}

void BackendClient::RunFunction(const std::string& name, const nlohmann::json& arguments,
                                Handler<FunctionResult> onResult, ErrorHandler onError, std::string idempotencyKey) {
  HttpCall call{"POST",
                "/api/v1/functions/" + Escape(name),
                arguments.dump(),
                {{"Idempotency-Key", idempotencyKey.empty() ? NewIdempotencyKey() : std::move(idempotencyKey)}}};
  // The result is handed over as raw JSON. It may be null, but the "result" member must exist.
  Request<FunctionResult>(
      std::move(call), true, [](const json& body) { return FunctionResult{Member(body, "result")}; },
      std::move(onResult), std::move(onError));
}

// Calls the same endpoint as RunFunction but reads a fixed shape: stars and items are required in
// the result. Keys work as in Purchase.
void BackendClient::Claim(const std::string& function, const nlohmann::json& arguments, Handler<ClaimResult> onResult,
                          ErrorHandler onError, std::string idempotencyKey) {
  HttpCall call{"POST",
                "/api/v1/functions/" + Escape(function),
                arguments.dump(),
                {{"Idempotency-Key", idempotencyKey.empty() ? NewIdempotencyKey() : std::move(idempotencyKey)}}};
  Request<ClaimResult>(
      std::move(call), true,
      [](const json& body) {
        const json& result = Member(body, "result");
        ClaimResult paid{Int(Member(result, "stars"), "stars"), std::nullopt, ReadItems(result)};
        // The balance is optional: without a currencies object or an SR entry, starBalance stays
        // empty. An SR entry that is not a 32-bit integer fails the claim's answer.
        if (auto currencies = result.find("currencies"); currencies != result.end() && currencies->is_object())
          if (auto stars = currencies->find("SR"); stars != currencies->end()) paid.starBalance = Int(*stars, "SR");
        return paid;
      },
      std::move(onResult), std::move(onError));
}

void BackendClient::GetStatistics(const std::vector<std::string>& names, Handler<std::vector<StatisticValue>> onResult,
                                  ErrorHandler onError) {
  std::string target = "/api/v1/statistics";
  // Names are escaped one by one, so a comma inside a name becomes %2C and cannot be taken for a
  // separator. "a b" and "c" give ?names=a%20b,c, and an empty list sends no query at all.
  for (std::size_t i = 0; i < names.size(); ++i) target += (i == 0 ? "?names=" : ",") + Escape(names[i]);
  Request<std::vector<StatisticValue>>(
      {"GET", std::move(target)}, true,
      [](const json& body) {
        std::vector<StatisticValue> values;
        for (const auto& stat : Array(body, "the statistics"))
          values.push_back({Text(Member(stat, "name"), "name"), Int(Member(stat, "value"), "value")});
        return values;
      },
      std::move(onResult), std::move(onError));
}

void BackendClient::GetLeaderboard(const std::string& statistic, int start, int max,
                                   Handler<std::vector<LeaderboardEntry>> onResult, ErrorHandler onError) {
  // ReadBoard may leave rows out, so fewer rows than `max` do not prove that the board has ended.
  Request<std::vector<LeaderboardEntry>>({"GET", "/api/v1/leaderboards/" + Escape(statistic) +
                                                     "?start=" + std::to_string(start) + "&max=" + std::to_string(max)},
                                         true, ReadBoard, std::move(onResult), std::move(onError));
}

// The URL does not name the player; the session ticket is what tells the server whose surroundings
// are wanted.
void BackendClient::GetLeaderboardAroundPlayer(const std::string& statistic, int max,
                                               Handler<std::vector<LeaderboardEntry>> onResult, ErrorHandler onError) {
  Request<std::vector<LeaderboardEntry>>(
      {"GET", "/api/v1/leaderboards/" + Escape(statistic) + "/around-me?max=" + std::to_string(max)}, true, ReadBoard,
      std::move(onResult), std::move(onError));
}

void BackendClient::SendEvents(const std::vector<AnalyticsEvent>& events, std::function<void()> onResult,
                               ErrorHandler onError, std::string idempotencyKey) {
  json list = json::array();
  for (const auto& event : events) {
    json entry{{"name", event.name}, {"params", event.params}};
    // An event without a time is sent without the field, not with an empty string.
    if (!event.time.empty()) entry["time"] = event.time;
    list.push_back(std::move(entry));
  }
  HttpCall call{"POST", "/api/v1/events", json{{"events", list}}.dump()};
  // No key is made up here, unlike in Purchase: the caller keeps one with its batch and passes it
  // on every retry.
  if (!idempotencyKey.empty()) call.headers.emplace_back("Idempotency-Key", std::move(idempotencyKey));
  call.repeatable = false;  // a server that ignores the key keeps every copy it is sent
  // The bool is a placeholder, as Request needs a result type. The content of the answer is
  // ignored, but it must still parse as JSON: a 2xx status with an empty body ends in onError.
  Request<bool>(
      std::move(call), true, [](const json&) { return true; },
      [onResult = std::move(onResult)](const bool&) {
        if (onResult) onResult();
      },
      std::move(onError));
}

}  // namespace SnapOpen::engine
