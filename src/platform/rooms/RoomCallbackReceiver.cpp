/*
 * Ties a component's registration with the RoomClient to its being enabled, doing nothing when
 * there is no client.
 */
#include "platform/rooms/RoomCallbackReceiver.h"

#include "platform/core/Engine.h"
#include "platform/rooms/RoomClient.h"

namespace SnapOpen::engine {

RoomClient* RoomCallbackReceiver::Client() {
  return Engine::exists() ? Engine::current().FindService<RoomClient>() : nullptr;
}

// Keeps the client from holding a dangling pointer; removing a target that is not registered does
// nothing.
RoomCallbackReceiver::~RoomCallbackReceiver() {
  if (RoomClient* client = Client()) client->RemoveCallbackTarget(this);
}

void RoomCallbackReceiver::OnEnable() {
  if (RoomClient* client = Client()) client->AddCallbackTarget(this);
}

void RoomCallbackReceiver::OnDisable() {
  if (RoomClient* client = Client()) client->RemoveCallbackTarget(this);
}

}  // namespace SnapOpen::engine
