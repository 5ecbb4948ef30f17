/*
 * Bends lines of text along a curve by moving the corners of their laid-out characters, and turns
 * the whole node over time. Awake gathers the texts below the node once and warps them; UpdateText
 * changes their words and warps again. Update only rotates the node, so the bend is not recomputed
 * each frame.
 */
#include "app/WarpTextParent.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"

namespace SnapOpen {

namespace {

void CollectTexts(engine::Node& node, std::vector<engine::Text*>& out) {
  for (auto& component : node.components())
    if (auto* text = dynamic_cast<engine::Text*>(component.get())) out.push_back(text);
  for (std::size_t i = 0; i < node.childCount(); ++i) CollectTexts(node.GetChild(i), out);
}

}  // namespace

void WarpTextParent::Awake() {
  // Texts added under the node after this are neither updated nor bent.
  m_TextComponents.clear();
  CollectTexts(node(), m_TextComponents);
  WarpText();
}

void WarpTextParent::Update(float deltaTime) { node().localEulerAngles.z += SpeedMultiplier * deltaTime; }

void WarpTextParent::UpdateText(const std::string& newText) {
  for (engine::Text* text : m_TextComponents) text->text = newText;
  WarpText();
}

void WarpTextParent::WarpText() {
  VertexCurve.loop = false;
  // Without a font nothing is laid out, so there is nothing to bend (runs with no drawing).
  const bool fonts = engine::Engine::current().FindService<engine::FontLibrary>() != nullptr;
  for (engine::Text* text : m_TextComponents) {
    if (!fonts && !text->font) continue;
    // Warp changes the quads in place, so they are laid out afresh first; otherwise a second call
    // would bend text that is already bent.
    text->MarkChanged();
    text->Refresh();
    Warp(*text);
  }
}

void WarpTextParent::Warp(engine::Text& text) const {
  std::vector<engine::CharQuad>& quads = text.quads();
  if (quads.empty()) return;
  const float minX = text.layout().boundsMin().x;
  const float maxX = text.layout().boundsMax().x;
  const float width = maxX - minX;
  for (engine::CharQuad& quad : quads) {
    auto& c = quad.corners;
    const glm::vec2 mid{(c[0].x + c[2].x) / 2.f, quad.baseline};
    // Corners are taken relative to the character's middle on the baseline, so the rotation turns
    // it about that point; the last step adds it back.
    for (glm::vec2& corner : c) corner -= mid;
    // The place along the line from 0 to 1: with bounds -200 to 200, a middle at 100 gives .75. A
    // line without width uses the curve's middle instead of dividing by zero.
    const float x0 = width > 0.f ? (mid.x - minX) / width : .5f;
    const float x1 = x0 + .0001f;
    const float y0 = VertexCurve.Evaluate(x0) * CurveScale;
    const float y1 = VertexCurve.Evaluate(x1) * CurveScale;
    // The slope's angle; atan2 keeps a flat stretch at exactly 0 where acos would not.
    const glm::vec2 tangent{minX + width * x1 - mid.x, y1 - y0};
    // At a width of 400 the run is .04, so a rise of .04 tilts the character by 45 degrees.
    const float angle = std::atan2(tangent.y, tangent.x);
    const glm::mat4 m =
        glm::rotate(glm::translate(glm::mat4(1.f), glm::vec3(0.f, y0, 0.f)), angle, glm::vec3(0.f, 0.f, 1.f));
    for (glm::vec2& corner : c) corner = glm::vec2(m * glm::vec4(corner, 0.f, 1.f)) + mid;
  }
}

}  // namespace SnapOpen
