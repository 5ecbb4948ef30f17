// The visual side of a lock: shows and hides the goal marker, writes the face number,
// tilts the lock on a hit, shakes it on a miss, pops it open on a win and slides the
// next lock in. It holds no rules; Lock calls it and listens to popSequenceEnd.
#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "hats/HatItem.h"
#include "lock/GameMode.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Node;
class Graphic;
class ParticleSystem;
class Text;
}  // namespace engine

struct LockPalette;

class LockAnimator : public engine::Component {
 public:
  using Callback = std::function<void()>;

  engine::Node* lockParent = nullptr;
  engine::Node* goalFace = nullptr;
  engine::Node* hatHolder = nullptr;
  engine::Text* numText = nullptr;
  engine::Graphic* starSprite = nullptr;
  engine::ParticleSystem* starGetParticle = nullptr;
  engine::ParticleSystem* popParticle = nullptr;
  std::vector<engine::Graphic*> lockMats;
  GameMode gameMode = GameMode::Classic;
  glm::vec3 numPunch{0.3f, 0.1f, 0.f};
  std::optional<HatItem> lastHat;
  bool isAnimating = false;
  bool isInGameLock = false;
  engine::Tween numTween, bendTween, shakeTween;
  float rotationDuration = 0.8f;
  engine::Ease rotationEase = engine::Ease::OutCubic;

  engine::Event<> popSequenceStart;
  engine::Event<> popSequenceEnd;

  void Initialize(const HatItem* spawnHat, GameMode gameMode);
  void UpdateFaceText(int num);
  void SetGoalPosition(Callback callback, bool isStar, bool hide);
  void ChangeLockPalette(const LockPalette& palette);
  void HideGoal();
  void GetStar();
  void BendLock(float angle);
  void ShakeLock();
  void SnapOpen();
  void NextLock(Callback onNew, Callback onComplete);
  void ResetBool_isTransitioningToNewLevel();

 private:
  // The pause at the end of a pop: a rare hat gets a longer moment on show.
  static float EndPause();
};

}  // namespace SnapOpen
