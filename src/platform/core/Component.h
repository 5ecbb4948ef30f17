// Base of every scene component: lifecycle hooks, routines and delayed calls by name.
//
// Awake runs when the component is added (for a scene being built, once the builder
// has wired the whole scene); OnEnable whenever it becomes active and
// enabled; Start once, on the first frame it is live, before its first Update. Its
// routines stop when its node is deactivated or destroyed; its delayed calls are
// cancelled when it is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Routine.h"

namespace SnapOpen::engine {

class Node;
class Engine;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  Node& node() const { return *node_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Calls `fn` after `delay` seconds of game time, under `name`.
  void Invoke(std::string name, float delay, std::function<void()> fn);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  std::weak_ptr<int> lifetimeToken() const { return alive_; }

 protected:
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update(float /*deltaTime*/) {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}

 private:
  friend class Node;
  friend class Engine;
  friend class Scene;

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awake_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable has run without a matching OnDisable
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  // Runs Awake, then OnEnable when live.
  void Wake();
  bool ShouldBeLive() const;
  void SetLive(bool live);
};

}  // namespace SnapOpen::engine
