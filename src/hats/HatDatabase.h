// The hat catalogue: every hat the game knows, in a fixed order, with "classic_hat" at
// position 1. Loaded once from assets/hats.json and shared by the whole game; entries
// are never added or removed, and only their rarity changes (in memory) at run time.
//
// Every id is a name without underscores followed by "_hat", so the battle pass's
// levelled ids ("rocket_hat_2") can be read back. A hat renamed to follow that keeps
// its old ids as `formerIds`, found like its id, so saves that own it keep it.
// Lookups accept the levelled ids and fall back to the classic hat for anything
// unknown, empty or missing, silently.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hats/HatItem.h"

namespace SnapOpen {

// A catalogue file that cannot be read or breaks the catalogue's rules.
class HatCatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HatDatabase {
 public:
  static constexpr std::string_view kClassicId = "classic_hat";
  static constexpr std::string_view kFileName = "hats.json";

  // "name_hat" with a name of letters and digits.
  static bool IsConventionalId(std::string_view id);

  // A battle-pass tier's item id "name_hat_N": the hat "name_hat" at level N.
  struct LevelledId {
    std::string_view hatId;
    int level = 0;
  };
  // None unless the id has exactly that form (a conventional hat id, '_', digits).
  static std::optional<LevelledId> ParseLevelledId(std::string_view id);

  // Throws HatCatalogueError unless there are at least two hats, "classic_hat" is at
  // position 1, every id is "name_hat", ids and former ids are unique and every model
  // is one HatModels draws.
  explicit HatDatabase(std::vector<HatItem> hats);
  // Hats are compared by identity, so the catalogue is never copied.
  HatDatabase(const HatDatabase&) = delete;
  HatDatabase& operator=(const HatDatabase&) = delete;
  HatDatabase(HatDatabase&&) = default;  // items keep their addresses
  HatDatabase& operator=(HatDatabase&&) = default;

  // `origin` names the text in error messages (a file path).
  static HatDatabase FromJson(std::string_view text, const std::string& origin = std::string(kFileName));
  // assets/hats.json from the given assets folder.
  static std::shared_ptr<HatDatabase> Load(const std::filesystem::path& assetsDir);

  const std::vector<HatItem>& hatList() const { return hatList_; }
  std::size_t size() const { return hatList_.size(); }

  // The hat at a position of the list (std::out_of_range outside it).
  HatItem& GetHatItem(int hatNum);
  // The hat of that id or former id (exact, case-sensitive). An id that is not in the
  // list is read as levelled ("x_hat_2" is "x_hat", ParseLevelledId); failing that, one
  // of three or more underscore-separated pieces names the hat by its first piece
  // ("a_b_c" is "a_hat"). No match, or no id at all, gives the classic hat.
  HatItem& GetHatItem(std::string_view hatName);
  HatItem& GetHatItem(const std::string& hatName) { return GetHatItem(std::string_view(hatName)); }
  HatItem& GetHatItem(const char* hatName);
  HatItem& GetHatItem(const std::optional<std::string>& hatName);
  // Uniform over the whole list, classic included, from the engine's global generator.
  HatItem& GetRandom();
  HatItem& GetClassic() { return hatList_.at(1); }

 private:
  std::vector<HatItem> hatList_;

  HatItem* Find(std::string_view id);
  // Any id ending in '_' and digits, split there; ParseLevelledId also checks the hat id.
  static std::optional<LevelledId> SplitLevel(std::string_view id);
};

}  // namespace SnapOpen
