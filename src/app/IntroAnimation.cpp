/*
 * Runs the intro as a chain of tweens whose callbacks start the next stage. Init hides the
 * letters, then StartIntro plays the title and goes on to FinishIntro, or to the tutorial lock
 * first. There a press calls StartTutorial and the round's end calls OnTutorialEnd: a miss waits
 * for another press, a hit leads through FinishTutorial to FinishIntro. FinishIntro starts the
 * Classic game and destroys the node. HideIntro is a way out that starts no game.
 */
#include "app/IntroAnimation.h"

#include "app/MasterManager.h"
#include "app/MenuManager.h"
#include "app/PopupManager.h"
#include "app/TutorialAnalytics.h"
#include "app/TutorialMenu.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Goal.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "platform/core/Node.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Graphic.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {

// Start and completion are reported under this same name, so that the two can be matched.
constexpr const char* kIntroTutorial = "intro_tut";

// The index starts at 0 again for each holder, so the first letters of two holders move together.
// Null holders are skipped.
void ForEachLetter(const std::vector<engine::Node*>& holders, const std::function<void(engine::Node&, int)>& fn) {
  for (engine::Node* holder : holders)
    if (holder)
      for (std::size_t i = 0; i < holder->childCount(); ++i) fn(holder->GetChild(i), static_cast<int>(i));
}

// Writes the first slot of the goal list in LockUtils, which is shared state and not this lock's
// own; it is therefore written again before a retry.
void PlaceTutorialGoal() { LockUtils::goalPositions[0] = Goal(IntroAnimation::kGoalAngle, false); }

}  // namespace

void IntroAnimation::Start() {
  if (tutorialLock) tutorialLock->node().SetActive(false);
  // Scaled to nothing instead of deactivated, so the later scale tweens can bring them in without
  // activating them.
  for (engine::Node* n : {tutorialFinger, tutorialTitle})
    if (n) n->localScale = glm::vec3(0.f);
  if (tapToStartText) tapToStartText->node().localScale = glm::vec3(0.f);
}

void IntroAnimation::OnDestroy() {
  // Clears the pointer only while it still names this intro, so that another one registered since
  // is kept.
  if (PopupManager::instance && PopupManager::instance->intro == this) PopupManager::instance->intro = nullptr;
}

void IntroAnimation::Init() {
  if (MenuManager::instance && MenuManager::instance->headerCanvas) MenuManager::instance->headerCanvas->SetActive(false);
  ForEachLetter(letterHolders, [](engine::Node& letter, int) { letter.localScale = glm::vec3(0.f); });
  if (logo) logo->color = engine::Color{};
}

void IntroAnimation::StartIntro(bool showTutorial) {
  auto title = Tweens::Sequence();
  if (logo) {
    title.Append(Tweens::Scale(logo->node(), 0.f, .3f).SetEase(Ease::InOutQuad));
    title.InsertCallback(.3f, [this] {
      if (lockParticles) lockParticles->Play();
    });
    title.Insert(.3f, Tweens::Fade(*logo, 0.f, .3f).SetEase(Ease::InOutQuad));
  }
  // With a logo the shrink and the fade take .6 s, so the sequence ends at about 1.1 s before a
  // tutorial and 2.8 s without one. Without a logo this pause is all there is.
  title.AppendInterval(showTutorial ? .5f : 2.2f);
  title.OnComplete([this, showTutorial] {
    if (showTutorial)
      ShowTutorialLock();
    else
      FinishIntro();
  });
  title.SetLink(*this);
  // With the tutorial to follow, the letters come and go sooner: gone before its lock
  // rises over them.
  const float in = showTutorial ? .35f : .7f, inStep = showTutorial ? .05f : .1f, out = showTutorial ? 1.f : 2.5f;
  // With the tutorial, letter 4 starts in at .35 + 4 × .05 = .55 s and out at 1 + 4 × .05 = 1.2 s.
  // Without it the times are 1.1 s and 2.7 s; there letters enter .1 s apart but leave .05 s
  // apart, so later ones stand for less time.
  ForEachLetter(letterHolders, [this, in, inStep, out](engine::Node& letter, int i) {
    const auto n = static_cast<float>(i);
    Tweens::Scale(letter, 1.f, .15f).SetDelay(in + inStep * n).SetEase(Ease::OutBack).SetLink(*this);
    Tweens::Scale(letter, 0.f, .15f).SetDelay(out + .05f * n).SetEase(Ease::InBack).SetLink(*this);
  });
}

