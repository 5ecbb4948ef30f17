// The engine's fonts: one atlas per font file and raster size, shared by every text.
// The default font is the path set at construction, else the file fontconfig finds for
// the game's rounded bold face, else DejaVu Sans Bold; DejaVu, then a CJK face, stand
// in for characters the default lacks, so any player's name shows. Register it with the engine at start-up, before the
// first frame: texts without a font of their own look it up there.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/render/text/FontAtlas.h"

namespace SnapOpen::engine {

class FontLibrary : public EngineService {
 public:
  static constexpr int kRasterSize = 96;  // glyph pixels per em: sharp at title sizes

  explicit FontLibrary(std::string fontPath = {});

  // Null, with a warning logged once, when no font can be found or opened.
  FontAtlas* Default();
  // Throws std::runtime_error when the file cannot be opened as a font.
  FontAtlas& Get(const std::string& path, int rasterSize = kRasterSize);

  // The file fontconfig matches to a pattern such as "Quicksand:bold"; empty when
  // fc-match is missing or names no readable file.
  static std::string FindSystemFont(const std::string& pattern);

 private:
  std::string fontPath_;
  std::optional<std::vector<std::string>> fallbackPaths_;  // unset until searched for
  std::optional<FontAtlas*> default_;        // likewise; null when there is none
  std::map<std::pair<std::string, int>, std::unique_ptr<FontAtlas>> atlases_;

  const std::vector<std::string>& FallbackPaths();
};

}  // namespace SnapOpen::engine
