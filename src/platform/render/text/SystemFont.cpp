// Where the system's fonts are: whatever fontconfig matches.
#include "platform/render/text/FontLibrary.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

extern char** environ;

namespace SnapOpen::engine {

namespace {

// Runs a program (no shell) and returns what it wrote to standard output.
std::string RunForOutput(const char* const argv[]) {
  int fds[2];
  // Both ends close on exec, so the child keeps just the copy that dup2 puts on its standard
  // output, which does not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the loop below: while it is open, read would block
  // instead of returning 0 once the child is done.
  close(fds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[512];
    for (;;) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output of a program that failed or was killed by a signal is dropped, so the caller sees an
    // empty string.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
  }
  close(fds[0]);
  return out;
}

}  // namespace

std::string FontLibrary::FindSystemFont(const std::string& pattern) {
  const char* const argv[] = {"fc-match", "-f", "%{file}", pattern.c_str(), nullptr};
  std::string file = RunForOutput(argv);
  std::error_code error;
  // The error_code overload reports a bad path as false rather than throwing.
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return {};
  return file;
}

}  // namespace SnapOpen::engine
