// A prize's padlock, opened by its animator's trigger "Unlock": the body shakes, the
// shackle springs up (and swings, when it is set to), the burst goes off and, when there
// is a part that drops away, that part falls and shrinks and leaves the prize in view.
// Shown again, it stands shut. Moves play at the animator's speed. The hat reveal's
// prize lock and the reward event's padlocks are each one of these.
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
  static constexpr const char* kUnlockTrigger = "Unlock";

  engine::Animator* animator = nullptr;  // its node's own when unset
  engine::Node* body = nullptr;          // shaken; may be null
  engine::Node* shackle = nullptr;
  engine::Node* dropAway = nullptr;         // falls once open; may be null
  engine::ParticleSystem* burst = nullptr;  // may be null
  float shackleLift = 60.f;
  float shackleDelay = 0.4f;  // seconds after the trigger
  float shackleSwing = 35.f;  // degrees; 0 lifts it straight

  bool opened() const { return opened_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::ListenerKey listener_{};
  bool opened_ = false;
  float shackleRestY_ = 0.f;

  void Open();
};

}  // namespace SnapOpen
