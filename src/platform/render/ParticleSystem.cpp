/*
 * Simulates and draws the particles on the CPU. Update calls Simulate, which ages and moves the
 * living particles first and then walks through the emission cycle, firing bursts and the steady
 * rate through Emit and Spawn. Draw reads the resulting particles without changing them. Emission
 * and life are tracked apart, so a system can stop emitting and still be playing until its last
 * particle dies. All randomness goes through NextRandom, so the order of the draws decides the
 * picture.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <numbers>

#include "platform/core/Node.h"

namespace SnapOpen::engine {

namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;

glm::vec2 Polar(float radians) { return {std::cos(radians), std::sin(radians)}; }

float Lerp(glm::vec2 range, float t) { return range.x + (range.y - range.x) * t; }

// FNV-1a over the bytes of the name; the unsigned product wraps, so a name gives the same seed on
// every platform.
std::uint32_t HashName(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  return h;
}

// A disc solid to just under half its radius, fading out to its edge.
void SoftDisc(DrawList& list, const glm::mat4& toScreen, Color color, int segments) {
  auto at = [&](glm::vec2 p) { return glm::vec2(toScreen * glm::vec4(p, 0.f, 1.f)); };
  Color clear = color.WithAlpha(0.f);
  Vertex centre{at({0.f, 0.f}), color};
  auto& out = list.Begin();
  glm::vec2 prevDir = Polar(0.f);
  for (int i = 1; i <= segments; ++i) {
    glm::vec2 dir = Polar(kTau * static_cast<float>(i) / segments);
    Vertex inA{at(prevDir * 0.22f), color}, inB{at(dir * 0.22f), color};
    Vertex outA{at(prevDir * 0.5f), clear}, outB{at(dir * 0.5f), clear};
    // Each segment adds three triangles: a solid wedge from the centre to 0.22, then two for the
    // fading band between 0.22 and 0.5.
    out.insert(out.end(), {centre, inA, inB, inA, outA, outB, inA, outB, inB});
    prevDir = dir;
  }
}

}  // namespace

float ParticleSystem::NextRandom() {
  // Zero means not seeded yet. It is also the one state xorshift can never leave, so the seed must
  // end up non-zero.
  if (random_ == 0) {
    random_ = randomSeed != 0 ? randomSeed : HashName(node().name());
    if (random_ == 0) random_ = 0x9E3779B9u;
  }
  // xorshift32: a fixed algorithm, so every build draws the same sequence.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // The top 24 bits fit a float exactly, and the largest result is 16777215 / 16777216, so 1 is
  // never returned.
  return static_cast<float>(random_ >> 8) * (1.f / 16777216.f);
}

float ParticleSystem::InRange(const Range& range) { return range.min + (range.max - range.min) * NextRandom(); }

Color ParticleSystem::StartColor() {
  // Drawn before the early returns, so the number of colour keys does not shift the random
  // sequence for later particles.
  float u = NextRandom();
  if (startColors.empty()) return {};
  if (startColors.size() == 1) return startColors[0];
  // With three keys and u = 0.75, t is 1.5, which is halfway between keys 1 and 2.
  float t = u * static_cast<float>(startColors.size() - 1);
  auto i = static_cast<std::size_t>(t);
  return Color::Lerp(startColors[i], startColors[std::min(i + 1, startColors.size() - 1)], t - static_cast<float>(i));
}

// Builds one particle from the generator. Moving, adding or removing a draw here changes every
// later particle of the same seed.
void ParticleSystem::Spawn() {
  Particle p;
  glm::vec2 heading{0.f};
  switch (emitter) {
    case EmitterShape::Circle: {
      float a = kTau * NextRandom();
      heading = Polar(a);
      // The square root spreads particles evenly over the disc's area; a plain random radius would
      // crowd the centre.
      p.position = heading * (radius * std::sqrt(NextRandom()));
      break;
    }
    case EmitterShape::Cone: {
      glm::vec2 across = Polar(glm::radians(direction + 90.f));
      p.position = across * (radius * (2.f * NextRandom() - 1.f));
      // With direction 90 and angle 30, headings run from 75 up to 105 degrees.
      heading = Polar(glm::radians(direction + (NextRandom() - 0.5f) * angle));
      break;
    }
    case EmitterShape::Rect: {
      p.position = {(NextRandom() - 0.5f) * rectSize.x, (NextRandom() - 0.5f) * rectSize.y};
      heading = Polar(glm::radians(direction + (NextRandom() - 0.5f) * angle));
      break;
    }
  }
  p.velocity = heading * InRange(startSpeed);
  // A lifetime above zero is needed by Draw, which divides the age by it.
  p.lifetime = std::max(InRange(lifetime), 1e-3f);
  p.size = InRange(startSize);
  p.rotation = InRange(startRotation);
  p.spin = InRange(spin);
  p.phase = kTau * NextRandom();
  p.color = StartColor();
  particles_.push_back(p);
}

// Particles asked for beyond maxParticles are dropped, not kept for later.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

// The range leaves out `after` and includes `upTo`, so a burst on the border between two steps
// fires once, in the earlier one.
void ParticleSystem::FireBursts(float after, float upTo) {
  for (const Burst& b : bursts)
    if (b.time > after && b.time <= upTo) Emit(b.count);
}

void ParticleSystem::Play() {
  playing_ = emitting_ = true;
  cycleTime_ = 0.f;
  pendingRate_ = 0.f;
  // The open lower end lets bursts at time 0 fire now; the first step leaves them out, as it
  // starts after 0.
  FireBursts(-std::numeric_limits<float>::infinity(), 0.f);
}

void ParticleSystem::Stop() { playing_ = emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Simulate(float seconds) {
  float dt = seconds * simulationSpeed;
  // Written as a negation so that a NaN step returns as well as zero and negative ones.
  if (!(dt > 0.f)) return;

  // Ageing comes before emission, so particles born later in this call start at age 0 and first
  // move in the next call.
  std::erase_if(particles_, [dt](Particle& p) { return (p.age += dt) >= p.lifetime; });
  // Exponential decay does not depend on the frame rate: two half steps slow a particle by the
  // same factor as one whole step.
  float keep = drag > 0.f ? std::exp(-drag * dt) : 1.f;
  for (Particle& p : particles_) {
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }

  const float cycle = std::max(duration, 0.01f);
  float remaining = dt;
  while (emitting_ && remaining > 0.f) {
    // A step ends at the cycle's end at the latest. Looping with a cycle of 1, at time 0.9 and dt
    // 0.3, it takes 0.1 and then 0.2 of the next cycle.
    float step = std::min(remaining, cycle - cycleTime_);
    FireBursts(cycleTime_, cycleTime_ + step);
    pendingRate_ += rateOverTime * step;
    // The fraction is carried over: at 20 a second and steps of 0.03, 0.6 emits nothing, then 1.2
    // emits one and keeps 0.2.
    int due = static_cast<int>(pendingRate_);
    pendingRate_ -= static_cast<float>(due);
    Emit(due);
    cycleTime_ += step;
    remaining -= step;
    // The tolerance absorbs rounding, which could otherwise leave a sliver of the cycle to step
    // through.
    if (cycleTime_ >= cycle - 1e-6f) {
      if (loop) {
        cycleTime_ = 0.f;
        FireBursts(-std::numeric_limits<float>::infinity(), 0.f);
      } else {
        emitting_ = false;
      }
    }
  }
  // A system that does not loop counts as playing until its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Draw(DrawContext& context) {
  if (particles_.empty()) return;
  // The meshes are built once, about one unit across; after that each particle only needs its own
  // matrix.
  if (star_.empty()) {
    star_ = ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::StarContour({0.f, 0.f}, 5, 0.5f, 0.22f));
    confetti_ = ShapeMesh::Fan({0.f, 0.f}, ShapeMesh::RoundedRectContour({{-0.5f, -0.3f}, {0.5f, 0.3f}}, 0.f, 1));
  }
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    Color c = Tinted(p.color * color, context.alpha);
    c.a *= std::clamp(Lerp(alphaOverLifetime, t), 0.f, 1.f);
    float size = p.size * Lerp(sizeOverLifetime, t);
    if (c.a <= 0.f || size <= 0.f) continue;
    // These calls multiply on the right, so a vertex is scaled first, then rotated, then moved.
    glm::mat4 m = glm::translate(context.toScreen, glm::vec3(p.position, 0.f));
    m = glm::rotate(m, glm::radians(p.rotation), glm::vec3(0.f, 0.f, 1.f));
    m = glm::scale(m, glm::vec3(size, size, 1.f));
    switch (particleShape) {
      case ParticleShape::SoftCircle:
        SoftDisc(context.list, m, c, std::clamp(ShapeMesh::SegmentsFor(0.5f, m), 8, 32));
        break;
      case ParticleShape::Star:
        star_.Draw(context.list, m, Paint::Solid(c));
        break;
      case ParticleShape::Confetti: {
        // Tumbling: the piece turns edge-on and back as it falls.
        float turn = 0.15f + 0.85f * std::abs(std::cos(p.phase + p.age * 7.f));
        // Only the width shrinks, to between 0.15 and 1, so a piece never vanishes edge-on.
        confetti_.Draw(context.list, glm::scale(m, glm::vec3(turn, 1.f, 1.f)), Paint::Solid(c));
        break;
      }
    }
  }
}

void ParticleSystem::LocalBounds(glm::vec2& min, glm::vec2& max) const {
  min = max = glm::vec2(0.f);
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    const Particle& p = particles_[i];
    // Size changes linearly over life, so the larger of its two end factors covers every moment
    // between.
    float half = 0.5f * p.size * std::max(sizeOverLifetime.x, sizeOverLifetime.y);
    glm::vec2 lo = p.position - half, hi = p.position + half;
    min = i == 0 ? lo : glm::min(min, lo);
    max = i == 0 ? hi : glm::max(max, hi);
  }
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update(float deltaTime) { Simulate(deltaTime); }

}  // namespace SnapOpen::engine
