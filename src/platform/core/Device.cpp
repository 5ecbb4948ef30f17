/*
 * Gives the game a lasting device identifier, opens web links and finds the pictures folder. The
 * identifier is reconciled between a file and the prefs store, with the file taking precedence.
 * Links and the folder lookup go through helper processes started with posix_spawnp; every started
 * helper has to be reaped, by HelperExit, by ReapInBackground or, for the folder lookup, by
 * PicturesDir itself.
 */
#include "platform/core/Device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <spdlog/spdlog.h>
#include <stdexcept>
#include <thread>

#include "platform/core/AtomicFile.h"
#include "platform/core/Prefs.h"

extern char** environ;

namespace SnapOpen::engine {

namespace {

constexpr std::size_t kIdBytes = 16;

// Uppercase digits are refused, so a stored identifier has exactly the form NewIdentifier
// produces.
bool IsIdentifier(std::string_view text) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return text.size() == kIdBytes * 2 && std::all_of(text.begin(), text.end(), hex);
}

std::string NewIdentifier() {
  std::array<unsigned char, kIdBytes> bytes{};
  std::size_t filled = 0;
  // getrandom may be interrupted or return fewer bytes than asked, so the loop continues from
  // `filled` until the array is full.
  while (filled < bytes.size()) {
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no random source for the device identifier: ") +
                               std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  // The high half goes first, so byte 0x3f becomes "3f" and 16 bytes make 32 digits.
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 0xF];
  }
  return id;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char p, char c) { return p == std::tolower(static_cast<unsigned char>(c)); });
}

bool IsWebLink(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  // A link is sent percent-encoded: blanks and control characters mean it is not one.
  return !rest.empty() &&
         std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

}  // namespace

std::string Device::UniqueIdentifier(const std::filesystem::path& dataDir, Prefs& prefs) {
  const std::filesystem::path file = dataDir / "device-id";
  std::optional<std::string> inFile;
  // Tells a malformed file from a missing one; it affects only the log messages, not which
  // identifier is chosen.
  bool fileFound = false;
  if (auto stored = AtomicFile::Read(file)) {
    fileFound = true;
    std::string_view text = *stored;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (IsIdentifier(text)) inFile = std::string(text);
  }
  std::optional<std::string> inPrefs;
  if (std::string copy = prefs.GetString(kPrefsKey); IsIdentifier(copy)) inPrefs = std::move(copy);

  if (inFile) {
    if (inPrefs && *inPrefs != *inFile)
      spdlog::warn("the device identifier in the prefs store differs from {}; keeping the file's", file.string());
    // Written even when the copies agree, which also repairs a lost or malformed prefs copy.
    prefs.SetString(kPrefsKey, *inFile);
    return *inFile;
  }
  if (inPrefs) {
    spdlog::warn("device identifier in {} is {}; restored it from the prefs store", file.string(),
                 fileFound ? "malformed" : "missing");
    // A failed restore is only logged, because the identifier is still known from the prefs. A new
    // identifier that cannot be written throws instead, before it reaches the prefs or the caller.
    if (!AtomicFile::Write(file, *inPrefs + "\n")) spdlog::error("cannot restore {}", file.string());
    return *inPrefs;
  }
  if (fileFound) spdlog::warn("device identifier in {} is malformed and has no copy; making a new one", file.string());
  std::string id = NewIdentifier();
  if (!AtomicFile::Write(file, id + "\n"))
    throw std::runtime_error("cannot store the device identifier in " + file.string());
  prefs.SetString(kPrefsKey, id);
  return id;
}

bool Device::OpenUrl(std::string_view url) {
  const std::optional<int> pid = StartOpeningUrl(url);
  if (pid) ReapInBackground(*pid);
  return pid.has_value();
}

std::optional<int> Device::HelperExit(int pid) {
  int status = 0;
  // WNOHANG makes waitpid return 0 while the helper runs. Once an exit has been reported the
  // process is reaped, so do not ask again for the same pid.
  const pid_t ended = ::waitpid(pid, &status, WNOHANG);
  if (ended == 0) return std::nullopt;
  if (ended < 0) return -1;  // not ours to wait for: it cannot be said to have worked
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell convention for a death by signal: signal 15 gives 143, which cannot be
  // mistaken for success.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void Device::ReapInBackground(int pid) {
  // So the game never waits for the browser.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

std::optional<int> Device::StartOpeningUrl(std::string_view url) {
  if (!IsWebLink(url)) {
    spdlog::warn("not opening \"{}\": only http and https links open in the browser", url);
    return std::nullopt;
  }
  std::string program = "xdg-open";
  std::string link(url);
  // The link is passed as one argument with no shell between, so characters such as & or ; in it
  // are not interpreted. argv wants writable strings, hence the local copies.
  char* argv[] = {program.data(), link.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // posix_spawnp returns its error code rather than setting errno, which is why `err` goes to
  // strerror.
  int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    spdlog::error("could not start xdg-open: {}", std::strerror(err));
    return std::nullopt;
  }
  return static_cast<int>(pid);
}

// Runs the tool with its output on a pipe and blocks until it ends, unlike the link opener. Every
// failure gives none.
std::optional<std::filesystem::path> Device::PicturesDir() {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  std::string program = "xdg-user-dir";
  std::string kind = "PICTURES";
  char* argv[] = {program.data(), kind.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The duplicate on standard output loses the close-on-exec flag and survives in the helper. The
  // parent closes its own out[1] before reading, or read would never see the end of the output.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string answer;
  if (err == 0) {
    char buffer[512];
    ssize_t n;
    // Reading goes on past the cap so the helper cannot block on a full pipe. The size is checked
    // before appending, so the answer can reach 4095 + 512 = 4607 bytes.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0 && answer.size() < 4096) answer.append(buffer, static_cast<std::size_t>(n));
    ::waitpid(pid, nullptr, 0);
  }
  ::close(out[0]);
  while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back()))) answer.pop_back();
  if (answer.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path dir(answer);
  const char* home = std::getenv("HOME");
  // `equivalent` compares the folders themselves, not their spelling, so a symbolic link to the
  // home folder is refused too. Without HOME that comparison is skipped.
  if (!std::filesystem::is_directory(dir, ec) || (home && std::filesystem::equivalent(dir, home, ec)))
    return std::nullopt;
  return dir;
}

}  // namespace SnapOpen::engine
