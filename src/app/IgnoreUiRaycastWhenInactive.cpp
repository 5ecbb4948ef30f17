/*
 * Answers from the node's hierarchy state alone; point and camera play no part.
 */
#include "app/IgnoreUiRaycastWhenInactive.h"

#include "platform/core/Node.h"

namespace SnapOpen {

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(glm::vec2, const engine::Camera*) const {
  return node().activeInHierarchy();
}

}  // namespace SnapOpen
