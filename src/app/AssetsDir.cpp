/*
 * Tries the candidate folders in order and takes an installed one only if it holds hats.json. The
 * environment's folder and the final source folder are returned unchecked.
 */
#include "app/AssetsDir.h"

#include <cstdlib>
#include <system_error>

namespace SnapOpen {

namespace fs = std::filesystem;

namespace {
bool HasAssets(const fs::path& dir) {
  std::error_code ec;
  return fs::exists(dir / "hats.json", ec);
}
}  // namespace

fs::path AssetsDir() {
  if (const char* env = std::getenv("SNAPOPEN_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Drops the file name and its folder: /usr/bin/game gives /usr/share/snapopen.
    const fs::path beside = exe.parent_path().parent_path() / "share" / "snapopen";
    if (HasAssets(beside)) return beside;
  }
  if (HasAssets(SNAPOPEN_INSTALLED_ASSETS)) return SNAPOPEN_INSTALLED_ASSETS;
  return SNAPOPEN_SOURCE_ASSETS;
}

}  // namespace SnapOpen
