/*
 * Turns player requests into balance, inventory and statistic changes on a transaction the caller
 * owns. A request's fields are read and range-checked first, then compared with the cached
 * catalogue or the title data, and the writes go through Charge, Credit, Grant and AddPoints.
 * Refusals are thrown as ApiError, so undoing writes already made is left to the caller's rollback
 * of the transaction. The reward claims reach the same Credit, Grant and Open code through lambdas
 * handed over at construction.
 */
#include "api/EconomyService.h"

#include <algorithm>

#include "api/ApiError.h"
#include "api/JsonInput.h"
#include "api/Tokens.h"
#include "rules/RewardTables.h"

namespace SnapOpen::server {

namespace {

constexpr const char* kStarCurrency = "SR";
// This name and the next take their values from the class, so code outside this file that uses the
// public constants cannot drift from the code here.
constexpr const char* kGemCurrency = EconomyService::kGemCurrency;
constexpr const char* kPointsStatistic = EconomyService::kPointsStatistic;

// The one shape in which a stored item is reported, both in the inventory and in the answer to a
// grant. Open builds the same four keys by hand for a container, because no record exists for it.
nlohmann::json ItemJson(const ItemRecord& item) {
  return {{"itemId", item.itemId},
          {"itemInstanceId", item.instanceId},
          {"itemClass", item.itemClass},
          {"customData", item.customData}};
}

// The reference belongs to the catalogue passed in, so a caller must keep the shared_ptr from
// catalog_.Get alive for as long as it uses the item.
const CatalogItem& KnownItem(const Catalog& catalog, const std::string& itemId) {
  const auto* item = catalog.Find(itemId);
  if (!item) throw ApiError::NotFound("item_not_found", "the catalogue has no item \"" + itemId + "\"");
  return *item;
}

// An unknown id fails in KnownItem as not found; an item of another class is a bad request. The
// class is compared exactly, so "hat" would not pass.
const CatalogItem& KnownHat(const Catalog& catalog, const std::string& itemId) {
  const auto& item = KnownItem(catalog, itemId);
  if (item.itemClass != "Hat") throw ApiError::BadRequest("\"" + itemId + "\" is not a hat");
  return item;
}

// The highest level at which the player holds `hat`: a copy granted with "hatLevel" is
// at that level, any other at its catalogue rarity's (Basic 1, Rare 2, Gold 3); 0 when
// the hat is not held.
std::int64_t OwnedLevel(StoreTransaction& tx, const std::string& playerId, const CatalogItem& hat) {
  // Any rarity other than Gold or Rare, the empty one included, counts as level 1.
  const std::int64_t plain = hat.rarity == "Gold" ? 3 : hat.rarity == "Rare" ? 2 : 1;
  std::int64_t owned = 0;
  for (const auto& item : tx.Items(playerId)) {
    if (item.itemId != hat.itemId) continue;
    std::int64_t level = plain;
    if (const auto given = item.customData.find("hatLevel"); given != item.customData.end()) {
      const std::string& text = given->second;
      // Only a single character from 1 to 3 is taken; "0", "10" or an empty value leaves the
      // rarity's level in place. A valid value replaces that level even downwards, so a Gold copy
      // marked "1" counts as 1, not 3.
      if (text.size() == 1 && text[0] >= '1' && text[0] <= '3') level = text[0] - '0';
    }
    // The best copy decides: a Rare hat held once unmarked (2) and once marked "1" gives 2, in
    // whichever order the store lists them.
    owned = std::max(owned, level);
  }
  return owned;
}

// The gem price of a battle-pass tier of the current pass, or nothing.
std::optional<std::int64_t> TierPrice(StoreTransaction& tx, const std::string& tierItemId) {
  // The pass is stored in the title data as JSON text under one key, and is parsed again on each
  // call, so a changed pass applies to the next purchase.
  const auto titleData = tx.TitleData();
  const auto pass = titleData.find("currentBattlePass");
  if (pass == titleData.end()) return std::nullopt;
  // With exceptions switched off, malformed text yields a discarded value. That is not an object,
  // so a broken pass reads as a pass without tiers instead of failing with a parse error.
  const auto json = nlohmann::json::parse(pass->second, nullptr, false);
  if (!json.is_object() || !json.contains("locks") || !json["locks"].is_array()) return std::nullopt;
  // The first entry with this id and an integer price wins. An entry with the right id but a
  // missing or fractional price is passed over and the search goes on.
  for (const auto& tier : json["locks"])
    if (tier.is_object() && tier.value("itemId", "") == tierItemId && tier.contains("price") &&
        tier["price"].is_number_integer())
      return tier["price"].get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

// Members are built in their declared order, and claims_ comes last, so the clock and the
// catalogue cache exist before it. It is given clock_ because the parameter has been moved from by
// then. The lambdas hold `this`, so the service must stay at one address; settings and allowance
// are kept by reference and must outlive it.
EconomyService::EconomyService(const ApiSettings& settings, Clock clock, Allowance& allowance)
    : settings_(settings),
      clock_(std::move(clock)),
      allowance_(allowance),
      claims_(clock_, {[this](StoreTransaction& tx, const std::string& playerId, std::int64_t stars,
                              const std::string& reason) { return Credit(tx, playerId, kStarCurrency, stars, reason); },
                       [this](StoreTransaction& tx, const std::string& playerId, const std::string& hatId) {
                         // The temporary shared_ptr lives until the end of this full expression,
                         // so the hat stays valid throughout Grant even if another thread loads a
                         // new catalogue.
                         return Grant(tx, playerId, KnownHat(*catalog_.Get(tx), hatId), {});
                       },
                       [this](StoreTransaction& tx, const std::string& playerId, const std::string& containerId) {
                         const auto catalog = catalog_.Get(tx);
                         const auto& item = KnownItem(*catalog, containerId);
                         // Open rolls the drop table without asking whether there is one, so
                         // whoever calls it has to check first, as Purchase does too.
                         if (!item.dropTable)
                           throw ApiError::Rule("not_a_container", "\"" + containerId + "\" holds no prize to open");
                         return Open(tx, playerId, *catalog, item);
                       }}) {}

// Every currency other than stars gets the gem limit, so a further currency added to the catalogue
// falls under it without a change here.
std::int64_t EconomyService::CapFor(const std::string& currency) const {
  return currency == kStarCurrency ? settings_.maxStarsPerCall : settings_.maxGemsPerCall;
}

// Takes a positive amount and negates it for the store: a price of 50 is booked as -50. An empty
// result from the store is reported as insufficient funds, otherwise the new balance is returned.
// Both callers read the price with a minimum of 1, which keeps a charge from turning into a
// credit.
std::int64_t EconomyService::Charge(StoreTransaction& tx, const std::string& playerId, const std::string& currency,
                                    std::int64_t amount, const std::string& reason) {
  auto balance = tx.AddToBalance(playerId, currency, -amount, settings_.maxBalance, reason, clock_());
  if (!balance)
    throw ApiError::Rule("insufficient_funds", "the balance of " + currency + " is lower than the price of " +
                                                   std::to_string(amount));
  return *balance;
}

// The same store call as Charge with the sign kept, so here an empty result is reported as the
// upper limit being passed. The amount is credited whole or refused; it is not trimmed to fit.
std::int64_t EconomyService::Credit(StoreTransaction& tx, const std::string& playerId, const std::string& currency,
                                    std::int64_t amount, const std::string& reason) {
  auto balance = tx.AddToBalance(playerId, currency, amount, settings_.maxBalance, reason, clock_());
  if (!balance)
    throw ApiError::Rule("balance_limit", "adding " + std::to_string(amount) + " would take the " + currency +
                                              " balance past its limit of " + std::to_string(settings_.maxBalance));
  return *balance;
}

// Each grant makes a new record with its own random instance id, so granting an item twice gives
// two copies. Whether the player holds one already is not looked at; BuyGemHat checks that itself
// beforehand.
nlohmann::json EconomyService::Grant(StoreTransaction& tx, const std::string& playerId, const CatalogItem& item,
                                     std::map<std::string, std::string> customData) {
  ItemRecord record{Tokens::RandomHex(8), item.itemId, item.itemClass, std::move(customData), clock_()};
  tx.GrantItem(playerId, record);
  return ItemJson(record);
}

nlohmann::json EconomyService::Inventory(StoreTransaction& tx, const std::string& playerId) {
  const auto catalog = catalog_.Get(tx);
  nlohmann::json items = nlohmann::json::array();
  for (const auto& item : tx.Items(playerId)) items.push_back(ItemJson(item));
  nlohmann::json currencies = nlohmann::json::object();
  // Zeros go in first and stored balances overwrite them, so a currency the player never touched
  // still shows as 0. A stored balance whose code has left the catalogue is reported as well.
  for (const auto& code : catalog->Currencies()) currencies[code] = 0;
  for (const auto& [code, amount] : tx.Balances(playerId)) currencies[code] = amount;
  return {{"items", std::move(items)}, {"currencies", std::move(currencies)}};
}

nlohmann::json EconomyService::CatalogItems(StoreTransaction& tx) {
  const auto catalog = catalog_.Get(tx);
  nlohmann::json items = nlohmann::json::array();
  for (const auto& item : catalog->Items())
    items.push_back({{"itemId", item.itemId},
                     {"itemClass", item.itemClass},
                     {"rarity", item.rarity},
                     {"prices", item.prices}});
  // These are the settings the calls themselves enforce: CapFor uses the first two, BuyGemHat
  // bounds its price by the gem limit, and ClaimOwedPoints bounds its points by the last.
  // Announcing other numbers would make clients send amounts that are refused.
  const nlohmann::json limits{{kStarCurrency, settings_.maxStarsPerCall},
                              {kGemCurrency, settings_.maxGemsPerCall},
                              {kPointsStatistic, settings_.maxPointsPerCall}};
  return {{"items", std::move(items)}, {"limits", limits}};
}

// The client sends the price it showed the player, and the sale goes through only if that equals
// the listed one. With 100 listed and 90 sent, the call ends in price_mismatch before anything is
// charged.
nlohmann::json EconomyService::Purchase(StoreTransaction& tx, const std::string& playerId,
                                        const nlohmann::json& body) {
  const auto itemId = JsonInput::String(body, "itemId", 64);
  const auto price = JsonInput::Integer(body, "price", 1, settings_.maxBalance);
  const auto currency = JsonInput::String(body, "currency", 16);
  const auto catalog = catalog_.Get(tx);
  const auto& item = KnownItem(*catalog, itemId);
  const auto listed = item.prices.find(currency);
  if (listed == item.prices.end())
    throw ApiError::Rule("not_for_sale", "\"" + itemId + "\" is not sold for " + currency);
  if (listed->second != price)
    throw ApiError::Rule("price_mismatch", "\"" + itemId + "\" costs " + std::to_string(listed->second) + " " +
                                               currency + ", not " + std::to_string(price) +
                                               "; refresh the catalogue and try again");
  // Charging comes before granting, so a player short of funds is refused before any item is
  // written or any drop is rolled.
  Charge(tx, playerId, currency, price, "purchase " + itemId);
  if (item.dropTable) return Open(tx, playerId, *catalog, item);
  return {{"items", nlohmann::json::array({Grant(tx, playerId, item, {})})}};
}

// Takes no payment and expects a container with a drop table; the charge, or the claim that
// replaces it, is the caller's part.
nlohmann::json EconomyService::Open(StoreTransaction& tx, const std::string& playerId, const Catalog& catalog,
                                    const CatalogItem& container) {
  // A container opens at once: it is reported, not kept, and its drop is granted.
  nlohmann::json items = nlohmann::json::array();
  // This instance id exists only in the answer. No record is stored under it, so it will not show
  // up in the inventory.
  items.push_back({{"itemId", container.itemId},
                   {"itemInstanceId", Tokens::RandomHex(8)},
                   {"itemClass", container.itemClass},
                   {"customData", nlohmann::json::object()}});
  // The drop is granted without custom data, so a hat won this way counts at its rarity's level. A
  // drop that is itself a container is granted as an item, not opened in turn.
  items.push_back(Grant(tx, playerId, catalog.Roll(container, Tokens::UniformBelow), {}));
  return {{"items", std::move(items)}};
}

nlohmann::json EconomyService::RunFunction(StoreTransaction& tx, const std::string& playerId, const std::string& name,
                                           const nlohmann::json& args) {
  // Named here so that it answers 403 instead of the 404 for unknown names. The arguments passed
  // along with the refusal are cut to 200 bytes to bound their size.
  if (name == "GrantHats")
    throw ApiError::Refused("operators_only",
                            "hats are granted by the server's own claims (the calendar, the reward event, purchases); "
                            "GrantHats is not a player's call",
                            "GrantHats " + args.dump().substr(0, 200), 403);
  if (name == "ClaimDailyReward") return claims_.ClaimDailyReward(tx, playerId, args);
  if (name == "ClaimRewardEvent") return claims_.ClaimRewardEvent(tx, playerId, args);
  if (name == "WinRandomHat") return WinRandomHat(tx, playerId, args);
  if (name == "BuyGemHat") return BuyGemHat(tx, playerId, args);
  if (name == "UpdateUserCurrency") return UpdateUserCurrency(tx, playerId, args);
  throw ApiError::NotFound("function_not_found", "there is no server function \"" + name + "\"");
}

nlohmann::json EconomyService::GrantHats(StoreTransaction& tx, const std::string& playerId,
                                         const std::vector<std::string>& ids) {
  const auto catalog = catalog_.Get(tx);
  // All ids are resolved before the first grant, so one wrong id refuses the whole list with
  // nothing written. The pointers stay valid because `catalog` is held to the end; an id listed
  // twice is granted twice.
  std::vector<const CatalogItem*> hats;
  for (const auto& id : ids) hats.push_back(&KnownHat(*catalog, id));
  nlohmann::json items = nlohmann::json::array();
  for (const auto* hat : hats) items.push_back(Grant(tx, playerId, *hat, {}));
  return {{"items", std::move(items)}};
}

nlohmann::json EconomyService::WinRandomHat(StoreTransaction& tx, const std::string& playerId,
                                            const nlohmann::json& args) {
  // The prize may be left out or must be the event's hat; another prize is refused instead of
  // being silently replaced below.
  if (args.contains("prize") && args["prize"] != rules::kEventHatPrize)
    throw ApiError::BadRequest("WinRandomHat claims the reward event's hat; send other prizes with ClaimRewardEvent");
  nlohmann::json claim = args;
  claim["prize"] = rules::kEventHatPrize;
  auto answer = claims_.ClaimRewardEvent(tx, playerId, claim);
  // Only the items are passed on; whatever else the claim answers is dropped, which gives the same
  // shape as Purchase.
  return {{"items", std::move(answer["items"])}};
}

nlohmann::json EconomyService::BuyGemHat(StoreTransaction& tx, const std::string& playerId,
                                         const nlohmann::json& args) {
  const auto hatId = JsonInput::String(args, "hatId", 64);
  const auto hatLevel = JsonInput::Integer(args, "hatLevel", 1, 3);
  const auto price = JsonInput::Integer(args, "price", 1, settings_.maxGemsPerCall);
  const auto catalog = catalog_.Get(tx);
  const auto& hat = KnownHat(*catalog, hatId);
  // The client names the tier; the price must be the one the current pass asks.
  const std::string tier = hatId + "_" + std::to_string(hatLevel);
  // Hat "TopHat" at level 2 gives the tier "TopHat_2", which has to equal an itemId in the pass's
  // locks.
  const auto tierPrice = TierPrice(tx, tier);
  if (!tierPrice) throw ApiError::Rule("not_in_battle_pass", "the current battle pass has no tier \"" + tier + "\"");
  if (*tierPrice != price)
    throw ApiError::Rule("price_mismatch", "the tier \"" + tier + "\" costs " + std::to_string(*tierPrice) +
                                               " gems, not " + std::to_string(price));
  // Holding level 1 still allows buying 2 or 3, while holding 3 refuses all three. The check
  // stands before the charge, so a repeated request costs nothing.
  if (const auto owned = OwnedLevel(tx, playerId, hat); owned >= hatLevel)
    throw ApiError::Rule("tier_owned", "the tier \"" + tier + "\" is owned already (\"" + hatId + "\" is held at level " +
                                           std::to_string(owned) + "); nothing was taken");
  const auto balance = Charge(tx, playerId, kGemCurrency, price, "BuyGemHat " + tier);
  // OwnedLevel reads this value back. Without it a Basic hat bought at level 3 would count as
  // level 1, and the same tier could be bought again.
  auto item = Grant(tx, playerId, hat, {{"hatLevel", std::to_string(hatLevel)}});
  return {{"items", nlohmann::json::array({std::move(item)})}, {"currencies", {{kGemCurrency, balance}}}};
}

namespace {

ApiError OwedPointsClosed() {
  return {410, "owed_points_closed",
          "points owed from matches before the server paid them are no longer taken; "
          "a match's points are paid by ClaimMatchPayout"};
}

}  // namespace

nlohmann::json EconomyService::ClaimOwedPoints(StoreTransaction& tx, const std::string& playerId,
                                               const std::string& key, const nlohmann::json& args) {
  const auto position = JsonInput::Integer(args, "position", 0, settings_.maxPointsPerCall);
  // Read once, so the time recorded with the key and the time compared with the deadline are the
  // same. The deadline itself is already closed.
  const auto now = clock_();
  // A key credited already answers the total, also after its stored answer was swept and
  // after the transition closed; nothing is written, so the time the player reached the
  // value (the leaderboard's tie-break) stays. So does a placing that paid no points.
  const bool fresh = tx.AddOwedPoints(playerId, key, position, now);
  // The refusal rolls the key's row back with the rest of the transaction.
  if (fresh && now >= settings_.owedPointsUntil) throw OwedPointsClosed();
  if (!fresh || position == 0) {
    // Stays 0 for a player who has no points statistic yet. With a total of 100, a new key with 30
    // points answers 130 through AddPoints, and sending that key again answers 130 from here.
    std::int64_t value = 0;
    for (const auto& statistic : tx.Statistics(playerId))
      if (statistic.name == kPointsStatistic) value = statistic.value;
    return {{"name", kPointsStatistic}, {"value", value}};
  }
  return {{"name", kPointsStatistic}, {"value", AddPoints(tx, playerId, position)}};
}

// Throwing on an empty result matters to ClaimOwedPoints: the key it has just recorded is rolled
// back with the transaction, so the points do not count as credited.
std::int64_t EconomyService::AddPoints(StoreTransaction& tx, const std::string& playerId, std::int64_t points) {
  const auto value = tx.AddToStatistic(playerId, kPointsStatistic, points, settings_.maxStatistic, clock_());
  if (!value)
    throw ApiError::Rule("statistic_limit", "adding " + std::to_string(points) + " would take " + kPointsStatistic +
                                                " past its limit of " + std::to_string(settings_.maxStatistic));
  return *value;
}

nlohmann::json EconomyService::UpdateUserCurrency(StoreTransaction& tx, const std::string& playerId,
                                                  const nlohmann::json& args) {
  const auto currency = JsonInput::String(args, "rewardType", 16);
  // The currency is checked before the amount because the amount's limit depends on it, and so
  // that CapFor's gem fallback is not applied to an unknown code.
  const auto catalog = catalog_.Get(tx);
  if (!catalog->HasCurrency(currency))
    throw ApiError::BadRequest("\"" + currency + "\" is not a currency of this game");
  const auto amount = JsonInput::Integer(args, "rewardAmount", 1, CapFor(currency));
  const auto taken = allowance_.TakeCurrency(tx, playerId, currency, amount);
  std::int64_t balance = 0;
  // Only the paid part is credited. When nothing may be paid now, the balance is read instead, so
  // no ledger row of zero is written and the answer still carries the current balance.
  if (taken.paid > 0) {
    balance = Credit(tx, playerId, currency, taken.paid, "UpdateUserCurrency");
  } else {
    const auto balances = tx.Balances(playerId);
    const auto it = balances.find(currency);
    balance = it == balances.end() ? 0 : it->second;
  }
  // What did not fit waits: the client keeps it owed and sends it again after `retryAfterSeconds`.
  return {{"currency", currency},
          {"balance", balance},
          {"paid", taken.paid},
          {"deferred", taken.deferred},
          {"retryAfterSeconds", taken.retryAfterSeconds}};
}

}  // namespace SnapOpen::server
