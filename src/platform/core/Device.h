// This machine as the game's services see it: a lasting identifier and the browser.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace SnapOpen::engine {

class Device {
 public:
  Device() = delete;

  // A random 128-bit identifier in 32 lowercase hex digits, made once and kept in
  // `dataDir`; the same one on every later call. Throws std::runtime_error when it can
  // neither be read nor stored.
  static std::string UniqueIdentifier(const std::filesystem::path& dataDir);

  // Opens an http or https link in the system browser without waiting for it. Returns
  // false for any other link or when the browser could not be started.
  static bool OpenUrl(std::string_view url);
};

}  // namespace SnapOpen::engine
