/*
 * Makes a button that sinks and squeezes under a press and springs back on release. Awake gathers
 * the graphic, effects and texts that the other methods change; pointer down and up each start one
 * Spring, which moves scale, shadow, position and bubble size together. Because the position moves
 * are relative, each sink needs one matching lift, and sunk_ records that a lift is still due.
 */
#include "app/BubbleButton.h"

#include "app/ButtonParticle.h"
#include "app/GradientEffect.h"
#include "app/ShadowEffect.h"
#include "app/UiSpace.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "services/SoundManager.h"

namespace SnapOpen {

namespace {

void CollectTexts(const engine::Node& node, std::vector<engine::Text*>& out) {
  for (std::size_t i = 0; i < node.childCount(); ++i) {
    const engine::Node& child = node.GetChild(i);
    for (auto& component : child.components())
      if (auto* text = dynamic_cast<engine::Text*>(component.get())) out.push_back(text);
    CollectTexts(child, out);
  }
}

void PlayClick(float pitch) {
  if (SoundManager::instance)
    SoundManager::instance->PlaySound("uiClick", SoundManager::kEffectsGroup, pitch, false, 1.f);
}

}  // namespace

void BubbleButton::Awake() {
  if (!targetGraphic) {
    for (auto& component : node().components()) {
      auto* graphic = dynamic_cast<engine::Graphic*>(component.get());
      // A shadow is passed over, so the tint and the bubble material go to the button's face. A
      // graphic set beforehand is kept.
      if (graphic && !dynamic_cast<ShadowEffect*>(graphic)) {
        targetGraphic = graphic;
        break;
      }
    }
  }
  if (!imageShadow) imageShadow = node().GetComponent<ShadowEffect>();
  if (!imageGradient) imageGradient = node().GetComponent<GradientEffect>();
  if (childTexts.empty()) CollectTexts(node(), childTexts);

  // Taken once; presses scale from this value, so a node scale set later is overwritten by the
  // next press.
  startingScale = node().localScale;
  // A copy of its own, so squeezing this bubble leaves every other button's alone.
  if (targetGraphic) {
    bubbleMaterial = targetGraphic->material ? std::make_shared<engine::Material>(*targetGraphic->material)
                                             : std::make_shared<engine::Material>();
    targetGraphic->material = bubbleMaterial;
  }
}

void BubbleButton::OnEnable() { DoStateTransition(); }

// interactable is a plain field that announces no change, so each frame compares it with the state
// last shown.
void BubbleButton::Update(float) {
  if (shownInteractable_ != interactable) DoStateTransition();
}

void BubbleButton::OnDisable() {
  Button::OnDisable();
  // Hidden mid-press, the release never comes: stand back up at once.
  if (sunk_) {
    bounce.Kill();
    sunk_ = false;
    node().localScale = startingScale;
    node().rect.anchoredPosition.y += kSinkDistance;
    AnimateShadow(-kSinkDistance);
    AnimateBubbleProperty(1.f);
  }
}

void BubbleButton::DoStateTransition() {
  shownInteractable_ = interactable;
  if (targetGraphic) targetGraphic->color = interactable ? engine::Color{} : kDisabledFace;
  AnimateShadow(interactable ? kShadowRest : 0.f);
  if (imageGradient) imageGradient->SetEnabled(interactable);
  for (engine::Text* text : childTexts) text->color = interactable ? engine::Color{} : kDisabledText;
}

void BubbleButton::AnimateBubbleProperty(float size) {
  if (bubbleMaterial) bubbleMaterial->SetFloat("_BubbleSize", size);
}

void BubbleButton::AnimateShadow(float size) {
  if (imageShadow) imageShadow->effectDistance = {0.f, size};
}

void BubbleButton::Spring(float fromShadow, float toShadow, float toScale, float fromBubble, float toBubble,
                          float sink) {
  // Finishes the previous spring before starting the next. A quick release would otherwise add its
  // relative lift to a half-done sink, and the button would drift from its place.
  bounce.Complete();
  bounce = engine::Tweens::Sequence();
  bounce.Insert(0.f, engine::Tweens::Scale(node(), startingScale * toScale, elasticTime).SetEase(engine::Ease::OutBack));
  bounce.Insert(0.f, engine::Tweens::Float(fromShadow, toShadow, kSinkSeconds, [this](float v) { AnimateShadow(v); }));
  bounce.Insert(0.f, engine::Tweens::AnchorPosY(node(), sink, kSinkSeconds).SetRelative());
  bounce.Insert(0.f, engine::Tweens::Float(fromBubble, toBubble, elasticTime, [this](float v) {
                       AnimateBubbleProperty(v);
                     }).SetEase(engine::Ease::OutBack));
  bounce.SetLink(*this);
}

void BubbleButton::OnPointerDown(const engine::PointerEvent& event) {
  Button::OnPointerDown(event);
  if (!interactable) return;
  PlayClick(1.f);
  sunk_ = true;
  // The face drops as its shadow offset closes, so the shadow seems to stay put: for a distance of
  // 10, the face goes from 0 to -10 and the offset from -10 to 0.
  Spring(-kSinkDistance, 0.f, kPressScale, 1.f, kBubblePressed, -kSinkDistance);
}

void BubbleButton::OnPointerUp(const engine::PointerEvent& event) {
  Button::OnPointerUp(event);
  // Only a press that sank the button lifts it, so turning interactable on or off while
  // held can never leave it sunk or lift it above its place.
  if (!sunk_) return;
  sunk_ = false;
  Spring(0.f, -kSinkDistance, 1.f, kBubblePressed, 1.f, kSinkDistance);
  if (interactable) PlayClick(engine::Random::Range(.9f, 1.1f));
}

void BubbleButton::OnPointerClick(const engine::PointerEvent& event) {
  Button::OnPointerClick(event);
  if (interactable && playParticle) {
    glm::vec2 at = UiSpace::CanvasPosition(node());
    ButtonParticle::Play({at.x, at.y, 0.f}, particleColor);
  }
}

// Takes the path of a real click with a blank event, so it can show particles but neither sinks
// the button nor plays the press sounds.
void BubbleButton::Click() { OnPointerClick({}); }

}  // namespace SnapOpen
