/*
 * Compares the first batch of a frame with the kept opening and, when it still starts with those
 * vertices, copies the picture instead of filling the triangles. Otherwise it looks for an opening
 * shared with the last batch it remembered and paints that into the picture. An opening that has
 * just changed altogether is therefore drawn directly once, and cached when it comes again.
 */
#include "platform/render/LayerCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace SnapOpen::engine {

namespace {

bool Same(const Vertex& a, const Vertex& b) { return a.position == b.position && a.color == b.color && a.uv == b.uv; }

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

LayerCache::~LayerCache() {
  if (picture_) SDL_DestroyTexture(picture_);
}

std::size_t LayerCache::SharedOpening(const std::vector<Vertex>& now, const std::vector<Vertex>& before,
                                      glm::vec2 size) {
  std::size_t shared = 0;
  const std::size_t most = std::min(now.size(), before.size());
  while (shared < most && Same(now[shared], before[shared])) ++shared;
  // A match can end inside a triangle: 7 equal vertices are cut to 6.
  shared -= shared % 3;
  double area = 0.;
  for (std::size_t i = 0; i < shared; i += 3) {
    const glm::vec2 a = now[i].position, b = now[i + 1].position, c = now[i + 2].position;
    // Half the cross product, made positive so that winding does not matter. Two triangles over a
    // 100 × 50 output add up to 2500 + 2500 = 5000, just enough.
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
  }
  return area >= static_cast<double>(size.x) * static_cast<double>(size.y) ? shared : 0;
}

std::size_t LayerCache::Open(SDL_Renderer* renderer, const DrawBatch& first, Color clear, glm::ivec2 size,
                             const DrawRange& draw) {
  if (first.texture || first.clip) {
    last_.clear();
    return 0;
  }
  // The size test must come before the comparison, which would otherwise read past the end of a
  // shorter batch. Vertices after the kept ones may differ freely.
  const bool fresh = picture_ && size == pictureSize_ && clear == clear_ && first.vertices.size() >= kept_.size() &&
                     std::equal(kept_.begin(), kept_.end(), first.vertices.begin(), Same);
  if (!fresh) {
    const std::size_t shared = SharedOpening(first.vertices, last_, glm::vec2(size));
    last_ = first.vertices;
    if (shared == 0) return 0;
    if (!picture_ || size != pictureSize_) {
      if (picture_) SDL_DestroyTexture(picture_);
      picture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
      pictureSize_ = size;
      if (!picture_) return 0;
      // The copy replaces what is on the target, without blending, so the picture has to hold the
      // clear colour beneath its triangles.
      SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    }
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, picture_) != 0) return 0;
    SDL_SetRenderDrawColor(renderer, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
    SDL_RenderClear(renderer);
    draw(first, 0, shared);
    SDL_SetRenderTarget(renderer, target);
    kept_.assign(first.vertices.begin(), first.vertices.begin() + static_cast<std::ptrdiff_t>(shared));
    clear_ = clear;
    ++pictures_;
  }
  SDL_RenderCopy(renderer, picture_, nullptr, nullptr);
  return kept_.size();
}

}  // namespace SnapOpen::engine
