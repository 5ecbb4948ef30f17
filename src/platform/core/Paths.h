// Where the game keeps what it saves on this machine.
#pragma once

#include <filesystem>

namespace SnapOpen::engine {

class Paths {
 public:
  Paths() = delete;

  // The persistent data folder, created when missing: `override` when given (the
  // --data-dir option), else $XDG_DATA_HOME/snapopen, else ~/.local/share/snapopen.
  // Throws std::runtime_error when there is no such folder and it cannot be made.
  static std::filesystem::path DataDir(const std::filesystem::path& override = {});
};

}  // namespace SnapOpen::engine
