// A font file rasterised by SDL_ttf at one pixel size, its glyphs drawn on demand as
// white with alpha (vertex colour tints them) into atlas pages. A full page is followed
// by a new one. Pages never change size and glyphs never move, so texture coordinates
// drawn earlier in a frame stay right; a page's `version` grows with every glyph.
// Further fonts stand in, in order, for characters the first lacks (player names).
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/render/text/Font.h"

typedef struct _TTF_Font TTF_Font;

namespace SnapOpen::engine {

class FontAtlas : public Font {
 public:
  static constexpr int kPageWidth = 1024;
  static constexpr int kPageHeight = 1024;

  // Throws std::runtime_error when the file cannot be opened as a font.
  FontAtlas(const std::string& path, int rasterSize, const std::vector<std::string>& fallbackPaths = {});
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;
  ~FontAtlas() override;

  float ascent() const override { return ascent_; }
  float descent() const override { return descent_; }
  float lineHeight() const override { return lineHeight_; }
  const Glyph* FindGlyph(char32_t character) override;
  float Kerning(char32_t left, char32_t right) override;

  const std::string& path() const { return path_; }
  int rasterSize() const { return rasterSize_; }
  const std::deque<Texture>& pages() const { return pages_; }

 private:
  struct Shelf {
    int y, height, x;
  };

  std::string path_;
  int rasterSize_;
  TTF_Font* font_ = nullptr;
  std::vector<TTF_Font*> fallbacks_;
  float ascent_ = 0.f, descent_ = 0.f, lineHeight_ = 0.f;
  std::unordered_map<char32_t, Glyph> glyphs_;  // nodes: pointers to them stay valid
  std::deque<Texture> pages_;  // a deque keeps each page at its address
  std::vector<Shelf> shelves_;  // of the last page

  Glyph Rasterise(char32_t character);
  // Finds room for a w × h pixel block; returns the page and fills its top-left corner.
  Texture& Allocate(int w, int h, int& x, int& y);
  void StartPage();
};

}  // namespace SnapOpen::engine
