/*
 * Checks where the game keeps its data, how the device identifier survives damage, and how links
 * are handed to the desktop. The tests work on real files in temporary folders and change
 * environment variables only through scoped helpers. The identifier is stored twice, in a file and
 * in the prefs, and most of its tests spoil one or both copies and then ask for it again. The link
 * tests look at the result and at what a fake opener received.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/core/Device.h"
#include "platform/core/Paths.h"
#include "platform/core/Prefs.h"
#include "platform/core/ScopedEnv.h"
#include "platform/core/TempDir.h"

namespace SnapOpen::engine {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PathsTest, DataDirPrefersOverrideThenXdgThenHome) {
  TempDir dir;
  // Named strings, since the cases below keep bare pointers into them.
  const std::string home = (dir / "home").string();
  const std::string xdg = (dir / "xdg").string();
  struct Case {
    const char* xdg;
    std::filesystem::path override;
    std::filesystem::path expected;
  } cases[] = {
      {xdg.c_str(), dir / "chosen/deep", dir / "chosen/deep"},
      {xdg.c_str(), {}, dir / "xdg/snapopen"},
      {"", {}, dir / "home/.local/share/snapopen"},
      {"relative/data", {}, dir / "home/.local/share/snapopen"},  // ignored, as the XDG rules say
      {nullptr, {}, dir / "home/.local/share/snapopen"},
  };
  ScopedEnv homeEnv("HOME", home.c_str());
  for (const auto& c : cases) {
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(Paths::DataDir(c.override), c.expected) << (c.xdg ? c.xdg : "(unset)");
    // DataDir creates the folder it returns, including missing parents such as "chosen".
    EXPECT_TRUE(std::filesystem::is_directory(c.expected));
  }
}

// Two ways to fail: the path is itself a regular file, or one of its parents is.
TEST(PathsTest, DataDirThatCannotBeAFolderThrows) {
  TempDir dir;
  std::ofstream(dir / "file") << "x";
  EXPECT_THROW(Paths::DataDir(dir / "file"), std::runtime_error);
  EXPECT_THROW(Paths::DataDir(dir / "file/below"), std::runtime_error);
}

TEST(DeviceTest, IdentifierIsMadeOnceAndKeptInItsFileAndInThePrefs) {
  TempDir dir;
  Prefs prefs(dir / "prefs.json");
  const std::string id = Device::UniqueIdentifier(dir.path(), prefs);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(Device::UniqueIdentifier(dir.path(), prefs), id);
  EXPECT_EQ(ReadFile(dir / "device-id"), id + "\n");
  // A new Prefs on the same path shows that the identifier reached the disk and not just the first
  // object's memory.
  EXPECT_EQ(Prefs(dir / "prefs.json").GetString(Device::kPrefsKey), id);

  TempDir other;
  Prefs otherPrefs(other / "prefs.json");
  // A fresh folder and fresh prefs give another identifier, so it is not derived from the machine
  // alone.
  EXPECT_NE(Device::UniqueIdentifier(other.path(), otherPrefs), id);
}

// The identifier names the player's account: one damaged copy must not lose it.
TEST(DeviceTest, ADamagedOrLostCopyComesBackFromTheOther) {
  // Each case spoils one copy and leaves the other whole. "Cut short" holds 31 valid digits
  // instead of 32, so checking the characters without the length would accept it.
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> damage;
  } cases[] = {
      {"empty file", [](const TempDir& d) { std::ofstream(d / "device-id"); }},
      {"garbled file", [](const TempDir& d) { std::ofstream(d / "device-id") << "not-an-id"; }},
      {"cut short", [](const TempDir& d) { std::ofstream(d / "device-id") << "0123456789abcdef0123456789abcde"; }},
      {"file gone", [](const TempDir& d) { std::filesystem::remove(d / "device-id"); }},
      {"copy garbled", [](const TempDir& d) { Prefs(d / "prefs.json").SetString(Device::kPrefsKey, "x"); }},
      {"copy gone", [](const TempDir& d) { Prefs(d / "prefs.json").DeleteKey(Device::kPrefsKey); }},
      {"prefs gone",
       [](const TempDir& d) {
         std::filesystem::remove(d / "prefs.json");
         // The backup goes too, so that only the identifier file is left to restore from.
         std::filesystem::remove(d / "prefs.json.bak");
       }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The first Prefs lives only inside this lambda, so the damage is done to files that no open
    // object still holds, and the Prefs made afterwards loads the damaged state.
    const std::string id = [&] {
      Prefs prefs(dir / "prefs.json");
      return Device::UniqueIdentifier(dir.path(), prefs);
    }();
    c.damage(dir);
    Prefs prefs(dir / "prefs.json");
    EXPECT_EQ(Device::UniqueIdentifier(dir.path(), prefs), id) << c.what;
    // Returning the right identifier is not enough: both copies must be whole again, ready for the
    // next loss.
    EXPECT_EQ(ReadFile(dir / "device-id"), id + "\n") << c.what;
    EXPECT_EQ(Prefs(dir / "prefs.json").GetString(Device::kPrefsKey), id) << c.what;
  }
}

// The same bad value goes into both copies, so their agreement alone must not make it valid. The
// upper-case one has the right length and is still refused.
TEST(DeviceTest, WithBothCopiesDamagedANewIdentifierIsMade) {
  for (const char* stored :
       {"", "not-an-id", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde"}) {
    TempDir dir;
    std::ofstream(dir / "device-id") << stored;
    Prefs prefs(dir / "prefs.json");
    prefs.SetString(Device::kPrefsKey, stored);
    const std::string id = Device::UniqueIdentifier(dir.path(), prefs);
    EXPECT_NE(id, stored);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Device::UniqueIdentifier(dir.path(), prefs), id);
    EXPECT_EQ(prefs.GetString(Device::kPrefsKey), id);
  }
}

TEST(DeviceTest, OpenUrlRefusesAnythingButWebLinks) {
  // Covers other schemes, a web scheme with no host, a leading dash that a command could take for
  // an option, and a space or newline inside an otherwise good link.
  for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "http://",
                          "-http://example.com", "https://exa mple.com", "https://example.com/\n--help",
                          "mailto:someone@example.com"})
    EXPECT_FALSE(Device::OpenUrl(url)) << url;
}

// A stand-in xdg-open records the arguments it gets, so the link must arrive as one
// argument, byte for byte, with nothing interpreted by a shell.
TEST(DeviceTest, OpenUrlPassesTheLinkAsOneArgument) {
  TempDir dir;
  const auto log = dir / "args";
  const auto fake = dir / "xdg-open";
  // The script prints the argument count and then each argument, with a bar after each. It writes
  // to a side file and renames it, so the loop below cannot find a half-written log.
  std::ofstream(fake) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << log.string() << ".part'\nmv '"
                      << log.string() << ".part' '" << log.string() << "'\n";
  ::chmod(fake.c_str(), 0755);
  // The fake comes first in the search path; the system folders stay because the script itself
  // needs mv.
  ScopedEnv path("PATH", (dir.path().string() + ":/usr/bin:/bin").c_str());

  // The upper-case scheme must be accepted. A shell that interpreted the link would run the touch
  // and leave a file named pwned.
  const std::string url = "HTTPS://example.com/share?a=1&b=$(touch${IFS}pwned);`id`&c='q'";
  ASSERT_TRUE(Device::OpenUrl(url));
  // Waits up to 500 times 10 ms, five seconds, as the opener may still be running when OpenUrl
  // returns. After a timeout the log reads as empty and the comparison fails.
  for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i) ::usleep(10000);
  EXPECT_EQ(ReadFile(log), "1|" + url + "|");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

}  // namespace
}  // namespace SnapOpen::engine
