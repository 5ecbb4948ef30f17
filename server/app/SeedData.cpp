/*
 * Fills a store with the title data and catalogue it lacks, from JSON files read at start-up.
 * LoadMissing looks up what exists and adds the rest inside one Write call, passing each file
 * through ReadJsonFile and a check before it is stored. A file that is absent is skipped, while a
 * malformed one throws out of the whole step.
 */
#include "app/SeedData.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "api/Catalog.h"
#include "rules/PayoutTable.h"

namespace SnapOpen::server {

std::string SeedData::ReadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // Parsing with exceptions off lets the error below name the path.
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded()) throw std::runtime_error(path + " is not valid JSON");
  return json.dump();
}

void SeedData::CheckTitleData(const std::string& key, const std::string& json) {
  // Keys other than this one pass unchecked.
  if (key == "multiplayerInfo") rules::PayoutTable::Parse(nlohmann::json::parse(json));
}

std::vector<std::string> SeedData::LoadMissing(Store& store, const std::string& assetsDir, std::int64_t now) {
  const std::filesystem::path dir = std::filesystem::path(assetsDir) / "title-data";
  std::vector<std::string> loaded;
  store.Write([&](StoreTransaction& tx) {
    // Emptied first, so that running this callback again would not list a key twice.
    loaded.clear();
    const auto existing = tx.TitleData();
    for (const char* key : {"lockInfo", "multiplayerInfo", "currentBattlePass"}) {
      if (existing.count(key)) continue;
      const auto path = dir / (std::string(key) + ".json");
      if (!std::filesystem::exists(path)) continue;
      const auto value = ReadJsonFile(path.string());
      CheckTitleData(key, value);
      tx.SetTitleData(key, value, now);
      loaded.push_back(key);
    }
    if (!tx.CatalogRevision()) {
      const auto path = dir / "catalog.json";
      if (std::filesystem::exists(path)) {
        auto document = ReadJsonFile(path.string());
        // The parsed result is not kept; the store gets the JSON text.
        Catalog::Parse(document);
        tx.SetCatalog(document, now);
        loaded.push_back("catalog");
      }
    }
  });
  return loaded;
}

}  // namespace SnapOpen::server
