/*
 * Exercises the on-disk preference store through real files: what survives reopening, what happens
 * when a write is interrupted, and how a damaged store is recovered. Each test works in its own
 * temporary folder and usually opens a second store on the same path, so its checks read what
 * reached the disk. The folder's file names matter as much as the values. The store is prefs.json,
 * its last good copy is prefs.json.bak, unfinished writes end in .tmp, and unreadable files are
 * moved to names containing .corrupt-.
 */
#include "platform/core/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/TempDir.h"

namespace SnapOpen::engine {
namespace {

using testing::TempDir;

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // The unnamed stream is flushed and closed at the end of this statement, so the next line of a
  // test already sees the whole file.
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns bare names in sorted order, because directory iteration has no fixed order and the tests
// compare whole lists or pick entries by index.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(dir)) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(PrefsTest, ValuesAndTypesSurviveReopening) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  {
    // This store is destroyed before the next one opens, so the later reads can only be answered
    // from the file.
    Prefs prefs(file);
    prefs.SetInt("highScore", INT_MAX);
    prefs.SetInt("lowest", INT_MIN);
    prefs.SetFloat("musicVol", 0.1f);
    // The negative of the smallest normal float. The checks compare exactly, so the file must hold
    // enough digits to restore the same float.
    prefs.SetFloat("tiny", -1.17549435e-38f);
    prefs.SetString("name", "Zoë \"the\" \n{lock}");
    prefs.SetString("empty", "");
    prefs.SetInt("becomesString", 3);
    // Setting a key with another type replaces the entry, so a key has one type at a time.
    prefs.SetString("becomesString", "three");
    prefs.SetInt("gone", 1);
    prefs.DeleteKey("gone");
  }
  Prefs prefs(file);
  EXPECT_EQ(prefs.GetInt("highScore"), INT_MAX);
  EXPECT_EQ(prefs.GetInt("lowest"), INT_MIN);
  EXPECT_EQ(prefs.GetFloat("musicVol"), 0.1f);
  EXPECT_EQ(prefs.GetFloat("tiny"), -1.17549435e-38f);
  EXPECT_EQ(prefs.GetString("name"), "Zoë \"the\" \n{lock}");
  EXPECT_TRUE(prefs.HasKey("empty"));
  EXPECT_EQ(prefs.GetString("becomesString"), "three");
  EXPECT_FALSE(prefs.HasKey("gone"));

  struct Case {
    const char* key;
    PrefType type;
  } types[] = {{"highScore", PrefType::Int},        {"musicVol", PrefType::Float}, {"name", PrefType::String},
               {"becomesString", PrefType::String}, {"gone", PrefType::None},      {"never", PrefType::None}};
  for (auto c : types) EXPECT_EQ(prefs.TypeOf(c.key), c.type) << c.key;

  // A value reads back only as its own type.
  EXPECT_EQ(prefs.GetInt("name", -7), -7);
  EXPECT_EQ(prefs.GetInt("musicVol", -7), -7);
  // highScore holds an int, so asking for a float gives the caller's default, not a converted
  // number.
  EXPECT_EQ(prefs.GetFloat("highScore", 2.5f), 2.5f);
  EXPECT_EQ(prefs.GetString("highScore", "none"), "none");
  EXPECT_EQ(prefs.GetString("never", "none"), "none");

  // JSON has no way to write NaN. Setting it leaves the earlier value in place, so 0.1 is still
  // read back.
  prefs.SetFloat("musicVol", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(prefs.GetFloat("musicVol"), 0.1f);

  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("highScore"));
  // Opened while the first store is still alive, so DeleteAll must have reached the file without
  // waiting for the destructor.
  EXPECT_FALSE(Prefs(file).HasKey("name"));
}

TEST(PrefsTest, IsAnEngineService) {
  TempDir dir;
  Engine engine;
  engine.AddService<Prefs>(dir / "prefs.json").SetInt("level", 4);
  EXPECT_EQ(Engine::current().Service<Prefs>().GetInt("level"), 4);
  // The engine and its store are still alive here, so SetInt itself must have written the file.
  EXPECT_EQ(Prefs(dir / "prefs.json").GetInt("level"), 4);
}

