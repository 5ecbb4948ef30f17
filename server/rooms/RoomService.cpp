/*
 * Finds or opens a room for a joiner, here or through a redirect to another node, and keeps the
 * list that random joins pick from. mutex_ guards the rooms, the peers, the names being claimed,
 * the joinable list and the rooms' listing fields, and is not held while the registry is called. A
 * placed joiner is posted to its room's strand; registry calls go to registryThread_ and match
 * records to blocking_, so the io threads wait for neither. Start() sets the registry without a
 * lock, so it has to come before the first request.
 */
#include "rooms/RoomService.h"

#include <boost/asio/post.hpp>
#include <algorithm>
#include <boost/asio/steady_timer.hpp>

#include "api/JsonLog.h"
#include "api/Tokens.h"

namespace SnapOpen::server {

namespace asio = boost::asio;

namespace {

// The room is held by another node: the joiner goes there.
void Redirect(Joiner& joiner, const std::string& room, const std::string& url) {
  nlohmann::json message = {{"op", "redirect"}, {"room", room}, {"url", url}};
  // Both kNoId (-1) and kBadId (-2) leave "re" out, as neither is an id the client could match.
  if (joiner.requestId >= 0) message["re"] = joiner.requestId;
  joiner.peer->Deliver(RoomProtocol::Encode(message));
  joiner.peer->JoinDone(nullptr, 0);
}

}  // namespace

// Held by shared_ptr so that the timer's callback can keep a weak_ptr and notice that Stop() has
// let go of it.
struct RoomService::Heartbeat {
  explicit Heartbeat(asio::io_context& io) : timer(io) {}
  asio::steady_timer timer;
};

RoomService::RoomService(RoomSettings settings, Dependencies dependencies)
    : settings_(std::move(settings)), dependencies_(std::move(dependencies)), nodeId_(Tokens::RandomHex(8)) {
  // At least one context is made even when ioThreads is 0, because NextIo() takes a remainder by
  // their number.
  for (int i = 0; i < std::max(1, settings_.ioThreads); ++i) contexts_.push_back(std::make_unique<IoContext>(1));
}

asio::io_context& RoomService::NextIo() {
  // With three contexts, rooms go to 0, 1, 2, 0 and so on. Relaxed order is enough, since the
  // counter guards no other data.
  return *contexts_[nextContext_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
}

RoomService::~RoomService() {
  // Stop() returns at once when it has run before or no threads were started, so calling it here
  // again does no harm.
  Stop();
  for (auto& context : contexts_) context->DropPendingWork();
}

double RoomService::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

std::optional<std::string> RoomService::NicknameProblem(const std::string& nickname) const {
  return dependencies_.nicknameProblem ? dependencies_.nicknameProblem(nickname) : std::nullopt;
}

void RoomService::Start(std::string publicUrl, std::unique_ptr<RoomRegistry> registry) {
  publicUrl_ = std::move(publicUrl);
  registry_ = std::move(registry);
  for (auto& context : contexts_) {
    // The guard keeps run() from returning while a context has nothing queued, as is the case
    // right after the start.
    work_.push_back(asio::make_work_guard(*context));
    threads_.emplace_back([io = context.get()] { io->run(); });
  }
  if (registry_) {
    heartbeat_ = std::make_shared<Heartbeat>(*contexts_.front());
    StartHeartbeat();
  }
  JsonLog::Write(spdlog::level::info, "rooms_started",
                 {{"node", nodeId_}, {"url", publicUrl_}, {"region", settings_.region},
                  {"crossNode", registry_ != nullptr}});
  started_ = true;
}

void RoomService::StartHeartbeat() {
  // Renewing every 3 seconds under a 10 second lease leaves room for two failed renewals: the
  // third, at 9 seconds, still comes in time.
  heartbeat_->timer.expires_after(std::chrono::seconds(RoomRegistry::kRenewSeconds));
  heartbeat_->timer.async_wait([this, beat = std::weak_ptr<Heartbeat>(heartbeat_)](boost::system::error_code ec) {
    if (ec || stopping_ || beat.expired()) return;
    // The database call is only queued here, and the timer is set again whether or not it
    // succeeds, so one failure does not end the renewals.
    Registry([](RoomRegistry& registry) { registry.Heartbeat(); });
    StartHeartbeat();
  });
}

void RoomService::Stop() {
  // The exchange lets one caller through, even when several threads stop the service at once.
  if (stopping_.exchange(true) || threads_.empty()) return;
  // Peers are collected under the lock but closed after it, so a Close() that leads back into
  // Detach() does not meet a mutex this thread holds.
  std::vector<std::shared_ptr<RoomPeer>> open;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, weak] : peers_)
      if (auto peer = weak.lock()) open.push_back(std::move(peer));
  }
  for (auto& peer : open) peer->Close(DisconnectCause::Shutdown);
  open.clear();
  // A timer must not be used from two threads at once, so the cancel is posted to the context that
  // runs it.
  if (heartbeat_) asio::post(*contexts_.front(), [beat = heartbeat_] { beat->timer.cancel(); });
  // The io threads are still running here, which lets connections close properly; after 2 seconds
  // the stop goes on without the rest.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (metrics_.connections.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Without the guards the contexts may run dry, and joining blocking_ finishes the match records
  // already queued. The contexts are stopped and their threads joined before the rooms are touched
  // below.
  work_.clear();
  blocking_.join();
  for (auto& context : contexts_) context->stop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  {
    std::lock_guard lock(mutex_);
    // DropMembers() is called off the room's strand, which is allowed only because no io thread is
    // left to run one. It breaks the cycle of rooms and sockets that hold each other.
    for (auto& [name, room] : rooms_) room->DropMembers();
    rooms_.clear();
    joinable_.clear();
  }
  if (registry_) {
    // Queued last and then joined, so that claims and releases already waiting run before the
    // node's rooms are forgotten.
    Registry([](RoomRegistry& registry) { registry.Leave(); });
    registryThread_.join();
  }
  heartbeat_.reset();
  JsonLog::Write(spdlog::level::info, "rooms_stopped", {{"node", nodeId_}});
}

