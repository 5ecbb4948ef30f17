/*
 * Replaces a file through a temporary sibling and reads files back whole. Write fills and syncs
 * the sibling, renames it over the target, then syncs the folder, each step running only if the
 * one before succeeded. Its failures are logged; Read's are not.
 */
#include "platform/core/AtomicFile.h"

#include "platform/core/StorageSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <spdlog/spdlog.h>
#include <system_error>
#include <utility>

namespace SnapOpen::engine {

namespace {

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      // A signal came before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may be partial: if 4 of 10 bytes go out, the next pass sends the other 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Fail(const char* what, const std::filesystem::path& path) {
  spdlog::error("could not {} {}: {}", what, path.string(), std::strerror(errno));
  return false;
}

}  // namespace

std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  // Appended, so "a.json" gives "a.json.tmp" in the same folder; rename cannot cross file systems.
  temp += ".tmp";
  return temp;
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view contents) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    spdlog::error("could not create {}: {}", folder.string(), ec.message());
    return false;
  }

  const std::filesystem::path temp = TempPathFor(file);
  {
    Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) return Fail("create", temp);
    if (!WriteAll(out.fd, contents)) return Fail("write", temp);
    // Must precede the rename, or a power loss could leave the final name on unwritten data.
    if (::fsync(out.fd) != 0) return Fail("sync", temp);
    // Taken from the guard so the descriptor is closed once, here, where an error is seen.
    int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0) return Fail("close", temp);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    // Logged before the unlink, which may change errno.
    Fail("replace", file);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename is only durable once the folder's entry is on disk.
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0 || ::fsync(dir.fd) != 0) return Fail("sync", folder);
  StorageSync::AfterWrite();
  return true;
}

std::optional<std::string> AtomicFile::Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

}  // namespace SnapOpen::engine
