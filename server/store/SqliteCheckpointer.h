// Moves the WAL's pages into the database file without making the writer pay for the
// copy. Once the log passes `soft` frames a pass copies it on a thread of its own while
// commits go on; the writer then copies only what was added meanwhile, between two
// groups, so the log is wholly copied and starts again from its beginning (it is
// overwritten, never grown). Past `hard` frames the writer waits for a running pass.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "store/SqliteConnection.h"

namespace SnapOpen::server {

class SqliteCheckpointer {
 public:
  static constexpr int kSoftFrames = 2000;
  static constexpr int kHardFrames = 16000;

  explicit SqliteCheckpointer(const std::string& path, int soft = kSoftFrames, int hard = kHardFrames);
  ~SqliteCheckpointer();
  SqliteCheckpointer(const SqliteCheckpointer&) = delete;
  SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

  // Called on the writer's thread between groups, with the writer's connection.
  void Committed(SqliteConnection& writer);
  void Stop();

  // Passes made in the background, and the short ones the writer made to finish them.
  std::uint64_t Passes() const;
  std::uint64_t Closings() const;

 private:
  void Loop();

  SqliteConnection connection_;
  const int soft_;
  const int hard_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable passed_;
  bool requested_ = false;
  bool running_ = false;
  bool copied_ = false;  // a background pass finished since the log last started again
  bool stopping_ = false;
  std::uint64_t passes_ = 0;
  std::uint64_t closings_ = 0;
  std::thread thread_;
};

}  // namespace SnapOpen::server
