/*
 * Turns characters into glyphs measured in ems, rasterising each one the first time it is asked
 * for and keeping it for good. FindGlyph looks in the cache and on a miss calls Rasterise, which
 * picks a font, crops the drawn glyph to its ink and copies it into a block from Allocate.
 * Allocate fills the last page in horizontal shelves and calls StartPage when no room is left.
 * Pages and cached glyphs stay at their addresses, so pointers handed out last as long as the
 * atlas.
 */
#include "platform/render/text/FontAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <spdlog/spdlog.h>
#include <stdexcept>

namespace SnapOpen::engine {

namespace {

constexpr int kPadding = 1;  // transparent border kept inside each glyph's rectangle
constexpr int kGap = 1;      // between neighbouring rectangles, so filtering never bleeds

// White with the given alpha, in the RGBA32 byte order. Transparent pixels are white
// too, so filtering at a glyph's edge never darkens it.
std::uint32_t WhiteWithAlpha(std::uint8_t alpha) {
  const std::uint8_t bytes[4] = {255, 255, 255, alpha};
  std::uint32_t pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

FontAtlas::FontAtlas(const std::string& path, int rasterSize, const std::vector<std::string>& fallbackPaths)
    : path_(path), rasterSize_(rasterSize) {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init failed: ") + TTF_GetError());
  font_ = TTF_OpenFont(path.c_str(), rasterSize);
  if (!font_) {
    // The message is copied before TTF_Quit, which has to be called here because the destructor
    // will not run after the throw.
    std::string error = TTF_GetError();
    TTF_Quit();
    throw std::runtime_error("cannot open font " + path + ": " + error);
  }
  TTF_SetFontHinting(font_, TTF_HINTING_LIGHT);
  for (const std::string& fallbackPath : fallbackPaths) {
    if (fallbackPath.empty() || fallbackPath == path) continue;
    if (TTF_Font* fallback = TTF_OpenFont(fallbackPath.c_str(), rasterSize)) {
      TTF_SetFontHinting(fallback, TTF_HINTING_LIGHT);
      fallbacks_.push_back(fallback);
    } else {
      spdlog::debug("fallback font {} not opened: {}", fallbackPath, TTF_GetError());
    }
  }
  const float size = static_cast<float>(rasterSize);
  ascent_ = TTF_FontAscent(font_) / size;
  // SDL_ttf gives the descent as a negative number below the baseline; Font wants it positive.
  descent_ = -TTF_FontDescent(font_) / size;
  lineHeight_ = TTF_FontLineSkip(font_) / size;
}

FontAtlas::~FontAtlas() {
  // Fonts have to be closed while SDL_ttf is still initialised, so TTF_Quit comes last.
  for (TTF_Font* fallback : fallbacks_) TTF_CloseFont(fallback);
  TTF_CloseFont(font_);
  TTF_Quit();
}

const Glyph* FontAtlas::FindGlyph(char32_t character) {
  if (character == U'\t') character = U' ';
  auto it = glyphs_.find(character);
  // Blank results are cached too, so a character that cannot be drawn is not tried again. The
  // result is never null.
  if (it == glyphs_.end()) it = glyphs_.emplace(character, Rasterise(character)).first;
  return &it->second;
}

float FontAtlas::Kerning(char32_t left, char32_t right) {
  // Kerning comes from the main font alone; a pair with a character it lacks gets none.
  if (!TTF_GlyphIsProvided32(font_, left) || !TTF_GlyphIsProvided32(font_, right)) return 0.f;
  return TTF_GetFontKerningSizeGlyphs32(font_, left, right) / static_cast<float>(rasterSize_);
}

Glyph FontAtlas::Rasterise(char32_t character) {
  Glyph glyph;
  if (IsControl(character)) return glyph;
  // Characters no font has show the main font's missing-glyph box.
  TTF_Font* font = font_;
  if (!TTF_GlyphIsProvided32(font_, character)) {
    auto it = std::find_if(fallbacks_.begin(), fallbacks_.end(),
                           [character](TTF_Font* f) { return TTF_GlyphIsProvided32(f, character); });
    if (it != fallbacks_.end()) font = *it;
  }

  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  // From here on an early return still leaves the glyph its advance, so a space or a failed
  // drawing moves the pen without showing anything.
  if (TTF_GlyphMetrics32(font, character, &minX, &maxX, &minY, &maxY, &advance) != 0) return glyph;
  const float size = static_cast<float>(rasterSize_);
  glyph.advance = advance / size;

  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, character, SDL_Color{255, 255, 255, 255});
  if (!rendered) return glyph;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!surface) return glyph;
  auto alphaAt = [surface](int x, int y) {
    // The pitch counts bytes and may exceed the width times four, so rows are stepped in bytes
    // before reading whole pixels.
    auto bytes = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    auto row = reinterpret_cast<const std::uint32_t*>(bytes);
    return static_cast<std::uint8_t>(row[x] >> 24);
  };

