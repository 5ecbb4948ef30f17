// The WAL of a busy writer stays short: it is copied beside the writer and starts
// again from its beginning, and a reader that pins old frames never stalls the writer
// for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "server/support/TestDatabase.h"
#include "store/SqliteCheckpointer.h"
#include "store/SqliteConnection.h"

namespace SnapOpen::server {
namespace {

constexpr int kSoft = 40;
constexpr int kHard = 200;

class SqliteCheckpointerTest : public ::testing::Test {
 protected:
  SqliteCheckpointerTest() : database_("sqlite"), path_(database_.Url().substr(7)), writer_(path_) {
    writer_.WatchWal();
    writer_.Script("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
  }

  // One commit of a few pages, reported as the group writer reports it.
  void Commit(SqliteCheckpointer& checkpointer, int n) {
    writer_.Begin(true);
    writer_.Query("INSERT INTO notes (body) VALUES ($1)", {std::string(3 * 4096, static_cast<char>('a' + n % 26))});
    writer_.Commit();
    checkpointer.Committed(writer_);
  }

  std::uintmax_t WalBytes() const { return std::filesystem::file_size(path_ + "-wal"); }

  TestDatabase database_;
  std::string path_;
  SqliteConnection writer_;
};

TEST_F(SqliteCheckpointerTest, TheLogIsCopiedAndStartsAgainWithinItsBound) {
  SqliteCheckpointer checkpointer(path_, kSoft, kHard);
  int longest = 0;
  int restarts = 0;
  int last = 0;
  for (int n = 0; n < 600; ++n) {
    Commit(checkpointer, n);
    longest = std::max(longest, writer_.WalFrames());
    if (writer_.WalFrames() < last) ++restarts;
    last = writer_.WalFrames();
  }
  constexpr int kFramesPerCommit = 8;  // three overflow pages, the leaf, the root
  EXPECT_LE(longest, kHard + kFramesPerCommit);
  EXPECT_GE(restarts, 600 * 4 / kHard);
  EXPECT_GE(checkpointer.Passes(), 1U);
  EXPECT_GE(checkpointer.Closings(), 1U);
  EXPECT_LE(WalBytes(), static_cast<std::uintmax_t>(kHard + kFramesPerCommit) * (4096 + 24) + 32);

  SqliteConnection reader(path_);
  EXPECT_EQ(reader.Query("SELECT count(*) FROM notes", {}).at(0).Int(0), 600);
}

TEST_F(SqliteCheckpointerTest, AReaderOnOldFramesHoldsTheLogBackButNeverTheWriter) {
  SqliteCheckpointer checkpointer(path_, kSoft, kHard);
  for (int n = 0; n < 5; ++n) Commit(checkpointer, n);
  SqliteConnection reader(path_);
  reader.Begin(false);
  EXPECT_EQ(reader.Query("SELECT count(*) FROM notes", {}).at(0).Int(0), 5);

  // Past the hard bound the writer waits for passes that cannot finish while the reader
  // holds its snapshot, and goes on after each.
  for (int n = 5; n < 200; ++n) Commit(checkpointer, n);
  EXPECT_GT(writer_.WalFrames(), kHard);
  EXPECT_EQ(reader.Query("SELECT count(*) FROM notes", {}).at(0).Int(0), 5);

  reader.Commit();
  int frames = writer_.WalFrames();
  for (int n = 200; n < 260 && frames >= kSoft; ++n) {
    Commit(checkpointer, n);
    frames = std::min(frames, writer_.WalFrames());
  }
  EXPECT_LT(frames, kSoft);
}

}  // namespace
}  // namespace SnapOpen::server
