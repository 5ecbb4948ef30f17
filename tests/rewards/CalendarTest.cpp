// The daily calendar with the profile's day rule, the menu scene's calendar and the real
// backend in-process: which day is armed, what a collection pays, and that it pays once.
#include <gtest/gtest.h>

#include "hats/HatDatabase.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/core/Prefs.h"
#include "player/LocalDate.h"
#include "rewards/CalendarMenu.h"
#include "rewards/CalendarRewardPanel.h"
#include "rewards/RewardFixture.h"

namespace SnapOpen::testing {
namespace {

using namespace std::chrono;
using State = CalendarRewardPanel::State;

const local_days kDay{year{2024} / 3 / 14};

class CalendarTest : public RewardFixture {
 protected:
  local_seconds now = kDay + 10h;

  // One start of the game at `now`: the profile loads, then the menu's daily check.
  void StartAt(local_seconds at, bool online = false) {
    now = at;
    Launch(online);
    player->clock = [this] { return now; };
    player->Initialize();
    ASSERT_TRUE(StepUntil([] { return PlayerManager::status != ConnectionStatus::Off; }));
    player->CheckDate();
    Step();
  }
  std::vector<State> States() const {
    std::vector<State> states;
    for (const CalendarRewardPanel* panel : calendar->calendarPanels) states.push_back(panel->state());
    return states;
  }
  int Armed() const {
    for (std::size_t i = 0; i < calendar->calendarPanels.size(); ++i)
      if (calendar->calendarPanels[i]->state() == State::Collectable) return static_cast<int>(i);
    return -1;
  }
  std::vector<std::string> InventoryIds() {
    std::vector<std::string> ids;
    for (const auto& item : Inventory().items) ids.push_back(item.itemId);
    return ids;
  }
};

TEST_F(CalendarTest, OneRewardFallsDueEachNewLocalDayUntilTheFifth) {
  struct Visit {
    local_seconds at;
    int rewardNum;
    bool opens;
  };
  const Visit visits[] = {
      {kDay + 23h + 59min, 0, true},        // the first start hands out the first reward
      {kDay + 23h + 59min + 30s, 0, false},  // again the same day: nothing
      {kDay + days{1} + 1min, 1, true},      // just past midnight: the next one
      {kDay + days{1} + 12h, 1, false},
      {kDay + days{4}, 2, true},  // a gap of days still hands out one reward
      {kDay + days{5}, 3, true},
      {kDay + days{6}, 4, true},   // the hat day
      {kDay + days{40}, 4, false},  // all five handed out
  };
  for (const Visit& visit : visits) {
    SCOPED_TRACE(visit.rewardNum);
    StartAt(visit.at);
    EXPECT_EQ(player->dailyRewardNum, visit.rewardNum);
    EXPECT_EQ(Prefs().GetInt("dailyRewardNum"), visit.rewardNum);
    EXPECT_EQ(calendar->isOpen(), visit.opens);
    EXPECT_EQ(Armed(), visit.opens ? visit.rewardNum : -1);
  }
  EXPECT_EQ(Prefs().GetString("lastDailyReward"), "2024-03-20");

  // A day stored in another form (an older build's short date) counts as today.
  Prefs().SetInt("dailyRewardNum", 1);
  Prefs().SetString("lastDailyReward", "3/14/2024");
  StartAt(kDay + days{50});
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_EQ(player->lastDailyReward, kDay + days{50});
}

TEST_F(CalendarTest, WithoutACalendarNoRewardIsUsedUp) {
  withCalendar = false;
  StartAt(kDay + 10h);
  EXPECT_EQ(player->dailyRewardNum, -1);
  EXPECT_EQ(Prefs().GetInt("dailyRewardNum"), -1);
}

TEST_F(CalendarTest, PanelsShowCollectedMissedArmedAndComingDays) {
  StartAt(kDay + 10h);
  ASSERT_TRUE(Click("Collect Day 1"));
  StartAt(kDay + days{1} + 10h);  // day 2 let go
  ASSERT_TRUE(Click("Close Calendar Button"));
  StartAt(kDay + days{2} + 10h);
  ASSERT_TRUE(calendar->isOpen());
  EXPECT_EQ(States(), (std::vector<State>{State::Collected, State::Missed, State::Collectable, State::Upcoming,
                                          State::Upcoming}));
  EXPECT_EQ(calendar->finger->parent(), &calendar->calendarPanels[2]->collectButton->node());
  EXPECT_TRUE(calendar->finger->activeInHierarchy());

  // A coming day's button is shown but pays nothing and leaves the calendar open.
  const int stars = player->displayStars;
  for (const char* day : {"Collect Day 4", "Collect Day 5"}) ASSERT_TRUE(Click(day));
  Run(1.f);
  EXPECT_TRUE(calendar->isOpen());
  EXPECT_EQ(player->displayStars, stars);
}

TEST_F(CalendarTest, AStarRewardReachesTheBackendOnce) {
  StartAt(kDay + 10h, true);
  ASSERT_EQ(PlayerManager::status, ConnectionStatus::Connected);
  ASSERT_EQ(Armed(), 0);
  ASSERT_TRUE(Click("Collect Day 1"));
  // A second tap while the calendar is still closing.
  Click("Collect Day 1");
  EXPECT_EQ(player->displayStars, 750);
  Run(0.5f);
  EXPECT_FALSE(calendar->isOpen());
  Run(3.f);
  EXPECT_EQ(StarBalance(), 750);
  EXPECT_EQ(StarLedger(), (std::vector<std::int64_t>{750}));

  StartAt(kDay + 20h, true);  // the same day again
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_EQ(StarBalance(), 750);
}

TEST_F(CalendarTest, ClosingWithoutCollectingPaysNothing) {
  StartAt(kDay + 10h);
  ASSERT_TRUE(Click("Close Calendar Button"));
  Run(1.f);
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_EQ(player->displayStars, 0);
  EXPECT_FALSE(CalendarMenu::Collected(0));
}

TEST_F(CalendarTest, TheHatDayGrantsTheRocketHatOnceEvenAfterAFailedGrant) {
  StartAt(kDay + 10h, true);  // makes the account
  Prefs().SetInt("dailyRewardNum", 3);
  StartAt(kDay + days{1} + 10h, true);
  ASSERT_EQ(Armed(), 4);

  const std::uint16_t at = port;
  StopServer();
  ASSERT_TRUE(Click("Collect Day 5"));
  ASSERT_TRUE(StepUntil([&] { return Logged("GrantHats"); }));
  Run(1.f);
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_NE(player->currentHat, "rocket_hat");
  const std::string key = Prefs().GetString(CalendarMenu::kPendingHatKey);
  EXPECT_FALSE(key.empty());

  // The next online start sends the same grant again, and only that one.
  StartServer(at);
  StartAt(kDay + days{1} + 12h, true);
  ASSERT_TRUE(StepUntil([&] { return Prefs().GetString(CalendarMenu::kPendingHatKey).empty(); }));
  EXPECT_EQ(player->currentHat, "rocket_hat");
  EXPECT_EQ(Prefs().GetString("currentHat"), "rocket_hat");
  const auto owned = HatIds();
  EXPECT_NE(std::find(owned.begin(), owned.end(), "rocket_hat"), owned.end());
  auto ids = InventoryIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "rocket_hat"), 1);

  StartAt(kDay + days{2} + 12h, true);
  Run(1.f);
  ids = InventoryIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "rocket_hat"), 1);
  EXPECT_FALSE(calendar->isOpen());
}

}  // namespace
}  // namespace SnapOpen::testing
