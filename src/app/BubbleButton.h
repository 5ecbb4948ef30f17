// The game's standard button. Pressed, it squashes to 0.9 of its size, sinks into its
// shadow and squeezes the bubble of its face; released, it springs back. Each press
// clicks twice: at pitch 1 on the way down and at a random pitch on the way up. A click
// can throw the shared particle burst in the button's colours.
//
// It shows whether it is interactable: white face with its gradient, a shadow lip and
// white labels, or a flat grey face, no lip and dark labels. Not interactable, it
// neither animates, nor clicks, nor bursts. Setting `interactable` is enough: the look
// follows on the next frame.
#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "platform/input/Button.h"
#include "platform/render/Color.h"
#include "platform/render/Material.h"
#include "platform/tween/Sequence.h"

namespace SnapOpen {

namespace engine {
class Graphic;
class Text;
}  // namespace engine

class GradientEffect;
class ShadowEffect;

class BubbleButton : public engine::Button {
 public:
  static constexpr float elasticTime = .6f;  // the squash and the bubble, seconds
  static constexpr float kPressScale = .9f;
  static constexpr float kBubblePressed = .9f;
  static constexpr float kSinkDistance = 10.f;
  static constexpr float kSinkSeconds = .1f;
  static constexpr float kShadowRest = -12.f;  // the lip of an interactable button
  static constexpr engine::Color kDisabledFace{.5f, .5f, .5f, 1.f};
  static constexpr engine::Color kDisabledText{.2f, .2f, .2f, 1.f};

  glm::vec3 startingScale{1.f};
  engine::Sequence bounce;
  engine::MaterialRef bubbleMaterial;
  // Taken from this node when not set.
  engine::Graphic* targetGraphic = nullptr;
  ShadowEffect* imageShadow = nullptr;
  GradientEffect* imageGradient = nullptr;
  // Every text below the button when left empty.
  std::vector<engine::Text*> childTexts;
  bool playParticle = false;
  std::vector<engine::Color> particleColor;  // gradient keys of the burst

  void AnimateBubbleProperty(float size);
  void AnimateShadow(float size);
  // A click from code, exactly as a tap would give it.
  void Click();

  void OnPointerDown(const engine::PointerEvent& event) override;
  void OnPointerUp(const engine::PointerEvent& event) override;
  void OnPointerClick(const engine::PointerEvent& event) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update(float deltaTime) override;

 private:
  std::optional<bool> shownInteractable_;
  bool sunk_ = false;  // pressed down and not yet sprung back

  void DoStateTransition();
  void Spring(float fromShadow, float toShadow, float toScale, float fromBubble, float toBubble, float sink);
};

}  // namespace SnapOpen
