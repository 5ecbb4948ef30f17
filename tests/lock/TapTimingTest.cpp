// Taps judged at their own moment: the game scene as built for play, pressed through the
// input router with presses stamped in time, run at 30, 60 and 144 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "lock/Theme.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/input/InputRouter.h"
#include "platform/input/OnPressButton.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/GameScene.h"

namespace SnapOpen::testing {
namespace {

namespace fs = std::filesystem;

class TapTimingTest : public ::testing::TestWithParam<int> {
 protected:
  fs::path dir = fs::temp_directory_path() / ("snapopen-taptiming-" + std::to_string(::getpid()));
  engine::Engine engine;
  engine::InputRouter& input = engine.AddService<engine::InputRouter>();
  GameManager* game = nullptr;
  Lock* lock = nullptr;
  PlayerManager* player = nullptr;
  float frame = 1.f / static_cast<float>(GetParam());

  void SetUp() override {
    fs::create_directories(dir);
    MasterManager::ResetFlags();
    engine::Random::InitState(77);
    engine.AddService<engine::TweenManager>();
    engine.AddService<engine::Prefs>(dir / "prefs.json");
    input.SetScreenSize({1080.f, 1920.f});
    engine.scenes().Register(0, "services", [](engine::Scene& scene) {
      scene.CreateNode("Managers").AddComponent<PlayerManager>();
    });
    GameSceneSettings settings;
    settings.hats = HatDatabase::Load(SNAPOPEN_SOURCE_ASSETS);
    settings.theme = std::make_shared<const Theme>(Theme::Load(SNAPOPEN_SOURCE_ASSETS));
    engine.scenes().Register(1, "game", [settings](engine::Scene& scene) { BuildGameScene(scene, settings); });
    engine.scenes().LoadSceneAsync(0, engine::LoadSceneMode::Additive);
    engine.scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
    // The same start at every frame rate: the rate changes once the game is set up.
    for (int i = 0; i < 2; ++i) engine.Step(1.f / 60.f);
    game = GameManager::instance;
    lock = game ? game->playerLock : nullptr;
    player = PlayerManager::instance;
    ASSERT_TRUE(game && lock && player);
  }
  void TearDown() override {
    MasterManager::ResetFlags();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void Start(GameMode mode, int level) {
    engine::Random::InitState(5);  // the same goals at every rate
    player->currentLevels.values.at(static_cast<std::size_t>(mode)) = level;
    game->InitializeGame(mode, false, false);
    RunUntil(engine.time().time + 1.0);
  }
  void RunUntil(double time) {
    while (engine.time().time < time) engine.Step(frame);
  }
  // A finger on the lock at `time`, lifted a moment later; frames run until both landed.
  void TouchAt(double time) {
    const auto point = input.ScreenPointOf(engine, lock->lockButton->node());
    ASSERT_TRUE(point);
    input.InjectPointerDown(*point, 0, time);
    input.InjectPointerUp(*point, 0, time + 0.001);
    RunUntil(time + 0.001);
  }
  // When, after `now`, the needle is `offset` degrees past the goal's centre.
  double MomentAt(double now, float offset) const {
    const Turn& dial = lock->dialTurn();
    const Turn& goal = lock->goalTurn();
    const float closing = dial.rate - (goal.running ? goal.rate : 0.f);
    const float sense = closing > 0.f ? 1.f : -1.f;
    float ahead = LockUtils::DeltaAngle(dial.AngleAt(now), goal.AngleAt(now)) * sense + offset;
    while (ahead < 0.f) ahead += 360.f;
    return now + ahead / std::fabs(closing);
  }
};

// Taps placed in time round each goal's centre, the last one just outside the window:
// every rate sees the same hits, the same loss and the same needle where it stopped.
TEST_P(TapTimingTest, TheSameTapsInTimeGiveTheSameHitsAtAnyFrameRate) {
  Start(GameMode::Classic, 80);
  const double start = std::floor(engine.time().time) + 1.0;
  TouchAt(start);
  ASSERT_TRUE(lock->isPlaying);
  // Degrees past the centre: well inside, at the edges of the ±11° window, then out.
  const std::vector<float> offsets{0.f, 10.5f, -10.5f, 5.f, -5.f, 0.f, 10.9f, -10.9f, 0.f, 11.5f};
  double moment = start;
  std::vector<int> taps;
  for (float offset : offsets) {
    moment = MomentAt(moment, offset);
    TouchAt(moment);
    taps.push_back(lock->currentCorrectTaps);
  }
  EXPECT_EQ(taps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9}));
  EXPECT_FALSE(lock->isPlaying);
  // The sweep is past the clamp at this level: 0.3 s a turn, 20° a frame at 60 fps.
  EXPECT_FLOAT_EQ(lock->currentSpeed, LockUtils::kMinTurnTime);
  // The needle stopped where the late tap found it, 11.5° past the goal, at every rate.
  EXPECT_NEAR(std::fabs(LockUtils::DeltaAngle(lock->goalAngle, lock->dialAngle)), 11.5f, 0.05f);
}

// The autoplayer taps by the same key a player presses, at the moment the needle is
// over the goal, and so wins the fastest levels of each mode at any frame rate.
TEST_P(TapTimingTest, TheAutoplayerWinsLevelEightyInClassicShiftyAndMemory) {
  auto& autoplay = engine.scenes().CreateScene("Tools").CreateNode("Autoplay").AddComponent<Autoplay>();
  autoplay.press = [this](double time) { input.InjectKey("Space", time); };
  std::vector<std::pair<bool, int>> rounds;
  lock->onEndRound.AddListener([&rounds](bool won, int value) { rounds.emplace_back(won, value); });
  for (GameMode mode : {GameMode::Classic, GameMode::Shifty, GameMode::Memory}) {
    rounds.clear();
    Start(mode, 80);
    const double limit = engine.time().time + 60.0;
    while (rounds.empty() && engine.time().time < limit) engine.Step(frame);
    ASSERT_FALSE(rounds.empty()) << "mode " << static_cast<int>(mode) << " never ended";
    EXPECT_EQ(rounds[0], std::make_pair(true, 81)) << "mode " << static_cast<int>(mode);
    RunUntil(engine.time().time + 3.0);  // the next lock slides in before the next mode
  }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, TapTimingTest, ::testing::Values(30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
}  // namespace SnapOpen::testing
