/*
 * Moves a content node inside a view by dragging, then lets it coast, spring back or stop at the
 * edges. FitAt is the shared measure: it gives the correction that would bring the content back
 * into the view from a given position. OnDrag places the content from the pointer's travel, while
 * Update takes over when no drag is on and, during one, measures the speed to coast with. Position
 * changes go through SetPosition, which raises onValueChanged. Cull then switches the content's
 * children on or off by whether they show.
 */
#include "platform/input/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/RectLayout.h"

namespace SnapOpen::engine {

namespace {

constexpr float kStopSpeed = 1.f;  // canvas units per second

// How far content pulled `overshoot` past an edge shows it, for a view `size` long.
float RubberDelta(float overshoot, float size) {
  if (size <= 0.f) return 0.f;
  // Grows ever more slowly and never reaches size: with a size of 100, a pull of 100 shows as
  // about 35.5. The sign of the pull is kept.
  return (1.f - 1.f / (std::abs(overshoot) * 0.55f / size + 1.f)) * size * (overshoot < 0.f ? -1.f : 1.f);
}

// A damped spring towards `target`, as smooth as the content's own speed allows.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  // Never past the target.
  if ((target - current > 0.f) == (result > target)) {
    // Moving up, past means above the target; moving down, at or below it. The speed goes too, or
    // the next frame would carry the content over the edge.
    result = target;
    speed = 0.f;
  }
  return result;
}

float CanvasUnitsPerPixel() {
  if (!Engine::exists()) return 1.f;
  const InputRouter* input = Engine::current().FindService<InputRouter>();
  const float scale = input ? Canvas::ScaleFor(input->screenSize()) : 1.f;
  // At a scale of 0.5 pixels per unit, a drag of 10 pixels moves the content 20 units. A scale of
  // zero falls back to 1 instead of dividing by it.
  return scale > 0.f ? 1.f / scale : 1.f;
}

}  // namespace

Node& ScrollRect::View() const { return viewport ? *viewport : node(); }

glm::vec2 ScrollRect::Position() const { return content ? content->rect.anchoredPosition : glm::vec2(0.f); }

void ScrollRect::SetPosition(glm::vec2 position) {
  if (!content) return;
  // A locked axis keeps its present value, so callers may pass both axes without checking.
  if (!horizontal) position.x = content->rect.anchoredPosition.x;
  if (!vertical) position.y = content->rect.anchoredPosition.y;
  if (position == content->rect.anchoredPosition) return;
  content->rect.anchoredPosition = position;
  onValueChanged.Invoke(position);
}

glm::vec2 ScrollRect::Overshoot() const { return FitAt(Position()).offset; }

ScrollRect::Fit ScrollRect::FitAt(glm::vec2 position) const {
  if (!content || movementType == MovementType::Unrestricted || !Engine::exists()) return {};
  const InputRouter* input = Engine::current().FindService<InputRouter>();
  const glm::vec2 screen = input ? input->screenSize() : Canvas::kReferenceSize;
  const auto frame = DrawOrder::FrameOf(View(), Engine::current().scenes(), screen);
  if (!frame) return {};
  const Rect view = frame->rect;
  // Works on a copy, so a position can be tried out without moving the content.
  RectTransform moved = content->rect;
  moved.anchoredPosition = position;
  const RectLayout::Placement placed = RectLayout::Place(moved, view);
  const Rect bounds{placed.rect.min + placed.pivot, placed.rect.max + placed.pivot};
  Fit fit{{0.f, 0.f}, view.max - view.min};
  glm::vec2& offset = fit.offset;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    const float contentSize = bounds.max[axis] - bounds.min[axis];
    const float viewSize = view.max[axis] - view.min[axis];
    if (contentSize <= viewSize) {
      // Short content rests on the top or the left edge.
      offset[axis] = axis == 1 ? view.max[axis] - bounds.max[axis] : view.min[axis] - bounds.min[axis];
    } else if (bounds.min[axis] > view.min[axis]) {
      // The offset is what must be added to the position. With a view from 0 to 100, content from
      // 20 to 220 gives -20 and content from -150 to 50 gives 50; content from -50 to 150 covers
      // the view and gives 0.
      offset[axis] = view.min[axis] - bounds.min[axis];
    } else if (bounds.max[axis] < view.max[axis]) {
      offset[axis] = view.max[axis] - bounds.max[axis];
    }
  }
  return fit;
}

void ScrollRect::OnBeginDrag(const DragEvent&) {
  dragging_ = true;
  velocity = glm::vec2(0.f);
  pointerTravel_ = glm::vec2(0.f);
  contentStart_ = previous_ = Position();
}

