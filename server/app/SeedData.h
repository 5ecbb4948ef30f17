// The title data and catalogue that a new store starts with, read from
// <assets>/title-data/. Each title-data key and the catalogue are loaded only while
// the store lacks them, so an operator's later changes are never overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/Store.h"

namespace SnapOpen::server {

class SeedData {
 public:
  // Returns what was loaded, for the start-up log.
  static std::vector<std::string> LoadMissing(Store& store, const std::string& assetsDir, std::int64_t now);

  // Reads a JSON file, compacted; throws std::runtime_error with the path when it is missing or not JSON.
  static std::string ReadJsonFile(const std::string& path);
  // Throws std::invalid_argument naming the fault when a title-data key the server
  // reads itself ("multiplayerInfo", which it pays from) holds a malformed table.
  static void CheckTitleData(const std::string& key, const std::string& json);
};

}  // namespace SnapOpen::server
