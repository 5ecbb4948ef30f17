/*
 * Works out the save folder and creates it along with missing parents; the environment is read
 * only when no override is given.
 */
#include "platform/core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace SnapOpen::engine {

namespace {

std::filesystem::path HomeDir() {
  // An empty HOME counts as unset, and the password database entry of the real user id is used
  // instead.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  throw std::runtime_error("no home folder: set HOME, XDG_DATA_HOME or --data-dir");
}

std::filesystem::path DefaultDataDir() {
  // Relative values are invalid in the XDG base directory rules and are ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "snapopen";
  return HomeDir() / ".local" / "share" / "snapopen";
}

}  // namespace

std::filesystem::path Paths::DataDir(const std::filesystem::path& override) {
  std::filesystem::path dir = override.empty() ? DefaultDataDir() : override;
  // With an error code, a failed creation is reported through the same message as a path that is
  // not a folder.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir))
    throw std::runtime_error("cannot use data folder " + dir.string() + ": " +
                             (ec ? ec.message() : "not a folder"));
  return dir;
}

}  // namespace SnapOpen::engine
