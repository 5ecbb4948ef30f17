/*
 * Pays a finished match to one player. Claim looks up the recorded match and any payout already
 * made to that player; without one it works out the placing, picks the row of the payout table,
 * checks that points and gems fit, then writes the payout row and both credits. The doubling step
 * comes last and serves new and earlier payouts alike. Every read and write goes through the
 * caller's transaction, and Answer reads the totals back from it after those writes.
 */
#include "api/MatchPayouts.h"

#include <stdexcept>

#include "api/ApiError.h"
#include "api/EconomyService.h"
#include "api/JsonInput.h"
#include "rooms/MatchRecord.h"
#include "rules/MatchPlacing.h"
#include "rules/PayoutTable.h"

namespace SnapOpen::server {

namespace {

// Read for a first payment only; a repeated claim uses the stored payout row, so a later change to
// the table doesn't alter what was paid.
rules::PayoutTable Payouts(StoreTransaction& tx) {
  const auto titleData = tx.TitleData();
  const auto text = titleData.find("multiplayerInfo");
  if (text == titleData.end())
    throw ApiError(503, "payouts_unavailable", "the server has no multiplayerInfo table to pay matches from");
  // Stored only after the same check (admin title-data set), so this holds.
  return rules::PayoutTable::Parse(nlohmann::json::parse(text->second));
}

// Refusals come before any write: the caller keeps the refused claim in the same
// transaction, so nothing of a refused payout may be in it.
void CheckRoom(StoreTransaction& tx, const std::string& playerId, std::int64_t points, std::int64_t maxPoints,
               std::int64_t gems, std::int64_t maximum) {
  // A player with no points statistic yet starts from 0, as does a missing gem balance below.
  std::int64_t total = 0;
  for (const auto& statistic : tx.Statistics(playerId))
    if (statistic.name == EconomyService::kPointsStatistic) total = statistic.value;
  if (total + points > maxPoints)
    throw ApiError::Rule("statistic_limit", std::string("the points would take ") + EconomyService::kPointsStatistic +
                                                " past its limit of " + std::to_string(maxPoints));
  const auto balances = tx.Balances(playerId);
  const auto held = balances.find(EconomyService::kGemCurrency);
  if ((held == balances.end() ? 0 : held->second) + gems > maximum)
    throw ApiError::Rule("balance_limit", "the gems would take the balance past its limit of " + std::to_string(maximum));
}

void Credit(StoreTransaction& tx, const std::string& playerId, std::int64_t gems, std::int64_t maximum,
            const std::string& reason, std::int64_t now) {
  // CheckRoom has already found room in this same transaction, so a refusal here is an internal
  // error and not an answer about the claim. Zero gems write nothing.
  if (gems > 0 && !tx.AddToBalance(playerId, EconomyService::kGemCurrency, gems, maximum, reason, now))
    throw std::runtime_error("the gem balance moved under a checked payout");
}

}  // namespace

MatchRow MatchPayouts::ToRow(const MatchRecord& record) {
  nlohmann::json members = nlohmann::json::array();
  int losses = 0;
  // The order of the members is kept in the JSON, and Claim uses it to index the players. "out" is
  // the time from the start to the loss, or null for a member who had not lost.
  for (const auto& m : record.members) {
    nlohmann::json out = nullptr;
    if (m.lostAt) out = *m.lostAt - record.startTime, ++losses;
    members.push_back({{"actor", m.actor}, {"playerId", m.playerId}, {"out", out}});
  }
  return {record.matchId, record.room, record.seed, record.slots, record.startedAt, members.dump(), losses};
}

nlohmann::json MatchPayouts::Claim(StoreTransaction& tx, const std::string& playerId, const nlohmann::json& args) {
  const auto matchId = JsonInput::String(args, "matchId", 64);
  // An absent "doubleGems" means false; one that is present but no boolean is refused.
  const bool doubleGems = args.contains("doubleGems") && JsonInput::Boolean(args, "doubleGems");
  const auto match = tx.FindMatch(matchId);
  if (!match) throw ApiError::NotFound("match_not_found", "no match \"" + matchId + "\" was recorded");

  auto paid = tx.FindMatchPayout(matchId, playerId);
  if (!paid) {
    const auto members = nlohmann::json::parse(match->members);
    rules::MatchEntry entry{match->seed, match->slots, {}};
    std::optional<std::size_t> who;
    for (const auto& m : members) {
      // The size before the push is this member's own index: the third member gets 2.
      if (m.at("playerId") == playerId) who = entry.humansOut.size();
      entry.humansOut.push_back(m.at("out").is_null() ? std::nullopt : std::optional(m.at("out").get<double>()));
    }
    if (!who) throw ApiError::Rule("not_in_match", "this player was not in the match \"" + matchId + "\"");
    const double now = static_cast<double>(clock_() - match->startedAt) / 1000.0;
    // No placing means the outcome is still open at `now`, the seconds since the match started;
    // nothing has been written yet, so the player can claim again later.
    const auto placing = rules::MatchPlacing(entry, *who, now);
    if (!placing)
      throw ApiError::Rule("match_not_over", "the match is still being played; claim its payout once it ends");
    const auto row = Payouts(tx).For(*placing);
    // A placing without a table row pays 0 but is still stored, so the claim counts as settled.
    MatchPayoutRow fresh{*placing, row ? row->points : 0, row ? row->gems : 0, false, clock_()};
    // Room is checked for both gem credits at once: 10 gems with doubling need room for 20, so the
    // second credit below cannot fail after the first was written.
    CheckRoom(tx, playerId, fresh.points, settings_.maxStatistic, fresh.gems * (doubleGems ? 2 : 1),
              settings_.maxBalance);
    tx.AddMatchPayout(matchId, playerId, fresh);
    if (fresh.points > 0 &&
        !tx.AddToStatistic(playerId, EconomyService::kPointsStatistic, fresh.points, settings_.maxStatistic, clock_()))
      throw std::runtime_error("the points moved under a checked payout");
    Credit(tx, playerId, fresh.gems, settings_.maxBalance, "match " + matchId, clock_());
    paid = fresh;
  } else if (doubleGems && !paid->gemsDoubled) {
    // Doubling an earlier payout adds gems only, hence 0 points.
    CheckRoom(tx, playerId, 0, settings_.maxStatistic, paid->gems, settings_.maxBalance);
  }
  if (doubleGems && !paid->gemsDoubled) {
    Credit(tx, playerId, paid->gems, settings_.maxBalance, "match " + matchId + " doubled", clock_());
    // Marked in the same transaction as the credit, so a repeat with "doubleGems" skips this block
    // and just gets the answer.
    tx.MarkGemsDoubled(matchId, playerId);
    paid->gemsDoubled = true;
  }
  return Answer(tx, playerId, matchId, *paid);
}

// "points" and "gems" are what this match paid in all, the doubling included; "statistic" and
// "currencies" are the player's current totals, which may hold other earnings.
nlohmann::json MatchPayouts::Answer(StoreTransaction& tx, const std::string& playerId, const std::string& matchId,
                                    const MatchPayoutRow& paid) {
  std::int64_t points = 0;
  for (const auto& statistic : tx.Statistics(playerId))
    if (statistic.name == EconomyService::kPointsStatistic) points = statistic.value;
  const auto balances = tx.Balances(playerId);
  const auto gems = balances.find(EconomyService::kGemCurrency);
  return {{"matchId", matchId},
          {"placing", paid.placing},
          {"points", paid.points},
          {"gems", paid.gems * (paid.gemsDoubled ? 2 : 1)},
          {"gemsDoubled", paid.gemsDoubled},
          {"statistic", {{"name", EconomyService::kPointsStatistic}, {"value", points}}},
          {"currencies", {{EconomyService::kGemCurrency, gems == balances.end() ? 0 : gems->second}}}};
}

}  // namespace SnapOpen::server
