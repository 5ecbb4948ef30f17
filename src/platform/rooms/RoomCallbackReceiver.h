// A component that receives the room service's callbacks while it is enabled: derive
// from it and override the handlers of RoomCallbacks.
#pragma once

#include "platform/core/Component.h"
#include "platform/rooms/RoomTypes.h"

namespace SnapOpen::engine {

class RoomClient;

class RoomCallbackReceiver : public Component, public RoomCallbacks {
 public:
  // The engine's room client, or none (offline builds and tests without one).
  static RoomClient* Client();

  ~RoomCallbackReceiver() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace SnapOpen::engine
