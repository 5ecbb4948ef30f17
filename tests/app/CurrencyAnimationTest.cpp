/*
 * Checks the fly-in of currency icons at two levels. One fixture builds just the animation and two
 * counters, calls it directly and counts active icons to follow a flight from its start to its
 * callback. The other connects the animation to a popup manager and an offline player profile,
 * changes the star balance and reads the counter's text frame by frame. Both move simulated time
 * forward through the shared widget fixture.
 */
#include "app/CurrencyAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "WidgetFixture.h"
#include "app/AssetsDir.h"
#include "app/PopupManager.h"
#include "app/UiSpace.h"
#include "hats/HatDatabase.h"
#include "platform/core/Prefs.h"
#include "platform/core/TempDir.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "platform/render/Canvas.h"
#include "platform/tween/TweenManager.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {
namespace {

class CurrencyAnimationTest : public testing::WidgetFixture {
 protected:
  CurrencyAnimation* currency = nullptr;
  engine::Node* starCounter = nullptr;
  engine::Node* gemCounter = nullptr;

  void SetUp() override {
    Load([this](engine::Scene& scene) {
      engine::Node& header = scene.CreateNode("Header");
      header.AddComponent<engine::Canvas>();
      engine::Node& bar = ui::Node(header, "Bar", ui::kTop, {0.f, -90.f}, {1000.f, 120.f});
      starCounter = &ui::Node(bar, "Stars", ui::kLeft, {100.f, 0.f}, {96.f, 96.f});
      gemCounter = &ui::Node(bar, "Gems", {1.f, .5f}, {-100.f, 0.f}, {96.f, 96.f});
      currency = &BuildCurrencyAnimation(scene, starCounter, gemCounter);
    });
  }

