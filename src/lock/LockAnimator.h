// The visual side of a lock: shows and hides the goal marker, writes the face number,
// tilts the lock on a hit, shakes it on a miss, pops it open on a win, slides the next
// lock in, wears a hat on top and paints the lock's parts from a palette. It holds no
// rules; Lock calls it at fixed points and listens to popSequenceEnd. Display locks
// (hat screens, lobby) use only the hat, the palette and the opening animation.
#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <vector>

#include "hats/HatItem.h"
#include "lock/GameMode.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Node;
class Graphic;
class ParticleSystem;
class Text;
}  // namespace engine

class Hat;
struct LockPalette;

class LockAnimator : public engine::Component {
 public:
  using Callback = std::function<void()>;

  engine::Node* lockParent = nullptr;
  engine::Node* goalFace = nullptr;
  // The marker's drawn dot (with its star), under `goalFace`: sized so its edges sit on
  // the edges of the tap window, whatever the window is.
  engine::Node* goalDot = nullptr;
  float goalDotRadius = 0.02f;  // the dot's radius at scale 1, world units
  engine::Node* hatHolder = nullptr;
  engine::Text* numText = nullptr;
  engine::Graphic* starSprite = nullptr;
  engine::ParticleSystem* starGetParticle = nullptr;
  engine::ParticleSystem* popParticle = nullptr;
  // The tinted parts in palette order; entry 4 is the classic hat while it is worn.
  std::vector<engine::Graphic*> lockMats;
  GameMode gameMode = GameMode::Classic;
  Hat* hatAnimator = nullptr;
  glm::vec3 numPunch{0.3f, 0.1f, 0.f};
  HatItem* lastHat = nullptr;
  bool isAnimating = false;
  bool isInGameLock = false;
  engine::Tween numTween, bendTween, shakeTween;
  float rotationDuration = 0.8f;
  engine::Ease rotationEase = engine::Ease::OutCubic;

  engine::Event<> popSequenceStart;
  engine::Event<> popSequenceEnd;

  void Initialize(HatItem* spawnHat, GameMode gameMode);
  void UpdateFaceText(int num);
  void SetGoalPosition(Callback callback, bool isStar, bool hide);
  void ChangeLockPalette(const LockPalette& palette);
  void SetInventoryLockPalette();
  void SetInventoryLockTopPalette();
  void HideGoal();
  void GetStar();
  void BendLock(float angle);
  void ShakeLock();
  void SnapOpen();
  void NextLock(Callback onNew, Callback onComplete);
  void AnimateLockOpening();
  void ResetLock();
  void AnimateDial(engine::Node& dial);
  void ResetBool_isTransitioningToNewLevel();
  void SetNewLockTop(HatItem* h, bool animate);
  // Settles the worn hat back from its popped pose.
  void UnPopHat();
  // Sizes `goalDot` to the current tap window (LockUtils::stats.checkBuffer).
  void FitGoalToWindow();
  // The radius of a dot `distance` from the face centre whose edges, seen from there,
  // lie `window` degrees either side of its centre.
  static float GoalDotRadius(float distance, float window);

 private:
  // The pause at the end of a pop: a rare hat gets a longer moment on show.
  static float EndPause();
  void PopHat();
};

}  // namespace SnapOpen
