/*
 * Binds each field of a RoomSettings to a command-line flag and an environment variable through
 * CLI11. Parsing writes straight into the bound fields, so the settings object must outlive the
 * parse, and a field given by neither flag nor variable keeps its default. A flag wins over its
 * variable. Values outside a check's range fail the parse, so the room service starts only with
 * numbers its code can work with.
 */
#include "rooms/RoomSettings.h"

#include <CLI/CLI.hpp>

namespace SnapOpen::server {

void RoomSettings::AddOptions(CLI::App& app, RoomSettings& s) {
  app.add_option("--rooms-region", s.region, "region code the room service reports")
      ->envname("SNAPOPEN_ROOMS_REGION");
  app.add_option("--rooms-public-url", s.publicUrl,
                 "ws://HOST:PORT/rooms other nodes send players to (default: from --listen)")
      ->envname("SNAPOPEN_ROOMS_PUBLIC_URL");
  app.add_option("--rooms-io-threads", s.ioThreads, "network threads of the room service (0: one per core)")
      ->envname("SNAPOPEN_ROOMS_IO_THREADS")->check(CLI::Range(1, 64));
  app.add_option("--rooms-max-message-bytes", s.maxMessageBytes, "largest room message accepted")
      ->envname("SNAPOPEN_ROOMS_MAX_MESSAGE_BYTES")->check(CLI::Range(512, 1024 * 1024));
  // The bounds are doubles, so fractions pass: 0.5 lets a socket send one message every two
  // seconds.
  app.add_option("--rooms-messages-per-second", s.messagesPerSecond, "messages per second per socket (0: no limit)")
      ->envname("SNAPOPEN_ROOMS_MESSAGES_PER_SECOND")->check(CLI::Range(0.0, 100000.0));
  app.add_option("--rooms-max-rooms", s.maxRooms, "rooms one node holds at most")
      ->envname("SNAPOPEN_ROOMS_MAX_ROOMS")->check(CLI::Range(1, 10000000));
  // The upper bound is the constant that is also the default, so this flag can lower a room's size
  // but not raise it past 60.
  app.add_option("--rooms-max-players", s.maxPlayersPerRoom, "players per room at most")
      ->envname("SNAPOPEN_ROOMS_MAX_PLAYERS")->check(CLI::Range(1, kMaxPlayersPerRoom));
  app.add_option("--rooms-max-connections", s.maxConnections, "room sockets one node holds at most")
      ->envname("SNAPOPEN_ROOMS_MAX_CONNECTIONS")->check(CLI::Range(1, 10000000));
  app.add_option("--rooms-max-queued", s.maxQueuedMessages, "messages queued to one socket before it is dropped")
      ->envname("SNAPOPEN_ROOMS_MAX_QUEUED")->check(CLI::Range(16, 1000000));
  app.add_option("--rooms-max-property-bytes", s.maxPropertyBytes, "size of one room's or player's properties")
      ->envname("SNAPOPEN_ROOMS_MAX_PROPERTY_BYTES")->check(CLI::Range(256, 1024 * 1024));
  app.add_option("--rooms-heartbeat-seconds", s.heartbeatSeconds, "silence before a socket is pinged and dropped")
      ->envname("SNAPOPEN_ROOMS_HEARTBEAT_SECONDS")->check(CLI::Range(1, 3600));
  app.add_option("--rooms-rejoin-seconds", s.rejoinSeconds,
                 "how long a room holds the place of a player whose socket died (0: they leave at once)")
      ->envname("SNAPOPEN_ROOMS_REJOIN_SECONDS")->check(CLI::Range(0, 3600));
}

}  // namespace SnapOpen::server
