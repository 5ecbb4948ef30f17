// The step-by-step guide drawn over the menu: a dimmed layer with a text panel, a
// highlight bubble that moves over the control to use, a pulsing finger and a next
// button. Each step waits for the next button (showNext) or for a tap on the bubble
// over its control; leaving a step raises its onNext. A step whose control is not on
// screen is skipped with a warning. The two tours come from assets/tutorials.json.
#pragma once

#include <string>
#include <vector>

#include "app/TutorialScreen.h"
#include "app/TutorialType.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/tween/Sequence.h"

namespace SnapOpen {

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Node;
class Text;
}  // namespace engine

class TutorialMenu : public engine::Component {
 public:
  static constexpr float kFadeSeconds = .4f;
  static constexpr float kFingerTilt = 25.f;  // degrees the hand leans towards the bubble
  // What a step's "onNext" may name.
  static constexpr const char* kAwaitBuyHat = "AwaitBuyHat";
  static constexpr const char* kPressControl = "PressControl";  // the highlighted control's click

  static inline TutorialMenu* instance = nullptr;

  // Scene data.
  engine::Canvas* mainCanvas = nullptr;
  engine::CanvasGroup* tutorialGroup = nullptr;
  engine::Node* bubble = nullptr;
  engine::Node* tutFinger = nullptr;
  engine::Node* tutPanel = nullptr;
  engine::Button* bubbleButton = nullptr;
  engine::Button* nextTutButton = nullptr;
  engine::Text* tutText = nullptr;
  std::vector<TutorialScreen> introTutorial;
  std::vector<TutorialScreen> hatTutorial;
  // Why the tours could not be read, shown to the player once the scene runs.
  std::string loadError;

  std::vector<TutorialScreen>* currentTutorial = nullptr;
  int currentScreen = -1;
  TutorialScreen* screen = nullptr;
  TutorialType currentType = TutorialType::Intro;

  void StartTutorial(TutorialType type);
  void NextScreen();
  // Hides the overlay until a hat has been bought and its reveal closed.
  void AwaitBuyHat();
  void Close();

  // The Intro tour once the menu is on show: after the first game, on the way back.
  void StartIntroTourOnMenu();
  // The inventory's tour, the first time the inventory opens for this account.
  void OnHatMenuOpened();
  bool running() const { return running_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  bool running_ = false;
  engine::Sequence bubbleMove_;

  void WireActions(std::vector<TutorialScreen>& tour);
  void ShowScreen(TutorialScreen& s);
  void MoveBubble(TutorialScreen& s);
  engine::Routine AwaitBuyHatRoutine();
  engine::Routine IntroTourRoutine();
};

}  // namespace SnapOpen
