/*
 * Logs players in by device id and turns the ticket from each later request back into a player id.
 * A login hands the raw ticket to the caller but stores a session under its hash, and Authenticate
 * takes that hash. Profile and SetDisplayName then work on the player id, inside the transaction
 * the caller passes in. Sessions expire by idle time, measured from a last use that the store and
 * the session cache both hold.
 */
#include "api/AccountService.h"

#include <algorithm>

#include "api/ApiError.h"
#include "api/JsonInput.h"
#include "api/Tokens.h"

namespace SnapOpen::server {

namespace {

// A ticket's last use is written back once this share of the idle time has passed:
// often enough that a ticket in use never expires, rarely enough that reads stay reads.
constexpr std::int64_t kTouchesPerIdleTime = 4;
constexpr std::size_t kCachedSessions = 100000;
// Expired tickets and idempotency answers are swept by logins, at most this often.
constexpr std::int64_t kPurgeIntervalMs = 60 * 1000;

constexpr const char* kIllegibleName =
    "the display name must be UTF-8 text of visible characters, without control or invisible characters";

nlohmann::json DisplayName(const PlayerRecord& player) {
  return player.displayName ? nlohmann::json(*player.displayName) : nlohmann::json(nullptr);
}

}  // namespace

// The store and settings are kept by reference, so both must outlive the service.
AccountService::AccountService(Store& store, const ApiSettings& settings, Clock clock)
    : store_(store), settings_(settings), clock_(std::move(clock)),
      sessions_(settings.sessionCacheMilliseconds, kCachedSessions) {}

// With an idle time of 3600 s this gives 900,000 ms. A use at 899 s after the last write is not
// recorded, so that ticket can expire 2,701 s after its real last use.
std::int64_t AccountService::TouchIntervalMs() const {
  return settings_.sessionIdleSeconds * 1000 / kTouchesPerIdleTime;
}

AccountService::Login AccountService::LoginWithDevice(const std::string& deviceId, bool createAccount) {
  const std::int64_t now = clock_();
  Login login;
  login.ticket = Tokens::NewTicket();
  const std::string ticketHash = Tokens::Hash(login.ticket);
  std::int64_t lastPurge = lastPurge_;
  // The exchange lets one of several concurrent logins claim the purge; the others see a changed
  // value and skip it.
  const bool purge = now - lastPurge >= kPurgeIntervalMs && lastPurge_.compare_exchange_strong(lastPurge, now);
  store_.Write([&](StoreTransaction& tx) {
    // Reset inside the lambda, so a repeated run would not keep the result of an earlier one.
    login.newlyCreated = false;
    auto player = tx.FindPlayerByDevice(deviceId);
    if (!player) {
      if (!createAccount)
        throw ApiError::NotFound("account_not_found",
                                 "no account belongs to this device; log in with createAccount true to make one");
      PlayerRecord fresh{Tokens::RandomHex(8), deviceId, std::nullopt, now};
      // A refused insert means either that the device was registered meanwhile or that the random
      // id is taken; the second lookup by device tells them apart.
      if (tx.CreatePlayer(fresh)) {
        player = fresh;
        login.newlyCreated = true;
      } else {
        player = tx.FindPlayerByDevice(deviceId);  // a concurrent login created it
        if (!player) throw SqlError("player id collision", true);
      }
    }
    login.playerId = player->id;
    tx.CreateSession(ticketHash, player->id, now);
    if (purge) {
      tx.DeleteSessionsIdleSince(now - settings_.sessionIdleSeconds * 1000);
      tx.DeleteAnswersOlderThan(now - settings_.idempotencyRetentionSeconds * 1000);
    }
  });
  return login;
}

std::string AccountService::Authenticate(StoreTransaction& tx, const std::string& ticketHash) {
  const std::int64_t now = clock_();
  const auto cached = sessions_.Find(ticketHash, now);
  std::optional<SessionRecord> session;
  // A refresh that is due reads the store, so it never writes back a revoked ticket.
  if (cached && cached->current && now - cached->session.lastSeen < TouchIntervalMs()) {
    session = cached->session;
  } else {
    session = tx.FindSession(ticketHash);
    // The stored last use may trail the cached one while a detached write is pending, so the later
    // of the two counts.
    if (session && cached) session->lastSeen = std::max(session->lastSeen, cached->session.lastSeen);
    if (session) sessions_.Put(ticketHash, *session, now);
  }
  if (!session || now - session->lastSeen > settings_.sessionIdleSeconds * 1000) {
    sessions_.Forget(ticketHash);
    throw ApiError::Unauthorized("the session ticket is unknown or has expired; log in again")
        .WithHeader("WWW-Authenticate", "Bearer");
  }
  if (now - session->lastSeen >= TouchIntervalMs()) {
    // A read-only transaction cannot record the use, so a separate write does; it captures the
    // hash and time by value, not the caller's reference.
    if (tx.Writable()) tx.TouchSession(ticketHash, now);
    else store_.WriteDetached([ticketHash, now](StoreTransaction& write) { write.TouchSession(ticketHash, now); });
    // Caching the new time keeps the following requests from queuing the same write again.
    sessions_.Put(ticketHash, {session->playerId, now}, now);
  }
  return session->playerId;
}

nlohmann::json AccountService::Profile(StoreTransaction& tx, const std::string& playerId) {
  auto player = tx.FindPlayer(playerId);
  if (!player) throw ApiError::NotFound("player_not_found", "the player of this session no longer exists");
  return {{"playerId", player->id}, {"displayName", DisplayName(*player)}};
}

void AccountService::CheckDisplayName(const std::string& displayName) const {
  const long length = JsonInput::PrintableLength(displayName);
  // A negative length marks unprintable text and must be rejected before the cast below, where -1
  // would become a huge unsigned number. A name of spaces alone counts as empty.
  if (length == 0 || (length > 0 && displayName.find_first_not_of(' ') == std::string::npos))
    throw ApiError::BadRequest("the display name must not be empty");
  if (length < 0 || !JsonInput::IsLegible(displayName))
    throw ApiError::BadRequest(kIllegibleName);
  if (static_cast<std::size_t>(length) > settings_.maxDisplayNameLength)
    throw ApiError::BadRequest("the display name may have at most " + std::to_string(settings_.maxDisplayNameLength) +
                               " characters");
}

nlohmann::json AccountService::SetDisplayName(StoreTransaction& tx, const std::string& playerId,
                                              const std::string& displayName) {
  CheckDisplayName(displayName);
  // Only new names: one stored before keeps working (the room service admits it).
  if (NewDisplayNameFault(JsonInput::CodePoints(displayName)) == DisplayNameFault::Invisible)
    throw ApiError::BadRequest(kIllegibleName);
  tx.SetDisplayName(playerId, displayName);
  return {{"playerId", playerId}, {"displayName", displayName}};
}

std::int64_t AccountService::LiveSessions() {
  // The same idle window as in Authenticate, applied to the last uses held in the store.
  const std::int64_t cutoff = clock_() - settings_.sessionIdleSeconds * 1000;
  return store_.Read([&](StoreTransaction& tx) { return tx.CountSessionsActiveSince(cutoff); });
}

}  // namespace SnapOpen::server
