// A raycast filter: the object takes pointer presses only while it is active in the
// hierarchy, so a hidden element never swallows a tap meant for what lies below.
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Camera;
}

class IgnoreUiRaycastWhenInactive : public engine::Component {
 public:
  bool IsRaycastLocationValid(glm::vec2 screenPoint, const engine::Camera* camera) const;
};

}  // namespace SnapOpen
