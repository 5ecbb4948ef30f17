/*
 * Recognises web links by their prefix and characters, and keeps one identifier in two places.
 * UniqueIdentifier reads both copies first and ignores one that fails the format check, then takes
 * the file's, else the prefs store's, else a new one built from RandomBytes. The file's copy is
 * written over the store's, the store's over the file's, and a new one goes to both.
 */
#include "platform/core/Device.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <spdlog/spdlog.h>
#include <stdexcept>

#include "platform/core/AtomicFile.h"
#include "platform/core/Prefs.h"

namespace SnapOpen::engine {

namespace {

constexpr std::size_t kIdBytes = 16;

// Accepts just the form NewIdentifier makes, so a copy with capital digits counts as malformed.
bool IsIdentifier(std::string_view text) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return text.size() == kIdBytes * 2 && std::all_of(text.begin(), text.end(), hex);
}

std::string NewIdentifier() {
  std::array<unsigned char, kIdBytes> bytes{};
  Device::RandomBytes(bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xA7 becomes "a7", so 16 bytes give 32 digits.
    id += kHex[b >> 4];
    id += kHex[b & 0xF];
  }
  return id;
}

// Lowers only `text`, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char p, char c) { return p == std::tolower(static_cast<unsigned char>(c)); });
}

}  // namespace

bool Device::IsWebLink(std::string_view url) {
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

std::string Device::UniqueIdentifier(const std::filesystem::path& dataDir, Prefs& prefs) {
  const std::filesystem::path file = dataDir / "device-id";
  std::optional<std::string> inFile;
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
    prefs.SetString(kPrefsKey, *inFile);
    return *inFile;
  }
  if (inPrefs) {
    spdlog::warn("device identifier in {} is {}; restored it from the prefs store", file.string(),
                 fileFound ? "malformed" : "missing");
    // A failed write is only logged here, because the prefs store still holds the identifier.
    if (!AtomicFile::Write(file, *inPrefs + "\n")) spdlog::error("cannot restore {}", file.string());
    return *inPrefs;
  }
  if (fileFound) spdlog::warn("device identifier in {} is malformed and has no copy; making a new one", file.string());
  std::string id = NewIdentifier();
  // The file must take a new identifier before the prefs store does: on failure this throws and
  // neither an answer nor a second copy is left behind.
  if (!AtomicFile::Write(file, id + "\n"))
    throw std::runtime_error("cannot store the device identifier in " + file.string());
  prefs.SetString(kPrefsKey, id);
  return id;
}

}  // namespace SnapOpen::engine
