// One room: its players (actor numbers from 1, never reused), the master client, the
// open and visible flags, the player limit and the custom properties. Every member
// function runs on the room's strand, so a room needs no lock and every client sees
// the room's events in one order. Property updates and remote calls are sent to every
// member, the sender included, stamped with the sender's actor number. A member whose
// socket dies is held, inactive, for the node's rejoin time.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cstddef>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "rooms/MatchRecord.h"
#include "rooms/RoomPeer.h"

namespace SnapOpen::server {

class RoomService;

class Room : public std::enable_shared_from_this<Room> {
 public:
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
  static constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);
  // Keys only the server writes: a match's start.
  static constexpr std::string_view kReservedKeys[] = {"start", "starttime", "randomSeed", "matchId"};
  static bool WritesReserved(const nlohmann::json& props);

  Room(RoomService& service, Strand strand, std::string name, RoomOptions options, nlohmann::json props);

  const std::string& name() const { return name_; }
  Strand& strand() { return strand_; }

  // A rejoiner (`joiner.rejoin`) takes back the place its player holds.
  void Add(Joiner joiner);
  // A leave request: the member goes at once (answered, with "re" when `requestId` >= 0).
  void Leave(int actor, std::int64_t requestId);
  // `peer`'s socket died: its member is held inactive, or goes when the node holds no
  // places. A socket that no longer holds the place (it was replaced) changes nothing.
  void Disconnected(int actor, const RoomPeer* peer);
  void SetRoom(int actor, const nlohmann::json& message);
  void StartMatch(int actor, const nlohmann::json& message);
  void SetPlayer(int actor, const nlohmann::json& changes, const nlohmann::json* nickname);
  void Call(int actor, const nlohmann::json& message);
  // Lets go of the members' sockets, which hold the room in turn; for a stopped service.
  void DropMembers() { members_.clear(); }

  // Where the room sits in the service's list of joinable rooms, and the places taken
  // or promised to joiners on their way; guarded by the service's directory lock.
  std::size_t listedAt = kNotListed;
  int taken = 0;
  bool listable = false;
  int listedMax = 0;

 private:
  struct Member {
    int actor;
    std::shared_ptr<RoomPeer> peer;
    std::string playerId;
    std::string nickname;
    nlohmann::json props;
    bool inactive = false;
    std::shared_ptr<boost::asio::steady_timer> grace;
  };

  Member* Find(int actor);
  void Rejoin(Joiner joiner);
  void Remove(int actor, std::string_view cause, std::int64_t requestId);
  void Hold(Member& member);
  void PassMaster();
  void NoteLoss(int actor, const nlohmann::json& args);
  void Record();
  void Broadcast(const RoomFrame& frame, int except = 0);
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
  std::optional<MatchRecord> match_;
};

}  // namespace SnapOpen::server
