// The prize lock of the hat reveal: on its animator's trigger "Unlock" it shakes, its
// shackle springs up and swings open, and its burst goes off, all within the second
// before the reveal lets it fall.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace SnapOpen {

namespace engine {
class Animator;
class Node;
class ParticleSystem;
}  // namespace engine

class PrizeLock : public engine::Component {
 public:
  engine::Animator* animator = nullptr;  // its node's own when unset
  engine::Node* body = nullptr;
  engine::Node* shackle = nullptr;
  engine::ParticleSystem* burst = nullptr;  // may be null

  bool opened() const { return opened_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::ListenerKey listener_;
  bool opened_ = false;

  void Open();
};

}  // namespace SnapOpen
