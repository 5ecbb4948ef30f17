/*
 * Turns the JSON catalogue into checked items and answers lookups on them. Load reads the file,
 * FromJson parses it and converts each entry through ReadHat, and the constructor then checks the
 * rules that need the whole list. Lookups by name try the exact id, then looser readings, and end
 * at the hat in position 1, which the constructor has made sure exists.
 */
#include "hats/HatDatabase.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "hats/HatModels.h"
#include "platform/core/Random.h"

namespace SnapOpen {

namespace {

using nlohmann::json;

// Accepts ASCII digits alone. Empty text is refused, so "rocket_hat_" carries no level.
bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The pieces are views into `name`, which must outlive them. Empty pieces are kept: "a__b" gives
// "a", "" and "b", and text without an underscore gives itself as one piece.
std::vector<std::string_view> SplitUnderscores(std::string_view name) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = name.find('_', start)) != std::string_view::npos; start = at + 1)
    pieces.push_back(name.substr(start, at - start));
  pieces.push_back(name.substr(start));
  return pieces;
}

// Reads one catalogue entry; `where` prefixes every complaint.
HatItem ReadHat(const json& entry, const std::string& where) {
  if (!entry.is_object()) throw HatCatalogueError(where + ": each hat must be an object");
  static const std::set<std::string, std::less<>> known{"id",    "formerIds", "displayName", "description",
                                                        "rarity", "model",     "eventHat",    "animated"};
  // Refusing unknown fields catches a misspelt optional one, such as "eventhat", which would
  // otherwise pass as absent and leave the flag false.
  for (const auto& [key, value] : entry.items())
    if (!known.contains(key)) throw HatCatalogueError(where + ": unknown field \"" + key + "\"");

  // For required fields. An empty string passes here; an empty id is refused later by the
  // constructor.
  auto text = [&](const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
      throw HatCatalogueError(where + ": \"" + key + "\" must be a string");
    return it->get<std::string>();
  };
  // For optional fields: absent means false, but a value such as 1 or "true" is an error, not
  // converted.
  auto flag = [&](const char* key) {
    auto it = entry.find(key);
    if (it == entry.end()) return false;
    if (!it->is_boolean()) throw HatCatalogueError(where + ": \"" + key + "\" must be true or false");
    return it->get<bool>();
  };

  HatItem hat;
  hat.id = text("id");
  // Only the types are checked here. Empty or repeated former ids are left to the constructor,
  // which sees all the hats together.
  if (auto it = entry.find("formerIds"); it != entry.end()) {
    if (!it->is_array()) throw HatCatalogueError(where + ": \"formerIds\" must be a list of strings");
    for (const auto& former : *it) {
      if (!former.is_string()) throw HatCatalogueError(where + ": \"formerIds\" must be a list of strings");
      hat.formerIds.push_back(former.get<std::string>());
    }
  }
  hat.displayName = text("displayName");
  hat.description = text("description");
  const std::string rarity = text("rarity");
  auto parsed = ParseItemRarity(rarity);
  if (!parsed) throw HatCatalogueError(where + ": rarity \"" + rarity + "\" is not Basic, Rare or Gold");
  hat.rarity = *parsed;
  hat.model = text("model");
  hat.eventHat = flag("eventHat");
  hat.animated = flag("animated");
  return hat;
}

}  // namespace

HatDatabase::HatDatabase(std::vector<HatItem> hats) : hatList_(std::move(hats)) {
  // The size is tested first, so that reading position 1 is valid.
  if (hatList_.size() < 2 || hatList_[1].id != kClassicId)
    throw HatCatalogueError("the catalogue needs \"classic_hat\" at position 1 (the second hat)");
  // Ids and former ids share one set, so a former id can't equal any hat's current id, its own
  // included. The views point into hatList_, which doesn't change during the loop.
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < hatList_.size(); ++i) {
    const HatItem& hat = hatList_[i];
    const std::string where = "hat " + std::to_string(i) + " (\"" + hat.id + "\")";
    if (hat.id.empty()) throw HatCatalogueError("hat " + std::to_string(i) + " has no id");
    if (!IsConventionalId(hat.id))
      throw HatCatalogueError(where + ": the id must be a name of letters and digits followed by \"_hat\"");
    if (!seen.insert(hat.id).second) throw HatCatalogueError(where + ": the id is used twice");
    for (const std::string& former : hat.formerIds)
      if (former.empty() || !seen.insert(former).second)
        throw HatCatalogueError(where + ": the former id \"" + former + "\" is empty or used twice");
    if (!HatModels::Has(hat.model)) throw HatCatalogueError(where + ": no model is drawn as \"" + hat.model + "\"");
  }
}