// A crash mid-write leaves at most a temporary file; the store keeps its last complete state.
TEST(PrefsTest, LeftoverTemporaryFileNeverReplacesTheStore) {
  // The last text is a complete, valid store holding 99. A reader that accepted a temporary file
  // would return 99 where the test expects 5.
  const std::string leftovers[] = {"", "{\"level\": {\"type\": \"int\", \"va", "\x00\x00\x00\x00",
                                   "{\"level\": {\"type\": \"int\", \"value\": 99}}"};
  for (const auto& leftover : leftovers) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    Prefs(file).SetInt("level", 5);
    WriteFile(dir / "prefs.json.tmp", leftover);
    WriteFile(dir / "prefs.json.bak.tmp", leftover);

    Prefs prefs(file);
    EXPECT_EQ(prefs.GetInt("level"), 5) << leftover;
    // No .tmp name is left in the list: opening the store removes both leftovers, that of the
    // store and that of the copy.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::filesystem::path>{"prefs.json", "prefs.json.bak"})) << leftover;
    prefs.SetInt("level", 6);
    EXPECT_EQ(Prefs(file).GetInt("level"), 6) << leftover;
  }
}

// A writer killed at random moments never leaves a torn store behind.
TEST(PrefsTest, KilledWriterLeavesACompleteStore) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  const std::string padding(4096, 'x');  // a store bigger than one write
  // Equals the default that the wait loop passes for a missing count, so round 0 keeps waiting
  // until the child has stored its first one, or the wait runs out.
  int previous = -1;
  for (int round = 0; round < 5; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves the loop below, so it cannot run on into the parent's checks; only
      // the SIGKILL ends it.
      Prefs prefs(file);
      // Counting goes on from the stored value, so the count never falls from one round to the
      // next.
      for (int i = prefs.GetInt("count") + 1;; ++i) {
        // The padding is written before the count, so a kill between the two leaves it one ahead:
        // count 41 with padding ending in 42.
        prefs.SetString("padding", padding + std::to_string(i));
        prefs.SetInt("count", i);
      }
    }
    // Let it get going, then kill it at a different moment each round.
    for (int wait = 0; wait < 5000 && Prefs(file).GetInt("count", -1) <= previous; ++wait) ::usleep(1000);
    ::usleep(1000 + round * 3000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    Prefs prefs(file);
    ASSERT_TRUE(prefs.HasKey("count")) << "round " << round;
    const int count = prefs.GetInt("count");
    EXPECT_GE(count, previous);
    // Each pair of writes is two complete states: the padding is this count's or the next's.
    const std::string pad = prefs.GetString("padding");
    EXPECT_TRUE(pad == padding + std::to_string(count) || pad == padding + std::to_string(count + 1))
        << pad.size();
    previous = count;
    // The last good copy, once there is one, is whole too.
    if (std::filesystem::exists(dir / "prefs.json.bak")) {
      // With exceptions turned off, a failed parse gives a discarded value, for which is_object()
      // is false.
      const auto copy = nlohmann::json::parse(ReadFile(dir / "prefs.json.bak"), nullptr, false);
      EXPECT_TRUE(copy.is_object()) << "round " << round;
    }
  }
  // A corrupt name would mean that some opening found a store it could not read and moved it
  // aside.
  for (auto& name : FilesIn(dir.path())) EXPECT_EQ(name.string().find("corrupt"), std::string::npos) << name;
}

TEST(PrefsTest, UnreadableStoreIsMovedAsideAndStartsEmpty) {
  // The array and the quoted text are valid JSON, but a store must be an object at its root, so
  // they count as unreadable too.
  const std::string broken[] = {"", "{\"level\": {\"type\": \"int\", \"value\": 3", "[1, 2, 3]", "\"text\"",
                                "\xff\xfe garbage"};
  for (const auto& text : broken) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    WriteFile(file, text);

    Prefs prefs(file);
    EXPECT_FALSE(prefs.HasKey("level")) << text;
    auto files = FilesIn(dir.path());
    // There is no copy to fall back on, and opening writes no new store, so the file moved aside
    // is the only one.
    ASSERT_EQ(files.size(), 1u) << text;
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the name open.
    EXPECT_EQ(files[0].string().rfind("prefs.json.corrupt-", 0), 0u) << files[0];
    // The moved file keeps its original bytes, so its content can still be looked at by hand.
    EXPECT_EQ(ReadFile(dir / files[0].string()), text);

    prefs.SetInt("level", 1);
    EXPECT_EQ(Prefs(file).GetInt("level"), 1) << text;
  }
}

