// Where the rooms of several nodes are found: each node registers the rooms it holds
// with its public address, so a join by name or a random join on one node can send
// the player to the node that holds the room. Calls block on the database; the room
// service makes them from one thread of its own, in order.
#pragma once

#include <optional>
#include <string>

namespace SnapOpen::server {

struct RoomListing {
  int players = 0;
  int maxPlayers = 0;
  bool open = true;
  bool visible = true;
};

class RoomRegistry {
 public:
  // A node renews its lease every kRenewSeconds and counts as gone once it has not for
  // kLeaseSeconds: a killed node's rooms stop drawing redirects within that time.
  static constexpr int kRenewSeconds = 3;
  static constexpr int kLeaseSeconds = 10;

  virtual ~RoomRegistry() = default;

  // Marks this node alive (nodes that stop doing so lose their rooms to others).
  virtual void Heartbeat() = 0;
  // False when a live node holds a room of that name.
  virtual bool Claim(const std::string& room, const RoomListing& listing) = 0;
  virtual void Update(const std::string& room, const RoomListing& listing) = 0;
  virtual void Release(const std::string& room) = 0;
  // The public address of the live node, not this one, that holds `room`. A node killed
  // without a clean stop still counts as live until its lease runs out.
  virtual std::optional<std::string> Find(const std::string& room) = 0;
  struct Found {
    std::string room;
    std::string url;
  };
  // An open, visible room that is not full, held by another live node whose address is
  // not `avoidUrl`.
  virtual std::optional<Found> FindRandom(const std::string& avoidUrl) = 0;
  struct Matched {
    std::optional<Found> elsewhere;  // a room of another node with a place, now reserved
    bool claimed = false;            // else `room` is this node's
  };
  // Matchmaking in one transaction across the nodes: another live node's open, visible
  // room with a place (when `mayJoin`), else the claim of `room`.
  virtual Matched JoinOrClaim(const std::string& room, const RoomListing& listing, bool mayJoin) = 0;
  // Forgets this node and its rooms (a clean stop).
  virtual void Leave() = 0;
};

}  // namespace SnapOpen::server
