/*
 * Decides and pays two kinds of claim: the next day of a reward calendar and a prize of a level
 * milestone. Both read the arguments, compare them with what the store holds, and refuse before
 * anything is paid. Then the payer credits stars or grants items, and the claim is recorded in the
 * same transaction, which is what makes a repeat fail. The `claim` text describes the attempt in
 * refusals and in the reasons for star credits.
 */
#include "api/RewardClaims.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "api/ApiError.h"
#include "api/JsonInput.h"
#include "rules/RewardTables.h"

namespace SnapOpen::server {

namespace {

constexpr std::int64_t kDayMillis = 24 * 3600 * 1000;
// Also the exclusive upper bound of the modes with reward events: ClaimRewardEvent accepts 0 to 3.
constexpr int kEndlessMode = 4;

// Days since 1970-01-01 of a "YYYY-MM-DD" date; none for anything else.
std::optional<std::int64_t> DayOf(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // Exactly 3 conversions means nothing was left for `tail`: "2024-01-1x" has the right length and
  // dashes but converts 4 and is refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
      std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  // Rejects dates that don't exist, such as 2023-02-30.
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date).time_since_epoch().count();
}

std::int64_t TodayUtc(std::int64_t nowMillis) {
  // Rounds down for times before 1970 too: -1 ms gives day -1, where plain division would give 0.
  return nowMillis >= 0 ? nowMillis / kDayMillis : (nowMillis - kDayMillis + 1) / kDayMillis;
}

std::string DateField(const nlohmann::json& args, const char* name) {
  const auto text = JsonInput::String(args, name, 10);
  // Callers dereference DayOf on the returned text without a test, which this check allows.
  if (!DayOf(text)) throw ApiError::BadRequest(std::string("\"") + name + "\" must be a date as YYYY-MM-DD");
  return text;
}

// The stored counter of a mode from the user data's "currentLevels" ({"values": [...]}).
int StoredLevel(StoreTransaction& tx, const std::string& playerId, int mode) {
  // A missing or unreadable record, or a mode beyond the end of the list, counts as level 1, the
  // start of play.
  const auto data = tx.UserData(playerId);
  const auto levels = data.find("currentLevels");
  if (levels == data.end()) return 1;
  const auto json = nlohmann::json::parse(levels->second, nullptr, false);
  if (!json.is_object() || !json.contains("values") || !json["values"].is_array()) return 1;
  const auto& values = json["values"];
  const auto at = static_cast<std::size_t>(mode);
  return at < values.size() && values[at].is_number_integer() ? values[at].get<int>() : 1;
}

}  // namespace

nlohmann::json RewardClaims::ClaimDailyReward(StoreTransaction& tx, const std::string& playerId,
                                              const nlohmann::json& args) {
  // Zero-based, while the messages and the claim text show reward + 1: reward 0 is "day 1".
  const int reward = static_cast<int>(JsonInput::Integer(args, "reward", 0, rules::kDailyRewardCount - 1));
  const std::string date = DateField(args, "date");
  const std::int64_t day = *DayOf(date);
  const std::int64_t now = clock_();
  const std::string claim = "day " + std::to_string(reward + 1) + " on " + date;

  auto calendar = tx.Calendar(playerId);
  if (!calendar) {
    // The first claim since the server kept calendars: start from where the save is,
    // but no further on than the account's age allows.
    const auto player = tx.FindPlayer(playerId);
    const std::int64_t ageDays = player ? TodayUtc(now) - TodayUtc(player->createdAt) : 0;
    // One day of slack on top of the age: an account 3 days old may start at reward 4 at most,
    // which is day 5. A player who is not found counts as 0 days old.
    if (reward > ageDays + 1)
      throw ApiError::Refused("calendar_ahead",
                              "day " + std::to_string(reward + 1) + " of the calendar cannot be due on an account " +
                                  std::to_string(ageDays) + " days old",
                              claim);
    // Starting at the claimed reward makes the step checks below pass for this first claim; the
    // date checks still apply.
    calendar = CalendarRecord{reward, std::nullopt};
    if (args.contains("lastDate") && !args["lastDate"].is_null()) {
      const std::string last = DateField(args, "lastDate");
      // Kept only when there was an earlier day to collect, so the later-day check below can use
      // it.
      if (reward > 0 && *DayOf(last) < day) calendar->lastClaimed = last;
    }
  }
  // After these three checks the reward is exactly the next one due. Completion is tested first,
  // since past the last day there is no next day to name.
  if (calendar->nextReward >= rules::kDailyRewardCount)
    throw ApiError::Refused("calendar_complete", "every day of the calendar has been collected", claim);
  if (reward < calendar->nextReward)
    throw ApiError::Refused("day_already_claimed",
                            "day " + std::to_string(reward + 1) + " of the calendar was collected already", claim);
  if (reward > calendar->nextReward)
    throw ApiError::Refused("calendar_out_of_step",
                            "the next day of the calendar is day " + std::to_string(calendar->nextReward + 1) +
                                ", not day " + std::to_string(reward + 1),
                            claim);
  // Compares calendar dates and not elapsed hours: after a claim dated 2024-05-10, 2024-05-11
  // passes and 2024-05-10 does not. Skipped days do no harm, as any later date will do.
  if (calendar->lastClaimed && day <= *DayOf(*calendar->lastClaimed))
    throw ApiError::Refused("day_already_claimed",
                            "a calendar day was collected on " + *calendar->lastClaimed + " already; " + date +
                                " is not a later day",
                            claim);
  // A player's local date may be a day ahead of UTC, never more.
  if (day > TodayUtc(now) + 1)
    throw ApiError::Refused("date_ahead", "the date " + date + " has not come yet anywhere", claim);

  nlohmann::json answer{{"reward", reward}, {"stars", 0}, {"items", nlohmann::json::array()}};
  // Rewards within the star table pay stars; those past its end pay the hat.
  if (reward < static_cast<int>(rules::kDailyStars.size())) {
    const int stars = rules::kDailyStars[static_cast<std::size_t>(reward)];
    answer["stars"] = stars;
    answer["currencies"] = {{"SR", payer_.credit(tx, playerId, stars, "ClaimDailyReward " + claim)}};
  } else {
    answer["items"].push_back(payer_.grantHat(tx, playerId, std::string(rules::kDailyHat)));
  }
  // Moves the calendar on only after the payment, in the same transaction. Sending the same claim
  // again then fails as already collected.
  tx.SetCalendar(playerId, {reward + 1, date}, now);
  answer["nextReward"] = reward + 1;
  return answer;
}

