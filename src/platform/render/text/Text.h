// A graphic that draws a string, with the rich-text tags of RichText, inside its node's
// rectangle: `node.rect.sizeDelta` for user interface, or an explicit `size` for text in
// the world, placed by the rect's pivot, y up. It lays out again only when the text, a
// layout setting or the rectangle changed (or MarkChanged was called). Effects can move
// the laid-out quads: straight after `Refresh()`, or on every layout through `onLayout`;
// what they change stays drawn until the next layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"

namespace SnapOpen::engine {

// Lengths are ems of the base font size, so they scale with the text.
struct TextShadow {
  bool enabled = false;
  Color color{0.f, 0.f, 0.f, 0.45f};
  glm::vec2 offset{0.03f, -0.06f};
  float softness = 0.04f;  // blur radius; 0 for a hard shadow
};

struct TextOutline {
  bool enabled = false;
  Color color{0.f, 0.f, 0.f, 1.f};
  float thickness = 0.04f;
};

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 36.f;  // text units per em
  HorizontalAlignment horizontalAlignment = HorizontalAlignment::Left;
  VerticalAlignment verticalAlignment = VerticalAlignment::Top;
  float characterSpacing = 0.f;  // hundredths of an em
  float lineSpacing = 1.f;
  bool richText = true;
  bool wrap = false;
  bool autoSize = false;
  float minFontSize = 10.f;
  std::optional<glm::vec2> size;  // world-space text; unset: node.rect.sizeDelta
  TextShadow shadow;
  TextOutline outline;
  Font* font = nullptr;  // not owned; null: the default of the engine's FontLibrary

  // Raised after every layout with the fresh quads, which listeners may move.
  Event<std::vector<CharQuad>&> onLayout;

  // Lays out now if anything changed since the last layout.
  void Refresh();
  // The next Refresh lays out even if nothing changed.
  void MarkChanged() { laidOut_.reset(); }

  // These refresh first.
  std::vector<CharQuad>& quads();
  const TextLayout& layout();
  float preferredWidth() { return layout().preferredWidth(); }
  float preferredHeight() { return layout().preferredHeight(); }

  // The rectangle the text is laid out in, in node-local units.
  void Rect(glm::vec2& min, glm::vec2& max) const;

  void Draw(DrawContext& context) override;
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override { Rect(min, max); }

 private:
  struct Inputs {
    std::string text;
    bool richText;
    TextLayoutSettings settings;
    glm::vec2 rectMin, rectMax;
    Font* font;
    bool operator==(const Inputs&) const = default;
  };
  std::optional<Inputs> laidOut_;
  TextLayout layout_;

  Inputs CurrentInputs();
};

}  // namespace SnapOpen::engine
