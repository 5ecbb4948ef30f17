// The padlock of one prize: on the animator's "Unlock" trigger its shackle springs up,
// then the padlock drops away and shrinks, leaving its prize in view. Shown again, it
// stands shut. Moves play at the animator's speed.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace SnapOpen {

namespace engine {
class Animator;
class Node;
}  // namespace engine

class PrizeLockModel : public engine::Component {
 public:
  engine::Animator* animator = nullptr;
  engine::Node* shackle = nullptr;
  engine::Node* padlock = nullptr;  // the part that drops away

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::ListenerKey listener_{};
  float shackleRestY_ = 0.f;

  void OnParameter(const std::string& name);
};

}  // namespace SnapOpen
