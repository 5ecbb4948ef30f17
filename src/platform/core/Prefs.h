// The local key-value store: an int, a float or a string per key, kept in one JSON file
// in the data folder.
//
// Every change is written through at once and atomically, so a crash or power loss
// keeps the last complete state; a write that fails is logged and the value is kept
// for this run. Each write also leaves the same contents in `<name>.bak`, the last
// good copy. A value is read back only as the type it was stored with: GetInt on a
// string key gives the default.
//
// A store file that cannot be read is moved aside to `<name>.corrupt-<time>`; the
// store then starts from the last good copy, or empty when that is unreadable too.
// recovery() says which, so the player can be told.
//
// The game holds one as an engine service: `engine.AddService<Prefs>(dataDir / "prefs.json")`.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/EngineService.h"

namespace SnapOpen::engine {

enum class PrefType { None, Int, Float, String };

// What loading found: the store as it was, restored from its last good copy, or lost.
enum class PrefsRecovery { None, FromBackup, Lost };

class Prefs : public EngineService {
 public:
  using Value = std::variant<int, float, std::string>;

  explicit Prefs(std::filesystem::path file);

  void SetInt(std::string_view key, int value);
  int GetInt(std::string_view key, int defaultValue = 0) const;
  // Not-a-number and infinities are not stored: the file holds finite numbers only.
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  bool HasKey(std::string_view key) const;
  // The type the key was stored with; None when it is not stored.
  PrefType TypeOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& backupFile() const { return backup_; }
  PrefsRecovery recovery() const { return recovery_; }

 private:
  std::filesystem::path file_;
  std::filesystem::path backup_;
  PrefsRecovery recovery_ = PrefsRecovery::None;
  std::map<std::string, Value, std::less<>> values_;

  void Load();
  void Set(std::string_view key, Value value);
  void Save() const;
  template <class T>
  const T* Find(std::string_view key) const;
};

}  // namespace SnapOpen::engine
