/*
 * Turns the theme text into a checked Theme, or throws a ThemeError saying where the text goes
 * wrong. Load reads the file and hands it to FromJson, which parses it and passes each band to
 * ReadBand; the helpers below that reject unknown, missing or mistyped fields. The finished bands
 * go through the constructor, which applies the rules on band count and palette size to bands
 * built in code as well. Each helper takes a `where` text that grows on the way down, so a message
 * names the file, the band and the field.
 */
#include "lock/Theme.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace SnapOpen {

namespace {

using engine::Color;
using nlohmann::json;

// The position is the enum value, so this list must keep the order of BackgroundParticles; both
// name functions below convert by index alone.
constexpr std::array<std::string_view, kBackgroundParticleKinds> kParticleNames{
    "bubbles", "sparkles", "embers", "petals", "stars", "hearts",
    "fireflies", "glitter", "snow", "confetti", "bokeh", "warp",
};

// This order decides each colour's index in a palette: "body" is 0 and "hat" is 4.
constexpr std::array<const char*, Theme::kPaletteSize> kPaletteKeys{"body", "face", "ring", "goal", "hat"};

// Without this check a misspelt optional key, such as "nmae" for "name", would be dropped
// silently.
void RejectUnknown(const json& object, const std::set<std::string, std::less<>>& known, const std::string& where) {
  for (const auto& [key, value] : object.items())
    if (!known.contains(key)) throw ThemeError(where + ": unknown field \"" + key + "\"");
}

const json& Field(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) throw ThemeError(where + ": \"" + key + "\" is missing");
  return *it;
}

// "#RRGGBB" or "#RRGGBBAA".
Color ReadColor(const json& value, const std::string& where) {
  if (!value.is_string()) throw ThemeError(where + ": a colour must be a string like \"#3A2F7D\"");
  const std::string hex = value.get<std::string>();
  // Skips the first character, which is tested as '#' below, without stepping past the end of an
  // empty string. The unsigned char parameter matters because isxdigit is undefined for negative
  // values.
  const bool digits = std::all_of(hex.begin() + (hex.empty() ? 0 : 1), hex.end(),
                                  [](unsigned char c) { return std::isxdigit(c) != 0; });
  // Counts the '#': 7 characters for six digits, 9 for eight.
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#' || !digits)
    throw ThemeError(where + ": \"" + hex + "\" is not a colour like \"#3A2F7D\"");
  return Color::FromHex(hex.c_str());
}

ThemeBand ReadBand(const json& entry, const std::string& where) {
  if (!entry.is_object()) throw ThemeError(where + ": each band must be an object");
  RejectUnknown(entry, {"name", "gradient", "palette", "particles"}, where);

  ThemeBand band;
  // The only optional field; a band without it keeps an empty name.
  if (auto it = entry.find("name"); it != entry.end()) {
    if (!it->is_string()) throw ThemeError(where + ": \"name\" must be a string");
    band.name = it->get<std::string>();
  }

  const json& gradient = Field(entry, "gradient", where);
  if (!gradient.is_object()) throw ThemeError(where + ": \"gradient\" must be an object with \"bottom\" and \"top\"");
  RejectUnknown(gradient, {"bottom", "top"}, where + ": gradient");
  band.gradient.start = ReadColor(Field(gradient, "bottom", where + ": gradient"), where + ": gradient bottom");
  band.gradient.end = ReadColor(Field(gradient, "top", where + ": gradient"), where + ": gradient top");

  const json& palette = Field(entry, "palette", where);
  if (!palette.is_object()) throw ThemeError(where + ": \"palette\" must be an object of five colours");
  RejectUnknown(palette, {kPaletteKeys.begin(), kPaletteKeys.end()}, where + ": palette");
  // Walks the fixed keys and not the file's own order, so colours land at the same index however
  // the JSON lists them.
  for (const char* key : kPaletteKeys)
    band.palette.colors.push_back(ReadColor(Field(palette, key, where + ": palette"), where + ": palette " + key));

  const json& particles = Field(entry, "particles", where);
  // A value that is not a string becomes nullopt too, so a wrong type and an unknown name share
  // one error.
  auto kind = particles.is_string() ? ParseBackgroundParticles(particles.get<std::string>()) : std::nullopt;
  if (!kind) throw ThemeError(where + ": \"particles\" must name a kind of particles, such as \"bubbles\"");
  band.particles = *kind;
  return band;
}

}  // namespace

