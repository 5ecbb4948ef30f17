/*
 * Moves pictures between Texture and image files by way of SDL surfaces. Pixels are copied row by
 * row, because a surface's pitch can be wider than its pixels. Each method frees the surfaces it
 * obtained and reports failure as false, an empty texture or 0.
 */
#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace SnapOpen::engine {

bool PngFile::SaveRgb(const Texture& pixels, const std::filesystem::path& path) {
  if (pixels.width <= 0 || pixels.height <= 0) return false;
  SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 24, SDL_PIXELFORMAT_RGB24);
  if (!rgb) return false;
  auto* bytes = static_cast<Uint8*>(rgb->pixels);
  for (int y = 0; y < pixels.height; ++y) {
    // Steps by pitch, not by width times 3: a row of 5 pixels holds 15 bytes but may take 16.
    Uint8* row = bytes + static_cast<std::ptrdiff_t>(y) * rgb->pitch;
    for (int x = 0; x < pixels.width; ++x) {
      // RGBA32 is R, G, B, A in memory order.
      const auto* p = reinterpret_cast<const Uint8*>(&pixels.pixels[static_cast<std::size_t>(y) * pixels.width + x]);
      // Copies three of the four bytes; alpha is dropped without blending the colour onto
      // anything.
      std::memcpy(row + x * 3, p, 3);
    }
  }
  const bool saved = IMG_SavePNG(rgb, path.c_str()) == 0;
  SDL_FreeSurface(rgb);
  return saved;
}

Texture PngFile::Load(const std::filesystem::path& path) {
  Texture out;
  SDL_Surface* file = IMG_Load(path.c_str());
  if (!file) return out;
  // Whatever layout the file was decoded to, this makes it four bytes a pixel, as the row copy
  // below expects.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(file, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(file);
  if (!rgba) return out;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width], static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch,
                static_cast<std::size_t>(out.width) * 4);
  SDL_FreeSurface(rgba);
  return out;
}

int PngFile::StoredBytesPerPixel(const std::filesystem::path& path) {
  SDL_Surface* file = IMG_Load(path.c_str());
  if (!file) return 0;
  const int bytes = file->format->BytesPerPixel;
  SDL_FreeSurface(file);
  return bytes;
}

}  // namespace SnapOpen::engine
