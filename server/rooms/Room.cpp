/*
 * Holds one room's members, properties and running match, and tells the members of changes. Add
 * and Rejoin bring players in; Leave, Disconnected and the grace timer all end in Remove, which
 * closes the room when the last member goes. StartMatch creates the match record, and NoteLoss
 * fills it from calls and departures, passing it to the service after each change. Nothing here
 * takes a lock and the grace timer completes on strand_, so the other methods must run on that
 * strand too.
 */
#include "rooms/Room.h"

#include <algorithm>

#include "api/Clock.h"
#include "api/Tokens.h"
#include "rooms/RoomService.h"

namespace SnapOpen::server {

// opened_ is the zero point of the match times: they are stored as seconds since the room opened,
// and State sends it as clockBase.
Room::Room(RoomService& service, Strand strand, std::string name, RoomOptions options, nlohmann::json props)
    : service_(service),
      strand_(std::move(strand)),
      name_(std::move(name)),
      options_(options),
      props_(std::move(props)),
      opened_(service.Now()) {}

bool Room::WritesReserved(const nlohmann::json& props) {
  return std::any_of(std::begin(kReservedKeys), std::end(kReservedKeys),
                     [&](std::string_view key) { return props.contains(key); });
}

Room::Member* Room::Find(int actor) {
  auto it = std::find_if(members_.begin(), members_.end(), [actor](const Member& m) { return m.actor == actor; });
  return it == members_.end() ? nullptr : &*it;
}

// An inactive member has no peer and is skipped, so it misses frames until it rejoins and gets the
// whole state. The frame is encoded once for all receivers.
void Room::Broadcast(const RoomFrame& frame, int except) {
  std::size_t sent = 0;
  for (const auto& member : members_)
    if (member.peer && member.actor != except) member.peer->Deliver(frame), ++sent;
  service_.metrics().messagesOut.fetch_add(sent, RoomMetrics::kRelaxed);
}

nlohmann::json Room::State() const {
  nlohmann::json players = nlohmann::json::array();
  for (const auto& m : members_) {
    nlohmann::json player = {{"actor", m.actor}, {"name", m.nickname}, {"props", m.props}};
    if (m.inactive) player["inactive"] = true;
    players.push_back(std::move(player));
  }
  return {{"name", name_},          {"open", options_.open},
          {"visible", options_.visible}, {"maxPlayers", options_.maxPlayers},
          {"props", props_},             {"master", master_},
          {"clockBase", opened_},        {"players", std::move(players)}};
}

// Inactive members are counted, because their places are being held for them.
void Room::Publish() {
  service_.UpdateListing(*this, !closed_ && options_.open && options_.visible, static_cast<int>(members_.size()),
                         options_);
}

void Room::Add(Joiner joiner) {
  if (joiner.rejoin) return Rejoin(std::move(joiner));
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
  // A reserved place is given back before the retry or refusal, or the room would stay counted as
  // fuller than it is. The joiner then returns to the service if it may create a room or has
  // random tries left; otherwise it is told why.
  if (code) {
    if (joiner.reserved) service_.ReleasePlace(*this);
    joiner.reserved = false;
    if (joiner.orCreate) return service_.JoinOrCreate(std::move(joiner));
    if (joiner.randomTries > 0 && joiner.randomTries < RoomService::kRandomTries) {
      service_.JoinRandom(std::move(joiner));
      return;
    }
    // A player who asked for a random room did not choose this one, so its particular reason would
    // mean nothing to them.
    if (joiner.randomTries > 0) code = "no_room", refusal = "no open room has a free place";
    Refuse(joiner, code, refusal);
    return;
  }
  if (!joiner.reserved) service_.TakePlace(*this);
  // Numbers only go up, so the number of someone who left is not given to a newcomer.
  const int actor = ++lastActor_;
  if (members_.empty()) master_ = actor;
  // Encoded before the joiner's name and props are moved into the member, and sent before the
  // member is added, so the newcomer does not hear of its own arrival.
  const RoomFrame entered = RoomProtocol::Encode(
      {{"op", "playerJoined"}, {"actor", actor}, {"name", joiner.nickname}, {"props", joiner.props}});
  Broadcast(entered);
  members_.push_back({actor, joiner.peer, std::move(joiner.playerId), std::move(joiner.nickname), std::move(joiner.props)});
  service_.metrics().playersInRooms.fetch_add(1, RoomMetrics::kRelaxed);
  // Built after the member was added, so that the state includes the newcomer.
  nlohmann::json joined = {{"op", "joined"}, {"actor", actor}, {"room", State()}, {"t", service_.Now()}};
  // A negative id means that the request carried none, and the answer then has no "re".
  if (joiner.requestId >= 0) joined["re"] = joiner.requestId;
  if (joiner.orCreate) joined["created"] = joiner.created;
  joiner.peer->Deliver(RoomProtocol::Encode(joined));
  joiner.peer->JoinDone(shared_from_this(), actor);
  Publish();
}

// Finds the place by player id and keeps its actor number. The open flag and the member limit are
// not checked, since the place is still the player's, and the member count does not change, so
// nothing is published.
void Room::Rejoin(Joiner joiner) {
  auto it = std::find_if(members_.begin(), members_.end(),
                         [&](const Member& m) { return m.playerId == joiner.playerId; });
  if (closed_) return Refuse(joiner, "room_not_found", "there is no room of that name");
  if (it == members_.end())
    return Refuse(joiner, "not_a_member", "this player holds no place in the room; the place may have been given up");
  Member& member = *it;
  // A silent cut is noticed only at the heartbeat: the old socket must not keep the place.
  if (member.peer && member.peer != joiner.peer) member.peer->Close(DisconnectCause::Replaced);
  // Read before the flag is cleared. A player who replaces a live socket was never announced as
  // inactive, so the others need no playerActive.
  const bool returning = member.inactive;
  member.peer = joiner.peer;
  member.inactive = false;
  // Cancelling cannot stop a handler that is already queued; the comparison of timers in Hold
  // catches that one.
  if (member.grace) member.grace->cancel();
  member.grace.reset();
  if (!joiner.props.empty()) {
    RoomProtocol::Merge(member.props, joiner.props);
    Broadcast(RoomProtocol::Encode({{"op", "playerProps"}, {"actor", member.actor}, {"props", joiner.props}}),
              member.actor);
  }
  if (returning) Broadcast(RoomProtocol::Encode({{"op", "playerActive"}, {"actor", member.actor}}), member.actor);
  nlohmann::json joined = {
      {"op", "joined"}, {"actor", member.actor}, {"room", State()}, {"t", service_.Now()}, {"rejoined", true}};
  if (joiner.requestId >= 0) joined["re"] = joiner.requestId;
  joiner.peer->Deliver(RoomProtocol::Encode(joined));
  joiner.peer->JoinDone(shared_from_this(), member.actor);
}

void Room::Leave(int actor, std::int64_t requestId) { Remove(actor, "left", requestId); }

void Room::Disconnected(int actor, const RoomPeer* peer) {
  Member* member = Find(actor);
  // After a rejoin the old socket still reports its end; the peer no longer matches then, and the
  // new connection keeps the place.
  if (!member || member->peer.get() != peer) return;
  if (service_.settings().rejoinSeconds <= 0) return Remove(actor, "disconnected", -1);
  Hold(*member);
}

// Keeps the place for rejoinSeconds without a peer. Props, actor number and any match entry stay
// as they are.
void Room::Hold(Member& member) {
  member.inactive = true;
  member.peer.reset();
  const int actor = member.actor;
  auto timer = std::make_shared<boost::asio::steady_timer>(strand_, std::chrono::seconds(service_.settings().rejoinSeconds));
  member.grace = timer;
  // The handler holds the timer weakly, as a strong pointer inside the timer's own handler would
  // keep it alive. It holds the room strongly, and looks the member up by number because the
  // member may be gone by then.
  timer->async_wait([self = shared_from_this(), actor, held = std::weak_ptr(timer)](boost::system::error_code ec) {
    if (ec) return;
    Member* m = self->Find(actor);
    // The timer must still be the member's current one: after a rejoin and a second cut, the first
    // timer must not end the second grace period.
    if (m && m->inactive && m->grace == held.lock()) self->Remove(actor, "disconnected", -1);
  });
  Broadcast(RoomProtocol::Encode({{"op", "playerInactive"}, {"actor", actor}}));
  // Called after inactive is set, so the search passes over this member.
  if (actor == master_) PassMaster();
}

// To the active member with the lowest actor number. With none active, the master
// stays while still a member, else it passes to the lowest number.
void Room::PassMaster() {
  auto lowest = [&](bool activeOnly) {
    const Member* best = nullptr;
    for (const auto& m : members_)
      if ((!activeOnly || !m.inactive) && (!best || m.actor < best->actor)) best = &m;
    return best;
  };
  // With 2 inactive and 3 and 5 active, 3 becomes master. A former master who returns does not get
  // the role back.
  const Member* next = lowest(true);
  if (!next && !Find(master_)) next = lowest(false);
  if (!next || next->actor == master_) return;
  master_ = next->actor;
  Broadcast(RoomProtocol::Encode({{"op", "masterChanged"}, {"master", master_}}));
}

void Room::Remove(int actor, std::string_view cause, std::int64_t requestId) {
  auto it = std::find_if(members_.begin(), members_.end(), [actor](const Member& m) { return m.actor == actor; });
  if (it == members_.end()) return;
  // Saved before the erase because the leaver may still need an answer. With the member erased,
  // the broadcasts below no longer reach it.
  auto peer = std::move(it->peer);
  if (it->grace) it->grace->cancel();
  members_.erase(it);
  service_.ReleasePlace(*this);
  service_.metrics().playersInRooms.fetch_sub(1, RoomMetrics::kRelaxed);
  // The leaver hears `left` once the room has let go: a create of the same name right
  // after it must find the name free.
  auto answerLeaver = [&] {
    if (cause != "left" || !peer) return;
    nlohmann::json left = {{"op", "left"}};
    if (requestId >= 0) left["re"] = requestId;
    peer->Deliver(RoomProtocol::Encode(left));
  };
  // A human who goes during a match without a reported loss is out from that moment.
  if (match_)
    if (auto* record = match_->Find(actor); record && !record->lostAt) NoteLoss(actor, nlohmann::json::array({actor}));
  Broadcast(RoomProtocol::Encode({{"op", "playerLeft"}, {"actor", actor}, {"cause", cause}}));
  // Sent after playerLeft, so clients learn of the departure before the change of master.
  if (actor == master_ && !members_.empty()) PassMaster();
  if (members_.empty()) {
    // Set before Publish, which then lists the room as unavailable, and it makes later calls to
    // Add and Rejoin refuse.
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
  // Lets a client change the room only if it has not changed meanwhile: when the expected values
  // no longer hold, nothing is applied and the sender alone is told.
  if (expected != message.end() && !RoomProtocol::Matches(props_, *expected)) {
    sender->peer->Deliver(RoomProtocol::Error(id, "setRoom", "conflict",
                                              "the room's properties no longer hold the expected values"));
    return;
  }
  nlohmann::json changes = nlohmann::json::object();
  if (const auto props = message.find("props"); props != message.end()) {
    // Merged into a copy, so that a result over the size limit leaves the room as it was.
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
  // Carries the changed properties rather than the full set, but both flags whether or not they
  // changed.
  Broadcast(RoomProtocol::Encode({{"op", "roomProps"},
                                  {"actor", actor},
                                  {"props", std::move(changes)},
                                  {"open", options_.open},
                                  {"visible", options_.visible}}));
  Publish();
}

void Room::StartMatch(int actor, const nlohmann::json& message) {
  Member* sender = Find(actor);
  if (!sender) return;
  const std::int64_t id = RoomProtocol::RequestId(message);
  if (actor != master_)
    return sender->peer->Deliver(
        RoomProtocol::Error(id, "startMatch", "not_master", "only the room's master starts the match"));
  // The "start" property is the mark of a started match, so a room hosts one match at most while
  // it stays set.
  if (props_.contains("start"))
    return sender->peer->Deliver(RoomProtocol::Error(id, "startMatch", "conflict", "the match has started already"));
  // The client's props are the base, and the server's four keys are written over them below, so a
  // client cannot supply its own values for those.
  nlohmann::json changes = message.value("props", nlohmann::json::object());
  MatchRecord record;
  record.matchId = Tokens::RandomHex(16);
  record.room = name_;
  // The seed decides the computers' race, so no client may choose it.
  record.seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(Tokens::UniformBelow(std::uint64_t{1} << 32)));
  // Seconds since the room opened, the same scale that NoteLoss uses.
  record.startTime = service_.Now() - opened_;
  record.startedAt = SystemMilliseconds();
  record.slots = options_.maxPlayers;
  changes["start"] = true;
  changes["starttime"] = record.startTime;
  changes["randomSeed"] = record.seed;
  changes["matchId"] = record.matchId;
  nlohmann::json merged = props_;
  RoomProtocol::Merge(merged, changes);
  // Checked before the room is touched: a refusal leaves it open and without a match.
  if (RoomProtocol::EncodedSize(merged) > service_.settings().maxPropertyBytes)
    return sender->peer->Deliver(RoomProtocol::Error(id, "startMatch", "props_too_large",
                                                     "the room's properties would exceed the size limit"));
  props_ = std::move(merged);
  // Closes the room to newcomers; members who drop out can still rejoin, as Rejoin does not look
  // at these flags.
  options_.open = options_.visible = false;
  // The players are fixed here, inactive ones included, in play and without a loss. Slots beyond
  // them are not listed as members.
  for (const auto& m : members_) record.members.push_back({m.actor, m.playerId, std::nullopt, 0});
  match_ = std::move(record);
  Broadcast(RoomProtocol::Encode(
      {{"op", "roomProps"}, {"actor", actor}, {"props", std::move(changes)}, {"open", false}, {"visible", false}}));
  Publish();
  Record();
}

// A null nickname means that the name stays; the broadcast carries only the parts that were given.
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
  // Noted before the relay, and relayed like other calls whether or not the loss was accepted.
  if (match_ && message.at("name") == "PlayerLose") NoteLoss(actor, message.at("args"));
  // The sender is the server's to say: whatever the client put in the message is ignored.
  Broadcast(RoomProtocol::Encode({{"op", "rpc"},
                                  {"actor", actor},
                                  {"view", message.at("view")},
                                  {"name", message.at("name")},
                                  {"args", message.at("args")}}));
}

// A loss counts for its sender only; the time is the earlier of the claim ("lostAt")
// and the arrival, never before the start: a later claim would help the claimant.
void Room::NoteLoss(int actor, const nlohmann::json& args) {
  // The call must name its sender and nobody else: from actor 3, [3] counts, while [4] and [3, 1]
  // are ignored.
  if (args.size() != 1 || !args[0].is_number_integer() || args[0].get<std::int64_t>() != actor) return;
  MatchRecord::Member* record = match_->Find(actor);
  // The first loss recorded stands; later reports change neither its time nor its order.
  if (!record || record->lostAt) return;
  double at = service_.Now() - opened_;
  // Remove has erased the member before it calls this, so for someone who left there is no claim
  // to read and the present moment counts.
  if (const Member* member = Find(actor)) {
    const auto claimed = member->props.find("lostAt");
    if (claimed != member->props.end() && claimed->is_number()) at = std::min(at, claimed->get<double>());
  }
  // With a start at 12.0 and an arrival at 40.5, a claim of 39.8 gives 39.8, one of 50 gives 40.5
  // and one of 5 gives 12.0.
  record->lostAt = std::max(at, match_->startTime);
  // Counts the losses already numbered, this one still being 0, so the third to be recorded gets
  // 3. The order is that of recording, not of the claimed times.
  record->lossOrder = 1 + static_cast<int>(std::count_if(match_->members.begin(), match_->members.end(),
                                                         [](const MatchRecord::Member& m) { return m.lossOrder > 0; }));
  Record();
}

// Needs a match: both callers run only once match_ is set.
void Room::Record() { service_.RecordMatch(*match_); }

}  // namespace SnapOpen::server
