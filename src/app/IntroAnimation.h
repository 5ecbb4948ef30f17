// The first launch's title and its one-tap tutorial on a real lock. The title: the
// logo bursts into particles and the letters pop in and out. Then, for a player who has
// not passed it, the tutorial lock slides up with one goal a quarter turn away; a finger
// shows when to tap, a hit ends with "Great Job!", a miss asks to retry. The first
// Classic game follows, and for a new account the menu tour after it. Later launches
// only fade the screen away. The object destroys itself when done.
#pragma once

#include <string>
#include <vector>

#include "lock/LockPalette.h"
#include "platform/core/Component.h"
#include "platform/tween/Sequence.h"

namespace SnapOpen {

namespace engine {
class CanvasGroup;
class Graphic;
class Node;
class OnPressButton;
class ParticleSystem;
class Text;
}  // namespace engine

class Lock;

class IntroAnimation : public engine::Component {
 public:
  static constexpr float kGoalAngle = -90.f;
  static constexpr float kLockStartY = -1730.f;
  static constexpr float kLockRestY = -65.f;

  // Scene data.
  engine::Graphic* logo = nullptr;
  std::vector<engine::Node*> letterHolders;
  engine::ParticleSystem* lockParticles = nullptr;
  engine::CanvasGroup* introCanvasGroup = nullptr;
  Lock* tutorialLock = nullptr;
  LockPalette tutorialLockPalette;
  engine::OnPressButton* startButton = nullptr;
  engine::Node* tutorialFinger = nullptr;
  engine::Node* tutorialTitle = nullptr;
  engine::Text* tapToStartText = nullptr;
  engine::ParticleSystem* starPart = nullptr;

  engine::Sequence finger;
  engine::Sequence tap;

  void Init();
  void StartIntro(bool showTutorial);
  void HideIntro();
  void StartTutorial();
  void FinishTutorial();
  void MessUpTutorial();
  void FinishIntro();
  void ShowTapText(bool show, const std::string& text);
  void AnimateFinger(bool loop);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowTutorialLock();
  void OnTutorialEnd(bool won, int taps);
};

}  // namespace SnapOpen
