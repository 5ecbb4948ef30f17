// Builds the game scene's backdrop and effects: the gradient with its twelve particle
// systems (one per kind, child i serving band i; the last one the match's), the turning
// light rays behind the lock and the cinematic effects canvas over everything.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "lock/Theme.h"

namespace SnapOpen {

namespace engine {
class Scene;
}

class ExtraEffectsCanvas;
class GodraySpin;
class GradientBackground;

struct BackgroundParts {
  GradientBackground& background;
  GodraySpin& godray;
  // Its `gameCanvas` is left for the scene to set: the canvas group of the game's screens.
  ExtraEffectsCanvas& effects;
};

// World positions and draw orders the builder uses; the lock draws at 2 and above.
inline constexpr int kGradientSortingOrder = -1000;
inline constexpr int kGodraySortingOrder = -30;
inline constexpr int kParticlesSortingOrder = -10;
inline constexpr int kEffectsCanvasSortOrder = 50;

// Particle system 11 is the match's; bands past the theme's use the kinds in their
// declared order. The gradient starts on band 0's colours; the rays turn about
// `lockCentre` (world units), where the lock's face is.
BackgroundParts BuildBackground(engine::Scene& scene, const Theme& theme, glm::vec2 lockCentre);

// A backdrop of the same kind on its own: the gradient over the whole window and one
// particle system per kind (child i of kind i), none shown until ChangeParticle picks one.
GradientBackground& BuildBackdrop(engine::Scene& scene, const std::string& name, const ColorGradient& gradient,
                                  const std::vector<BackgroundParticles>& kinds, glm::vec2 lockCentre);

}  // namespace SnapOpen
