/*
 * Checks the backdrop's three moving parts: which particle system is shown, how the two gradient
 * colours fade, and how fast the particles run. GradientBackground gathers the quad and the
 * particle children as it wakes, so these must exist before it is added. ChangeParticle then picks
 * the current system, and the speed calls act on that system alone, while ChangeColor works on the
 * quad's material. Changes run as tweens on a hand-driven clock, so most tests make a call, run
 * for a set time and read the value, often making a second call while the first is still under
 * way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/MasterManager.h"
#include "lock/GradientBackground.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/ParticleSystem.h"
#include "platform/tween/TweenManager.h"

namespace SnapOpen {
namespace {

using engine::Color;
using engine::ParticleSystem;

constexpr float kFrame = 1.f / 60.f;
const Color kRed = Color::FromHex("#FF0000");
const Color kBlue = Color::FromHex("#0000FF");
const Color kWhite = Color::FromHex("#FFFFFF");
const Color kBlack = Color::FromHex("#000000");

// Compares channel by channel; a wider tolerance suits a colour that has had a frame to move.
void ExpectColorNear(const Color& actual, const Color& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A gradient with twelve bare particle systems as children, all switched off, the way
// the scene builds it.
class BackgroundTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  engine::Scene& scene = engine.scenes().CreateScene("game");
  engine::MaterialRef shared = std::make_shared<engine::Material>();
  engine::GradientQuad* quad = nullptr;
  GradientBackground* background = nullptr;

  void SetUp() override {
    // These flags are static and outlive a test, so they are reset on the way in and again in
    // TearDown.
    MasterManager::ResetFlags();
    engine.AddService<engine::TweenManager>();
    engine::Node& root = scene.CreateNode("Background");
    quad = &root.AddComponent<engine::GradientQuad>();
    shared->SetColor("_Color0", kRed);
    shared->SetColor("_Color1", kBlue);
    quad->material = shared;
    for (int i = 0; i < 12; ++i) {
      engine::Node& child = root.CreateChild("Particles " + std::to_string(i));
      auto& ps = child.AddComponent<ParticleSystem>();
      ps.loop = true;
      ps.rateOverTime = 20.f;
      // All start switched off, so any system found active later was turned on by the background.
      child.SetActive(false);
    }
    // Added last: it wakes at once and reads the quad's material colours and the children made
    // above.
    background = &root.AddComponent<GradientBackground>();
  }

  void TearDown() override { MasterManager::ResetFlags(); }

  void Run(float seconds) { engine.Advance(seconds, kFrame); }
  // An index outside the twelve throws instead of reading past the end.
  ParticleSystem& System(int i) { return *background->particles.at(static_cast<std::size_t>(i)); }
  // Needs a current system, so call ChangeParticle with a valid number first.
  float Speed() { return background->currentSystem->simulationSpeed; }
  const engine::Material& Drawn() { return *quad->material; }
};

TEST_F(BackgroundTest, WakesWithItsOwnMaterialAndEverySystemInChildOrder) {
  EXPECT_EQ(GradientBackground::instance, background);
  EXPECT_EQ(background->backgroundGradient, quad);
  // The quad gets a material of its own, so fading the backdrop can't recolour other users of the
  // shared one.
  EXPECT_NE(quad->material, shared);
  ExpectColorNear(background->current1, kRed);
  ExpectColorNear(background->current2, kBlue);
  // Marks that nothing has been chosen yet. It matches no system number, so the first
  // ChangeParticle isn't taken for a repeat.
  EXPECT_EQ(background->currentNum, -10);
  EXPECT_EQ(background->currentSystem, nullptr);
  ASSERT_EQ(background->particles.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(System(i).node().name(), "Particles " + std::to_string(i));

  background->ChangeColor({kWhite, kBlack}, true);
  ExpectColorNear(shared->GetColor("_Color0"), kRed);  // the shared material is left alone
}

TEST_F(BackgroundTest, ChangeParticleScalesTheNewSystemInAndTheOldOneAway) {
  background->ChangeParticle(3);
  ParticleSystem& three = System(3);
  EXPECT_TRUE(three.node().activeSelf());
  EXPECT_TRUE(three.isPlaying());
  // Growth starts from nothing, while the system is already active and playing.
  EXPECT_EQ(three.node().localScale, glm::vec3(0.f));
  Run(0.25f);
  const float halfway = three.node().localScale.x;
  EXPECT_GT(halfway, 0.f);
  EXPECT_LT(halfway, 1.f);

  background->ChangeParticle(3);  // the one shown: no restart
  EXPECT_EQ(three.node().localScale.x, halfway);
  // 0.55 s since the first call in all. Had the repeated call restarted the growth, the scale
  // would still be below 1 here.
  Run(0.3f);
  EXPECT_FLOAT_EQ(three.node().localScale.x, 1.f);

  background->ChangeParticle(5);
  EXPECT_EQ(background->currentSystem, &System(5));
  EXPECT_EQ(background->currentNum, 5);
  Run(0.25f);
  EXPECT_TRUE(three.node().activeSelf());  // still shrinking
  EXPECT_LT(three.node().localScale.x, 1.f);
  Run(0.3f);
  // The old system is switched off only after it has shrunk away, so it doesn't vanish abruptly.
  EXPECT_FALSE(three.node().activeSelf());
  EXPECT_FLOAT_EQ(System(5).node().localScale.x, 1.f);

  // A negative number means no system: the current one shrinks away and nothing replaces it.
  background->ChangeParticle(-1);
  EXPECT_EQ(background->currentSystem, nullptr);
  Run(0.6f);
  for (int i = 0; i < 12; ++i) EXPECT_FALSE(System(i).node().activeSelf()) << i;
}

TEST_F(BackgroundTest, ChangeParticleClampsToTheLastSystem) {
  background->ChangeParticle(40);
  EXPECT_EQ(background->currentSystem, &System(11));
  // The number is kept as asked for, even though the system shown is the last one, 11.
  EXPECT_EQ(background->currentNum, 40);
}

// System 0 is called back 0.1 s into its shrink, which would end by switching it off. The
// following second is long enough for a leftover shrink to do so, hence the check that it is still
// active.
TEST_F(BackgroundTest, ASystemComingBackWhileItShrinksStaysOn) {
  background->ChangeParticle(0);
  Run(0.6f);
  background->ChangeParticle(1);
  Run(0.1f);
  background->ChangeParticle(0);
  Run(1.f);
  EXPECT_TRUE(System(0).node().activeSelf());
  EXPECT_FLOAT_EQ(System(0).node().localScale.x, 1.f);
  EXPECT_FALSE(System(1).node().activeSelf());
}

TEST_F(BackgroundTest, ChangeColorCrossFadesThroughTransitionSpeed) {
  background->ChangeColor({kWhite, kBlack}, false);
  Run(0.35f);
  // The fade's progress runs from 0 to 1 and is stored in the material. Reading it back lets the
  // colours be checked against the same t without knowing the easing curve.
  const float t = Drawn().GetFloat("_TransitionSpeed");
  EXPECT_GT(t, 0.2f);
  EXPECT_LT(t, 1.f);
  ExpectColorNear(Drawn().GetColor("_Color0"), Color::Lerp(kRed, kWhite, t));
  ExpectColorNear(Drawn().GetColor("_Color1"), Color::Lerp(kBlue, kBlack, t));

  // A new change starts where the colours are now, not from the last target.
  const Color midway = background->current1;
  // Interrupts the fade about halfway. If it began at the old target, white, the colour would jump
  // by far more than the 0.05 allowed after one frame.
  background->ChangeColor({kBlue, kRed}, false);
  Run(kFrame);
  ExpectColorNear(Drawn().GetColor("_Color0"), midway, 0.05f);
  Run(0.7f);
  EXPECT_FLOAT_EQ(Drawn().GetFloat("_TransitionSpeed"), 1.f);
  ExpectColorNear(Drawn().GetColor("_Color0"), kBlue);
  ExpectColorNear(Drawn().GetColor("_Color1"), kRed);
}

TEST_F(BackgroundTest, AnImmediateChangeWinsOverARunningFade) {
  background->ChangeColor({kWhite, kWhite}, false);
  Run(0.2f);
  background->ChangeColor({kBlack, kBlue}, true);
  ExpectColorNear(Drawn().GetColor("_Color0"), kBlack);
  // Long enough for the interrupted fade to have finished, so it would show white here if it were
  // still running.
  Run(1.f);
  ExpectColorNear(Drawn().GetColor("_Color0"), kBlack);
  ExpectColorNear(Drawn().GetColor("_Color1"), kBlue);
  // The starting colour moves along too, ready for the next fade.
  ExpectColorNear(background->starting1, kBlack);
}

// The target speed is (taps before ÷ level taps × k)² + 0.75, so the first tap gives 0.75 whatever
// the level's length. The factor k is 2 in a short level, 4 on its last tap once at least three
// taps came before, and level taps ÷ 100 × 0.25 + 1.2 in a long one. The last case has seven taps
// and already counts as long, so its final tap gets no k = 4.
TEST_F(BackgroundTest, TapSpeedUpRacesQuadraticallyTowardsTheLevelsEnd) {
  struct Case {
    int tapsBefore, levelTaps;
    float target;
  };
  const Case cases[] = {
      {0, 5, 0.75f},
      {0, 40, 0.75f},
      {1, 5, 0.91f},                            // (1/5 × 2)² + 0.75
      {4, 5, 3.2f * 3.2f + 0.75f},              // the last tap of a short level: k = 4
      {3, 4, 9.75f},                            // also the last tap
      {2, 3, 4.f / 3.f * 4.f / 3.f + 0.75f},    // the last tap, but fewer than three before
      {10, 20, 0.625f * 0.625f + 0.75f},        // k = 20 / 100 × 0.25 + 1.2
      {6, 7, 6.f / 7.f * 1.2175f * (6.f / 7.f * 1.2175f) + 0.75f},
  };
  background->ChangeParticle(0);
  for (const Case& c : cases) {
    // Each case starts from the same speed, so the distance to cover is |target − 1|.
    background->currentSystem->simulationSpeed = 1.f;
    background->TapSpeedUpParticle(c.tapsBefore, c.levelTaps);
    Run(0.1f);
    const float early = Speed();
    Run(0.15f);
    EXPECT_NEAR(Speed(), c.target, 1e-3f) << c.tapsBefore << " of " << c.levelTaps;
    // After 0.1 s at least nine tenths of the way must be done. For a target of 9.75 the distance
    // is 8.75, so the speed may be at most about 0.88 away.
    EXPECT_NEAR(early, c.target, std::abs(c.target - 1.f) * 0.1f + 1e-3f) << "eases out fast";
  }
}

TEST_F(BackgroundTest, TapSpeedUpDoesNothingInAMatch) {
  background->ChangeParticle(11);
  // Set after the system is chosen; the tap must then leave the speed at its initial 1.
  MasterManager::isMultiplayer = true;
  background->TapSpeedUpParticle(3, 5);
  Run(0.5f);
  EXPECT_FLOAT_EQ(Speed(), 1.f);
}

// Two stages follow each other: a kick of about half a second that first dips below the starting
// speed, then a long slow-down to 0.2.
TEST_F(BackgroundTest, AWinKicksTheSpeedUpThenSlowsItDown) {
  background->ChangeParticle(2);
  background->currentSystem->simulationSpeed = 3.f;
  background->WinSlowDownParticle();
  Run(0.1f);
  EXPECT_LT(Speed(), 3.f);  // backs off before the kick
  // Stops about 0.48 s after the call, a frame before the half second is up, to read the speed
  // near the top of the kick.
  Run(0.4f - kFrame);
  EXPECT_GT(Speed(), 3.1f);
  Run(0.1f);
  // The slow-down begins at 3, not at the kicked speed, and has fallen below 2.5 within 0.1 s.
  EXPECT_LT(Speed(), 2.5f);  // the slow-down starts over from the speed of the call
  Run(2.5f);
  EXPECT_FLOAT_EQ(Speed(), 0.2f);
}

TEST_F(BackgroundTest, LossAndMatchSpeeds) {
  background->ChangeParticle(11);
  background->currentSystem->simulationSpeed = 5.f;
  background->GameOverSlowDownParticle();
  // Halfway through the slow-down, which takes about a second, the speed must not have reached its
  // end value yet.
  Run(0.5f);
  EXPECT_GT(Speed(), 0.2f);
  Run(0.55f);
  EXPECT_FLOAT_EQ(Speed(), 0.2f);

  // The three cases lie on 1.05 − 0.1 × players left, so the particles run faster as players drop
  // out: ten left give 0.05, one left gives 0.95.
  for (auto [left, speed] : {std::pair{1, 0.95f}, {2, 0.85f}, {10, 0.05f}}) {
    background->MultiplayerSpeedUp(left);
    Run(0.15f);
    EXPECT_NEAR(Speed(), speed, 1e-5f) << left << " players left";
  }
}

// No ChangeParticle has run, so currentSystem is null and each call has to return without touching
// it. The systems' speeds are read directly, since Speed() would follow that null pointer.
TEST_F(BackgroundTest, SpeedCallsWithoutASystemAreHarmless) {
  background->TapSpeedUpParticle(2, 5);
  background->WinSlowDownParticle();
  background->GameOverSlowDownParticle();
  background->MultiplayerSpeedUp(3);
  background->StartMultiplayerAnimation();
  Run(0.5f);
  for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(System(i).simulationSpeed, 1.f);
}

}  // namespace
}  // namespace SnapOpen
