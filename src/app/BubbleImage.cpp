/*
 * Paints a button face in layers, back to front, into one draw list: the rounded face, a
 * translucent white gloss hung just below the top edge, and a small glint on the gloss. An enabled
 * GradientEffect on the node makes the face's mesh take a vertical gradient; otherwise the base
 * image draws it. All sizes are worked out afresh from the rect and the material at each draw, so
 * a tween on the material shows without any notification.
 */
#include "app/BubbleImage.h"

#include <algorithm>

#include "app/GradientEffect.h"
#include "platform/core/Node.h"

namespace SnapOpen {

void BubbleImage::Draw(engine::DrawContext& context) {
  const engine::Rect& rect = context.rect;
  auto* gradientEffect = node().GetComponent<GradientEffect>();
  if (gradientEffect && gradientEffect->enabled()) {
    // The first colour belongs to the bottom edge and the second to the top. Both are multiplied
    // by the image's own colour, so tinting the image still tints a gradient face.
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
  float faceRadius = shape == Shape::Rect ? std::min(cornerRadius, std::min(size.x, size.y) * .5f)
                                          : std::min(size.x, size.y) * .5f;
  float glossHeight = size.y * .42f;
  // Insetting a rounded corner shrinks its radius by the same amount, and half the gloss height is
  // the most its ends can take. For a fully round 200 by 100 face the inset is 8, the face radius
  // 50 and the gloss height 42, so the radius is min(42, 21) = 21 and the half width min(92, 71) =
  // 71.
  float radius = std::max(0.f, std::min(faceRadius - inset, glossHeight * .5f));
  // The gloss's rounded ends stay inside the face's rounded corners.
  float halfWidth = std::min(size.x * .5f - inset, size.x * .5f - faceRadius + radius);
  glm::vec2 glossSize = glm::vec2(2.f * halfWidth, glossHeight) * bubble;
  radius *= bubble;
  // A bubble size of zero or a collapsed rect ends the drawing here, with the face painted but
  // neither gloss nor glint.
  if (glossSize.x <= 0.f || glossSize.y <= 0.f) return;
  // The top edge ignores the bubble size, so the gloss shrinks upwards and towards the middle.
  float top = rect.max.y - inset;
  engine::Rect gloss{{rect.center().x - glossSize.x * .5f, top - glossSize.y}, {rect.center().x + glossSize.x * .5f, top}};
  int cornerSegments = std::max(1, engine::ShapeMesh::SegmentsFor(radius, context.toScreen) / 4);
  auto mesh = engine::ShapeMesh::Fan(gloss.center(), engine::ShapeMesh::RoundedRectContour(gloss, radius, cornerSegments));
  engine::Color light{1.f, 1.f, 1.f, 1.f};
  engine::Paint paint = engine::Paint::Over(gloss, engine::Gradient::Vertical,
                                            Tinted(color * light.WithAlpha(glossAlpha * .15f), context.alpha),
                                            Tinted(color * light.WithAlpha(glossAlpha), context.alpha));
  mesh.Draw(context.list, context.toScreen, paint);

  // A glint near the top left, the bubble's brightest point.
  glm::vec2 glintRadii = glm::vec2(size.y * .085f, size.y * .055f) * bubble;
  // Measured from the gloss's corner, so the glint travels with the bubble as it is squeezed.
  glm::vec2 glintAt{gloss.min.x + radius * .9f + glintRadii.x, top - glossSize.y * .38f};
  auto glint = engine::ShapeMesh::Fan(
      glintAt, engine::ShapeMesh::EllipseContour(glintAt, glintRadii,
                                                 engine::ShapeMesh::SegmentsFor(glintRadii.x, context.toScreen)));
  glint.Draw(context.list, context.toScreen,
             engine::Paint::Solid(Tinted(color * light.WithAlpha(glintAlpha), context.alpha)));
}

}  // namespace SnapOpen
