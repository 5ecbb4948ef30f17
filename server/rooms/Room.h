// One room: its players (actor numbers from 1, never reused), the master client, the
// open and visible flags, the player limit and the custom properties. Every member
// function runs on the room's strand, so a room needs no lock and every client sees
// the room's events in one order. Property updates and remote calls are sent to every
// member, the sender included, stamped with the sender's actor number.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "rooms/RoomPeer.h"

namespace SnapOpen::server {

class RoomService;

struct RoomOptions {
  bool visible = true;
  bool open = true;
  int maxPlayers = 10;
};

class Room : public std::enable_shared_from_this<Room> {
 public:
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
  static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

  Room(RoomService& service, Strand strand, std::string name, RoomOptions options, nlohmann::json props);

  const std::string& name() const { return name_; }
  Strand& strand() { return strand_; }

  void Add(Joiner joiner);
  // `cause` is "left" for a leave request (answered, with "re" when `requestId` >= 0)
  // or "disconnected" for a socket that died.
  void Remove(int actor, std::string_view cause, std::int64_t requestId);
  void SetRoom(int actor, const nlohmann::json& message);
  void SetPlayer(int actor, const nlohmann::json& changes, const nlohmann::json* nickname);
  void Call(int actor, const nlohmann::json& message);
  // Lets go of the members' sockets, which hold the room in turn; for a stopped service.
  void DropMembers() { members_.clear(); }

  // Where the room sits in the service's list of joinable rooms; guarded by the
  // service's directory lock.
  std::size_t listedAt = kNotListed;

 private:
  struct Member {
    int actor;
    std::shared_ptr<RoomPeer> peer;
    std::string playerId;
    std::string nickname;
    nlohmann::json props;
  };

  Member* Find(int actor);
  void Broadcast(const RoomFrame& frame);
  nlohmann::json State() const;
  void Publish();

  RoomService& service_;
  Strand strand_;
  std::string name_;
  RoomOptions options_;
  nlohmann::json props_;
  double opened_;  // the node clock when the room opened: the zero of the room's clock
  std::vector<Member> members_;
  int lastActor_ = 0;
  int master_ = 0;
  bool closed_ = false;
};

}  // namespace SnapOpen::server