void IntroAnimation::ShowTutorialLock() {
  PlaceTutorialGoal();
  TutorialAnalytics::Started(kIntroTutorial);
  // Without a tutorial lock the first game starts right away; the code below relies on the lock
  // being there.
  if (!tutorialLock) return FinishIntro();
  // Without a manager or its hat database, Initialize is given a null hat.
  HatItem* classic = MasterManager::instance && MasterManager::instance->hatDatabase
                         ? &MasterManager::instance->hatDatabase->GetHatItem("classic_hat")
                         : nullptr;
  // The tutorial lock wears the classic hat without changing what the player wears.
  HatItem* worn = MasterManager::currentHat;
  tutorialLock->Initialize(GameMode::Classic, 1, classic);
  MasterManager::currentHat = worn;
  engine::Node& lock = tutorialLock->node();
  lock.SetActive(true);
  lock.localPosition = {0.f, kLockStartY, 400.f};
  tutorialLock->ChangeColor(tutorialLockPalette);
  Tweens::LocalMoveY(lock, kLockRestY, 1.5f).SetEase(Ease::OutBack).SetLink(*this).OnComplete([this] {
    ShowTapText(true, "TAP TO START");
    if (tutorialTitle) Tweens::Scale(*tutorialTitle, 1.f, .3f).SetLink(*this);
  });
  // This listener stays for the whole tutorial, retries included, while the start button's is
  // taken off for each round and put back after a miss.
  tutorialLock->onEndRound.AddListener(this, &IntroAnimation::OnTutorialEnd);
  if (startButton) startButton->onPointerDown.AddListener(this, &IntroAnimation::StartTutorial);
}

void IntroAnimation::OnTutorialEnd(bool won, int) {
  if (won)
    FinishTutorial();
  else
    MessUpTutorial();
}

void IntroAnimation::StartTutorial() {
  // The finger's timing counts on the dial's first sweep being clockwise, as before any game.
  GameManager::startCounterClockwise = false;
  tutorialLock->ResetLock(0);
  ShowTapText(false, "");
  finger.Kill();
  // The tap that should hit the goal must not start the round over, so the button stops listening
  // until a miss.
  if (startButton) startButton->onPointerDown.RemoveListener(this, &IntroAnimation::StartTutorial);
  // Placed after ResetLock and before StartGame, so whatever the reset leaves in the slot, the
  // round begins with the tutorial's goal.
  PlaceTutorialGoal();
  tutorialLock->StartGame();
  if (tutorialFinger) Tweens::Scale(*tutorialFinger, .8f, .3f).SetLink(*this);
  // A cue left from the previous try would dip the finger at the wrong moment of this one.
  tap.Kill();
  tap = Tweens::Sequence();
  // The finger dips once, 1.55 s after the start. The cue follows the clock, not the dial, so a
  // change to the dial's speed or to kGoalAngle needs a new delay here.
  tap.AppendInterval(1.55f).AppendCallback([this] { AnimateFinger(false); }).SetLink(*this);
}

// One press lasts .17 + .3 + .17 = .64 s: down, hold, up. With loop it repeats until the sequence
// is killed.
void IntroAnimation::AnimateFinger(bool loop) {
  if (!tutorialFinger) return;
  finger.Kill();
  finger = Tweens::Sequence();
  finger.Append(Tweens::Scale(*tutorialFinger, .65f, .17f).SetEase(Ease::InBack))
      .AppendInterval(.3f)
      .Append(Tweens::Scale(*tutorialFinger, .8f, .17f).SetEase(Ease::InOutQuad));
  if (loop) finger.SetLoops(-1);
  finger.SetLink(*this);
}

