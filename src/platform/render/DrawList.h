// The frame's geometry: coloured, optionally textured triangles in screen pixels,
// in drawing order. Drawables append to it; the renderer submits it to SDL.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Rect.h"

namespace SnapOpen::engine {

struct Vertex {
  glm::vec2 position;  // screen pixels, y down
  Color color;
  glm::vec2 uv{0.f, 0.f};
};

// A run of triangles sharing one texture (0 = untextured, else a Texture::id()) and
// one clip rectangle (screen pixels; none: the whole output).
struct DrawBatch {
  std::uintptr_t texture = 0;
  std::vector<Vertex> vertices;  // three per triangle
  std::optional<Rect> clip;
};

class DrawList {
 public:
  void Clear() {
    batches_.clear();
    clip_.reset();
  }
  // What is added from now on is cut to `clip`.
  void SetClip(std::optional<Rect> clip) { clip_ = clip; }
  // Starts a new batch when the texture or the clip changes.
  std::vector<Vertex>& Begin(std::uintptr_t texture = 0);
  void AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c, std::uintptr_t texture = 0);
  void AddQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d, std::uintptr_t texture = 0);
  const std::vector<DrawBatch>& batches() const { return batches_; }
  std::size_t triangleCount() const;

 private:
  std::vector<DrawBatch> batches_;
  std::optional<Rect> clip_;
};

}  // namespace SnapOpen::engine
