// The daily calendar with the profile's day rule, the menu scene's calendar and the real
// backend in-process: which day is armed, what a collection pays, and that it pays once.
#include <gtest/gtest.h>

#include "hats/HatDatabase.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/core/Prefs.h"
#include "player/LocalDate.h"
#include "player/OwedClaims.h"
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

TEST_F(CalendarTest, ItOpensOnTheDueDayAndADayLeftUncollectedStaysDue) {
  StartAt(kDay + 10h);  // the first start
  ASSERT_TRUE(calendar->isOpen());
  EXPECT_EQ(Armed(), 0);
  ASSERT_TRUE(Click("Close Calendar Button"));
  Run(1.f);
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_EQ(player->displayStars, 0);

  StartAt(kDay + 12h);  // the same day: the reward let go is still there
  ASSERT_TRUE(calendar->isOpen());
  EXPECT_EQ(Armed(), 0);
  ASSERT_TRUE(Click("Collect Day 1"));
  EXPECT_EQ(player->displayStars, 750);

  StartAt(kDay + 23h + 59min);  // collected today: nothing more today
  EXPECT_FALSE(calendar->isOpen());

  struct Visit {
    local_seconds at;
    int day;
    int stars;
  };
  const Visit visits[] = {
      {kDay + days{1} + 1min, 1, 850},  // just past midnight
      {kDay + days{5}, 2, 950},         // a gap of days brings the next day only
      {kDay + days{6}, 3, 1200},
  };
  for (const Visit& visit : visits) {
    SCOPED_TRACE(visit.day);
    StartAt(visit.at);
    ASSERT_TRUE(calendar->isOpen());
    EXPECT_EQ(Armed(), visit.day);
    ASSERT_TRUE(Click("Collect Day " + std::to_string(visit.day + 1)));
    EXPECT_EQ(player->displayStars, visit.stars);
    EXPECT_EQ(Prefs().GetInt("dailyRewardNum"), visit.day);
  }
  StartAt(kDay + days{7});  // the hat day: armed, and (offline) its grant waits
  EXPECT_EQ(Armed(), 4);
  ASSERT_TRUE(Click("Collect Day 5"));
  StartAt(kDay + days{40});  // all five handed out
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_EQ(player->displayStars, 1200);
}

TEST_F(CalendarTest, PanelsShowCollectedArmedAndComingDays) {
  StartAt(kDay + 10h);
  ASSERT_TRUE(Click("Collect Day 1"));
  StartAt(kDay + days{1} + 10h);
  ASSERT_TRUE(Click("Collect Day 2"));
  StartAt(kDay + days{2} + 10h);
  ASSERT_TRUE(calendar->isOpen());
  EXPECT_EQ(States(), (std::vector<State>{State::Collected, State::Collected, State::Collectable, State::Upcoming,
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

TEST_F(CalendarTest, AGameClosedDuringTheFlyInStillPaysOnce) {
  StartAt(kDay + 10h, true);
  ASSERT_TRUE(Click("Collect Day 1"));
  StartAt(kDay + 10h + 1min, true);  // closed before the stars landed
  EXPECT_FALSE(calendar->isOpen());
  Run(3.f);
  ASSERT_TRUE(StepUntil([&] { return StarBalance() == 750; }));
  EXPECT_EQ(StarLedger(), (std::vector<std::int64_t>{750}));
  EXPECT_EQ(player->displayStars, 750);
}

// Days collected on five days in a row; the hat day offline, paid at the next start.
TEST_F(CalendarTest, TheHatDayCollectedOfflineGrantsTheRocketHatOnceAtTheNextOnlineStart) {
  for (int day = 0; day < 4; ++day) {
    StartAt(kDay + days{day} + 10h, true);
    ASSERT_EQ(Armed(), day);
    ASSERT_TRUE(Click("Collect Day " + std::to_string(day + 1)));
    Run(3.f);
  }
  ASSERT_TRUE(StepUntil([&] { return StarBalance() == 750 + 100 + 100 + 250; }));
  StartAt(kDay + days{4} + 10h, true);
  ASSERT_EQ(Armed(), 4);

  const std::uint16_t at = port;
  StopServer();
  ASSERT_TRUE(Click("Collect Day 5"));
  Run(1.f);
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_NE(player->currentHat, "rocket_hat");
  ASSERT_EQ(OwedClaims::All().size(), 1u);
  EXPECT_EQ(OwedClaims::All()[0].args["reward"], 4);

  // The next online start sends the claim, and only that one.
  StartServer(at);
  StartAt(kDay + days{4} + 12h, true);
  ASSERT_TRUE(StepUntil([&] { return OwedClaims::All().empty(); }));
  EXPECT_TRUE(popups->hatPopUp->node().activeInHierarchy()) << "the granted hat is revealed";
  EXPECT_EQ(player->currentHat, "rocket_hat");
  EXPECT_EQ(Prefs().GetString("currentHat"), "rocket_hat");
  const auto owned = HatIds();
  EXPECT_NE(std::find(owned.begin(), owned.end(), "rocket_hat"), owned.end());
  auto ids = InventoryIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "rocket_hat"), 1);

  StartAt(kDay + days{5} + 12h, true);
  Run(1.f);
  ids = InventoryIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "rocket_hat"), 1);
  EXPECT_FALSE(calendar->isOpen());
  EXPECT_EQ(StarBalance(), 1200);
}

}  // namespace
}  // namespace SnapOpen::testing
