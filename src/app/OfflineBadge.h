// The header's small sign that the game server is out of reach: shown while the
// profile plays offline on a game that has a backend, gone once a login succeeds. A
// tap on it tries a login at once; while one runs the badge says so and pulses.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

class OfflineBadge : public engine::Component {
 public:
  static constexpr const char* kOfflineText = "OFFLINE";
  static constexpr const char* kConnectingText = "CONNECTING";

  // Scene data: the drawn badge (a child of this node), its button and its label.
  engine::Node* badge = nullptr;
  engine::Button* button = nullptr;
  engine::Text* label = nullptr;

  // The badge is showing: the backend is out of reach.
  static bool Shown();

 protected:
  void Awake() override;
  void Update(float) override;

 private:
  float pulse_ = 0.f;

  void Retry();
};

}  // namespace SnapOpen
