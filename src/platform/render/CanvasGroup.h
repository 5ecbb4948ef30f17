// Fades and gates a whole user-interface subtree: its alpha multiplies every graphic
// below it, and while not interactable (or not blocking raycasts) nothing below it
// takes pointer presses.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen::engine {

class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace SnapOpen::engine