void ScrollRect::OnDrag(const DragEvent& event) {
  if (!dragging_) return;
  // Screen y grows downwards, canvas y upwards.
  pointerTravel_ += glm::vec2(event.delta.x, -event.delta.y) * CanvasUnitsPerPixel();
  // Built from the start and the whole travel, not from the shown position; otherwise the rubber
  // band's reduction would pile up with each event and the content would not follow the pointer
  // back.
  glm::vec2 position = contentStart_ + pointerTravel_;
  const Fit fit = FitAt(position);
  if (movementType == MovementType::Elastic) {
    // Takes off the full overshoot and puts back its shortened form: pulled 100 past the edge of a
    // view 100 long, the content shows about 35.5 past it.
    for (int axis = 0; axis < 2; ++axis)
      if (fit.offset[axis] != 0.f)
        position[axis] += fit.offset[axis] - RubberDelta(fit.offset[axis], fit.viewSize[axis]);
  } else if (movementType == MovementType::Clamped) {
    position += fit.offset;
  }
  SetPosition(position);
}

// The velocity is kept, so Update can coast on from it.
void ScrollRect::OnEndDrag(const DragEvent&) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = glm::vec2(0.f);
}

void ScrollRect::Update(float deltaTime) {
  if (!content) return;
  // No time has passed, so there is no motion, and the division by deltaTime below must not be
  // reached. Culling still runs, as the content may have been moved by other means.
  if (deltaTime <= 0.f) {
    if (cullOutside) Cull();
    return;
  }
  const glm::vec2 offset = Overshoot();
  glm::vec2 position = Position();
  if (!dragging_ && (offset != glm::vec2(0.f) || velocity != glm::vec2(0.f))) {
    for (int axis = 0; axis < 2; ++axis) {
      // Past an edge the spring takes over from coasting. Each axis chooses for itself, so one can
      // spring back while the other coasts.
      if (movementType == MovementType::Elastic && offset[axis] != 0.f) {
        float speed = velocity[axis];
        position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, deltaTime);
        if (std::abs(speed) < kStopSpeed) speed = 0.f;
        velocity[axis] = speed;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second, whatever the frame rate:
        // at 0.25, a speed of 1000 is 500 after half a second and 250 after a whole one.
        velocity[axis] *= std::pow(decelerationRate, deltaTime);
        // Decay alone would take very long to reach zero; the cut lets the content come to rest.
        if (std::abs(velocity[axis]) < kStopSpeed) velocity[axis] = 0.f;
        position[axis] += velocity[axis] * deltaTime;
      } else {
        velocity[axis] = 0.f;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Measured again, since the offset above belongs to the position before this frame's step.
      const glm::vec2 clamp = FitAt(position).offset;
      for (int axis = 0; axis < 2; ++axis)
        if (clamp[axis] != 0.f) velocity[axis] = 0.f;
      position += clamp;
    }
    SetPosition(position);
  }
  if (dragging_ && inertia) {
    // The speed the content was dragged at, smoothed over a few frames.
    const glm::vec2 now = (Position() - previous_) / deltaTime;
    // At 0.02 s a frame, a fifth of the difference is taken each time: a steady drag at 500 gives
    // 100, then 180. Frames of 0.1 s or longer take the new speed whole.
    velocity = velocity + (now - velocity) * std::min(1.f, deltaTime * 10.f);
  }
  previous_ = Position();
  if (cullOutside) Cull();
}

void ScrollRect::Cull() {
  if (!content || !Engine::exists()) return;
  const InputRouter* input = Engine::current().FindService<InputRouter>();
  const glm::vec2 screen = input ? input->screenSize() : Canvas::kReferenceSize;
  const auto frame = DrawOrder::FrameOf(View(), Engine::current().scenes(), screen);
  if (!frame) return;
  const Rect view = frame->rect;
  const RectLayout::Placement placed = RectLayout::Place(content->rect, view);
  // Worked out from the layout data alone, so a child that is switched off can still be measured
  // and brought back.
  for (std::size_t i = 0; i < content->childCount(); ++i) {
    Node& child = content->GetChild(i);
    const RectLayout::Placement cell = RectLayout::Place(child.rect, placed.rect);
    // Adds up the offsets of content and child, which puts the child's bounds in the view's
    // coordinates.
    const glm::vec2 at = placed.pivot + cell.pivot + glm::vec2(child.localPosition);
    const Rect bounds{cell.rect.min + at, cell.rect.max + at};
    const bool inside = bounds.max.x > view.min.x && bounds.min.x < view.max.x && bounds.max.y > view.min.y &&
                        bounds.min.y < view.max.y;
    // Culling owns the active flag of the content's direct children: one switched off elsewhere
    // comes back on here while it lies in view.
    if (child.activeSelf() != inside) child.SetActive(inside);
  }
}

}  // namespace SnapOpen::engine
