/*
 * Drives a ParticleSystem through its emission, motion and lifetime rules and checks particle
 * counts and values. Most tests configure a system from the fixture, start it with Play or Emit,
 * and move it on by hand with Simulate, so the expected counts follow from simple arithmetic. The
 * last test instead lets the engine's game time advance it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

namespace SnapOpen::engine {
namespace {

class ParticleSystemTest : public testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.scenes().CreateScene("particles");

  ParticleSystem& Make(const char* name = "Sparks") {
    auto& ps = scene.CreateNode(name).AddComponent<ParticleSystem>();
    // Equal ends leave no randomness, so every particle lives exactly one second unless a test
    // sets another range.
    ps.lifetime = {1.f, 1.f};
    return ps;
  }
};

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimesAndRateEmitsSteadily) {
  auto& ps = Make();
  ps.duration = 2.f;
  ps.lifetime = {10.f, 10.f};
  ps.bursts = {{0.f, 5}, {0.5f, 3}};
  ps.rateOverTime = 10.f;
  ps.Play();
  EXPECT_EQ(ps.particleCount(), 5u);  // the time-0 burst at once
  ps.Simulate(0.4f);
  EXPECT_EQ(ps.particleCount(), 9u);  // + 4 from the rate
  ps.Simulate(0.2f);
  EXPECT_EQ(ps.particleCount(), 14u);  // + the 0.5 s burst + 2
  // This step runs past the cycle's end at 2 seconds: 5 + 3 from the bursts and 2 × 10 from the
  // rate make 28. With 10-second lives, none has died yet.
  ps.Simulate(5.f);
  EXPECT_EQ(ps.particleCount(), 28u);  // the rate stops with the 2-second cycle
  EXPECT_TRUE(ps.isPlaying());         // while its particles live
  ps.Simulate(10.f);
  EXPECT_EQ(ps.particleCount(), 0u);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, LoopingRestartsTheCycle) {
  auto& ps = Make();
  ps.loop = true;
  ps.duration = 1.f;
  ps.lifetime = {0.5f, 0.5f};
  ps.bursts = {{0.f, 4}};
  ps.Play();
  for (int cycle = 0; cycle < 3; ++cycle) {
    // The burst's half-second lives end within this step; the next 0.4 completes the one-second
    // cycle and fires the burst again.
    ps.Simulate(0.6f);
    EXPECT_EQ(ps.particleCount(), 0u);
    ps.Simulate(0.4f);
    EXPECT_EQ(ps.particleCount(), 4u) << "cycle " << cycle;
  }
  EXPECT_TRUE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, StopEndsEmissionButLetsParticlesLiveOut) {
  auto& ps = Make();
  ps.rateOverTime = 100.f;
  ps.Play();
  ps.Simulate(0.1f);
  ASSERT_EQ(ps.particleCount(), 10u);
  ps.Stop();
  // Unlike a cycle that runs out by itself, Stop ends isPlaying at once, even with particles still
  // alive.
  EXPECT_FALSE(ps.isPlaying());
  ps.Simulate(0.5f);
  EXPECT_EQ(ps.particleCount(), 10u);
  // The particles were at most 0.6 seconds old before this step and are at least 1.1 after it,
  // past their one-second life.
  ps.Simulate(0.6f);
  EXPECT_EQ(ps.particleCount(), 0u);

  ps.Emit(7);  // emits without playing
  EXPECT_EQ(ps.particleCount(), 7u);
  ps.Clear();
  EXPECT_EQ(ps.particleCount(), 0u);
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEveryWayOfEmitting) {
  auto& ps = Make();
  ps.maxParticles = 12;
  ps.bursts = {{0.f, 10}};
  ps.rateOverTime = 100.f;
  ps.Play();
  // Only 2 of the 5 fit beside the burst's 10. The rate would then add 20 more, but none finds
  // room.
  ps.Emit(5);
  EXPECT_EQ(ps.particleCount(), 12u);
  ps.Simulate(0.2f);
  EXPECT_EQ(ps.particleCount(), 12u);
}

TEST_F(ParticleSystemTest, SimulationSpeedAndGravityShapeTheMotion) {
  auto& ps = Make();
  ps.startSpeed = {0.f, 0.f};
  ps.gravity = {0.f, -10.f};
  ps.simulationSpeed = 2.f;
  ps.Emit(1);
  ps.Simulate(0.25f);  // half a second of simulation
  EXPECT_NEAR(ps.particles()[0].age, 0.5f, 1e-6f);
  // The exact fall is ½ × 10 × 0.5² = 1.25; the looser bound leaves room for the error of stepwise
  // integration.
  EXPECT_LT(ps.particles()[0].position.y, -1.f);
  EXPECT_NEAR(ps.particles()[0].velocity.y, -5.f, 1e-4f);
  // Doubled to 0.52, this brings the age to 1.02 seconds.
  ps.Simulate(0.26f);
  EXPECT_EQ(ps.particleCount(), 0u);  // its 1-second life is over
}

TEST_F(ParticleSystemTest, StartValuesComeFromTheirRangesAndEmitter) {
  auto& ps = Make();
  ps.startSize = {0.1f, 0.3f};
  ps.startSpeed = {2.f, 4.f};
  ps.startColors = {{1.f, 0.f, 0.f, 1.f}, {0.f, 0.f, 1.f, 1.f}};
  ps.emitter = ParticleSystem::EmitterShape::Cone;
  ps.direction = 90.f;
  // The full opening of the cone, so velocities stray at most 20° to either side of the direction.
  ps.angle = 40.f;
  ps.radius = 0.5f;
  ps.Emit(200);
  bool sawRed = false, sawBlue = false;
  for (const auto& p : ps.particles()) {
    EXPECT_GE(p.size, 0.1f);
    EXPECT_LE(p.size, 0.3f);
    float speed = glm::length(p.velocity);
    EXPECT_GE(speed, 2.f - 1e-4f);
    EXPECT_LE(speed, 4.f + 1e-4f);
    EXPECT_GE(p.velocity.y, speed * std::cos(glm::radians(20.f)) - 1e-4f);  // within 20° of straight up
    EXPECT_NEAR(p.position.y, 0.f, 1e-6f);                                  // on the cone's base line
    EXPECT_LE(std::abs(p.position.x), 0.5f);
    // Blending red into blue by t gives r = 1 - t and b = t, so their sum stays 1.
    EXPECT_NEAR(p.color.r + p.color.b, 1.f, 1e-5f);  // somewhere between the two keys
    EXPECT_EQ(p.color.g, 0.f);
    sawRed |= p.color.r > 0.9f;
    sawBlue |= p.color.b > 0.9f;
  }
  EXPECT_TRUE(sawRed && sawBlue);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameRun) {
  auto run = [this](const char* name, std::uint32_t seed) {
    auto& ps = Make(name);
    ps.randomSeed = seed;
    ps.startSpeed = {0.f, 5.f};
    ps.emitter = ParticleSystem::EmitterShape::Circle;
    ps.radius = 1.f;
    ps.Emit(20);
    ps.Simulate(0.3f);
    std::vector<glm::vec2> positions;
    for (const auto& p : ps.particles()) positions.push_back(p.position);
    return positions;
  };
  // The names differ but the seed is the same, so a seed that is set takes precedence over the
  // name.
  EXPECT_EQ(run("A", 7), run("B", 7));
  EXPECT_NE(run("C", 7), run("D", 8));
  EXPECT_EQ(run("Named", 0), run("Named", 0));  // unseeded: seeded from the name
}

TEST_F(ParticleSystemTest, RunsOnGameTimeOnceEnabled) {
  auto& ps = Make();
  ps.playOnAwake = true;
  ps.bursts = {{0.f, 3}};
  // The system was already enabled when playOnAwake was set, so it has to be switched off and on
  // for the flag to take effect.
  ps.node().SetActive(false);
  ps.node().SetActive(true);  // enabling plays it
  EXPECT_EQ(ps.particleCount(), 3u);
  engine.Advance(0.5f);
  EXPECT_NEAR(ps.particles()[0].age, 0.5f, 0.02f);
  engine.time().timeScale = 0.f;  // a paused game holds its particles still
  // Two seconds would outlast the one-second lives if the system ran on unscaled time.
  engine.Advance(2.f);
  EXPECT_EQ(ps.particleCount(), 3u);
}

}  // namespace
}  // namespace SnapOpen::engine
