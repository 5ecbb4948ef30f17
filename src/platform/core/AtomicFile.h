// Replaces a file's contents all at once, durably: a crash or power loss leaves either
// the old contents or the new, never a torn or empty file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace SnapOpen::engine {

class AtomicFile {
 public:
  AtomicFile() = delete;

  // Writes a temporary file beside `file`, syncs it, renames it over `file` and syncs the
  // folder. Creates the folder when missing. Returns false (and logs why) on failure,
  // leaving `file` as it was.
  static bool Write(const std::filesystem::path& file, std::string_view contents);
  // The whole file, or nothing when it cannot be read.
  static std::optional<std::string> Read(const std::filesystem::path& file);
  // The temporary file Write uses for `file`; a crash mid-write can leave it behind.
  static std::filesystem::path TempPathFor(const std::filesystem::path& file);
};

}  // namespace SnapOpen::engine
