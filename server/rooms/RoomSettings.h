// The room service's settings. Every one is also a flag and an environment variable
// (SNAPOPEN_ROOMS_...), with defaults that are safe for a public node.
#pragma once

#include <cstddef>
#include <string>

namespace CLI {
class App;
}

namespace SnapOpen::server {

struct RoomSettings {
  // A match's room holds its humans plus computer opponents from a list of 59 names.
  static constexpr int kMaxPlayersPerRoom = 60;

  std::string region = "us";
  // The address other nodes send players to for this node's rooms ("" derives
  // ws://HOST:PORT/rooms from --listen).
  std::string publicUrl;
  int ioThreads = 0;  // 0: one per core the process may use, as the backend's
  std::size_t maxMessageBytes = 16 * 1024;
  double messagesPerSecond = 100;  // per socket, with bursts of twice that
  std::size_t maxRooms = 10000;
  int maxPlayersPerRoom = kMaxPlayersPerRoom;
  std::size_t maxConnections = 20000;
  // Messages waiting to be written to one socket before it is dropped as too slow.
  std::size_t maxQueuedMessages = 1024;
  std::size_t maxPropertyBytes = 8 * 1024;  // one room's or one player's table, as JSON
  int heartbeatSeconds = 15;               // a silent peer is pinged, and dropped one period later
  int rejoinSeconds = 20;                  // a dropped member's place is held this long (0: not at all)

  static void AddOptions(CLI::App& app, RoomSettings& settings);
};

}  // namespace SnapOpen::server
