/*
 * Serves reads and writes of player data through the transaction it is handed and answers in JSON.
 * The two writing calls, UpdateUserData and AddEvents, check every entry of the body before they
 * store the first one. Saved level counters take a detour through CheckedLevels, which lets the
 * allowance limit how far they rise. Calls that take a statistic's name check it against the
 * catalog first, so an unknown name is an error and not an empty result.
 */
#include "api/PlayerDataService.h"

#include "api/ApiError.h"
#include "api/JsonInput.h"

#include <algorithm>
#include <optional>

namespace SnapOpen::server {

namespace {

// Starts from an explicit object so that a player without data gets {} and not null; BoardJson
// does the same with an array.
nlohmann::json UserDataJson(const std::map<std::string, std::string>& data) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : data) out[key] = {{"value", value}};
  return out;
}

nlohmann::json BoardJson(const std::vector<LeaderboardRecord>& rows) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& row : rows)
    out.push_back({{"displayName", row.displayName ? nlohmann::json(*row.displayName) : nlohmann::json(nullptr)},
                   {"position", row.position},
                   {"value", row.value},
                   {"playerId", row.playerId}});
  return out;
}

constexpr const char* kLevelsKey = "currentLevels";

// The counters of a {"values": [...]} record; none for other text.
std::optional<std::vector<int>> Levels(const std::string& text) {
  // Parsing without exceptions gives a discarded value for bad text, which fails is_object and
  // ends as "none".
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("values") || !json["values"].is_array()) return std::nullopt;
  std::vector<int> levels;
  for (const auto& value : json["values"]) {
    // One entry that is no integer rejects the whole record; skipping it would shift the later
    // counters to other modes.
    if (!value.is_number_integer()) return std::nullopt;
    // Clamped as 64 bits before narrowing to int: 5000000000 becomes 1000000 and -3 becomes 0.
    levels.push_back(static_cast<int>(std::clamp<std::int64_t>(value.get<std::int64_t>(), 0, 1'000'000)));
  }
  return levels;
}

}  // namespace

// Returns the text to store for "currentLevels". When the allowance holds nothing back, the given
// text is kept as it came, with whatever other members it has; otherwise the record is rebuilt
// with "values" alone.
std::string PlayerDataService::CheckedLevels(StoreTransaction& tx, const std::string& playerId,
                                             const std::string& given) {
  const auto wanted = Levels(given);
  // Text that is no level record unlocks nothing: the game and the claims read it as level 1.
  if (!wanted) return given;
  const auto data = tx.UserData(playerId);
  const auto stored = data.find(kLevelsKey);
  // A missing or unreadable stored record gives an empty list of counters as the starting point.
  const auto from = stored == data.end() ? std::nullopt : Levels(stored->second);
  bool held = false;
  const auto levels = allowance_.RaiseLevels(tx, playerId, from.value_or(std::vector<int>{}), *wanted, held);
  return held ? nlohmann::json{{"values", levels}}.dump() : given;
}

void PlayerDataService::RequireStatistic(StoreTransaction& tx, const std::string& name) {
  if (!catalog_.Get(tx)->HasStatistic(name))
    throw ApiError::NotFound("statistic_not_found", "there is no statistic \"" + name + "\"");
}

nlohmann::json PlayerDataService::TitleData(StoreTransaction& tx) { return nlohmann::json(tx.TitleData()); }

nlohmann::json PlayerDataService::UserData(StoreTransaction& tx, const std::string& playerId) {
  return UserDataJson(tx.UserData(playerId));
}

// Applies a set of changes in two passes, check then write, so a bad entry late in the body is
// found before an earlier one is stored.
nlohmann::json PlayerDataService::UpdateUserData(StoreTransaction& tx, const std::string& playerId,
                                                 const nlohmann::json& body) {
  const auto& data = JsonInput::Object(body, "data");
  if (data.empty()) throw ApiError::BadRequest("\"data\" must name at least one key");
  for (const auto& [key, value] : data.items()) {
    if (!JsonInput::IsIdentifier(key, 64))
      throw ApiError::BadRequest("the user-data key \"" + key.substr(0, 64) +
                                 "\" must be 1 to 64 letters, digits, _ . or -");
    if (!value.is_string() && !value.is_null())
      throw ApiError::BadRequest("the value of \"" + key + "\" must be a string (or null to remove the key)");
    // The limit counts bytes, not characters: one accented letter in UTF-8 takes two or more.
    if (value.is_string() && value.get_ref<const std::string&>().size() > settings_.maxUserDataValueBytes)
      throw ApiError::BadRequest("the value of \"" + key + "\" is longer than " +
                                 std::to_string(settings_.maxUserDataValueBytes) + " bytes");
  }
  const std::int64_t now = clock_();
  for (const auto& [key, value] : data.items()) {
    // Null removes the key. Level counters must not be written by the plain branch, since the
    // reward event claims trust the stored value as the player's progress.
    if (value.is_null()) tx.DeleteUserData(playerId, key);
    else if (key == kLevelsKey) tx.SetUserData(playerId, key, CheckedLevels(tx, playerId, value.get<std::string>()), now);
    else tx.SetUserData(playerId, key, value.get<std::string>(), now);
  }
  // Counted after the changes, so a player at the limit can remove one key and add another in the
  // same call. The refusal follows the writes and relies on the caller to drop the transaction.
  auto stored = tx.UserData(playerId);
  if (stored.size() > settings_.maxUserDataKeys)
    throw ApiError::Rule("too_many_keys", "a player may keep at most " + std::to_string(settings_.maxUserDataKeys) +
                                              " user-data keys; remove some first");
  return UserDataJson(stored);
}

