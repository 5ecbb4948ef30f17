// Keeps a light-ray picture turning, one full turn every kTurnSeconds, for ever.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Node;
}

class GodraySpin : public engine::Component {
 public:
  static constexpr float kTurnSeconds = 20.f;

  engine::Node* godrayObject = nullptr;

 protected:
  void Start() override;
};

}  // namespace SnapOpen
