// Joins a quick match unattended once the room service is connected, and, as the
// room's master client, starts it when the room holds `players` players: the lobby's
// part in a scripted run of several game processes.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

class QuickMatch : public engine::Component {
 public:
  int players = 2;

 protected:
  void Update(float deltaTime) override;

 private:
  bool joined_ = false;
  bool started_ = false;
};

}  // namespace SnapOpen