// Without names the answer is sorted by name, as the map is; with names it follows the order
// asked, and a name given twice is answered twice.
nlohmann::json PlayerDataService::Statistics(StoreTransaction& tx, const std::string& playerId,
                                             const std::vector<std::string>& names) {
  std::map<std::string, std::int64_t> values;
  for (const auto& stat : tx.Statistics(playerId)) values[stat.name] = stat.value;
  nlohmann::json out = nlohmann::json::array();
  if (names.empty()) {
    for (const auto& [name, value] : values) out.push_back({{"name", name}, {"value", value}});
    return out;
  }
  for (const auto& name : names) {
    RequireStatistic(tx, name);
    // A statistic that exists but that this player has no value for reads as 0.
    out.push_back({{"name", name}, {"value", values.count(name) ? values[name] : 0}});
  }
  return out;
}

nlohmann::json PlayerDataService::Leaderboard(StoreTransaction& tx, const std::string& statistic,
                                              std::int64_t start, std::int64_t max) {
  RequireStatistic(tx, statistic);
  return BoardJson(tx.Leaderboard(statistic, start, max));
}

nlohmann::json PlayerDataService::LeaderboardAround(StoreTransaction& tx, const std::string& statistic,
                                                    const std::string& playerId, std::int64_t max) {
  RequireStatistic(tx, statistic);
  const std::int64_t size = tx.LeaderboardSize(statistic);
  // A player not on the board yet stands below its last entry.
  const std::int64_t position = tx.Position(statistic, playerId).value_or(size);
  // Centres the window on the player, then moves it up near the end so that it stays full. With
  // max 10 and 100 entries, position 50 starts at 46 and position 98 at 90 instead of 94. A board
  // shorter than max makes size - max negative, and the outer max turns that into 0.
  const std::int64_t start = std::max<std::int64_t>(0, std::min(position - (max - 1) / 2, size - max));
  return BoardJson(tx.Leaderboard(statistic, start, max));
}

std::string PlayerDataService::EventParams(const nlohmann::json& event, const std::string& name) const {
  const auto params = event.find("params");
  // Absent and null params are both stored as an empty object, so the stored text is an object in
  // every case.
  if (params == event.end() || params->is_null()) return "{}";
  const std::string where = "the \"params\" of event \"" + name + "\"";
  if (!params->is_object()) throw ApiError::BadRequest(where + " must be an object");
  if (params->size() > settings_.maxEventParams)
    throw ApiError::BadRequest(where + " hold " + std::to_string(params->size()) + " entries; at most " +
                               std::to_string(settings_.maxEventParams) + " are allowed");
  for (const auto& [key, value] : params->items()) {
    if (key.empty() || JsonInput::PrintableLength(key) < 0)
      throw ApiError::BadRequest(where + " have an empty name or one with control characters");
    if (value.is_object() || value.is_array())
      throw ApiError::BadRequest(where + " must be numbers, booleans or strings; \"" + key +
                                 "\" holds a nested object or array");
  }
  // The size is measured on the compact text that gets stored, so spaces in the client's body
  // don't count.
  std::string text = params->dump();
  if (text.size() > settings_.maxEventParamsBytes)
    throw ApiError::BadRequest(where + " take " + std::to_string(text.size()) + " bytes as JSON; at most " +
                               std::to_string(settings_.maxEventParamsBytes) + " are allowed");
  return text;
}

// Copies each checked event into `parsed` and writes only after the loop, which is what keeps a
// batch with one bad entry from being stored in part.
nlohmann::json PlayerDataService::AddEvents(StoreTransaction& tx, const std::string& playerId,
                                            const nlohmann::json& body) {
  const auto& events = JsonInput::Array(body, "events", 1, settings_.maxEventsPerCall);
  struct Event {
    std::string name, params;
    std::optional<std::string> time;
  };
  std::vector<Event> parsed;
  for (const auto& event : events) {
    if (!event.is_object()) throw ApiError::BadRequest("every entry of \"events\" must be an object");
    // Unknown members are refused, so a misspelt "params" is reported and not silently dropped.
    for (const auto& [key, value] : event.items())
      if (key != "name" && key != "params" && key != "time")
        throw ApiError::BadRequest("an event holds only \"name\", \"params\" and \"time\", not \"" +
                                   key.substr(0, 64) + "\"");
    Event e;
    e.name = JsonInput::String(event, "name", 64);
    if (JsonInput::PrintableLength(e.name) < 0) throw ApiError::BadRequest("an event name holds control characters");
    e.params = EventParams(event, e.name);
    const auto time = event.find("time");
    if (time != event.end() && !time->is_null()) {
      // The client's time is kept as text and not read as a date: a string stays as it is and the
      // number 1700000000 becomes "1700000000".
      if (time->is_string() && time->get_ref<const std::string&>().size() <= 64) e.time = time->get<std::string>();
      else if (time->is_number()) e.time = time->dump();
      else throw ApiError::BadRequest("the \"time\" of an event must be a short string or a number");
    }
    parsed.push_back(std::move(e));
  }
  // One server time for the batch, stored beside whatever time the client gave.
  const std::int64_t now = clock_();
  for (const auto& e : parsed) tx.AddEvent(playerId, e.name, e.params, e.time, now);
  return {{"stored", parsed.size()}};
}

}  // namespace SnapOpen::server
