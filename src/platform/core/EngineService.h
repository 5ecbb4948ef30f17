// A subsystem the frame loop calls at fixed points (input, tweens, drawing, audio).
#pragma once

namespace SnapOpen::engine {

class Engine;
class Node;

class EngineService {
 public:
  virtual ~EngineService() = default;
  // After the main-thread queue is drained, before components update.
  virtual void BeforeUpdate(Engine&) {}
  // After components, routines and delayed calls.
  virtual void AfterUpdate(Engine&) {}
  // Once the frame's changes are done.
  virtual void Render(Engine&) {}
};

}  // namespace SnapOpen::engine
