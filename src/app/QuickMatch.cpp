#include "app/QuickMatch.h"

#include "multiplayer/MultiplayerManager.h"
#include "platform/rooms/RoomClient.h"

namespace SnapOpen {

void QuickMatch::Update(float) {
  MultiplayerManager* manager = MultiplayerManager::instance;
  engine::RoomClient* client = engine::RoomCallbackReceiver::Client();
  if (!manager || !client || manager->status != ConnectionStatus::Connected) return;
  if (!joined_ && client->state() == engine::RoomClient::State::Connected) {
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

}  // namespace SnapOpen
