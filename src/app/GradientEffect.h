// A two-colour blend laid over a bubble button's face, bottom to top. The face shows it
// only while this component is enabled; disabled, the face shows its flat colour.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen {

class GradientEffect : public engine::Component {
 public:
  engine::Color bottom;
  engine::Color top;
};

}  // namespace SnapOpen
