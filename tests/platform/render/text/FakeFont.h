// A font that only measures, with round numbers: ascent 0.8, descent 0.2, line height
// 1.2; most glyphs advance 0.5 with a quad from (0.05, 0) to (0.45, 0.7); 'W' advances
// 1, a space 0.25 (blank), 'y' reaches 0.2 below the baseline; "AV" kerns by −0.1; the
// snowman is missing.
#pragma once

#include <unordered_map>

#include "platform/render/text/Font.h"

namespace SnapOpen::engine::testing {

class FakeFont : public Font {
 public:
  Texture page{64, 32, std::vector<std::uint32_t>(64 * 32), 1};

  float ascent() const override { return 0.8f; }
  float descent() const override { return 0.2f; }
  float lineHeight() const override { return 1.2f; }

  const Glyph* FindGlyph(char32_t c) override {
    if (c == U'☃') return nullptr;
    auto [it, added] = glyphs_.try_emplace(c);
    Glyph& g = it->second;
    if (added) {
      g.advance = c == U'W' ? 1.f : c == U' ' ? 0.25f : 0.5f;
      if (c != U' ') {
        g.min = {0.05f, c == U'y' ? -0.2f : 0.f};
        g.max = {g.advance - 0.05f, 0.7f};
        g.texture = &page;
        g.uvMin = {8.f, 0.f};
        g.uvMax = {16.f, 16.f};
      }
    }
    return &g;
  }

  float Kerning(char32_t left, char32_t right) override { return left == U'A' && right == U'V' ? -0.1f : 0.f; }

 private:
  std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace SnapOpen::engine::testing