// Queues `work` for the registry's thread. If it throws, the failure is logged and `failed` runs
// on that same thread; callers with a waiting joiner use it to send an answer.
void RoomService::Registry(std::function<void(RoomRegistry&)> work, std::function<void()> failed) {
  asio::post(registryThread_, [this, work = std::move(work), failed = std::move(failed)] {
    try {
      work(*registry_);
    } catch (const std::exception& e) {
      JsonLog::Write(spdlog::level::err, "room_registry_failed", {{"node", nodeId_}, {"failure", e.what()}});
      if (failed) failed();
    }
  });
}

// The caller holds mutex_. Names being claimed count as rooms: with a limit of 100, 98 rooms and 2
// claims refuse the next one.
bool RoomService::RoomAllowed() const { return rooms_.size() + claiming_.size() < settings_.maxRooms; }

// The caller holds mutex_ and has settled that the name is free; emplace would leave an existing
// room of that name in the map.
void RoomService::OpenLocked(Joiner joiner, const std::string& name, RoomOptions options, nlohmann::json props) {
  auto room = std::make_shared<Room>(*this, asio::make_strand(NextIo()), name, options, std::move(props));
  rooms_.emplace(name, room);
  // Listed at once with the creator's place taken, so the next matchmaker sees it.
  room->taken = 1;
  room->listable = options.open && options.visible;
  room->listedMax = options.maxPlayers;
  // With a limit of 10 the room is listed, as 1 < 10; with a limit of 1 the creator fills it and
  // it stays off the list.
  Relist(*room);
  joiner.reserved = true;
  joiner.created = true;
  metrics_.rooms.fetch_add(1, RoomMetrics::kRelaxed);
  if (JsonLog::Enabled(spdlog::level::info))
    JsonLog::Write(spdlog::level::info, "room_created",
                   {{"room", name}, {"node", nodeId_}, {"playerId", joiner.playerId},
                    {"maxPlayers", options.maxPlayers}, {"visible", options.visible}});
  // Posted under the lock: the creator enters before anyone the listing lets in.
  asio::post(room->strand(), [room, joiner = std::move(joiner)]() mutable { room->Add(std::move(joiner)); });
}

