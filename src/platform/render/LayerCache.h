// Keeps the opening of the frame that stays the same from one frame to the next (the
// backdrop under everything that moves) as a picture, so its pixels are filled once
// rather than every frame: a frame then starts with one copy of that picture.
#pragma once

#include <cstddef>
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace SnapOpen::engine {

class LayerCache {
 public:
  using DrawRange = std::function<void(const DrawBatch& batch, std::size_t from, std::size_t to)>;

  LayerCache() = default;
  LayerCache(const LayerCache&) = delete;
  LayerCache& operator=(const LayerCache&) = delete;
  ~LayerCache();

  // Puts the kept opening of `first` (the frame's first batch) on the render target,
  // cleared to `clear` beneath, making the picture again with `draw` when it has changed
  // and held still for a frame. Returns how many of `first`'s vertices it stood for (0:
  // none, draw them all).
  std::size_t Open(SDL_Renderer* renderer, const DrawBatch& first, Color clear, glm::ivec2 size,
                   const DrawRange& draw);

  // How often the picture has been made.
  std::size_t pictures() const { return pictures_; }

  // The vertices, whole triangles, that `now` opens with as `before` did, when they
  // cover at least the whole `size`; 0 otherwise.
  static std::size_t SharedOpening(const std::vector<Vertex>& now, const std::vector<Vertex>& before, glm::vec2 size);

 private:
  SDL_Texture* picture_ = nullptr;
  glm::ivec2 pictureSize_{0, 0};
  Color clear_;
  std::vector<Vertex> kept_;
  std::vector<Vertex> last_;
  std::size_t pictures_ = 0;
};

}  // namespace SnapOpen::engine
