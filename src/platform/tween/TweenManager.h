// Owns the tweens that run by themselves and advances them once a frame, after the
// components, routines and delayed calls. Register it once per engine:
// `engine.AddService<TweenManager>()`; the Tweens factories find it there.
//
// Tweens are advanced in the order they were made, so of two tweens on one value the
// newer one has the last word. A tween made during the advance first moves next frame.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/tween/TweenCore.h"

namespace SnapOpen::engine {

class TweenManager : public EngineService {
 public:
  TweenManager() = default;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;
  // Handles kept past the engine find their tweens killed, silently.
  ~TweenManager() override;

  void Add(std::shared_ptr<TweenCore> tween);
  void AfterUpdate(Engine& engine) override;

  // Every running tween whose target is `key` (tweens inside sequences go with their sequence).
  void Kill(const void* key, bool complete);
  void Complete(const void* key);
  void KillAll();

  // Tweens running by themselves (a sequence counts once, whatever it holds).
  std::size_t activeCount() const;

 private:
  std::vector<std::shared_ptr<TweenCore>> tweens_;

  template <class Fn>
  void ForTarget(const void* key, Fn fn);
};

}  // namespace SnapOpen::engine
