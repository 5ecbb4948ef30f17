/*
 * Tints the running game's lock and chooses a star colour that stays visible on the goal marker.
 * StarColor takes the marker and face from the palette by fixed position and compares candidates
 * through Contrast, which works on linearised channels, not on the stored values.
 */
#include "lock/LockPalette.h"

#include <algorithm>
#include <cmath>

#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "lock/LockAnimator.h"

namespace SnapOpen {

void LockPalette::SetColor() const {
  GameManager* game = GameManager::instance;
  if (game && game->playerLock && game->playerLock->animator) game->playerLock->animator->ChangeLockPalette(*this);
}

namespace {

constexpr std::size_t kFace = 1, kGoal = 3;

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float Luminance(engine::Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

}  // namespace

float LockPalette::Contrast(engine::Color a, engine::Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  // The lighter colour goes on top, so argument order does not matter and equal colours give 1.
  // The added 0.05 keeps pure black from dividing by zero.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

engine::Color LockPalette::StarColor() const {
  const engine::Color gold = engine::Color::FromHex("#FFE066");
  // Four entries are needed to read the marker; passing this check also puts the face index in
  // range.
  if (colors.size() <= kGoal) return gold;
  const engine::Color goal = colors[kGoal];
  if (Contrast(gold, goal) >= kMinStarContrast) return gold;
  const engine::Color face = colors[kFace];
  // The darker of the face and a deep ink: whichever stands out more on this marker.
  const engine::Color ink = engine::Color::FromHex("#2A1846");
  return Contrast(face, goal) >= Contrast(ink, goal) ? face : ink;
}

LockPalette LockPalette::Default() {
  using engine::Color;
  return LockPalette{{Color::FromHex("#FFC93C"), Color::FromHex("#2E2A5A"), Color::FromHex("#F4F1FF"),
                      Color::FromHex("#FF5C8A"), Color::FromHex("#C9D1E8")}};
}

}  // namespace SnapOpen