void RoomService::Open(Joiner joiner, const std::string& name, RoomOptions options, nlohmann::json props) {
  std::lock_guard lock(mutex_);
  OpenLocked(std::move(joiner), name, options, std::move(props));
}

void RoomService::Create(Joiner joiner, std::string name, RoomOptions options, nlohmann::json props) {
  {
    std::lock_guard lock(mutex_);
    if (rooms_.count(name) || claiming_.count(name)) return Refuse(joiner, "room_exists", "a room of that name exists");
    if (!RoomAllowed())
      return Refuse(joiner, "too_many_rooms", "this node holds as many rooms as it may; try again later");
    // Opening under the same lock as the checks leaves no gap in which another request could take
    // the name.
    if (!registry_) return OpenLocked(std::move(joiner), name, options, std::move(props));
    // Holds the name and a place under the room limit while the claim runs without the lock. Both
    // callbacks below must remove it, or the name would stay blocked.
    claiming_.insert(name);
  }
  // Success and failure callbacks both need the joiner, so they share one.
  auto shared = std::make_shared<Joiner>(std::move(joiner));
  auto unclaim = [this, name] {
    std::lock_guard lock(mutex_);
    claiming_.erase(name);
  };
  Registry(
      [this, shared, name, options, props = std::move(props), unclaim](RoomRegistry& registry) mutable {
        // Registered with 0 players, because the creator enters later, on the room's strand.
        const bool claimed = registry.Claim(name, {0, options.maxPlayers, options.open, options.visible});
        unclaim();
        if (claimed)
          Open(std::move(*shared), name, options, std::move(props));
        else
          Refuse(*shared, "room_exists", "a room of that name exists");
      },
      [shared, unclaim] {
        unclaim();
        Refuse(*shared, "registry_unavailable", "the room directory cannot be reached; try again shortly");
      });
}

void RoomService::Join(Joiner joiner, std::string name) {
  std::shared_ptr<Room> room;
  {
    std::lock_guard lock(mutex_);
    if (auto it = rooms_.find(name); it != rooms_.end()) room = it->second;
  }
  if (room) {
    // The copied shared_ptr keeps the room alive even if it closes before this runs. No place was
    // counted here, so `reserved` stays false, unlike in JoinRandom().
    asio::post(room->strand(), [room, joiner = std::move(joiner)]() mutable { room->Add(std::move(joiner)); });
    return;
  }
  if (!registry_) return Refuse(joiner, "room_not_found", "there is no room of that name");
  auto shared = std::make_shared<Joiner>(std::move(joiner));
  Registry(
      [shared, name](RoomRegistry& registry) {
        const auto url = registry.Find(name);
        if (url && *url == shared->unreachable) {
          // Killed, most likely, with its lease still running: the player cannot get in.
          Refuse(*shared, "room_not_found", "the node holding that room cannot be reached");
        } else if (url) {
          Redirect(*shared, name, *url);
        } else {
          Refuse(*shared, "room_not_found", "there is no room of that name");
        }
      },
      [shared] { Refuse(*shared, "registry_unavailable", "the room directory cannot be reached; try again shortly"); });
}

// The caller holds mutex_. The place is counted at once, so two joiners cannot be promised the
// last one: at 3 of 4 taken, the pick makes it 4 and Relist() drops the room from the list.
std::shared_ptr<Room> RoomService::PickJoinable() {
  while (!joinable_.empty()) {
    // A xorshift step; a state of 0 would stay 0, so the seed must not be 0.
    randomState_ ^= randomState_ << 13, randomState_ ^= randomState_ >> 7, randomState_ ^= randomState_ << 17;
    Room* room = joinable_[randomState_ % joinable_.size()];
    ++room->taken;
    Relist(*room);
    // The list holds raw pointers. They stay valid because Closed() unlists a room under the same
    // lock that removes it from rooms_.
    return room->shared_from_this();
  }
  return nullptr;
}

