// The catalogue: the currencies, the statistics and the items players can own or
// buy. A container item carries a drop table: a weight per rarity, and the items it
// can hold. Read from the JSON document that `admin catalog load` stores.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace SnapOpen::server {

struct DropTable {
  std::vector<std::pair<std::string, std::int64_t>> rarityWeights;
  std::vector<std::string> itemIds;
};

struct CatalogItem {
  std::string itemId;
  std::string itemClass;
  std::string rarity;  // empty for items without one
  std::map<std::string, std::int64_t> prices;
  std::optional<DropTable> dropTable;
};

class Catalog {
 public:
  // Throws std::invalid_argument naming the first problem found.
  static Catalog Parse(const std::string& document);

  const CatalogItem* Find(const std::string& itemId) const;
  bool HasCurrency(const std::string& code) const;
  bool HasStatistic(const std::string& name) const;
  const std::vector<std::string>& Currencies() const { return currencies_; }
  const std::vector<std::string>& Statistics() const { return statistics_; }
  const std::vector<CatalogItem>& Items() const { return items_; }

  // One item of the container's drop table: a rarity chosen by weight among those
  // the table holds items of, then one of its items of that rarity, all equally likely.
  // `below(n)` returns a uniform number in [0, n).
  const CatalogItem& Roll(const CatalogItem& container, const std::function<std::uint64_t(std::uint64_t)>& below) const;

 private:
  std::vector<std::string> currencies_;
  std::vector<std::string> statistics_;
  std::vector<CatalogItem> items_;
  std::map<std::string, std::size_t> index_;
};

}  // namespace SnapOpen::server