std::string_view BackgroundParticlesName(BackgroundParticles kind) {
  // at() throws std::out_of_range for a number cast to the enum from outside its range.
  return kParticleNames.at(static_cast<std::size_t>(kind));
}

std::optional<BackgroundParticles> ParseBackgroundParticles(std::string_view name) {
  auto it = std::find(kParticleNames.begin(), kParticleNames.end(), name);
  if (it == kParticleNames.end()) return std::nullopt;
  // "petals" is found at offset 3, which is BackgroundParticles::Petals.
  return static_cast<BackgroundParticles>(it - kParticleNames.begin());
}

Theme::Theme(std::vector<ThemeBand> bands, ThemeBand multiplayer)
    : bands_(std::move(bands)), multiplayer_(std::move(multiplayer)) {
  // The checks read the members because the parameters have already been moved from.
  if (bands_.size() < kMinBands)
    throw ThemeError("the theme needs at least " + std::to_string(kMinBands) + " bands, it has " +
                     std::to_string(bands_.size()));
  auto check = [](const ThemeBand& band, const std::string& where) {
    if (band.palette.colors.size() != kPaletteSize)
      throw ThemeError(where + ": a lock palette has " + std::to_string(kPaletteSize) + " colours");
  };
  for (std::size_t i = 0; i < bands_.size(); ++i) check(bands_[i], "band " + std::to_string(i));
  check(multiplayer_, "multiplayer");
}

Theme Theme::FromJson(std::string_view text, const std::string& origin) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw ThemeError(origin + ": not valid JSON (" + e.what() + ")");
  }
  if (!root.is_object()) throw ThemeError(origin + ": expected an object with \"bands\" and \"multiplayer\"");
  RejectUnknown(root, {"bands", "multiplayer"}, origin);
  const json& list = Field(root, "bands", origin);
  if (!list.is_array()) throw ThemeError(origin + ": \"bands\" must be an array");

  std::vector<ThemeBand> bands;
  for (std::size_t i = 0; i < list.size(); ++i) bands.push_back(ReadBand(list[i], origin + ": band " + std::to_string(i)));
  ThemeBand multiplayer = ReadBand(Field(root, "multiplayer", origin), origin + ": multiplayer");
  // The constructor does not know the origin, so its errors get it here. ReadBand's errors already
  // carry it and are thrown outside this try, which keeps it from appearing twice.
  try {
    return Theme(std::move(bands), std::move(multiplayer));
  } catch (const ThemeError& e) {
    throw ThemeError(origin + ": " + e.what());
  }
}

Theme Theme::Load(const std::filesystem::path& assetsDir) {
  const std::filesystem::path path = assetsDir / kFileName;
  std::ifstream in(path, std::ios::binary);
  // Catches only a failed opening; an empty file gets past here and fails in FromJson as invalid
  // JSON.
  if (!in) throw ThemeError(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return FromJson(text.str(), path.string());
}

std::vector<ColorGradient> Theme::LevelGradients() const {
  std::vector<ColorGradient> out;
  for (const ThemeBand& band : bands_) out.push_back(band.gradient);
  return out;
}

std::vector<LockPalette> Theme::LockPalettes() const {
  std::vector<LockPalette> out;
  for (const ThemeBand& band : bands_) out.push_back(band.palette);
  return out;
}

}  // namespace SnapOpen
