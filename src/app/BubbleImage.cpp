#include "app/BubbleImage.h"

#include <algorithm>

#include "app/GradientEffect.h"
#include "platform/core/Node.h"

namespace SnapOpen {

void BubbleImage::Draw(engine::DrawContext& context) {
  const engine::Rect& rect = context.rect;
  auto* gradientEffect = node().GetComponent<GradientEffect>();
  if (gradientEffect && gradientEffect->enabled()) {
    engine::Paint paint = engine::Paint::Over(rect, engine::Gradient::Vertical,
                                              Tinted(color * gradientEffect->bottom, context.alpha),
                                              Tinted(color * gradientEffect->top, context.alpha));
    Mesh(rect, context.toScreen).Draw(context.list, context.toScreen, paint);
  } else {
    Image::Draw(context);
  }

  float bubble = material ? material->GetFloat("_BubbleSize", 1.f) : 1.f;
  glm::vec2 size = rect.size();
  float inset = std::min(size.x, size.y) * .08f;
  glm::vec2 glossSize{(size.x - 2.f * inset) * bubble, size.y * .42f * bubble};
  if (glossSize.x <= 0.f || glossSize.y <= 0.f) return;
  float top = rect.max.y - inset;
  engine::Rect gloss{{rect.center().x - glossSize.x * .5f, top - glossSize.y}, {rect.center().x + glossSize.x * .5f, top}};
  float radius = std::max(0.f, std::min(cornerRadius - inset, glossSize.y * .5f));
  if (shape != Shape::Rect) radius = glossSize.y * .5f;
  int cornerSegments = std::max(1, engine::ShapeMesh::SegmentsFor(radius, context.toScreen) / 4);
  auto mesh = engine::ShapeMesh::Fan(gloss.center(), engine::ShapeMesh::RoundedRectContour(gloss, radius, cornerSegments));
  engine::Color light{1.f, 1.f, 1.f, 1.f};
  engine::Paint paint = engine::Paint::Over(gloss, engine::Gradient::Vertical,
                                            Tinted(color * light.WithAlpha(0.f), context.alpha),
                                            Tinted(color * light.WithAlpha(glossAlpha), context.alpha));
  mesh.Draw(context.list, context.toScreen, paint);
}

}  // namespace SnapOpen