  // Counts icons by their own active flag. Hidden icons stay in the pool, so the size of the
  // vector says nothing about a flight.
  int Active(const std::vector<engine::Node*>& icons) const {
    return static_cast<int>(std::count_if(icons.begin(), icons.end(), [](auto* n) { return n->activeSelf(); }));
  }
};

TEST_F(CurrencyAnimationTest, MakesTwentyFiveIconsOfEachKindOnceAllHidden) {
  ASSERT_EQ(currency->stars.size(), 25u);
  ASSERT_EQ(currency->gems.size(), 25u);
  // The template is itself the first icon of the pool, so 25 stars are the template and 24 more.
  EXPECT_EQ(currency->stars[0], currency->starTemplate);
  EXPECT_EQ(Active(currency->stars) + Active(currency->gems), 0);
}

TEST_F(CurrencyAnimationTest, FliesAtMostTwentyFiveAndCallsBackOnceAfterTheLast) {
  // A count above the pool size is capped (100 flies 25), while zero and negative counts fly
  // nothing and still call back once.
  struct Case {
    bool isStars;
    int count;
    int flown;
  } cases[] = {{true, 100, 25}, {true, 3, 3}, {false, 1, 1}, {true, 0, 0}, {false, -4, 0}};
  for (const auto& c : cases) {
    auto& icons = c.isStars ? currency->stars : currency->gems;
    // No count can be -1, so the later check for 0 also proves that the callback ran and looked at
    // the icons.
    int calls = 0, stillFlying = -1;
    // The callback refers to locals of this loop pass, so the run below has to outlast the flight
    // before they go out of scope.
    currency->ShowCurrency(c.isStars, c.count, [&] {
      ++calls;
      stillFlying = Active(icons);
    });
    Step();
    EXPECT_EQ(Active(icons), c.flown) << c.count;
    Run(2.f);
    EXPECT_EQ(calls, 1) << c.count;
    EXPECT_EQ(stillFlying, 0) << c.count;
    EXPECT_EQ(Active(icons), 0) << c.count;
  }
}

TEST_F(CurrencyAnimationTest, IconsLandOnTheirCounter) {
  currency->ShowCurrency(false, 5, {});
  // Counter and icons go through the same conversion to canvas space, so they compare whatever
  // their parents are.
  glm::vec2 counter = UiSpace::CanvasPosition(*gemCounter);
  // Each icon is on the counter from the end of its flight (at most 0.3 + 0.4 + 0.6 s)
  // until it has shrunk away.
  Run(1.32f);
  for (int i = 0; i < 5; ++i) {
    glm::vec2 at = UiSpace::CanvasPosition(*currency->gems[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(at.x, counter.x, .5f);
    EXPECT_NEAR(at.y, counter.y, .5f);
  }
}

TEST_F(CurrencyAnimationTest, AFlyInStartedDuringAnotherTakesItsIconsAndBothCallBack) {
  int first = 0, second = 0;
  currency->ShowCurrency(true, 10, [&] { ++first; });
  // The first flight must still be under way here, or the second call would find no icons in use.
  Run(.5f);
  currency->ShowCurrency(true, 4, [&] { ++second; });
  Run(2.f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(Active(currency->stars), 0);
  // A leftover tween would go on moving an icon that the second flight has taken over.
  EXPECT_EQ(engine.Service<engine::TweenManager>().activeCount(), 0u);
}


// The header's star counter as the profile drives it, with real fly-ins.
class StarCounterTest : public testing::WidgetFixture {
 protected:
  engine::testing::TempDir dir;
  std::shared_ptr<HatDatabase> hats = HatDatabase::Load(AssetsDir());
  PlayerManager* player = nullptr;
  engine::Text* counter = nullptr;

  void SetUp() override {
    // The save lives in a temporary directory, so the balance starts at zero.
    engine.AddService<engine::Prefs>(dir / "prefs.json");
    Load([this](engine::Scene& scene) {
      engine::Node& header = scene.CreateNode("Header");
      header.AddComponent<engine::Canvas>();
      engine::Node& stars = ui::Node(header, "Stars", ui::kTop, {-300.f, -90.f}, {200.f, 96.f});
      engine::Node& gems = ui::Node(header, "Gems", ui::kTop, {300.f, -90.f}, {200.f, 96.f});
      counter = &ui::Label(stars, "", 60.f, engine::Color{1.f, 1.f, 1.f, 1.f});
      scene.CreateNode("Popups").AddComponent<PopupManager>().currency = &BuildCurrencyAnimation(scene, &stars, &gems);
      player = &scene.CreateNode("Player").AddComponent<PlayerManager>();
      player->hats = hats.get();
      player->starText = counter;
    });
    player->Initialize();  // no backend: the local profile at once
    Step(5);
  }
  // The status is static and outlives the engine, so it is put back for the tests that follow.
  void TearDown() override { PlayerManager::status = ConnectionStatus::Off; }
  // Throws while the label is still empty, so it can be used only after the profile has written a
  // number.
  int Shown() const { return std::stoi(counter->text); }
};

TEST_F(StarCounterTest, OverlappingFlyInsNeverTickTheCounterBack) {
  ASSERT_EQ(PlayerManager::status, ConnectionStatus::Offline);
  player->AddStars(20);
  Run(3.f);
  ASSERT_EQ(Shown(), 20);
  // Gains whose fly-ins overlap, landing in either order.
  for (int seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    // The seed makes a round repeatable. It also sets the gap between the two gains (one to six
    // frames) and the size of the second: 1 when odd, 6 when even.
    engine::Random::InitState(static_cast<std::uint32_t>(seed));
    player->AddStars(1);
    Step(seed);
    player->AddStars(seed % 2 ? 1 : 6);
    // Follows the text from frame to frame, so a single step down fails even when the final value
    // is right.
    int last = Shown();
    for (int frame = 0; frame < 200; ++frame) {
      Step();
      EXPECT_GE(Shown(), last) << "frame " << frame;
      last = Shown();
    }
    EXPECT_EQ(Shown(), player->displayStars);
  }
  // A purchase shows at once.
  player->AddStars(-10);
  // The rounds add 3 x 2 and 3 x 7 stars to the first 20, which makes 47, and the purchase leaves
  // 37. One frame has to be enough, as there is no fly-in to wait for.
  Step();
  EXPECT_EQ(Shown(), player->displayStars);
}

}  // namespace
}  // namespace SnapOpen
