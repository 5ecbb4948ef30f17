/*
 * Polls the room client each frame and acts twice at most in a normal run: one join, then one
 * start. The two flags keep later frames from repeating either request.
 */
#include "app/QuickMatch.h"

#include "app/MasterManager.h"
#include "multiplayer/MultiplayerManager.h"
#include "platform/rooms/RoomClient.h"

namespace SnapOpen {

void QuickMatch::Update(float) {
  MultiplayerManager* manager = MultiplayerManager::instance;
  engine::RoomClient* client = engine::RoomCallbackReceiver::Client();
  if (!manager || !client || manager->status != ConnectionStatus::Connected) return;
  // Not while the start-up's game is being started: the match's start would be ignored then.
  const bool settled = !MasterManager::instance || (MasterManager::inGame && !MasterManager::changingScenes);
  if (!joined_ && settled && client->state() == engine::RoomClient::State::Connected) {
    // Set before the call, so a failure reported during it is not overwritten.
    joined_ = true;
    manager->JoinRoom();
    return;
  }
  const engine::RoomState* room = client->currentRoom();
  if (!started_ && room && client->isMasterClient() && room->playerCount() >= players) {
    started_ = true;
    manager->StartTheMatch();
  }
}

// Clearing the flag makes a later Update join again.
void QuickMatch::OnCreateRoomFailed(const std::string&, const std::string&) { joined_ = false; }

}  // namespace SnapOpen
