/*
 * Keeps a pool of hidden icons per currency and flies the first few of them to a counter. Awake
 * fills the pools, so templates, holders and builders must be set before it runs. ShowCurrency
 * gives each icon its own sequence from FlyIn and gathers them in an outer one that carries the
 * callback.
 */
#include "app/CurrencyAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/UiSpace.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

namespace {

void Fill(engine::Node* templ, engine::Node* holder, const CurrencyAnimation::IconBuilder& build,
          std::vector<engine::Node*>& icons) {
  // The list ends up empty without a template, holds one icon without a holder or builder, and 25
  // otherwise.
  icons.clear();
  if (!templ) return;
  icons.push_back(templ);
  templ->SetActive(false);
  if (!holder || !build) return;
  for (int i = 1; i < CurrencyAnimation::kIcons; ++i) {
    engine::Node& icon = build(*holder);
    icon.SetActive(false);
    icons.push_back(&icon);
  }
}

glm::vec2 InsideCircle(float radius) {
  float angle = engine::Random::Range(0.f, 2.f * std::numbers::pi_v<float>);
  // The square root spreads the points evenly over the area; a plain random radius would crowd the
  // centre. A value of .25 gives half the radius, and that inner circle is a quarter of the area.
  float r = radius * std::sqrt(engine::Random::value());
  return {r * std::cos(angle), r * std::sin(angle)};
}

}  // namespace

void CurrencyAnimation::Awake() {
  Fill(starTemplate, starHolder, buildStar, stars);
  Fill(gemTemplate, gemHolder, buildGem, gems);
}

void CurrencyAnimation::ShowCurrency(bool isStars, int count, std::function<void()> callback) {
  std::vector<engine::Node*>& list = isStars ? stars : gems;
  engine::Node* counter = isStars ? starPositon : gemPosition;
  // Bounded by the icons that really exist, so the indexing below stays in range even for a pool
  // that was not filled.
  count = std::clamp(count, 0, static_cast<int>(list.size()));

  engine::Sequence outer = engine::Tweens::Sequence();
  glm::vec2 counterPoint = counter ? UiSpace::CanvasPosition(*counter) : glm::vec2(0.f);
  for (int a = 0; a < count; ++a) {
    engine::Node& icon = *list[static_cast<std::size_t>(a)];
    glm::vec2 target = icon.parent() ? UiSpace::AnchoredPositionFor(icon, *icon.parent(), counterPoint) : counterPoint;
    animations[static_cast<std::size_t>(a)].Kill();
    animations[static_cast<std::size_t>(a)] = FlyIn(icon, target);
    outer.Insert(0.f, animations[static_cast<std::size_t>(a)]);
  }
  if (callback) outer.OnComplete(std::move(callback));
  outer.SetLink(*this);
}

engine::Sequence CurrencyAnimation::FlyIn(engine::Node& icon, glm::vec2 target) {
  using engine::Ease;
  using engine::Tweens;
  // An icon may be taken over in mid-flight, so its scale, position and rotation are all reset
  // before the new flight.
  icon.SetActive(true);
  icon.localScale = glm::vec3(0.f);
  icon.rect.anchoredPosition = {0.f, 0.f};
  icon.localEulerAngles = {0.f, 0.f, engine::Random::Range(0.f, 360.f)};
  float d = engine::Random::Range(0.f, kMaxStagger);

  engine::Sequence s = Tweens::Sequence();
  s.Insert(0.f, Tweens::Scale(icon, engine::Random::Range(.6f, 1.f), .2f).SetEase(Ease::InOutQuad));
  s.Insert(.1f, Tweens::AnchorPos(icon, InsideCircle(kScatterRadius), .2f).SetEase(Ease::InOutQuad));
  // The flight takes .6 seconds, so it lands at .9 + d, just as the shrink begins. With d = .2 the
  // icon leaves at .5, arrives at 1.1 and is hidden at 1.4.
  s.Insert(.3f + d, Tweens::AnchorPos(icon, target, .6f).SetEase(Ease::InCubic));
  s.Insert(.9f + d, Tweens::Scale(icon, 0.f, .3f));
  engine::Node* iconPtr = &icon;
  s.AppendCallback([iconPtr] { iconPtr->SetActive(false); });
  s.SetTarget(icon);
  return s;
}

}  // namespace SnapOpen
