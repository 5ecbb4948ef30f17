// Pictures written as PNG files: 8-bit RGB, with no alpha channel, as a shared picture
// must be whatever was drawn under it.
#pragma once

#include <filesystem>

#include "platform/render/Texture.h"

namespace SnapOpen::engine {

class PngFile {
 public:
  PngFile() = delete;
  // Writes `pixels` (RGBA) as RGB; false when the file cannot be written.
  static bool SaveRgb(const Texture& pixels, const std::filesystem::path& path);
  // The file's pixels as RGBA; empty when it cannot be read.
  static Texture Load(const std::filesystem::path& path);
  // Bytes per pixel of the file as stored (3 for RGB); 0 when it cannot be read.
  static int StoredBytesPerPixel(const std::filesystem::path& path);
};

}  // namespace SnapOpen::engine
