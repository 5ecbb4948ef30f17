/*
 * Appends triangles to the last batch while texture and clip match it. Earlier batches are never
 * reopened, which keeps drawing order: textures A, B, A make three batches.
 */
#include "platform/render/DrawList.h"

namespace SnapOpen::engine {

std::vector<Vertex>& DrawList::Begin(std::uintptr_t texture) {
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().clip != clip_)
    batches_.push_back({texture, {}, clip_});
  return batches_.back().vertices;
}

void DrawList::AddTriangle(const Vertex& a, const Vertex& b, const Vertex& c, std::uintptr_t texture) {
  auto& v = Begin(texture);
  v.push_back(a);
  v.push_back(b);
  v.push_back(c);
}

void DrawList::AddQuad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d, std::uintptr_t texture) {
  auto& v = Begin(texture);
  // Splits the quad along a–c, so corners must be given in order around its outline.
  v.insert(v.end(), {a, b, c, a, c, d});
}

std::size_t DrawList::triangleCount() const {
  std::size_t n = 0;
  for (auto& b : batches_) n += b.vertices.size() / 3;
  return n;
}

}  // namespace SnapOpen::engine
