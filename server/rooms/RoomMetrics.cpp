/*
 * Turns the room counters into Prometheus text. Render reads each atomic on its own while other
 * threads may be counting, so the figures in one output need not belong to the same instant.
 */
#include "rooms/RoomMetrics.h"

#include <sstream>

namespace SnapOpen::server {

// The names become label values, so changing one starts a new time series for whoever reads the
// metrics. With Count listed and no default, a compiler that checks enum switches can point out a
// new cause that has no name.
std::string_view RoomMetrics::CauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::Closed: return "closed";
    case DisconnectCause::Timeout: return "timeout";
    case DisconnectCause::SlowConsumer: return "slow_consumer";
    case DisconnectCause::Error: return "error";
    case DisconnectCause::Replaced: return "replaced";
    case DisconnectCause::Shutdown: return "shutdown";
    case DisconnectCause::Count: break;
  }
  return "unknown";
}

std::string RoomMetrics::Render() const {
  std::ostringstream out;
  out << "# HELP snapopen_rooms Rooms held by this node.\n# TYPE snapopen_rooms gauge\nsnapopen_rooms " << rooms.load()
      << "\n# HELP snapopen_room_players Players in this node's rooms.\n# TYPE snapopen_room_players gauge\n"
         "snapopen_room_players "
      << playersInRooms.load()
      << "\n# HELP snapopen_room_connections Open room-service sockets.\n# TYPE snapopen_room_connections gauge\n"
         "snapopen_room_connections "
      << connections.load()
      << "\n# HELP snapopen_room_messages_in_total Messages read from room sockets.\n"
         "# TYPE snapopen_room_messages_in_total counter\nsnapopen_room_messages_in_total "
      << messagesIn.load()
      << "\n# HELP snapopen_room_messages_out_total Messages queued to room sockets.\n"
         "# TYPE snapopen_room_messages_out_total counter\nsnapopen_room_messages_out_total "
      << messagesOut.load()
      << "\n# HELP snapopen_room_upgrades_refused_total WebSocket upgrades refused (no ticket, bad ticket, limits).\n"
         "# TYPE snapopen_room_upgrades_refused_total counter\nsnapopen_room_upgrades_refused_total "
      << refusedUpgrades.load()
      << "\n# HELP snapopen_room_disconnects_total Room sockets closed, by cause.\n"
         "# TYPE snapopen_room_disconnects_total counter\n";
  // The array index is the enum value, so index 2 is printed as slow_consumer. Causes that never
  // occurred are printed with 0, and all of them share the one HELP and TYPE header above.
  for (std::size_t i = 0; i < disconnects_.size(); ++i)
    out << "snapopen_room_disconnects_total{cause=\"" << CauseName(static_cast<DisconnectCause>(i)) << "\"} "
        << disconnects_[i].load() << "\n";
  return out.str();
}

}  // namespace SnapOpen::server
