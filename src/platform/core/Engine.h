// The frame loop and the services every component reaches: time, scenes, routines,
// delayed calls, the main-thread queue, the modal panels shown and the registered
// subsystems.
//
// One Engine is current at a time (`Engine::current()`). Order of one frame:
// time → main-thread queue → services' BeforeUpdate (input) → Start → Update →
// routines → delayed calls → services' AfterUpdate (tweens) → scene loads/unloads →
// deferred destroys → services' Render → end-of-frame routines.
#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/DelayedCalls.h"
#include "platform/core/EngineService.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/ModalPanels.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace SnapOpen::engine {

class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine& current();
  static bool exists();

  // One frame on the manual clock: `dt` game seconds (before time scale).
  void Step(float dt);
  // Several frames of `dt` each.
  void Advance(float seconds, float dt = 1.f / 60.f);
  // True while a frame runs (inside Step), false between frames.
  bool inFrame() const { return inFrame_; }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  SceneManager& scenes() { return scenes_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  RoutineScheduler& routines() { return routines_; }
  DelayedCalls& delayedCalls() { return delayed_; }
  ModalPanels& modalPanels() { return modals_; }

  // Frames a second the frame loop aims at when the display does not pace it; 0: as
  // fast as it can.
  int targetFrameRate = 0;

  // Application focus: in the background game time stops and no component updates.
  void SetFocus(bool hasFocus);
  bool hasFocus() const { return focused_; }

  template <class T, class... Args>
  T& AddService(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    serviceIndex_[typeid(T)] = owned.get();
    services_.push_back(std::move(owned));
    return ref;
  }
  // Registers an implementation to be found by the interface its users ask for (and by
  // its own type): `AddServiceAs<Haptics, GamepadHaptics>()`.
  template <class Interface, class Impl, class... Args>
  Impl& AddServiceAs(Args&&... args) {
    static_assert(std::is_base_of_v<Interface, Impl> && std::is_base_of_v<EngineService, Interface>);
    Impl& ref = AddService<Impl>(std::forward<Args>(args)...);
    serviceIndex_[typeid(Interface)] = static_cast<Interface*>(&ref);
    return ref;
  }
  template <class T>
  T* FindService() const {
    auto it = serviceIndex_.find(typeid(T));
    return it == serviceIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  T& Service() const {
    T* s = FindService<T>();
    if (!s) throw std::logic_error("engine service not registered");
    return *s;
  }

  void QueueDestroy(Node& node);

 private:
  Time time_;
  MainThreadQueue mainThread_;
  RoutineScheduler routines_;
  DelayedCalls delayed_;
  ModalPanels modals_;
  std::vector<std::unique_ptr<EngineService>> services_;
  std::unordered_map<std::type_index, EngineService*> serviceIndex_;
  SceneManager scenes_;  // after the services: scenes are torn down first
  std::vector<std::weak_ptr<int>> destroyTokens_;
  std::vector<Node*> destroyQueue_;
  std::vector<std::pair<Component*, std::weak_ptr<int>>> snapshot_;
  bool focused_ = true;
  bool inFrame_ = false;
  Engine* previous_ = nullptr;

  void CollectLive(std::vector<std::pair<Component*, std::weak_ptr<int>>>& out) const;
  void RunStarts();
  void RunUpdates();
  void DestroyPending();
  void RaiseFocus(bool hasFocus);
};

}  // namespace SnapOpen::engine
