// This machine as the game's services see it: a lasting identifier, the browser and
// the user's pictures folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace SnapOpen::engine {

class Prefs;

class Device {
 public:
  Device() = delete;

  // The key of the identifier's second copy in the prefs store.
  static constexpr std::string_view kPrefsKey = "deviceId";

  // A random 128-bit identifier in 32 lowercase hex digits, made once and kept twice:
  // in the file "device-id" in `dataDir` and in `prefs`. It names the player's account
  // on the backend, so when one copy is damaged or lost it comes back from the other
  // (which is rewritten); only with both gone is a new one made. The same one on every
  // later call. Throws std::runtime_error when it can neither be read nor stored.
  static std::string UniqueIdentifier(const std::filesystem::path& dataDir, Prefs& prefs);

  // `size` bytes from the system's random source. Throws std::runtime_error without one.
  static void RandomBytes(unsigned char* out, std::size_t size);

  // Whether `url` is an http or https link with no blanks or control characters.
  static bool IsWebLink(std::string_view url);

  // Opens an http or https link in the system browser without waiting for it. Returns
  // false for any other link or when the browser could not be started.
  static bool OpenUrl(std::string_view url);
  // The system's link opener started on an http or https link and not waited for: its
  // process id; none for any other link or when it could not be started.
  static std::optional<int> StartOpeningUrl(std::string_view url);
  // How a helper that StartOpeningUrl started ended (its exit status, 0 for success),
  // once it has; none while it runs. It is reaped then.
  static std::optional<int> HelperExit(int pid);
  // A helper still running is reaped by a thread of its own when it ends.
  static void ReapInBackground(int pid);

  // Hands a picture just saved in PicturesDir (or the data folder) to the user: in the
  // browser it is offered as a download; natively the file in the folder is all.
  static void OfferPicture(const std::filesystem::path& file);

  // The user's pictures folder as `xdg-user-dir PICTURES` names it, when that is an
  // existing folder other than the home folder (what the tool answers when none is set).
  static std::optional<std::filesystem::path> PicturesDir();
};

}  // namespace SnapOpen::engine
