/*
 * Reads the operator's settings over a default-built GameSettings, so a partial file changes only
 * the keys it names.
 */
#include "app/GameSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace SnapOpen {

GameSettings GameSettings::FromJson(std::string_view text, const std::string& origin) {
  // With exceptions turned off, broken JSON comes back as a discarded value and gets the same
  // error as a non-object.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw std::runtime_error(origin + ": not a JSON object");
  GameSettings settings;
  auto read = [&](const char* key, std::string& into) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_string()) throw std::runtime_error(origin + ": \"" + key + "\" must be a string");
    into = it->get<std::string>();
  };
  read("socialPageUrl", settings.socialPageUrl);
  read("chatInviteUrl", settings.chatInviteUrl);
  read("storeUrl", settings.storeUrl);
  return settings;
}

GameSettings GameSettings::Load(const std::filesystem::path& assetsDir) {
  const auto file = assetsDir / kFileName;
  std::ifstream in(file);
  // Only a file that cannot be opened gives defaults; an empty one opens, fails to parse and
  // throws.
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return FromJson(text.str(), file.string());
}

}  // namespace SnapOpen