HatDatabase HatDatabase::FromJson(std::string_view text, const std::string& origin) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw HatCatalogueError(origin + ": not valid JSON (" + e.what() + ")");
  }
  // A root that isn't an object takes end(), and so gives the same error as a missing "hats".
  auto list = root.is_object() ? root.find("hats") : root.end();
  if (list == root.end() || !list->is_array())
    throw HatCatalogueError(origin + ": expected an object with a \"hats\" array");

  std::vector<HatItem> hats;
  for (std::size_t i = 0; i < list->size(); ++i)
    hats.push_back(ReadHat((*list)[i], origin + ": hat " + std::to_string(i)));
  // The constructor knows positions but not where the text came from, so the origin is added here.
  // ReadHat runs outside this block because its messages already carry it.
  try {
    return HatDatabase(std::move(hats));
  } catch (const HatCatalogueError& e) {
    throw HatCatalogueError(origin + ": " + e.what());
  }
}

std::shared_ptr<HatDatabase> HatDatabase::Load(const std::filesystem::path& assetsDir) {
  const std::filesystem::path path = assetsDir / kFileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw HatCatalogueError(path.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return std::make_shared<HatDatabase>(FromJson(text.str(), path.string()));
}

bool HatDatabase::IsConventionalId(std::string_view id) {
  constexpr std::string_view kSuffix = "_hat";
  // The <= also refuses a bare "_hat", which has no name in front.
  if (id.size() <= kSuffix.size() || !id.ends_with(kSuffix)) return false;
  const std::string_view name = id.substr(0, id.size() - kSuffix.size());
  // An underscore inside the name fails here, so "golden_crown_hat" is not conventional.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// Splits "rocket_hat_2" into "rocket_hat" and 2, while "rocket_hat" gives nothing because "hat"
// isn't a number. The returned hatId is a view into `id` and is valid only as long as that text.
std::optional<HatDatabase::LevelledId> HatDatabase::SplitLevel(std::string_view id) {
  const auto last = id.rfind('_');
  if (last == std::string_view::npos) return std::nullopt;
  const std::string_view digits = id.substr(last + 1);
  if (!IsDigits(digits)) return std::nullopt;
  int level = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
  // A number too large for int gives no level instead of a wrong one.
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return LevelledId{id.substr(0, last), level};
}

// Stricter than SplitLevel: "golden_crown_hat_2" splits there but is refused here, because its hat
// id has an underscore in the name.
std::optional<HatDatabase::LevelledId> HatDatabase::ParseLevelledId(std::string_view id) {
  auto levelled = SplitLevel(id);
  if (!levelled || !IsConventionalId(levelled->hatId)) return std::nullopt;
  return levelled;
}

// A negative number becomes a huge index in the cast, so at() throws for it as well.
HatItem& HatDatabase::GetHatItem(int hatNum) { return hatList_.at(static_cast<std::size_t>(hatNum)); }

HatItem& HatDatabase::GetHatItem(std::string_view hatName) {
  if (HatItem* exact = Find(hatName)) return *exact;
  // A levelled former id ("golden_crown_hat_2") still finds its hat.
  if (const auto levelled = SplitLevel(hatName))
    if (HatItem* hat = Find(levelled->hatId)) return *hat;
  const auto pieces = SplitUnderscores(hatName);
  // An unknown "rocket_hat" has just two pieces and goes straight to the classic hat. An unknown
  // "rocket_x_y" has three, so "rocket_hat" is tried first.
  if (pieces.size() >= 3)
    if (HatItem* named = Find(std::string(pieces.front()) + "_hat")) return *named;
  return GetClassic();
}

HatItem& HatDatabase::GetHatItem(const char* hatName) {
  // Null is tested first because a string_view can't be built from it.
  return hatName ? GetHatItem(std::string_view(hatName)) : GetClassic();
}

HatItem& HatDatabase::GetHatItem(const std::optional<std::string>& hatName) {
  return hatName ? GetHatItem(std::string_view(*hatName)) : GetClassic();
}

HatItem& HatDatabase::GetRandom() {
  // The bound passed is the list's size, so the index stays in the list only as long as Range
  // excludes its upper end.
  return hatList_[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(hatList_.size())))];
}

// A linear search over ids and former ids. The constructor keeps these unique across the list, so
// at most one hat matches and the order of the search doesn't matter.
HatItem* HatDatabase::Find(std::string_view id) {
  auto it = std::find_if(hatList_.begin(), hatList_.end(), [&](const HatItem& h) {
    return h.id == id || std::find(h.formerIds.begin(), h.formerIds.end(), id) != h.formerIds.end();
  });
  return it == hatList_.end() ? nullptr : &*it;
}

}  // namespace SnapOpen
