// Pixels kept on the CPU (a glyph atlas, a generated sprite). A draw batch names one by
// its address; the renderer uploads it and uploads again whenever `version` grows.
#pragma once

#include <cstdint>
#include <vector>

namespace SnapOpen::engine {

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // RGBA8888 as SDL_PIXELFORMAT_RGBA32, row-major
  std::uint64_t version = 0;

  std::uintptr_t id() const { return reinterpret_cast<std::uintptr_t>(this); }
};

}  // namespace SnapOpen::engine
