// The room registry in PostgreSQL, beside the backend's tables: room_nodes (a node's
// id, public address and last heartbeat) and room_registry (room name, holding node,
// listing). A node that has not beaten for kNodeTimeoutMs counts as gone; its rooms
// may be claimed again, and a node that starts frees what its earlier run at the same
// address held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rooms/RoomRegistry.h"
#include "store/CallDeadlines.h"

namespace SnapOpen::server {

class SqlConnection;

class PostgresRoomRegistry : public RoomRegistry {
 public:
  static constexpr std::int64_t kNodeTimeoutMs = std::int64_t{kLeaseSeconds} * 1000;
  static constexpr std::int64_t kReservationMs = 5'000;  // a place promised to a redirected player

  PostgresRoomRegistry(const std::string& url, std::string nodeId, std::string publicUrl);
  ~PostgresRoomRegistry() override;

  void Heartbeat() override;
  bool Claim(const std::string& room, const RoomListing& listing) override;
  void Update(const std::string& room, const RoomListing& listing) override;
  void Release(const std::string& room) override;
  std::optional<std::string> Find(const std::string& room) override;
  std::optional<Found> FindRandom(const std::string& avoidUrl) override;
  Matched JoinOrClaim(const std::string& room, const RoomListing& listing, bool mayJoin) override;
  void Leave() override;

 private:
  std::int64_t Cutoff() const;

  std::string nodeId_;
  std::string publicUrl_;
  CallDeadlines deadlines_;  // before the connection: it uses it
  std::unique_ptr<SqlConnection> sql_;
};

}  // namespace SnapOpen::server
