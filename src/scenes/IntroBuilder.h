// The first launch's screen on the popup layer: the title (logo, letters, particles)
// over its own gradient, the tutorial lock with its finger, heading and prompt, and
// the press area that starts each attempt. It covers everything but the error popup.
#pragma once

namespace SnapOpen {

namespace engine {
class Scene;
}

class IntroAnimation;

inline constexpr int kIntroCanvasOrder = 105;

IntroAnimation& BuildIntro(engine::Scene& scene);

}  // namespace SnapOpen
