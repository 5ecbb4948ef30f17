/*
 * Finds font files through fontconfig's fc-match program and hands out atlases made from them.
 * Searches and atlases are kept after first use, so fc-match is not run again for the same faces.
 * Default walks a list of candidate files and settles on the first that Get can open, while Get
 * gives each atlas the same fallback files.
 */
#include "platform/render/text/FontLibrary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <spdlog/spdlog.h>
#include <stdexcept>

extern char** environ;

namespace SnapOpen::engine {

namespace {

constexpr const char* kMainFace = "Quicksand:bold";
constexpr const char* kFallbackFaces[] = {"DejaVu Sans:bold", "WenQuanYi Micro Hei"};

// Runs a program (no shell) and returns what it wrote to standard output.
std::string RunForOutput(const char* const argv[]) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed, or the read loop would never see the end of the output.
  close(fds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[512];
    for (;;) {
      // Output is drained before waiting, since a child blocked on a full pipe would never exit.
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  close(fds[0]);
  return out;
}

}  // namespace

FontLibrary::FontLibrary(std::string fontPath) : fontPath_(std::move(fontPath)) {}

std::string FontLibrary::FindSystemFont(const std::string& pattern) {
  // The format prints the bare path without a newline, so the output can be used as it stands.
  const char* const argv[] = {"fc-match", "-f", "%{file}", pattern.c_str(), nullptr};
  std::string file = RunForOutput(argv);
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return {};
  return file;
}

const std::vector<std::string>& FontLibrary::FallbackPaths() {
  if (!fallbackPaths_) {
    // fontconfig answers a face it lacks with its nearest: keep each file once.
    fallbackPaths_.emplace();
    for (const char* face : kFallbackFaces) {
      std::string file = FindSystemFont(face);
      if (!file.empty() && std::find(fallbackPaths_->begin(), fallbackPaths_->end(), file) == fallbackPaths_->end())
        fallbackPaths_->push_back(std::move(file));
    }
  }
  return *fallbackPaths_;
}

FontAtlas& FontLibrary::Get(const std::string& path, int rasterSize) {
  auto key = std::pair(path, rasterSize);
  auto it = atlases_.find(key);
  // The atlas is built before it is inserted, so a font that fails to open leaves no entry behind.
  if (it == atlases_.end())
    it = atlases_.emplace(key, std::make_unique<FontAtlas>(path, rasterSize, FallbackPaths())).first;
  return *it->second;
}

FontAtlas* FontLibrary::Default() {
  if (default_) return *default_;
  // This stores a null pointer rather than unsetting the optional: if every candidate fails, later
  // calls return null at once without searching or warning again.
  default_ = nullptr;
  // A path set at construction replaces the search for the main face; if it will not open, the
  // fallback faces are next.
  std::vector<std::string> candidates{fontPath_.empty() ? FindSystemFont(kMainFace) : fontPath_};
  candidates.insert(candidates.end(), FallbackPaths().begin(), FallbackPaths().end());
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    try {
      default_ = &Get(candidate);
      return *default_;
    } catch (const std::exception& e) {
      spdlog::warn("{}", e.what());
    }
  }
  spdlog::warn("no font found: text will not be drawn");
  return nullptr;
}

}  // namespace SnapOpen::engine