// A store damaged after it was written (a disk fault, a hand edit, a half-copied
// folder) costs nothing: the last good copy beside it stands in and says so once.
TEST(PrefsTest, ADamagedStoreFallsBackToItsLastGoodCopy) {
  struct Case {
    const char* what;
    std::optional<std::string> damaged;  // none: the file is gone
  } cases[] = {{"emptied", ""},
               {"cut short", "{\"level\": {\"type\": \"int\", \"value\": 3"},
               {"garbage", "\xff\xfe garbage"},
               {"not an object", "[1, 2, 3]"},
               {"deleted", std::nullopt}};
  for (const auto& c : cases) {
    TempDir dir;
    const auto file = dir / "prefs.json";
    {
      Prefs prefs(file);
      prefs.SetInt("level", 7);
      // This last write is expected back from the copy, so the copy must not lag one write behind
      // the store.
      prefs.SetString("name", "ACE");
    }
    if (c.damaged)
      WriteFile(file, *c.damaged);
    else
      std::filesystem::remove(file);

    Prefs prefs(file);
    EXPECT_EQ(prefs.recovery(), PrefsRecovery::FromBackup) << c.what;
    EXPECT_EQ(prefs.GetInt("level"), 7) << c.what;
    EXPECT_EQ(prefs.GetString("name"), "ACE") << c.what;
    if (c.damaged) {
      auto files = FilesIn(dir.path());
      // Sorted, these are prefs.json, prefs.json.bak and the prefs.json.corrupt- file, which puts
      // the damaged text at index 2. A deleted store leaves nothing to move aside, so that case
      // skips this.
      ASSERT_EQ(files.size(), 3u) << c.what;
      EXPECT_EQ(ReadFile(dir / files[2].string()), *c.damaged) << files[2];
    }
    // The store was rewritten from the copy: the next start finds it whole.
    Prefs again(file);
    EXPECT_EQ(again.recovery(), PrefsRecovery::None) << c.what;
    EXPECT_EQ(again.GetInt("level"), 7) << c.what;
  }
}

TEST(PrefsTest, WithItsCopyDamagedTooTheStoreStartsEmptyAndSaysSo) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  EXPECT_EQ(Prefs(file).recovery(), PrefsRecovery::None) << "a first run has nothing to recover";
  Prefs(file).SetInt("level", 7);
  WriteFile(file, "{\"level\"");
  WriteFile(dir / "prefs.json.bak", "");

  Prefs prefs(file);
  // Lost sets this apart from a first run, which also starts empty but reports None.
  EXPECT_EQ(prefs.recovery(), PrefsRecovery::Lost);
  EXPECT_FALSE(prefs.HasKey("level"));
  // Both damaged files were renamed, and no fresh store is written until the next SetInt.
  for (auto& name : FilesIn(dir.path())) EXPECT_NE(name.string().find(".corrupt-"), std::string::npos) << name;
  prefs.SetInt("level", 1);
  Prefs again(file);
  EXPECT_EQ(again.recovery(), PrefsRecovery::None);
  EXPECT_EQ(again.GetInt("level"), 1);
}

TEST(PrefsTest, MalformedEntriesAreDroppedAndTheRestKept) {
  TempDir dir;
  const auto file = dir / "prefs.json";
  // Entries are judged one by one. An int must be whole and fit: 2.5 and 9999999999 (above
  // 2147483647) are dropped. A float may be written as a whole number, so 1 is kept, but 1e300 is
  // beyond the float range. An entry whose value doesn't match its type, whose type is unknown, or
  // which isn't an object is dropped too.
  WriteFile(file, R"({
    "good": {"type": "int", "value": 3},
    "fraction": {"type": "int", "value": 2.5},
    "huge": {"type": "int", "value": 9999999999},
    "wrongType": {"type": "string", "value": 4},
    "unknownType": {"type": "bool", "value": true},
    "bare": 7,
    "vol": {"type": "float", "value": 1},
    "overflow": {"type": "float", "value": 1e300}
  })");
  Prefs prefs(file);
  EXPECT_EQ(prefs.GetInt("good"), 3);
  EXPECT_EQ(prefs.GetFloat("vol"), 1.f);
  for (const char* key : {"fraction", "huge", "wrongType", "unknownType", "bare", "overflow"})
    EXPECT_FALSE(prefs.HasKey(key)) << key;
}

}  // namespace
}  // namespace SnapOpen::engine
