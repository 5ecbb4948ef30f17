// CPU particles in the local space of their node (world units, or canvas units under a
// canvas): bursts at set times of a cycle, a steady rate, random start lifetime,
// speed, size, spin and colour (a point picked at random along a gradient of colour
// keys), gravity and drag, size and alpha changing over each particle's life. They
// are soft dots, little stars or tumbling confetti. Randomness comes from the
// system's own generator, seeded from `randomSeed` (or its node's name), so a run is
// the same every time.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "platform/render/Graphic.h"
#include "platform/render/ShapeMesh.h"

namespace SnapOpen::engine {

class ParticleSystem : public Graphic {
 public:
  struct Range {
    float min = 1.f;
    float max = 1.f;
  };
  struct Burst {
    float time = 0.f;  // seconds into the cycle
    int count = 10;
  };
  // Circle: anywhere in a disc, flying outward. Cone and Rect: from a line across
  // `direction` `radius` each side, or anywhere in a rectangle, flying within
  // `angle`/2 degrees of `direction`.
  enum class EmitterShape { Circle, Cone, Rect };
  enum class ParticleShape { SoftCircle, Star, Confetti };
  struct Particle {
    glm::vec2 position{0.f};
    glm::vec2 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 1.f;      // across
    float rotation = 0.f;  // degrees
    float spin = 0.f;      // degrees a second
    float phase = 0.f;     // where a piece of confetti is in its tumble
    Color color;
  };

  // Emission.
  float duration = 1.f;  // seconds of a cycle
  bool loop = false;
  bool playOnAwake = false;
  float rateOverTime = 0.f;  // particles a second while emitting
  std::vector<Burst> bursts;
  int maxParticles = 1000;

  // Each particle's start.
  Range lifetime{1.f, 1.f};
  Range startSpeed{1.f, 1.f};
  Range startSize{0.1f, 0.1f};              // across, in the node's units
  Range startRotation{0.f, 0.f};            // degrees
  Range spin{0.f, 0.f};                     // degrees a second
  std::vector<Color> startColors{Color{}};  // evenly spaced gradient keys

  // Over time.
  glm::vec2 gravity{0.f, 0.f};            // units a second squared
  float drag = 0.f;                       // share of speed lost a second, as a rate
  glm::vec2 sizeOverLifetime{1.f, 1.f};   // size factor at birth and at death
  glm::vec2 alphaOverLifetime{1.f, 1.f};  // alpha factor at birth and at death
  float simulationSpeed = 1.f;

  // Where.
  EmitterShape emitter = EmitterShape::Circle;
  float radius = 0.f;
  float angle = 30.f;      // degrees
  float direction = 90.f;  // degrees counter-clockwise from the right; 90 is up
  glm::vec2 rectSize{1.f, 1.f};

  ParticleShape particleShape = ParticleShape::SoftCircle;
  std::uint32_t randomSeed = 0;  // 0: from the node's name

  // Starts a cycle from its beginning (bursts at time 0 fire at once).
  void Play();
  // Stops emitting; the particles alive live out their lives.
  void Stop();
  void Clear();
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  std::size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Moves the system on by `seconds` (before the simulation speed).
  void Simulate(float seconds);

  void Draw(DrawContext& context) override;
  void LocalBounds(glm::vec2& min, glm::vec2& max) const override;

 protected:
  void OnEnable() override;
  void Update(float deltaTime) override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0.f;
  float pendingRate_ = 0.f;
  std::uint32_t random_ = 0;
  ShapeMesh star_, confetti_;

  float NextRandom();  // [0, 1)
  float InRange(const Range& range);
  Color StartColor();
  void Spawn();
  void FireBursts(float after, float upTo);
};

}  // namespace SnapOpen::engine