void IntroAnimation::MessUpTutorial() {
  // After a miss earlier than 1.55 s the cue is still waiting and would play with no round
  // running.
  tap.Kill();
  if (tutorialFinger) Tweens::Scale(*tutorialFinger, 0.f, .2f).SetLink(*this);
  ShowTapText(true, "TAP TO RETRY");
  // Puts back the listener that StartTutorial removed, so one press starts one new try.
  if (startButton) startButton->onPointerDown.AddListener(this, &IntroAnimation::StartTutorial);
}

void IntroAnimation::FinishTutorial() {
  TutorialAnalytics::Completed(kIntroTutorial);
  tap.Kill();
  finger.Kill();
  if (tutorialFinger) tutorialFinger->SetActive(false);
  if (starPart) starPart->Play();
  ShowTapText(true, "Great Job!");
  // Set before the pause and the slide, so the passed tutorial counts even if the player leaves
  // during them.
  if (PlayerManager::instance) PlayerManager::instance->UpdateStat("showTutorial", false);
  auto away = Tweens::Sequence();
  away.AppendInterval(2.f)
      .Append(Tweens::LocalMoveY(tutorialLock->node(), kLockStartY, .5f))
      .AppendCallback([this] { FinishIntro(); })
      .SetLink(*this);
}

// The game is started first and the intro fades over it for .4 s; the node goes only when the fade
// ends, or at once without a canvas group.
void IntroAnimation::FinishIntro() {
  MasterManager::gameMode = GameMode::Classic;
  if (MenuManager::instance && MenuManager::instance->headerCanvas) MenuManager::instance->headerCanvas->SetActive(true);
  if (MasterManager::instance) MasterManager::instance->StartGame(static_cast<int>(GameMode::Classic), false);
  auto done = [this] {
    // From here on the lambda uses only statics and none of this component's members; keep it so,
    // since the node is being destroyed.
    node().Destroy();
    // A first launch offline makes its account later, on a device id of its own: new too.
    const bool newAccount =
        PlayerManager::instance &&
        (PlayerManager::instance->showIntroTutorial || PlayerManager::status == ConnectionStatus::Offline);
    // Also leaves when there is no PlayerManager, which the lines below rely on. A player online
    // with showIntroTutorial false gets no tour.
    if (!newAccount) return;
    // Offline nothing has owed the inventory's tour yet; the account made later would.
    if (PlayerManager::status == ConnectionStatus::Offline) PlayerManager::instance->UpdateStat("showHatTutorial", true);
    // Owed until it has run: a player who quits inside the first game gets it next time.
    PlayerManager::instance->UpdateStat("showIntroTutorial", true);
    if (TutorialMenu::instance) TutorialMenu::instance->StartIntroTourOnMenu();
  };
  if (!introCanvasGroup) return done();
  Tweens::Fade(*introCanvasGroup, 0.f, .4f).OnComplete(done);
}

void IntroAnimation::HideIntro() {
  if (!introCanvasGroup) {
    node().Destroy();
    return;
  }
  // Waits 1 s, then fades for .4 s, and destroys the node only after that, so the screen doesn't
  // vanish in one frame.
  Tweens::Fade(*introCanvasGroup, 0.f, .4f).SetDelay(1.f).OnComplete([this] { node().Destroy(); });
}

void IntroAnimation::ShowTapText(bool show, const std::string& text) {
  if (!tapToStartText) return;
  // Empty text keeps the old words, so they stay readable while the label shrinks away.
  if (!text.empty()) tapToStartText->text = text;
  Tweens::Scale(tapToStartText->node(), show ? 1.f : 0.f, .3f).SetLink(*this);
}

}  // namespace SnapOpen
