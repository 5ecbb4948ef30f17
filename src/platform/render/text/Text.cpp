/*
 * Draws a string as textured quads and lays it out again only when its inputs differ. Draw goes
 * through quads() to Refresh, which gathers the current fields into an Inputs, compares it with
 * the one kept from the last layout and, on a difference, has RichText parse the text and
 * TextLayout build new quads. Draw then emits the same quads for the shadow, the outline and last
 * the text itself, which so lies on top.
 */
#include "platform/render/text/Text.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/text/FontLibrary.h"

namespace SnapOpen::engine {

// With pivot (0.5, 0.5) and extent (200, 50) the corners are (-100, -25) and (100, 25).
void Text::Rect(glm::vec2& min, glm::vec2& max) const {
  glm::vec2 extent = size.value_or(node().rect.sizeDelta);
  min = -node().rect.pivot * extent;
  max = min + extent;
}

Text::Inputs Text::CurrentInputs() {
  Inputs in{text, richText, {}, {}, {}, font};
  in.settings.fontSize = fontSize;
  in.settings.characterSpacing = characterSpacing;
  in.settings.lineSpacing = lineSpacing;
  in.settings.horizontal = horizontalAlignment;
  in.settings.vertical = verticalAlignment;
  in.settings.wrap = wrap;
  in.settings.autoSize = autoSize;
  in.settings.minFontSize = minFontSize;
  Rect(in.rectMin, in.rectMax);
  // The default is filled in before Refresh compares, so a different default font also causes a
  // new layout.
  if (!in.font) in.font = node().scene().engine().Service<FontLibrary>().Default();
  return in;
}

void Text::Refresh() {
  Inputs in = CurrentInputs();
  if (laidOut_ && *laidOut_ == in) return;
  layout_ = {};
  if (in.font) layout_.Build(RichText::Parse(in.text, in.richText), *in.font, in.settings, in.rectMin, in.rectMax);
  // Recorded before the event is raised, so a listener that calls quads() finds the inputs
  // unchanged and does not start another layout.
  laidOut_ = std::move(in);
  onLayout.Invoke(layout_.quads());
}

std::vector<CharQuad>& Text::quads() {
  Refresh();
  return layout_.quads();
}

const TextLayout& Text::layout() {
  Refresh();
  return layout_;
}

void Text::Draw(DrawContext& context) {
  const std::vector<CharQuad>& chars = quads();
  const Color base = FinalColor(context.alpha);
  if (chars.empty() || base.a <= 0.f) return;
  const float em = layout_.fontSize();

  auto emit = [&](glm::vec2 offset, const Color* fixed) {
    for (const CharQuad& q : chars) {
      const Color c = fixed ? *fixed : base * q.color;
      const glm::vec2 texel{1.f / q.texture->width, 1.f / q.texture->height};
      const glm::vec2 uv[4] = {
          {q.uvMin.x, q.uvMax.y}, {q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y}};
      Vertex v[4];
      for (int k = 0; k < 4; ++k) {
        glm::vec4 p = context.toScreen * glm::vec4(q.corners[k] + offset, 0.f, 1.f);
        v[k] = {{p.x, p.y}, c, uv[k] * texel};
      }
      context.list.AddQuad(v[0], v[1], v[2], v[3], q.texture->id());
    }
  };
  // Copies on rings around a centre. A blur splits the alpha so that where all the
  // copies overlap they add up to the colour's own; an outline keeps it whole.
  auto taps = [&](glm::vec2 center, float radius, Color color, bool blur) {
    const int rings = radius <= 0.f ? 0 : blur ? 2 : 1;
    // Two rings make 17 copies: an alpha of 0.45 becomes about 0.035 each, and 1 - 0.9654^17 is
    // about 0.45 again.
    if (blur) color.a = 1.f - std::pow(1.f - std::min(color.a, 0.999f), 1.f / (1 + 8 * rings));
    emit(center, &color);
    for (int ring = 1; ring <= rings; ++ring)
      for (int k = 0; k < 8; ++k) {
        float angle = k * glm::quarter_pi<float>();
        emit(center + radius * ring / rings * glm::vec2(std::cos(angle), std::sin(angle)), &color);
      }
  };

  if (shadow.enabled)
    taps(shadow.offset * em, shadow.softness * em, shadow.color.WithAlpha(shadow.color.a * base.a), true);
  if (outline.enabled)
    taps({0.f, 0.f}, outline.thickness * em, outline.color.WithAlpha(outline.color.a * base.a), false);
  emit({0.f, 0.f}, nullptr);
}

}  // namespace SnapOpen::engine
