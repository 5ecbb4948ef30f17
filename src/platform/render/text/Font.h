// What text layout needs from a font: line metrics and glyphs, measured in ems (one em
// is the font size), y up from the baseline. A font that draws also says where each
// glyph's pixels are; layout tests use a font that only measures.
#pragma once

#include <glm/vec2.hpp>

#include "platform/render/Texture.h"

namespace SnapOpen::engine {

struct Glyph {
  float advance = 0.f;           // pen movement after the glyph
  glm::vec2 min{0.f}, max{0.f};  // its quad, from the pen on the baseline
  const Texture* texture = nullptr;  // where its pixels are; null for blank glyphs
  glm::vec2 uvMin{0.f}, uvMax{0.f};  // its pixel rectangle in `texture`, top-left origin
};

class Font {
 public:
  virtual ~Font() = default;
  virtual float ascent() const = 0;      // above the baseline
  virtual float descent() const = 0;     // below the baseline, positive
  virtual float lineHeight() const = 0;  // baseline to baseline
  // Null when the font cannot show the character. The pointer stays valid as long as
  // the font does.
  virtual const Glyph* FindGlyph(char32_t character) = 0;
  // Adjustment of the advance between two neighbours.
  virtual float Kerning(char32_t /*left*/, char32_t /*right*/) { return 0.f; }
};

}  // namespace SnapOpen::engine
