#include "rooms/Room.h"

#include <algorithm>

#include "rooms/RoomService.h"

namespace SnapOpen::server {

Room::Room(RoomService& service, Strand strand, std::string name, RoomOptions options, nlohmann::json props)
    : service_(service),
      strand_(std::move(strand)),
      name_(std::move(name)),
      options_(options),
      props_(std::move(props)),
      opened_(service.Now()) {}

Room::Member* Room::Find(int actor) {
  auto it = std::find_if(members_.begin(), members_.end(), [actor](const Member& m) { return m.actor == actor; });
  return it == members_.end() ? nullptr : &*it;
}

void Room::Broadcast(const RoomFrame& frame) {
  for (const auto& member : members_) member.peer->Deliver(frame);
  service_.metrics().messagesOut.fetch_add(members_.size(), RoomMetrics::kRelaxed);
}

nlohmann::json Room::State() const {
  nlohmann::json players = nlohmann::json::array();
  for (const auto& m : members_) players.push_back({{"actor", m.actor}, {"name", m.nickname}, {"props", m.props}});
  return {{"name", name_},          {"open", options_.open},
          {"visible", options_.visible}, {"maxPlayers", options_.maxPlayers},
          {"props", props_},             {"master", master_},
          {"clockBase", opened_},        {"players", std::move(players)}};
}

void Room::Publish() {
  service_.UpdateListing(*this, !closed_ && options_.open && options_.visible &&
                                    static_cast<int>(members_.size()) < options_.maxPlayers,
                         static_cast<int>(members_.size()), options_);
}

void Room::Add(Joiner joiner) {
  const char* refusal = nullptr;
  const char* code = nullptr;
  if (closed_) {
    code = "room_not_found", refusal = "there is no room of that name";
  } else if (!options_.open) {
    code = "room_closed", refusal = "the room is closed";
  } else if (static_cast<int>(members_.size()) >= options_.maxPlayers) {
    code = "room_full", refusal = "the room is full";
  } else if (std::any_of(members_.begin(), members_.end(),
                         [&](const Member& m) { return m.playerId == joiner.playerId; })) {
    code = "already_in_room", refusal = "this player is in the room already";
  }
  if (code) {
    if (joiner.randomTries > 0 && joiner.randomTries < RoomService::kRandomTries) {
      service_.JoinRandom(std::move(joiner));
      return;
    }
    if (joiner.randomTries > 0) code = "no_room", refusal = "no open room has a free place";
    Refuse(joiner, code, refusal);
    return;
  }
  const int actor = ++lastActor_;
  if (members_.empty()) master_ = actor;
  const RoomFrame entered = RoomProtocol::Encode(
      {{"op", "playerJoined"}, {"actor", actor}, {"name", joiner.nickname}, {"props", joiner.props}});
  Broadcast(entered);
  members_.push_back({actor, joiner.peer, std::move(joiner.playerId), std::move(joiner.nickname), std::move(joiner.props)});
  service_.metrics().playersInRooms.fetch_add(1, RoomMetrics::kRelaxed);
  nlohmann::json joined = {{"op", "joined"}, {"actor", actor}, {"room", State()}, {"t", service_.Now()}};
  if (joiner.requestId >= 0) joined["re"] = joiner.requestId;
  joiner.peer->Deliver(RoomProtocol::Encode(joined));
  joiner.peer->JoinDone(shared_from_this(), actor);
  Publish();
}

void Room::Remove(int actor, std::string_view cause, std::int64_t requestId) {
  auto it = std::find_if(members_.begin(), members_.end(), [actor](const Member& m) { return m.actor == actor; });
  if (it == members_.end()) return;
  auto peer = std::move(it->peer);
  members_.erase(it);
  service_.metrics().playersInRooms.fetch_sub(1, RoomMetrics::kRelaxed);
  // The leaver hears `left` once the room has let go: a create of the same name right
  // after it must find the name free.
  auto answerLeaver = [&] {
    if (cause != "left") return;
    nlohmann::json left = {{"op", "left"}};
    if (requestId >= 0) left["re"] = requestId;
    peer->Deliver(RoomProtocol::Encode(left));
  };
  Broadcast(RoomProtocol::Encode({{"op", "playerLeft"}, {"actor", actor}, {"cause", cause}}));
  if (actor == master_ && !members_.empty()) {
    master_ = std::min_element(members_.begin(), members_.end(), [](const Member& a, const Member& b) {
                return a.actor < b.actor;
              })->actor;
    Broadcast(RoomProtocol::Encode({{"op", "masterChanged"}, {"master", master_}}));
  }
  if (members_.empty()) {
    closed_ = true;
    Publish();
    service_.Closed(*this);
    answerLeaver();
    return;
  }
  Publish();
  answerLeaver();
}

void Room::SetRoom(int actor, const nlohmann::json& message) {
  Member* sender = Find(actor);
  if (!sender) return;
  const std::int64_t id = RoomProtocol::RequestId(message);
  const auto expected = message.find("expected");
  if (expected != message.end() && !RoomProtocol::Matches(props_, *expected)) {
    sender->peer->Deliver(RoomProtocol::Error(id, "setRoom", "conflict",
                                              "the room's properties no longer hold the expected values"));
    return;
  }
  nlohmann::json changes = nlohmann::json::object();
  if (const auto props = message.find("props"); props != message.end()) {
    nlohmann::json merged = props_;
    RoomProtocol::Merge(merged, *props);
    if (RoomProtocol::EncodedSize(merged) > service_.settings().maxPropertyBytes) {
      sender->peer->Deliver(RoomProtocol::Error(id, "setRoom", "props_too_large",
                                                "the room's properties would exceed the size limit"));
      return;
    }
    props_ = std::move(merged);
    changes = *props;
  }
  if (const auto open = message.find("open"); open != message.end()) options_.open = open->get<bool>();
  if (const auto visible = message.find("visible"); visible != message.end()) options_.visible = visible->get<bool>();
  Broadcast(RoomProtocol::Encode({{"op", "roomProps"},
                                  {"actor", actor},
                                  {"props", std::move(changes)},
                                  {"open", options_.open},
                                  {"visible", options_.visible}}));
  Publish();
}

void Room::SetPlayer(int actor, const nlohmann::json& changes, const nlohmann::json* nickname) {
  Member* member = Find(actor);
  if (!member) return;
  nlohmann::json update = {{"op", "playerProps"}, {"actor", actor}};
  if (!changes.empty()) {
    RoomProtocol::Merge(member->props, changes);
    update["props"] = changes;
  }
  if (nickname) {
    member->nickname = nickname->get<std::string>();
    update["name"] = *nickname;
  }
  Broadcast(RoomProtocol::Encode(update));
}

void Room::Call(int actor, const nlohmann::json& message) {
  if (!Find(actor)) return;
  // The sender is the server's to say: whatever the client put in the message is ignored.
  Broadcast(RoomProtocol::Encode({{"op", "rpc"},
                                  {"actor", actor},
                                  {"view", message.at("view")},
                                  {"name", message.at("name")},
                                  {"args", message.at("args")}}));
}

}  // namespace SnapOpen::server