void RoomService::JoinRandom(Joiner joiner) {
  ++joiner.randomTries;
  std::shared_ptr<Room> room;
  {
    std::lock_guard lock(mutex_);
    room = PickJoinable();
  }
  if (room) {
    joiner.reserved = true;
    asio::post(room->strand(), [room, joiner = std::move(joiner)]() mutable { room->Add(std::move(joiner)); });
    return;
  }
  if (!registry_) return Refuse(joiner, "no_room", "no open room has a free place");
  auto shared = std::make_shared<Joiner>(std::move(joiner));
  Registry(
      [shared](RoomRegistry& registry) {
        if (auto found = registry.FindRandom(shared->unreachable)) {
          Redirect(*shared, found->room, found->url);
        } else {
          Refuse(*shared, "no_room", "no open room has a free place");
        }
      },
      [shared] { Refuse(*shared, "no_room", "no open room has a free place"); });
}

void RoomService::JoinOrCreate(Joiner joiner) {
  joiner.orCreate = true;
  // A room that filled under a joiner's feet sends it back; after a few tries it opens one.
  const bool mayJoin = ++joiner.randomTries <= kRandomTries;
  // The name is stored in the joiner, so a joiner that is sent back keeps it for the next try.
  if (joiner.newRoom.name.empty()) joiner.newRoom.name = "ROOM_" + Tokens::RandomHex(8);
  // Decided under the lock, with the pick's place reserved: `true` when it is settled.
  auto settleHere = [this, mayJoin](Joiner& j, bool mayOpen) {
    std::lock_guard lock(mutex_);
    if (auto room = mayJoin ? PickJoinable() : nullptr) {
      j.reserved = true;
      asio::post(room->strand(), [room, j = std::move(j)]() mutable { room->Add(std::move(j)); });
      return true;
    }
    if (rooms_.count(j.newRoom.name) || claiming_.count(j.newRoom.name))
      return Refuse(j, "room_exists", "a room of that name exists"), true;
    if (!RoomAllowed()) return Refuse(j, "too_many_rooms", "this node holds as many rooms as it may; try again later"), true;
    if (!mayOpen) return false;
    // Copied first, because the joiner is moved in the same call and `name` is passed by
    // reference.
    NewRoom spec = j.newRoom;
    OpenLocked(std::move(j), spec.name, spec.options, std::move(spec.props));
    return true;
  };
  // Without a registry this settles everything. With one, false means that no room here has a
  // place, the name is free and the limit allows another room.
  if (settleHere(joiner, !registry_)) return;
  auto shared = std::make_shared<Joiner>(std::move(joiner));
  Registry(
      [this, shared, settleHere, mayJoin](RoomRegistry& registry) {
        // The registry's thread takes these one at a time: a room opened by the one
        // before is listed here by now.
        if (settleHere(*shared, false)) return;
        // Copied for the same reason as above: Open() takes the joiner by move while its room
        // settings are still needed.
        NewRoom wanted = shared->newRoom;
        const auto outcome = registry.JoinOrClaim(
            wanted.name, {0, wanted.options.maxPlayers, wanted.options.open, wanted.options.visible}, mayJoin);
        if (outcome.elsewhere) return Redirect(*shared, outcome.elsewhere->room, outcome.elsewhere->url);
        if (!outcome.claimed) return Refuse(*shared, "room_exists", "a room of that name exists");
        Open(std::move(*shared), wanted.name, wanted.options, std::move(wanted.props));
      },
      [shared] { Refuse(*shared, "registry_unavailable", "the room directory cannot be reached; try again shortly"); });
}

