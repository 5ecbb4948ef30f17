// What a component implements to be dragged: a press that lands on its node or on a
// node below it, and then moves further than InputRouter::kDragThreshold pixels,
// becomes a drag of the nearest such handler. From then on that press clicks nothing.
#pragma once

#include "platform/input/IPointerHandler.h"

namespace SnapOpen::engine {

struct DragEvent {
  glm::vec2 position{0.f};  // screen pixels, now
  glm::vec2 delta{0.f};     // screen pixels moved since the last event of this drag
  std::int64_t pointerId = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnBeginDrag(const DragEvent&) {}
  virtual void OnDrag(const DragEvent&) {}
  virtual void OnEndDrag(const DragEvent&) {}
};

}  // namespace SnapOpen::engine
