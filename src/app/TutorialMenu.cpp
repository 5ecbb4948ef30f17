/*
 * Runs one tour at a time as a small state machine. StartTutorial picks the list and fades the
 * overlay in, NextScreen raises the onNext of the step being left and finds the next one that can
 * be shown, and ShowScreen lays it out and schedules MoveBubble for highlights. Running past the
 * last step ends in Close. `screen` is null while no step is on show, and that is what makes
 * presses do nothing. Two routines wait on MasterManager's flags, polled from frame to frame, to
 * hide the overlay during a purchase or to start the intro tour late.
 */
#include "app/TutorialMenu.h"

#include <cmath>
#include <glm/common.hpp>

#include <spdlog/spdlog.h>

#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "app/TutorialAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

void TutorialMenu::Awake() {
  instance = this;
  if (mainCanvas) mainCanvas->SetEnabled(false);
  // A press leads on from a step the player has seen: none while the tour fades in.
  auto pressed = [this] {
    if (screen) NextScreen();
  };
  if (bubbleButton) bubbleButton->onClick.AddListener(pressed);
  if (nextTutButton) nextTutButton->onClick.AddListener(pressed);
  WireActions(introTutorial);
  WireActions(hatTutorial);
}

void TutorialMenu::Start() {
  if (!loadError.empty() && PopupManager::instance)
    PopupManager::instance->ShowError(Failure::TutorialMissing, loadError);
}

// Call this once per tour, or its actions run twice. The listeners keep references to the steps,
// so the vectors must not grow, shrink or be replaced afterwards.
void TutorialMenu::WireActions(std::vector<TutorialScreen>& tour) {
  for (TutorialScreen& s : tour) {
    for (const std::string& action : s.actions) {
      if (action == kAwaitBuyHat) {
        s.onNext.AddListener(this, &TutorialMenu::AwaitBuyHat);
      } else if (action == kPressControl) {
        s.onNext.AddListener([&s] {
          // The position is read when the step is left, not while wiring, because NextScreen fills
          // it in only on reaching a highlight step. A step without one presses nothing.
          auto* button = s.position ? s.position->GetComponent<engine::Button>() : nullptr;
          if (button && button->interactable) button->onClick.Invoke();
        });
      } else {
        spdlog::warn("tutorial step \"{}\": unknown action \"{}\" left out", s.text, action);
      }
    }
  }
}

