// An operation that finishes on a later frame, such as loading a scene.
#pragma once

#include "platform/core/Event.h"

namespace SnapOpen::engine {

struct AsyncOperation {
  bool isDone = false;
  float progress = 0.f;
  Event<> completed;

  void Finish() {
    isDone = true;
    progress = 1.f;
    completed.Invoke();
  }
};

}  // namespace SnapOpen::engine
