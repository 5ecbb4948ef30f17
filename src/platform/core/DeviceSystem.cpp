// The parts of Device that ask the system: its random source, its link opener and its
// folders.
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spdlog/spdlog.h>
#include <stdexcept>
#include <thread>

#include "platform/core/Device.h"

extern char** environ;

namespace SnapOpen::engine {

// Loops because getrandom may deliver fewer bytes than asked for; `filled` marks where the next
// call continues. A `size` of 0 makes no call.
void Device::RandomBytes(unsigned char* out, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t n = ::getrandom(out + filled, size - filled, 0);
    if (n < 0) {
      // A signal interrupted the call before it delivered anything, so it is simply repeated.
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no random source for the device identifier: ") +
                               std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
}

bool Device::OpenUrl(std::string_view url) {
  const std::optional<int> pid = StartOpeningUrl(url);
  if (pid) ReapInBackground(*pid);
  return pid.has_value();
}

// Polls without blocking. The call that reports an exit also reaps the process, so stop asking
// about a pid once it has answered, and don't also hand it to ReapInBackground: whichever waits
// second no longer finds that child.
std::optional<int> Device::HelperExit(int pid) {
  int status = 0;
  const pid_t ended = ::waitpid(pid, &status, WNOHANG);
  if (ended == 0) return std::nullopt;
  if (ended < 0) return -1;  // not ours to wait for: it cannot be said to have worked
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by signal is reported the way shells do, so signal 9 gives 137 and can't be taken for
  // success.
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
  // The copy supplies the terminating null that a string_view lacks and the writable characters
  // argv requires. No shell is involved, so the link reaches the program as one argument.
  std::string link(url);
  char* argv[] = {program.data(), link.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno.
  if (err != 0) {
    spdlog::error("could not start xdg-open: {}", std::strerror(err));
    return std::nullopt;
  }
  return static_cast<int>(pid);
}

void Device::OfferPicture(const std::filesystem::path&) {}

// Runs the tool with its output on a pipe, reads to the end, reaps it, then checks the answer.
// Unlike StartOpeningUrl this blocks until the tool ends.
std::optional<std::filesystem::path> Device::PicturesDir() {
  int out[2];
  // Close-on-exec keeps the child from inheriting the pipe's own descriptors; the duplicate made
  // on its standard output stays open.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  std::string program = "xdg-user-dir";
  std::string kind = "PICTURES";
  char* argv[] = {program.data(), kind.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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
    // End of input comes only once no write end is open, hence the parent's closing its own first.
    // Output past the cap is still read, so the tool can't block on a full pipe; the last append
    // may take the text from 4095 to 4607 bytes.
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
  // Compares the folders themselves, not their spelling, so a symbolic link to the home folder is
  // refused too.
  if (!std::filesystem::is_directory(dir, ec) || (home && std::filesystem::equivalent(dir, home, ec)))
    return std::nullopt;
  return dir;
}

}  // namespace SnapOpen::engine
