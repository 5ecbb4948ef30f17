// Joins a quick match unattended once the room service is connected and the start-up's
// game is running, and, as the room's master client, starts it when the room holds
// `players` players: the lobby's part in a scripted run of several game processes.
#pragma once

#include "platform/rooms/RoomCallbackReceiver.h"

namespace SnapOpen {

class QuickMatch : public engine::RoomCallbackReceiver {
 public:
  int players = 2;

 protected:
  void Update(float deltaTime) override;
  // Two processes that start together may both try to create the same room: the one
  // refused tries again, and by then finds the other's room to join.
  void OnCreateRoomFailed(const std::string& code, const std::string& message) override;

 private:
  bool joined_ = false;
  bool started_ = false;
};

}  // namespace SnapOpen