void TutorialMenu::StartTutorial(TutorialType type) {
  currentType = type;
  TutorialAnalytics::Started(TutorialTypeName(type));
  // NextScreen adds one before it reads, so -1 leads to step 0. The null `screen` keeps that first
  // call from raising the onNext of a step from an earlier tour.
  currentScreen = -1;
  screen = nullptr;
  currentTutorial = type == TutorialType::HatMenu ? &hatTutorial : &introTutorial;
  running_ = true;
  if (mainCanvas) mainCanvas->SetEnabled(true);
  if (tutFinger) {
    // The pulse loops without end, so the one from an earlier tour has to go before a new one
    // starts.
    Tweens::Kill(*tutFinger);
    Tweens::Scale(*tutFinger, .9f, .4f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  if (!tutorialGroup) {
    NextScreen();
    return;
  }
  tutorialGroup->alpha = 0.f;
  tutorialGroup->node().SetActive(true);
  Tweens::Kill(*tutorialGroup);
  Tweens::Fade(*tutorialGroup, 1.f, kFadeSeconds).OnComplete([this] { NextScreen(); });
}

void TutorialMenu::NextScreen() {
  if (!running_ || !currentTutorial) return;
  if (screen) screen->onNext.Invoke();
  // onNext may have closed the tour or started another.
  if (!running_) return;
  auto& screens = *currentTutorial;
  for (;;) {
    currentScreen += 1;
    if (currentScreen >= static_cast<int>(screens.size())) {
      screen = nullptr;
      Close();
      return;
    }
    TutorialScreen& next = screens[static_cast<std::size_t>(currentScreen)];
    if (next.isHighlight) {
      // Looked up anew each time the step is reached, since the control may have appeared or gone
      // since the tour began.
      next.position = engine::Engine::current().scenes().FindNode(next.control);
      if (!next.position || !next.position->activeInHierarchy()) {
        spdlog::warn("{} tutorial step {}: no control \"{}\" on screen; skipped", TutorialTypeName(currentType),
                     currentScreen + 1, next.control);
        // A skipped step never becomes `screen`, so its onNext is not raised. If step 2 of 3 has
        // no control, a press on step 1 leads straight to step 3; if no later step can be shown,
        // the loop ends in Close.
        continue;
      }
    }
    screen = &next;
    ShowScreen(next);
    return;
  }
}

void TutorialMenu::ShowScreen(TutorialScreen& s) {
  if (tutText) tutText->text = s.text;
  if (tutPanel) {
    Tweens::Kill(*tutPanel);
    Tweens::AnchorPosY(*tutPanel, s.yPos, .5f).SetEase(Ease::OutBack);
  }
  if (bubble) bubble->SetActive(s.isHighlight);
  // Just one of the two ways on is open per step: the next button when showNext is set, otherwise
  // the bubble.
  if (bubbleButton) bubbleButton->interactable = !s.showNext;
  if (nextTutButton) nextTutButton->node().SetActive(s.showNext);
  if (tutFinger) tutFinger->SetActive(s.showHand);
  // Stops a move still waiting out the previous step's delay, which would pull the bubble to the
  // old control. It comes before the early return so that steps without a highlight stop it too.
  bubbleMove_.Kill();
  if (!s.isHighlight || !bubble) return;
  bubbleMove_ = Tweens::Sequence();
  // The control's place is measured after the delay, not when the step begins, so a control that
  // moves meanwhile is met where it then stands.
  bubbleMove_.AppendInterval(s.delay).AppendCallback([this, &s] { MoveBubble(s); }).SetLink(*this);
}

void TutorialMenu::MoveBubble(TutorialScreen& s) {
  auto& engine = engine::Engine::current();
  auto* input = engine.FindService<engine::InputRouter>();
  engine::Node* parent = bubble->parent();
  if (!input || !parent || !s.position) return;
  // Overlay or world, the control's point on screen is where the bubble goes.
  const auto point = input->ScreenPointOf(engine, *s.position);
  const auto frame = engine::DrawOrder::FrameOf(*parent, engine.scenes(), input->screenSize());
  const auto local = point && frame ? engine::DrawOrder::ScreenToLocal(frame->toScreen, *point) : std::nullopt;
  if (!local) return;
  const glm::vec2 centre = (frame->rect.min + frame->rect.max) / 2.f;
  // Whole on screen: a control at the window's edge gets the ring nudged inwards.
  const glm::vec2 room = glm::max((frame->rect.max - frame->rect.min - s.size) / 2.f, glm::vec2(0.f));
  const glm::vec2 target = glm::clamp(*local - centre, -room, room);
  Tweens::Kill(*bubble);
  Tweens::AnchorPos(*bubble, target, .4f);
  Tweens::Size(*bubble, s.size, .4f);
  // The hand points from below the bubble's outer side, towards the screen's middle,
  // so a control at either edge keeps it on screen.
  if (tutFinger) {
    const bool right = target.x > 0.f;
    tutFinger->rect.anchorMin = tutFinger->rect.anchorMax = {right ? 0.f : 1.f, 0.f};
    tutFinger->rect.anchoredPosition.x = right ? 10.f : -10.f;
    tutFinger->localEulerAngles.z = right ? -kFingerTilt : kFingerTilt;
    if (tutFinger->childCount() > 0) {
      glm::vec3& hand = tutFinger->GetChild(0).localScale;
      // fabs sets the mirroring outright, so two moves in a row on the same side do not flip the
      // hand back.
      hand.x = right ? -std::fabs(hand.x) : std::fabs(hand.x);
    }
  }
}

void TutorialMenu::Close() {
  TutorialAnalytics::Completed(TutorialTypeName(currentType));
  running_ = false;
  screen = nullptr;
  bubbleMove_.Kill();
  auto disable = [this] {
    if (mainCanvas) mainCanvas->SetEnabled(false);
  };
  if (tutorialGroup) {
    Tweens::Kill(*tutorialGroup);
    Tweens::Fade(*tutorialGroup, 0.f, kFadeSeconds).OnComplete(disable);
  } else {
    disable();
  }
  // For the hat tour this is the flag OnHatMenuOpened looks at before starting it.
  if (PlayerManager::instance)
    PlayerManager::instance->UpdateStat(currentType == TutorialType::HatMenu ? "showHatTutorial" : "showIntroTutorial",
                                        false);
}

void TutorialMenu::AwaitBuyHat() { StartRoutine(AwaitBuyHatRoutine()); }

engine::Routine TutorialMenu::AwaitBuyHatRoutine() {
  if (tutorialGroup) {
    Tweens::Kill(*tutorialGroup);
    Tweens::Fade(*tutorialGroup, 0.f, kFadeSeconds).OnComplete([this] {
      if (mainCanvas) mainCanvas->SetEnabled(false);
    });
  }
  // The flag is still false before the purchase begins, so waiting only for false would bring the
  // overlay back at once; the wait for true has to come first.
  co_await engine::WaitUntil([] { return MasterManager::isBuyingNewHat; });
  co_await engine::WaitUntil([] { return !MasterManager::isBuyingNewHat; });
  if (mainCanvas) mainCanvas->SetEnabled(true);
  if (tutorialGroup) {
    Tweens::Kill(*tutorialGroup);
    Tweens::Fade(*tutorialGroup, 1.f, kFadeSeconds);
  }
}

void TutorialMenu::StartIntroTourOnMenu() { StartRoutine(IntroTourRoutine()); }

engine::Routine TutorialMenu::IntroTourRoutine() {
  // The first game is under way: the tour waits for the menu it shows.
  co_await engine::WaitUntil([] { return MasterManager::inGame; });
  co_await engine::WaitUntil([] { return !MasterManager::inGame && !MasterManager::changingScenes; });
  co_await engine::WaitForSeconds{PopupManager::kTransitionSeconds};
  StartTutorial(TutorialType::Intro);
}

void TutorialMenu::OnHatMenuOpened() {
  // A tour already running is left alone rather than restarted from its first step.
  if (running_ || !PlayerManager::instance || !PlayerManager::instance->showHatTutorial) return;
  StartTutorial(TutorialType::HatMenu);
}

}  // namespace SnapOpen