// Pays one pick of the reward event at a milestone. Each milestone of each mode has its own set of
// picks and its own pool of prizes.
nlohmann::json RewardClaims::ClaimRewardEvent(StoreTransaction& tx, const std::string& playerId,
                                              const nlohmann::json& args) {
  const int mode = static_cast<int>(JsonInput::Integer(args, "mode", 0, kEndlessMode - 1));
  const int milestone = static_cast<int>(JsonInput::Integer(args, "milestone", rules::kEventMilestoneStep, 1000000));
  if (milestone % rules::kEventMilestoneStep != 0)
    throw ApiError::BadRequest("\"milestone\" must be a multiple of " + std::to_string(rules::kEventMilestoneStep));
  const int pick = static_cast<int>(JsonInput::Integer(args, "pick", 0, rules::kEventPicks - 1));
  const int prize = static_cast<int>(JsonInput::Integer(args, "prize", 1, rules::kEventHatPrize));
  const std::string claim = "mode " + std::to_string(mode) + " level " + std::to_string(milestone) + " pick " +
                            std::to_string(pick + 1) + " prize " + std::to_string(prize);

  // Progress comes from the stored user data and not from the arguments, so the client must save
  // its level before it claims.
  const int reached = StoredLevel(tx, playerId, mode);
  if (reached < milestone)
    throw ApiError::Refused("milestone_not_reached",
                            "the stored progress is at level " + std::to_string(reached) + ", below " +
                                std::to_string(milestone) + "; save the progress first",
                            claim, 409);
  // A copy of the pool from which each prize already paid is taken out once. A prize listed twice
  // can therefore be won twice: a pool of 1, 1, 2 with an earlier 1 leaves 1 and 2.
  std::vector<int> pool(rules::kEventPool.begin(), rules::kEventPool.end());
  for (const auto& earlier : tx.RewardClaims(playerId, mode, milestone)) {
    // Each pick pays once, whatever prize is named the second time.
    if (earlier.pick == pick)
      throw ApiError::Refused("prize_already_claimed",
                              "pick " + std::to_string(pick + 1) + " of this reward event was paid already", claim);
    if (auto it = std::find(pool.begin(), pool.end(), earlier.prize); it != pool.end()) pool.erase(it);
  }
  if (std::find(pool.begin(), pool.end(), prize) == pool.end())
    throw ApiError::Refused("prize_not_in_pool", "the reward event has no such prize left to give", claim);

  nlohmann::json answer{{"prize", prize}, {"stars", 0}, {"items", nlohmann::json::array()}};
  if (prize == rules::kEventHatPrize) {
    answer["items"] = payer_.open(tx, playerId, std::string(rules::kEventHatContainer))["items"];
  } else {
    // Star prizes count from 1 and the table from 0, so prize 1 reads the first element.
    const int stars = rules::kEventStars[static_cast<std::size_t>(prize - 1)];
    answer["stars"] = stars;
    answer["currencies"] = {{"SR", payer_.credit(tx, playerId, stars, "ClaimRewardEvent " + claim)}};
  }
  // This record is what the loop above reads on the next claim, to refuse the same pick and shrink
  // the pool.
  tx.AddRewardClaim(playerId, {mode, milestone, pick, prize, clock_()});
  return answer;
}

}  // namespace SnapOpen::server
