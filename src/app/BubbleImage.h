// The face of a bubble button: a rounded shape blended by the node's GradientEffect
// (while enabled), with a glossy bubble of light across its upper half. The bubble's
// size follows the material's "_BubbleSize" (1 when unset), so squeezing that number
// makes the gloss shrink and wobble back.
#pragma once

#include "platform/render/Image.h"

namespace SnapOpen {

class BubbleImage : public engine::Image {
 public:
  float glossAlpha = .42f;  // the bubble's opacity at its top
  float glintAlpha = .8f;

  void Draw(engine::DrawContext& context) override;
};

}  // namespace SnapOpen
