// The room service in-process for the game's multiplayer side: the game's engine on
// the manual clock with the room client, and other players as bare room clients
// (Peer) that the test pumps along with the frames. The scene of the test adds the
// MultiplayerManager (and whatever else it needs) and sets `manager`.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/MultiplayerManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/rooms/RoomClient.h"
#include "player/PlayerFixture.h"

namespace SnapOpen::testing {

// Another player's device: its own backend login and room client, pumped by the test.
struct Peer : engine::RoomCallbacks {
  using Json = nlohmann::json;
  struct Call {
    int view = 0;
    std::string name;
    Json args;
    int sender = 0;
  };

  Peer(std::uint16_t port, const std::string& device) {
    engine::BackendSettings settings;
    settings.url = "http://127.0.0.1:" + std::to_string(port);
    backend = std::make_unique<engine::BackendClient>(settings, queue);
    rooms = std::make_unique<engine::RoomClient>(engine::RoomClientSettings::ForBackend(settings.url), queue);
    rooms->ticket = [this] { return backend->sessionTicket(); };
    rooms->AddCallbackTarget(this);
    backend->LoginWithDevice(device, true, [this](const engine::LoginResult&) { rooms->Connect(); }, {});
  }
  void Pump(engine::Engine& engine) {
    queue.Drain();
    rooms->BeforeUpdate(engine);
  }
  void OnPlayerPropertiesUpdate(const engine::RoomPlayer& player, const Json& changed) override {
    playerUpdates.push_back({{"actor", player.actorNumber}, {"props", changed}, {"name", player.nickName}});
  }
  void OnRoomPropertiesUpdate(const Json& changed) override { roomUpdates.push_back(changed); }
  void OnJoinRoomFailed(const std::string& code, const std::string&) override { failures.push_back(code); }
  void OnRpc(int view, const std::string& name, const Json& args, int sender) override {
    calls.push_back({view, name, args, sender});
  }
  int actor() const { return rooms->localPlayer().actorNumber; }

  engine::MainThreadQueue queue;
  std::unique_ptr<engine::BackendClient> backend;
  std::unique_ptr<engine::RoomClient> rooms;
  std::vector<Json> playerUpdates;
  std::vector<Json> roomUpdates;
  std::vector<std::string> failures;  // codes of refused joins
  std::vector<Call> calls;             // remote calls, its own included
};

class RoomFixture : public PlayerFixture {
 protected:
  void AddServices() override {
    auto settings = engine::RoomClientSettings::ForBackend("http://127.0.0.1:" + std::to_string(roomPort ? roomPort : port));
    settings.heartbeat = roomHeartbeat;
    auto& rooms = engine->AddService<engine::RoomClient>(settings);
    rooms.ticket = [this] { return engine->Service<engine::BackendClient>().sessionTicket(); };
  }

  // Logged in and connected to the room service, as start-up leaves the game.
  void Online(const std::string& name = "ZED") {
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    player->playerName = name;
    manager->ConnectToMaster();
    ASSERT_TRUE(Until([&] { return manager->status != ConnectionStatus::Off; }));
    ASSERT_EQ(manager->status, ConnectionStatus::Connected);
  }
  std::unique_ptr<Peer> NewPeer(const std::string& device) {
    auto peer = std::make_unique<Peer>(port, device);
    peers.push_back(peer.get());
    EXPECT_TRUE(Until([&] { return peer->rooms->state() == engine::RoomClient::State::Connected; }));
    return peer;
  }
  bool Until(const std::function<bool()>& done) {
    return StepUntil([&] {
      for (auto* peer : peers) peer->Pump(*engine);
      return done();
    });
  }
  engine::RoomClient& Rooms() { return engine->Service<engine::RoomClient>(); }
  std::size_t Warnings(const std::string& part) {
    std::size_t count = 0;
    for (const auto& message : logSink->last_formatted())
      if (message.find(part) != std::string::npos) ++count;
    return count;
  }

  MultiplayerManager* manager = nullptr;  // set by the scene of the test
  std::uint16_t roomPort = 0;             // where the game's room client connects; 0: the server
  std::chrono::seconds roomHeartbeat{15};
  std::vector<Peer*> peers;
};

}  // namespace SnapOpen::testing
