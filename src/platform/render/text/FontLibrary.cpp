/*
 * Finds font files and keeps one atlas for each pair of path and raster size. The fallback list
 * and the default font are worked out at first use and then remembered, even when the search finds
 * nothing.
 */
#include "platform/render/text/FontLibrary.h"

#include <algorithm>
#include <spdlog/spdlog.h>
#include <stdexcept>

namespace SnapOpen::engine {

namespace {

constexpr const char* kMainFace = "Quicksand:bold";
constexpr const char* kFallbackFaces[] = {"DejaVu Sans:bold", "WenQuanYi Micro Hei"};

}  // namespace

FontLibrary::FontLibrary(std::string fontPath) : fontPath_(std::move(fontPath)) {}

const std::vector<std::string>& FontLibrary::FallbackPaths() {
  if (!fallbackPaths_) {
    // fontconfig answers a face it lacks with its nearest: keep each file once.
    fallbackPaths_.emplace();
    for (const char* face : kFallbackFaces) {
      std::string file = FindSystemFont(face);
      if (!file.empty() && std::find(fallbackPaths_->begin(), fallbackPaths_->end(), file) == fallbackPaths_->end())
        fallbackPaths_->push_back(std::move(file));
    }
  }
  return *fallbackPaths_;
}

FontAtlas& FontLibrary::Get(const std::string& path, int rasterSize) {
  auto key = std::pair(path, rasterSize);
  auto it = atlases_.find(key);
  // The atlas is built before anything is inserted, so if its constructor throws, the map is
  // unchanged and a later call tries again.
  if (it == atlases_.end())
    it = atlases_.emplace(key, std::make_unique<FontAtlas>(path, rasterSize, FallbackPaths())).first;
  return *it->second;
}

FontAtlas* FontLibrary::Default() {
  if (default_) return *default_;
  // Marks the search as done before it starts: if every candidate fails, later calls return null
  // at once without repeating the warnings.
  default_ = nullptr;
  // A path given at construction replaces the main face, so that face is not searched for even if
  // the path fails to open.
  std::vector<std::string> candidates{fontPath_.empty() ? FindSystemFont(kMainFace) : fontPath_};
  candidates.insert(candidates.end(), FallbackPaths().begin(), FallbackPaths().end());
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    try {
      default_ = &Get(candidate);
      return *default_;
    } catch (const std::exception& e) {
      spdlog::warn("{}", e.what());
    }
  }
  spdlog::warn("no font found: text will not be drawn");
  return nullptr;
}

}  // namespace SnapOpen::engine
