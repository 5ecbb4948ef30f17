/*
 * Keeps typed settings in memory and mirrors them to a JSON file with a backup beside it. Load
 * fills values_ from the main file, or from the backup when the main one is missing or unreadable,
 * and records in recovery_ if it had to fall back or lost both. Getters read memory alone, while
 * each real change rewrites the whole file through Save. Setting an equal value or deleting an
 * absent key therefore returns early and spares the write.
 */
#include "platform/core/Prefs.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <system_error>

#include "platform/core/AtomicFile.h"

namespace SnapOpen::engine {

namespace {

using nlohmann::json;

// If the name is already taken, as by a file set aside in the same second, -2 is added, then -3,
// so the earlier one is not overwritten.
std::filesystem::path CorruptPathFor(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path base = file;
  base += std::string(".corrupt-") + stamp;
  std::filesystem::path candidate = base;
  for (int n = 2; std::filesystem::exists(candidate); ++n) {
    candidate = base;
    candidate += "-" + std::to_string(n);
  }
  return candidate;
}

// One stored entry: {"type": "int" | "float" | "string", "value": ...}.
std::optional<Prefs::Value> Parse(const json& entry) {
  // Both keys are checked first because reading a missing key from a const json object is
  // undefined.
  if (!entry.is_object() || !entry.contains("type") || !entry.contains("value")) return std::nullopt;
  const json& type = entry["type"];
  const json& value = entry["value"];
  if (type == "int" && value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    // JSON integers can be wider than int: 3000000000 is over the maximum of 2147483647, so the
    // entry is refused instead of being cut down.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
  }
  // Whole numbers pass too, so a float stored as 2 reads back as 2.0.
  if (type == "float" && value.is_number()) {
    double v = value.get<double>();
    // Written as a negated comparison so that NaN fails it as well. A value such as 1e39 is beyond
    // the float range and is refused.
    if (!(std::abs(v) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(v);
  }
  if (type == "string" && value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

// A store file as found: missing, unreadable (doc empty) or a document.
struct StoreFile {
  bool exists = false;
  std::optional<json> doc;
};

StoreFile ReadStore(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  json doc;
  // With exceptions turned off, bad JSON gives a discarded value, and a failed read leaves doc
  // null. Neither is an object, so both end up as unreadable below.
  if (auto text = AtomicFile::Read(file)) doc = json::parse(*text, nullptr, false);
  if (!doc.is_object()) return {true, std::nullopt};
  return {true, std::move(doc)};
}

// Keeps an unreadable file for a look later, out of the way of the next write.
void MoveAside(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path aside = CorruptPathFor(file);
  std::filesystem::rename(file, aside, ec);
  if (ec)
    spdlog::error("prefs file {} is unreadable and could not be moved aside: {}", file.string(), ec.message());
  else
    spdlog::error("prefs file {} is unreadable; moved it to {}", file.string(), aside.string());
}

template <class Values>
void TakeEntries(const json& doc, const std::filesystem::path& file, Values& values) {
  // A malformed entry costs only itself; the rest of the document is still taken.
  for (auto& [key, entry] : doc.items()) {
    if (auto value = Parse(entry)) {
      values.emplace(key, std::move(*value));
    } else {
      spdlog::warn("prefs file {}: dropped malformed key \"{}\"", file.string(), key);
    }
  }
}

}  // namespace

// backup_ is built from file_, so file_ has to be declared before it in the class.
Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)), backup_(file_) {
  backup_ += ".bak";
  Load();
}

void Prefs::Load() {
  // Passed so that remove does not throw; its result is not looked at, since there is usually
  // nothing to delete.
  std::error_code ec;
  // A temporary file left by a crash mid-write never became the store.
  std::filesystem::remove(AtomicFile::TempPathFor(file_), ec);
  std::filesystem::remove(AtomicFile::TempPathFor(backup_), ec);

  StoreFile store = ReadStore(file_);
  // Any JSON object counts as a good store, even if some entries are dropped, so the backup is not
  // asked for single keys.
  if (store.doc) return TakeEntries(*store.doc, file_, values_);
  if (store.exists) MoveAside(file_);

  StoreFile backup = ReadStore(backup_);
  if (backup.doc) {
    TakeEntries(*backup.doc, file_, values_);
    recovery_ = PrefsRecovery::FromBackup;
    spdlog::error("prefs file {} is {}; restored the last good copy from {}", file_.string(),
                  store.exists ? "unreadable" : "missing", backup_.string());
    // Puts the main file back at once, so the next start finds it without needing the backup
    // again.
    Save();
    return;
  }
  if (!store.exists && !backup.exists) return;  // a first run
  // Reached when at least one of the two files exists but neither can be read.
  if (backup.exists) MoveAside(backup_);
  recovery_ = PrefsRecovery::Lost;
  spdlog::error("prefs file {} and its last good copy cannot be read; starting empty", file_.string());
}

void Prefs::Save() const {
  json doc = json::object();
  for (const auto& [key, value] : values_) {
    json& entry = doc[key];
    std::visit(
        [&entry](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The doubled braces make a JSON object, as a list of pairs that each begin with a
          // string is taken as keys and values. The type names must match those Parse accepts.
          if constexpr (std::is_same_v<T, int>)
            entry = {{"type", "int"}, {"value", v}};
          else if constexpr (std::is_same_v<T, float>)
            entry = {{"type", "float"}, {"value", v}};
          else
            entry = {{"type", "string"}, {"value", v}};
        },
        value);
  }
  // Invalid UTF-8 in a string is written as the replacement character, where the default handler
  // would throw. Memory keeps the original bytes until the next load.
  const std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
  // The copy follows only a store that was written whole, so it is always a good one.
  if (AtomicFile::Write(file_, text)) AtomicFile::Write(backup_, text);
}

void Prefs::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Variants are equal only if they hold the same type, so setting float 1.0 over int 1 is a
    // change and is saved.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  Save();
}

template <class T>
const T* Prefs::Find(std::string_view key) const {
  auto it = values_.find(key);
  // A key stored under another type gives null, not a conversion: GetInt on a stored float 2.0
  // returns the default.
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }

int Prefs::GetInt(std::string_view key, int defaultValue) const {
  const int* v = Find<int>(key);
  return v ? *v : defaultValue;
}

void Prefs::SetFloat(std::string_view key, float value) {
  // JSON has no NaN or infinity; the library would write null, which Parse drops on the next load.
  // The value stored before stays in place.
  if (!std::isfinite(value)) {
    spdlog::warn("prefs: not storing {} under \"{}\": the file holds finite numbers only", value, key);
    return;
  }
  Set(key, value);
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

void Prefs::SetString(std::string_view key, std::string value) { Set(key, std::move(value)); }

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* v = Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

PrefType Prefs::TypeOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return PrefType::None;
  // The cases depend on the order of alternatives in Prefs::Value: int, float, then string.
  switch (it->second.index()) {
    case 0:
      return PrefType::Int;
    case 1:
      return PrefType::Float;
    default:
      return PrefType::String;
  }
}

void Prefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Save();
}

void Prefs::DeleteAll() {
  if (values_.empty()) return;
  // The store is rewritten as an empty object, not removed, so the next Load accepts it and does
  // not turn to the backup.
  values_.clear();
  Save();
}

}  // namespace SnapOpen::engine
