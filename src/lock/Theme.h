// The game scene's look for each band of ten levels, read from assets/theme.json: the
// background gradient, the player's lock palette and the kind of particles drifting in
// front of the background; and the same for a match, whose palette dresses the
// computer-controlled locks.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lock/LockPalette.h"
#include "platform/render/Color.h"

namespace SnapOpen {

// A two-colour gradient: `start` is its colour at 0 (the bottom of the screen), `end`
// its colour at 1 (the top).
struct ColorGradient {
  engine::Color start;
  engine::Color end;
  bool operator==(const ColorGradient&) const = default;
};

// The kinds of background particles, one system of each in the background.
enum class BackgroundParticles {
  Bubbles,
  Sparkles,
  Embers,
  Petals,
  Stars,
  Hearts,
  Fireflies,
  Glitter,
  Snow,
  Confetti,
  Bokeh,
  Warp,
};

inline constexpr std::size_t kBackgroundParticleKinds = 12;

// The lower-case names theme.json uses ("bubbles", "warp").
std::string_view BackgroundParticlesName(BackgroundParticles kind);
std::optional<BackgroundParticles> ParseBackgroundParticles(std::string_view name);

struct ThemeBand {
  std::string name;
  ColorGradient gradient;
  LockPalette palette;  // body, face, ring, goal marker, classic hat
  BackgroundParticles particles = BackgroundParticles::Bubbles;
};

// A theme file that cannot be read or breaks the theme's rules.
class ThemeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Theme {
 public:
  static constexpr std::string_view kFileName = "theme.json";
  static constexpr std::size_t kMinBands = 8;
  static constexpr std::size_t kPaletteSize = 5;

  // Throws ThemeError with fewer than kMinBands bands or a palette of another size.
  Theme(std::vector<ThemeBand> bands, ThemeBand multiplayer);

  // `origin` names the text in error messages (a file path).
  static Theme FromJson(std::string_view text, const std::string& origin = std::string(kFileName));
  // assets/theme.json from the given assets folder.
  static Theme Load(const std::filesystem::path& assetsDir);

  const std::vector<ThemeBand>& bands() const { return bands_; }
  const ThemeBand& multiplayer() const { return multiplayer_; }

  // The bands' gradients and palettes in band order, as the in-game screens hold them.
  std::vector<ColorGradient> LevelGradients() const;
  std::vector<LockPalette> LockPalettes() const;

 private:
  std::vector<ThemeBand> bands_;
  ThemeBand multiplayer_;
};

}  // namespace SnapOpen
