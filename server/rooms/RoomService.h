// The real-time room service: WebSocket sockets under /rooms, handed over by the HTTP
// server after the upgrade request is read. It owns its own I/O threads; each socket
// and each room runs on a strand of them, and the directory of rooms (create, join by
// name, join random) is the only shared table. With a registry (PostgreSQL) rooms held
// by other nodes are found and the player is sent there.
//
//   RoomService rooms(settings, {authenticate, nicknameProblem});
//   rooms.Start("ws://127.0.0.1:7350/rooms", registry);
//   http options.upgrade = [&](HttpRequest r, int fd) { rooms.Upgrade(std::move(r), fd); };
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "http/HttpMessage.h"
#include "rooms/Room.h"
#include "rooms/RoomMetrics.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomSettings.h"

namespace SnapOpen::server {

class RoomService {
  // An I/O context whose pending work can be dropped while the others still stand: a
  // socket of one context may wait in a task queued on another.
  class IoContext : public boost::asio::io_context {
   public:
    using boost::asio::io_context::io_context;
    void DropPendingWork() { shutdown(); }
  };

 public:
  static constexpr int kRandomTries = 4;

  struct Dependencies {
    // The player id of a session ticket; throws ApiError (401) for an unknown or
    // expired ticket and anything else when the store cannot answer.
    std::function<std::string(const std::string& ticket)> authenticate;
    // Why a nickname breaks the display-name rules, or nothing when it keeps them.
    std::function<std::optional<std::string>(const std::string& nickname)> nicknameProblem;
    // Keeps a match's record where any node's backend can read it; runs off the I/O
    // threads, once at the start and again at every loss.
    std::function<void(const MatchRecord& record)> recordMatch;
  };

  RoomService(RoomSettings settings, Dependencies dependencies);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // `publicUrl` is the address other nodes send players to; without a registry the
  // node serves its own rooms only. Upgrades before Start are refused.
  void Start(std::string publicUrl, std::unique_ptr<RoomRegistry> registry = nullptr);
  // Closes every socket and waits for the threads.
  void Stop();

  // Takes over an upgrade request and its socket (defined with the sockets).
  void Upgrade(HttpRequest request, int socketHandle);

  const RoomSettings& settings() const { return settings_; }
  RoomMetrics& metrics() { return metrics_; }
  const RoomMetrics& metrics() const { return metrics_; }
  const std::string& nodeId() const { return nodeId_; }
  const std::string& publicUrl() const { return publicUrl_; }
  // The synchronised clock: seconds since this node started, monotonic.
  double Now() const;
  std::int64_t RoomCount() const { return metrics_.rooms.load(); }
  std::int64_t PlayersOnline() const { return metrics_.connections.load(); }
  std::optional<std::string> NicknameProblem(const std::string& nickname) const;

  // From sockets. Each ends in the peer's JoinDone.
  void Create(Joiner joiner, std::string name, RoomOptions options, nlohmann::json props);
  void Join(Joiner joiner, std::string name);
  void JoinRandom(Joiner joiner);
  // A random room with a place, else a new one (`joiner.newRoom`), decided under the
  // directory's lock; with a registry, in one registry transaction across the nodes.
  void JoinOrCreate(Joiner joiner);
  // One socket per player: a new socket of the same player closes the old one.
  void Attach(const std::string& playerId, const std::shared_ptr<RoomPeer>& peer);
  void Detach(const std::string& playerId, const RoomPeer* peer);

  // From rooms, on their strands.
  // `listable`: open and visible; the room is offered while it also has a place.
  void UpdateListing(Room& room, bool listable, int players, const RoomOptions& options);
  void Closed(Room& room);
  // A place taken by a joiner the directory did not reserve one for, or given back.
  void TakePlace(Room& room);
  void ReleasePlace(Room& room);
  void RecordMatch(const MatchRecord& record);

  // The I/O contexts take sockets and rooms in turn; each runs on one thread, so no
  // thread waits on another for the next task.
  boost::asio::io_context& NextIo();
  // Blocking work (ticket checks) runs here, off the I/O threads.
  boost::asio::thread_pool& blockingPool() { return blocking_; }

 private:
  void Unlist(Room& room);
  // Lists or unlists `room` by its flags and places; the lock is held.
  void Relist(Room& room);
  // A random listed room with a place, that place reserved; the lock is held.
  std::shared_ptr<Room> PickJoinable();
  // A new room with `joiner` in it; the lock is held and the name is free.
  void OpenLocked(Joiner joiner, const std::string& name, RoomOptions options, nlohmann::json props);
  void Open(Joiner joiner, const std::string& name, RoomOptions options, nlohmann::json props);
  // The lock is held; false when the node may hold no more rooms.
  bool RoomAllowed() const;
  // Runs `work` on the registry's thread; `failed` runs there instead when it throws.
  void Registry(std::function<void(RoomRegistry&)> work, std::function<void()> failed = {});
  void StartHeartbeat();

  RoomSettings settings_;
  Dependencies dependencies_;
  std::unique_ptr<RoomRegistry> registry_;
  std::atomic<bool> started_{false};
  std::string nodeId_;
  std::string publicUrl_;
  RoomMetrics metrics_;
  const std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();

  std::vector<std::unique_ptr<IoContext>> contexts_;
  std::atomic<std::size_t> nextContext_{0};
  boost::asio::thread_pool blocking_{2};
  boost::asio::thread_pool registryThread_{1};  // registry calls, one at a time and in order
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stopping_{false};
  struct Heartbeat;
  std::shared_ptr<Heartbeat> heartbeat_;

  mutable std::mutex mutex_;  // guards the tables below
  std::unordered_map<std::string, std::shared_ptr<Room>> rooms_;
  std::unordered_set<std::string> claiming_;  // names being registered
  std::vector<Room*> joinable_;
  std::unordered_map<std::string, std::weak_ptr<RoomPeer>> peers_;
  std::uint64_t randomState_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace SnapOpen::server
