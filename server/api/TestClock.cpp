/*
 * Builds a clock whose reading is the system time plus an offset taken from a file. The returned
 * clock and its copies share one FileOffset, kept alive by the shared pointer, so a changed file
 * moves them together.
 */
#include "api/TestClock.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>

namespace SnapOpen::server {

namespace {

struct FileOffset {
  std::string path;
  std::mutex mutex;
  std::int64_t checkedAt = 0;  // steady milliseconds
  std::int64_t modified = -1;
  std::atomic<std::int64_t> offsetMillis{0};

  std::int64_t Read() {
    const auto steady = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    std::lock_guard lock(mutex);
    // A stat a few times a second at most, however often the clock is read.
    if (steady - checkedAt < 50 && modified >= 0) return offsetMillis;
    checkedAt = steady;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return offsetMillis;
    // Whole nanoseconds, so two writes within the same second still count as a change.
    const std::int64_t stamp = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    if (stamp == modified) return offsetMillis;
    modified = stamp;
    std::ifstream in(path);
    double seconds = 0;
    // A file holding -1.5 gives -1500 milliseconds. When no number can be read, the former offset
    // stays in force.
    if (in >> seconds) offsetMillis = static_cast<std::int64_t>(seconds * 1000.0);
    return offsetMillis;
  }
};

}  // namespace

Clock TestClockFromFile(const std::string& path) {
  auto offset = std::make_shared<FileOffset>();
  offset->path = path;
  return [offset] { return SystemMilliseconds() + offset->Read(); };
}

}  // namespace SnapOpen::server
