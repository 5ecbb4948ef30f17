/*
 * Turns the multiplayer title data into a checked table and looks up what a placing pays. Parse
 * throws at the first bad value, so a caller gets a complete table or none, and its checks on the
 * rows are what the lookup leans on: since no two rows overlap, the first row that holds a placing
 * is the only one, whatever order the rows came in. A placing that no row covers gets nullopt, not
 * a zero payout.
 */
#include "rules/PayoutTable.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace SnapOpen::rules {

namespace {

int IntField(const nlohmann::json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  // Compared as 64 bits before the narrowing read, so 3000000000 is refused instead of wrapping
  // into an int. A value written 5.0 is refused too, since JSON reads it as a float.
  if (it == object.end() || !it->is_number_integer() || it->get<std::int64_t>() < INT32_MIN ||
      it->get<std::int64_t>() > INT32_MAX)
    throw std::invalid_argument(where + ": \"" + key + "\" must be a whole number");
  return it->get<int>();
}

}  // namespace

PayoutTable PayoutTable::Parse(const nlohmann::json& record) {
  if (!record.is_object()) throw std::invalid_argument("multiplayerInfo must be an object");
  PayoutTable table;
  table.maxPlayersPerRoom = IntField(record, "maxPlayersPerRoom", "multiplayerInfo");
  if (table.maxPlayersPerRoom < 1 || table.maxPlayersPerRoom > 255)
    throw std::invalid_argument("multiplayerInfo: \"maxPlayersPerRoom\" must be 1 to 255");
  auto rows = record.find("payouts");
  if (rows == record.end() || !rows->is_array() || rows->empty())
    throw std::invalid_argument("multiplayerInfo: \"payouts\" must be a list of at least one row");
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto& row = (*rows)[i];
    const std::string where = "multiplayerInfo payouts[" + std::to_string(i) + "]";
    if (!row.is_object()) throw std::invalid_argument(where + " must be an object");
    auto positions = row.find("positions");
    if (positions == row.end() || !positions->is_object())
      throw std::invalid_argument(where + ": \"positions\" must be an object");
    Row read{IntField(*positions, "x", where + ".positions"), IntField(*positions, "y", where + ".positions"),
             IntField(row, "pointPayout", where), IntField(row, "gemPayout", where)};
    if (read.first < 1 || read.first > read.last || read.last > table.maxPlayersPerRoom)
      throw std::invalid_argument(where + ": \"positions\" must run from x to y within 1.." +
                                  std::to_string(table.maxPlayersPerRoom));
    if (read.points < 0 || read.gems < 0) throw std::invalid_argument(where + ": a payout cannot be negative");
    // Two inclusive ranges meet when each starts no later than the other ends: 1..3 and 3..5 clash
    // on 3, while 1..3 and 4..5 pass. Gaps between rows are let through.
    for (const Row& before : table.rows)
      if (read.first <= before.last && before.first <= read.last)
        throw std::invalid_argument(where + ": pays placings another row pays already");
    table.rows.push_back(read);
  }
  return table;
}

std::optional<PayoutTable::Row> PayoutTable::For(int placing) const {
  for (const Row& row : rows)
    if (placing >= row.first && placing <= row.last) return row;
  return std::nullopt;
}

}  // namespace SnapOpen::rules