  // Only the inked box is kept, whatever margins SDL_ttf put around the glyph.
  int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x)
      if (alphaAt(x, y)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  const int w = x1 - x0 + 1 + 2 * kPadding, h = y1 - y0 + 1 + 2 * kPadding;
  // x1 stays -1 when no pixel has ink. A block larger than an empty page could never be placed, so
  // it is left blank as well.
  if (x1 < 0 || w + kGap > kPageWidth || h + kGap > kPageHeight) {
    SDL_FreeSurface(surface);
    return glyph;
  }

  int atX = 0, atY = 0;
  Texture& page = Allocate(w + kGap, h + kGap, atX, atY);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      page.pixels[(atY + kPadding + y - y0) * page.width + atX + kPadding + x - x0] = WhiteWithAlpha(alphaAt(x, y));
  ++page.version;
  SDL_FreeSurface(surface);

  // The inked box's top-left corner is the metrics' (minX, maxY) from the pen.
  const float left = static_cast<float>(minX - kPadding), top = static_cast<float>(maxY + kPadding);
  // With y up, the bottom is the top less the height. At size 96, minX 2, maxY 30 and ink of 20 ×
  // 28 give w 22, h 30, left 1, top 31: the quad runs from (1, 1)/96 to (23, 31)/96.
  glyph.min = glm::vec2(left, top - h) / size;
  glyph.max = glm::vec2(left + w, top) / size;
  glyph.texture = &page;
  glyph.uvMin = {static_cast<float>(atX), static_cast<float>(atY)};
  glyph.uvMax = {static_cast<float>(atX + w), static_cast<float>(atY + h)};
  return glyph;
}

Texture& FontAtlas::Allocate(int w, int h, int& x, int& y) {
  if (pages_.empty()) StartPage();
  for (Shelf& shelf : shelves_) {
    // A shelf much taller than the glyph would waste its height; open a new one instead.
    if (h <= shelf.height && h * 2 > shelf.height && shelf.x + w <= kPageWidth) {
      x = shelf.x;
      y = shelf.y;
      shelf.x += w;
      return pages_.back();
    }
  }
  // Shelves are stacked downwards, so the last one's bottom edge is where free space begins. Room
  // left on earlier pages is not used again.
  int used = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
  if (used + h > kPageHeight) {
    StartPage();
    used = 0;
  }
  // Shelf heights in steps, so that glyphs of nearly the same height share them.
  shelves_.push_back({used, std::min((h + 15) / 16 * 16, kPageHeight - used), w});
  x = 0;
  y = used;
  return pages_.back();
}

void FontAtlas::StartPage() {
  Texture& page = pages_.emplace_back();
  page.width = kPageWidth;
  page.height = kPageHeight;
  page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, WhiteWithAlpha(0));
  page.version = 1;
  shelves_.clear();
}

}  // namespace SnapOpen::engine
