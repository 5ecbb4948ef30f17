#include "api/AccountService.h"

#include "api/ApiError.h"
#include "api/JsonInput.h"
#include "api/Tokens.h"

namespace SnapOpen::server {

namespace {

// A ticket is written back at most this often, so reads stay reads.
constexpr std::int64_t kTouchIntervalMs = 60 * 1000;
// Expired tickets and idempotency answers are swept by logins, at most this often.
constexpr std::int64_t kPurgeIntervalMs = 60 * 1000;

nlohmann::json DisplayName(const PlayerRecord& player) {
  return player.displayName ? nlohmann::json(*player.displayName) : nlohmann::json(nullptr);
}

}  // namespace

AccountService::Login AccountService::LoginWithDevice(const std::string& deviceId, bool createAccount) {
  const std::int64_t now = clock_();
  Login login;
  login.ticket = Tokens::NewTicket();
  const std::string ticketHash = Tokens::Hash(login.ticket);
  std::int64_t lastPurge = lastPurge_;
  const bool purge = now - lastPurge >= kPurgeIntervalMs && lastPurge_.compare_exchange_strong(lastPurge, now);
  store_.Write([&](StoreTransaction& tx) {
    login.newlyCreated = false;
    auto player = tx.FindPlayerByDevice(deviceId);
    if (!player) {
      if (!createAccount)
        throw ApiError::NotFound("account_not_found",
                                 "no account belongs to this device; log in with createAccount true to make one");
      PlayerRecord fresh{Tokens::RandomHex(8), deviceId, std::nullopt, now};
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

std::string AccountService::Authenticate(const std::string& ticket) {
  const std::int64_t now = clock_();
  const std::string ticketHash = Tokens::Hash(ticket);
  auto session = store_.Read([&](StoreTransaction& tx) { return tx.FindSession(ticketHash); });
  if (!session || now - session->lastSeen > settings_.sessionIdleSeconds * 1000)
    throw ApiError::Unauthorized("the session ticket is unknown or has expired; log in again")
        .WithHeader("WWW-Authenticate", "Bearer");
  if (now - session->lastSeen > kTouchIntervalMs)
    store_.Write([&](StoreTransaction& tx) { tx.TouchSession(ticketHash, now); });
  return session->playerId;
}

nlohmann::json AccountService::Profile(const std::string& playerId) {
  auto player = store_.Read([&](StoreTransaction& tx) { return tx.FindPlayer(playerId); });
  if (!player) throw ApiError::NotFound("player_not_found", "the player of this session no longer exists");
  return {{"playerId", player->id}, {"displayName", DisplayName(*player)}};
}

nlohmann::json AccountService::SetDisplayName(const std::string& playerId, const std::string& displayName) {
  const long length = JsonInput::PrintableLength(displayName);
  if (length < 0) throw ApiError::BadRequest("the display name must be UTF-8 text without control characters");
  if (length == 0 || displayName.find_first_not_of(' ') == std::string::npos)
    throw ApiError::BadRequest("the display name must not be empty");
  if (static_cast<std::size_t>(length) > settings_.maxDisplayNameLength)
    throw ApiError::BadRequest("the display name may have at most " + std::to_string(settings_.maxDisplayNameLength) +
                               " characters");
  store_.Write([&](StoreTransaction& tx) { tx.SetDisplayName(playerId, displayName); });
  return {{"playerId", playerId}, {"displayName", displayName}};
}

std::int64_t AccountService::LiveSessions() {
  const std::int64_t cutoff = clock_() - settings_.sessionIdleSeconds * 1000;
  return store_.Read([&](StoreTransaction& tx) { return tx.CountSessionsActiveSince(cutoff); });
}

}  // namespace SnapOpen::server