// Fills the gap with the last entry, which avoids shifting the others: removing A from [A, B, C]
// gives [C, B], with C now at 0. The room's own index is reset last, since the room may itself be
// the last entry.
void RoomService::Unlist(Room& room) {
  if (room.listedAt == Room::kNotListed) return;
  Room* last = joinable_.back();
  joinable_[room.listedAt] = last;
  last->listedAt = room.listedAt;
  joinable_.pop_back();
  room.listedAt = Room::kNotListed;
}

// Brings the list in line with the room's fields; calling it again without a change does nothing.
// The caller holds mutex_ and calls it after changing `taken`, `listable` or `listedMax`.
void RoomService::Relist(Room& room) {
  const bool joinable = room.listable && room.taken < room.listedMax;
  if (joinable && room.listedAt == Room::kNotListed) {
    room.listedAt = joinable_.size();
    joinable_.push_back(&room);
  } else if (!joinable) {
    Unlist(room);
  }
}

void RoomService::UpdateListing(Room& room, bool listable, int players, const RoomOptions& options) {
  {
    std::lock_guard lock(mutex_);
    room.listable = listable;
    room.listedMax = options.maxPlayers;
    Relist(room);
  }
  // The values are copied into the task, as it runs later on another thread. An update with no
  // players is not sent.
  if (registry_ && players > 0)
    Registry([name = room.name(), listing = RoomListing{players, options.maxPlayers, options.open, options.visible}](
                 RoomRegistry& registry) { registry.Update(name, listing); });
}

void RoomService::TakePlace(Room& room) {
  std::lock_guard lock(mutex_);
  ++room.taken;
  Relist(room);
}

// Gives back a counted place. A full room of 10 drops to 9 and is listed again, provided it is
// still listable.
void RoomService::ReleasePlace(Room& room) {
  std::lock_guard lock(mutex_);
  --room.taken;
  Relist(room);
}

void RoomService::RecordMatch(const MatchRecord& record) {
  if (!dependencies_.recordMatch) return;
  // The record is copied because the caller's may be gone when the task runs. A failure is logged
  // and not tried again.
  asio::post(blocking_, [this, record] {
    try {
      dependencies_.recordMatch(record);
    } catch (const std::exception& e) {
      JsonLog::Write(spdlog::level::err, "match_record_failed", {{"matchId", record.matchId}, {"failure", e.what()}});
    }
  });
}

// The caller must keep the room alive through this call: erasing the map entry may drop a
// reference, and the name is still read afterwards.
void RoomService::Closed(Room& room) {
  {
    std::lock_guard lock(mutex_);
    Unlist(room);
    // The pointer is compared as well as the name, so a different room stored under that name
    // stays.
    if (auto it = rooms_.find(room.name()); it != rooms_.end() && it->second.get() == &room) rooms_.erase(it);
  }
  metrics_.rooms.fetch_sub(1, RoomMetrics::kRelaxed);
  if (JsonLog::Enabled(spdlog::level::info))
    JsonLog::Write(spdlog::level::info, "room_closed", {{"room", room.name()}, {"node", nodeId_}});
  // Queued behind the room's earlier updates, so none of those can follow the release.
  if (registry_) Registry([name = room.name()](RoomRegistry& registry) { registry.Release(name); });
}

void RoomService::Attach(const std::string& playerId, const std::shared_ptr<RoomPeer>& peer) {
  std::shared_ptr<RoomPeer> previous;
  {
    std::lock_guard lock(mutex_);
    auto& slot = peers_[playerId];
    previous = slot.lock();
    slot = peer;
  }
  // A player has one current peer, the newest. The old one is closed after the lock is released
  // and the new one is stored.
  if (previous) previous->Close(DisconnectCause::Replaced);
}

void RoomService::Detach(const std::string& playerId, const RoomPeer* peer) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(playerId);
  if (it == peers_.end()) return;
  auto current = it->second.lock();
  // A replaced peer may detach late: if B took A's slot, A's call finds B there and leaves it. A
  // slot whose peer is already gone is cleared for whoever calls.
  if (!current || current.get() == peer) peers_.erase(it);
}

}  // namespace SnapOpen::server
