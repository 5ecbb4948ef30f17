/*
 * Turns the catalogue's JSON text into a checked, indexed set of items and draws weighted prizes
 * from containers. Parse reads currencies and statistics, then items, then checks the drop tables
 * once all items are known, and throws on the first problem, so a caller gets a whole catalogue or
 * none. Roll depends on those checks: it expects some rarity with a weight above zero to have
 * items. Both use OfRarity, so they agree on which items a rarity can yield.
 */
#include "api/Catalog.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "api/JsonInput.h"

namespace SnapOpen::server {

namespace {

// A missing field is refused like one of the wrong type, while an empty list passes. Order and
// repeats are kept as written.
std::vector<std::string> Names(const nlohmann::json& document, const char* field) {
  std::vector<std::string> out;
  const auto it = document.find(field);
  if (it == document.end() || !it->is_array()) throw std::invalid_argument(std::string("\"") + field + "\" must be a list");
  for (const auto& name : *it) {
    if (!name.is_string() || !JsonInput::IsIdentifier(name.get<std::string>(), 64))
      throw std::invalid_argument(std::string("\"") + field + "\" holds a name that is not an identifier");
    out.push_back(name.get<std::string>());
  }
  return out;
}

// Keeps the table's order and repeats, so an id listed twice fills two slots and is twice as
// likely to be picked within its rarity. The pointers lead into the catalogue's own items and must
// not outlive it.
std::vector<const CatalogItem*> OfRarity(const Catalog& catalog, const DropTable& table, const std::string& rarity) {
  std::vector<const CatalogItem*> out;
  for (const auto& id : table.itemIds)
    if (const auto* item = catalog.Find(id); item && item->rarity == rarity) out.push_back(item);
  return out;
}

}  // namespace

Catalog Catalog::Parse(const std::string& document) {
  const auto json = nlohmann::json::parse(document, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw std::invalid_argument("the catalogue is not a JSON object");
  Catalog catalog;
  // Currencies must be read before the items, because each price is checked with HasCurrency.
  catalog.currencies_ = Names(json, "currencies");
  catalog.statistics_ = Names(json, "statistics");
  const auto items = json.find("items");
  if (items == json.end() || !items->is_array()) throw std::invalid_argument("\"items\" must be a list");

  for (const auto& entry : *items) {
    if (!entry.is_object()) throw std::invalid_argument("every item must be an object");
    CatalogItem item;
    item.itemId = entry.value("itemId", "");
    item.itemClass = entry.value("itemClass", "");
    if (!JsonInput::IsIdentifier(item.itemId, 64) || !JsonInput::IsIdentifier(item.itemClass, 64))
      throw std::invalid_argument("every item needs an \"itemId\" and an \"itemClass\" made of letters, digits, _ . -");
    const std::string where = " (item \"" + item.itemId + "\")";
    // The index is filled as items are read, so the second entry with the same id is the one
    // refused.
    if (catalog.index_.count(item.itemId)) throw std::invalid_argument("the item id appears twice" + where);
    if (entry.contains("rarity")) {
      if (!entry["rarity"].is_string()) throw std::invalid_argument("\"rarity\" must be a string" + where);
      item.rarity = entry["rarity"].get<std::string>();
    }
    // Prices are optional. An item without them loads with an empty map, and Purchase then answers
    // not_for_sale for it.
    if (entry.contains("prices")) {
      if (!entry["prices"].is_object()) throw std::invalid_argument("\"prices\" must be an object" + where);
      for (const auto& [currency, price] : entry["prices"].items()) {
        if (!catalog.HasCurrency(currency))
          throw std::invalid_argument("price in the unknown currency \"" + currency + "\"" + where);
        if (!price.is_number_integer() || price.get<std::int64_t>() <= 0)
          throw std::invalid_argument("prices must be positive integers" + where);
        item.prices[currency] = price.get<std::int64_t>();
      }
    }
    if (entry.contains("dropTable")) {
      const auto& table = entry["dropTable"];
      if (!table.is_object() || !table.contains("rarityWeights") || !table["rarityWeights"].is_object() ||
          !table.contains("itemIds") || !table["itemIds"].is_array())
        throw std::invalid_argument("\"dropTable\" needs \"rarityWeights\" and \"itemIds\"" + where);
      DropTable drops;
      for (const auto& [rarity, weight] : table["rarityWeights"].items()) {
        // Zero is allowed and switches a rarity off without removing it from the table.
        if (!weight.is_number_integer() || weight.get<std::int64_t>() < 0 || weight.get<std::int64_t>() > 1000000)
          throw std::invalid_argument("rarity weights must be integers from 0 to 1000000" + where);
        drops.rarityWeights.emplace_back(rarity, weight.get<std::int64_t>());
      }
      for (const auto& id : table["itemIds"]) {
        if (!id.is_string()) throw std::invalid_argument("drop-table ids must be strings" + where);
        drops.itemIds.push_back(id.get<std::string>());
      }
      item.dropTable = std::move(drops);
    }
    // Must run before the push: the current size is the position the item is about to take, and
    // the move empties its id. A position stays right when the vector grows, where a pointer would
    // not.
    catalog.index_[item.itemId] = catalog.items_.size();
    catalog.items_.push_back(std::move(item));
  }

  // A second pass, because a container may list items that come later in the document.
  for (const auto& item : catalog.items_) {
    if (!item.dropTable) continue;
    const std::string where = " (drop table of \"" + item.itemId + "\")";
    std::int64_t reachable = 0;
    for (const auto& id : item.dropTable->itemIds) {
      const auto* drop = catalog.Find(id);
      if (!drop) throw std::invalid_argument("unknown item \"" + id + "\"" + where);
      // Keeps opening to a single level: a drop is never something that would itself need opening.
      if (drop->dropTable) throw std::invalid_argument("a container cannot drop another container" + where);
    }
    // Counts just the weights that can be drawn. With Common 70 and Rare 30 but only Rare items
    // listed, this gives 30; with Common 70 alone it gives 0 and the table is refused, since Roll
    // would have nothing to draw from.
    for (const auto& [rarity, weight] : item.dropTable->rarityWeights)
      if (weight > 0 && !OfRarity(catalog, *item.dropTable, rarity).empty()) reachable += weight;
    if (reachable == 0) throw std::invalid_argument("no rarity with a weight above 0 has any item" + where);
  }
  return catalog;
}

// Gives null for an unknown id. The pointer is valid only as long as the catalogue is.
const CatalogItem* Catalog::Find(const std::string& itemId) const {
  const auto it = index_.find(itemId);
  return it == index_.end() ? nullptr : &items_[it->second];
}

bool Catalog::HasCurrency(const std::string& code) const {
  return std::find(currencies_.begin(), currencies_.end(), code) != currencies_.end();
}

bool Catalog::HasStatistic(const std::string& name) const {
  return std::find(statistics_.begin(), statistics_.end(), name) != statistics_.end();
}

// The container must have a drop table, or value() throws. The result refers to an item inside
// this catalogue.
const CatalogItem& Catalog::Roll(const CatalogItem& container,
                                 const std::function<std::uint64_t(std::uint64_t)>& below) const {
  const DropTable& table = container.dropTable.value();
  std::vector<std::pair<std::vector<const CatalogItem*>, std::int64_t>> pools;
  std::int64_t total = 0;
  for (const auto& [rarity, weight] : table.rarityWeights) {
    auto pool = OfRarity(*this, table, rarity);
    // A rarity without items is left out of the total, so its share goes to the others in
    // proportion to their weights.
    if (weight <= 0 || pool.empty()) continue;
    total += weight;
    pools.emplace_back(std::move(pool), weight);
  }
  auto ticket = static_cast<std::int64_t>(below(static_cast<std::uint64_t>(total)));
  for (const auto& [pool, weight] : pools) {
    // Walks the pools as stretches of one line. With weights 70 and 30, a ticket of 75 is past the
    // first, becomes 5 and falls in the second. A second draw then picks the item within that
    // pool.
    if (ticket < weight) return *pool[below(pool.size())];
    ticket -= weight;
  }
  throw std::logic_error("drop-table roll out of range");
}

}  // namespace SnapOpen::server
