// A match in the game scene as built for play, with the room service in-process: the
// local player hosts, other players are bare room clients, and the synchronised clock
// the countdown reads is set by the test (`now`).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerLock.h"
#include "multiplayer/MultiplayerMatch.h"
#include "multiplayer/RoomFixture.h"
#include "platform/render/text/Text.h"
#include "scenes/GameScene.h"

namespace SnapOpen::testing {

class MatchFixture : public RoomFixture {
 protected:
  void BuildScene(engine::Scene& scene) override {
    scene.CreateNode("Popup Manager").AddComponent<PopupManager>();
    manager = &scene.CreateNode("Multiplayer Manager").AddComponent<MultiplayerManager>();
  }
  void TearDown() override {
    MasterManager::ResetFlags();
    RoomFixture::TearDown();
  }

  // Our quick match (made on the first call), and another player in it.
  std::unique_ptr<Peer> RoomWithGuest(const std::string& device) {
    if (!Rooms().inRoom()) {
      manager->JoinRoom();
      EXPECT_TRUE(Until([&] { return Rooms().inRoom(); }));
    }
    auto guest = NewPeer(device);
    const int before = Rooms().currentRoom()->playerCount();
    guest->rooms->JoinRoom(manager->roomName);
    EXPECT_TRUE(Until([&] { return guest->rooms->inRoom() && Rooms().currentRoom()->playerCount() == before + 1; }));
    return guest;
  }
  // The room, with `guests` other players, started by us as its master.
  void Room(int guests) {
    Online("ZED");
    for (int i = 0; i < guests; ++i) others.push_back(RoomWithGuest("guest-" + std::to_string(i)));
    manager->StartTheMatch();
    ASSERT_TRUE(Until([&] { return manager->playerId != 0; }));
    start = manager->multiplayerStartTime;
  }
  // The game scene set up for the match at `secondsIn` seconds after the start was published.
  void SetUpMatch(double secondsIn = 1.0) {
    GameSceneSettings settings;
    settings.hats = hats;
    settings.theme = std::make_shared<const Theme>(Theme::Load(AssetsDir()));
    engine->scenes().Register(1, "Game", [settings](engine::Scene& scene) { BuildGameScene(scene, settings); });
    engine->scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
    Step(2);
    MasterManager::isMultiplayer = true;  // as the game's start sets it
    game = GameManager::instance;
    ASSERT_TRUE(game && game->multiplayerMatch);
    match = game->multiplayerMatch;
    match->clock = [this] { return now; };
    now = start + secondsIn;
    game->InitializeGame(GameMode::Endless, true, false);
  }
  void UnloadGame() {
    engine->scenes().UnloadSceneAsync(1);
    Step(2);
  }
  // The opponents in slot order: the top row's, then the bottom row's.
  std::vector<MultiplayerLock*> Slots() const {
    std::vector<MultiplayerLock*> slots;
    for (engine::Node* holder : {match->lockHolderLeft, match->lockHolderRight})
      for (std::size_t i = 0; i < holder->childCount(); ++i)
        slots.push_back(holder->GetChild(i).GetComponent<MultiplayerLock>());
    return slots;
  }
  std::vector<MultiplayerLock*> Computers() const {
    auto slots = Slots();
    std::erase_if(slots, [](MultiplayerLock* l) { return l->playerType != PlayerType::AI; });
    return slots;
  }
  // Past the count: the race runs from the next frames on. The computers stay in unless
  // a test puts them out.
  void Race() {
    for (MultiplayerLock* computer : Computers()) computer->outAt = std::numeric_limits<double>::infinity();
    now = start + 10.05;
    Step(2);
    ASSERT_TRUE(game->playerLock->isPlaying);
  }
  // Frames with the network until `done`, the player tapping every goal meanwhile.
  bool Playing(const std::function<bool()>& done) {
    return Until([&] {
      Lock& lock = *game->playerLock;
      if (lock.isPlaying && LockUtils::IsCorrectTap(lock.dialAngle, lock.goalAngle)) lock.CheckGoal();
      return done();
    });
  }
  // Frames of play, the player tapping every goal.
  void Play(int frames) {
    int left = frames;
    Playing([&] { return --left <= 0; });
  }
  std::vector<Peer::Call> LosesSeenBy(const Peer& peer) const {
    std::vector<Peer::Call> loses;
    for (const Peer::Call& call : peer.calls)
      if (call.name == "PlayerLose" && call.sender != peer.actor()) loses.push_back(call);
    return loses;
  }
  const std::string& Label(const MultiplayerLock& lock) const { return lock.placingText->text; }
  const std::string& Label(const Lock* lock) const { return Label(static_cast<const MultiplayerLock&>(*lock)); }

  std::vector<std::unique_ptr<Peer>> others;
  GameManager* game = nullptr;
  MultiplayerMatch* match = nullptr;
  float start = 0.f;
  double now = 0.0;
};

}  // namespace SnapOpen::testing
