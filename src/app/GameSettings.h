// Values an operator may change without a new build, read from assets/settings.json: the
// links the menu's footer opens and the store link that shares carry. Missing keys keep
// their defaults.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace SnapOpen {

struct GameSettings {
  static constexpr std::string_view kFileName = "settings.json";

  std::string socialPageUrl = "https://snapopen.example.org/news";
  std::string chatInviteUrl = "https://snapopen.example.org/chat";
  std::string storeUrl = "https://snapopen.example.org/get";

  // Throws std::runtime_error naming the file for unreadable JSON or a value that is not a string.
  static GameSettings FromJson(std::string_view text, const std::string& origin = std::string(kFileName));
  // A missing file gives the defaults.
  static GameSettings Load(const std::filesystem::path& assetsDir);
};

}  // namespace SnapOpen
