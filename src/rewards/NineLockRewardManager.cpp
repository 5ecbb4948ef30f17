/*
 * Runs one prize event, from the slide-in to the reset of the locks. InitRewardPanelForUse fills
 * the prize list and mixes the locks, then AnimateIn starts the timed calls that bring three of
 * them up. A tap goes through PickRewardLock, which updates the counters, starts OpenPrize and
 * lets PresentReward draw and claim a prize. When the opening turn ends, PickRewardLockExit closes
 * the event or offers another pick. The steps are chained by delays and tween callbacks, so their
 * timings depend on one another.
 */
#include "rewards/NineLockRewardManager.h"

#include <algorithm>
#include <glm/vec3.hpp>

#include "app/MasterManager.h"
#include "lock/InGameServices.h"
#include "lock/InGameUI.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/Button.h"
#include "platform/render/Image.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "rewards/PrizePool.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Node;
using engine::Tweens;

namespace {

constexpr int kShownLocks = 3;
constexpr float kHiddenY = -2000.f;
constexpr float kShownY = 39.f;
// Canvas units (the event's canvas is 1080 wide): how far an opened lock's body sinks
// and drifts, and the prize picture's full scale.
constexpr float kBodySink = -60.f;
constexpr float kBodyDrift = 24.f;
constexpr float kPrizeScale = 1.f;

// The parts of a prize lock, by child position.
Node& BackOf(Node& lock) { return lock.GetChild(0); }
Node& BodyOf(Node& lock) { return lock.GetChild(2); }
Node& ModelOf(Node& lock) { return BodyOf(lock).GetChild(1); }
Node& PrizeOf(Node& lock) { return BodyOf(lock).GetChild(2); }

void FadeBack(Node& lock, float alpha, float duration, float delay) {
  if (auto* image = BackOf(lock).GetComponent<engine::Image>())
    Tweens::Fade(*image, alpha, duration).SetDelay(delay);
}

void SetAnimatorSpeed(Node& model, float speed) {
  if (auto* animator = model.GetComponent<engine::Animator>()) animator->speed = speed;
}

}  // namespace

void NineLockRewardManager::OnDestroy() { MasterManager::isInRewardPanel = false; }

void NineLockRewardManager::Awake() {
  for (engine::Button* button : lockButtons) {
    if (!button) continue;
    // The position is read at the tap: the locks are reordered at every event.
    button->onClick.AddListener([this, button] {
      if (Node* lock = button->node().parent()) PickRewardLock(lock->GetSiblingIndex());
    });
  }
}

// The background is switched on again because ExitEntireEvent switches it off, and the panel is
// put off screen before AnimateIn slides it up. The locks are taken as ResetLocks left them.
void NineLockRewardManager::InitRewardPanelForUse() {
  if (blackBG) blackBG->node().SetActive(true);
  if (entireObject) entireObject->rect.anchoredPosition.y = kHiddenY;
  numPrizesUnopened = numPrizesCap;
  opened_.clear();
  GeneratePrizeList();
  RandomizeLocks();
  canChooseReward = false;
  numPicksLeft = numPicksCap;
  UpdateNumPicksLeftText();
  for (engine::Button* button : {closeButton, rewardVideoButton})
    if (button) button->node().localScale = glm::vec3(0.f);
  AnimateIn();
  SetButtonsInteractable(false);
  canChooseReward = true;
}

void NineLockRewardManager::GeneratePrizeList() { PrizePool::Generate(PrizeList); }

// The prize is drawn at the tap and belongs to no lock beforehand, so the choice of lock does not
// change the odds. An empty list gives 0, which has no stars and is no hat, so nothing is claimed.
int NineLockRewardManager::GetPrize() {
  const int code = PrizePool::Draw(PrizeList).value_or(0);
  canChooseReward = true;
  return code;
}

// Changes which locks are in view. Range leaves out its upper end, so a lock from positions 0 to 2
// goes to one of 4 to 8 and those behind it close up: with nine locks, moving position 1 to 6
// leaves the former 0, 2 and 3 in view.
void NineLockRewardManager::RandomizeLocks() {
  if (!LockCanvas || LockCanvas->childCount() == 0) return;
  for (int i = 0; i < 4; ++i) {
    const auto from = static_cast<std::size_t>(engine::Random::Range(0, kShownLocks));
    if (from >= LockCanvas->childCount()) continue;
    LockCanvas->GetChild(from).SetSiblingIndex(engine::Random::Range(4, 9));
  }
}

void NineLockRewardManager::AnimateIn() {
  MasterManager::isInRewardPanel = true;
  engine::Engine::current().modalPanels().Hold(*this);
  if (blackBG) Tweens::Fade(*blackBG, 0.8f, 0.3f);
  if (entireObject) Tweens::AnchorPosY(*entireObject, kShownY, 0.3f).SetDelay(0.2f).SetEase(Ease::OutBack);
  if (godray) Tweens::Scale(*godray, 10.f, 0.6f).SetDelay(0.6f).SetEase(Ease::OutBack);
  canChooseReward = true;
  Invoke("AnimateLocksIn", 0.7f, [this] { AnimateLocksIn(); });
}

void NineLockRewardManager::AnimateLocksIn() {
  Invoke("ActivateLock_1", 0.3f, [this] { ActivateLock_1(); });
  Invoke("ActivateLock_2", 0.15f, [this] { ActivateLock_2(); });
  Invoke("ActivateLock_3", 0.3f, [this] { ActivateLock_3(); });
}

// An active model is also what makes a lock pickable: PickRewardLock ignores one whose model is
// still off, so a tap before the lock has appeared costs no pick.
void NineLockRewardManager::ActivateLock(int position) {
  if (!LockCanvas || static_cast<std::size_t>(position) >= LockCanvas->childCount()) return;
  Node& lock = LockCanvas->GetChild(static_cast<std::size_t>(position));
  Node& model = ModelOf(lock);
  model.SetActive(true);
  model.localScale = glm::vec3(0.f);
  Tweens::Scale(model, 1.f, 0.1f);
  SetAnimatorSpeed(model, 0.8f);
  FadeBack(lock, 0.3f, 0.2f, 0.2f);
}

void NineLockRewardManager::PickRewardLock(int num) {
  if (numPicksLeft <= 0 || !canChooseReward) {
    CheckForThreeMoreRewardAdButton();
    return;
  }
  // Only a shown lock still shut can be opened; anything else would hide a prize.
  if (!LockCanvas || num < 0 || num >= kShownLocks || static_cast<std::size_t>(num) >= LockCanvas->childCount())
    return;
  Node& lock = LockCanvas->GetChild(static_cast<std::size_t>(num));
  if (!ModelOf(lock).activeSelf() || std::find(opened_.begin(), opened_.end(), &lock) != opened_.end()) return;
  opened_.push_back(&lock);
  numPicksLeft -= 1;
  canChooseReward = false;
  // Counted before PresentReward runs, because the claim's pick number is worked out from this.
  numPrizesUnopened -= 1;
  UpdateNumPicksLeftText();
  OpenPrize(num);
  PresentReward(num);
}

// Expects `num` as checked by PickRewardLock. The burst plays at 0.5 s, the body sinks from 1 to
// 1.7 s and drifts sideways from 3 s. After the last lock the event ends at about 0.45 + 1 + 0.9 =
// 2.35 s, so ResetLocks kills that drift before it begins.
void NineLockRewardManager::OpenPrize(int num) {
  Node& lock = LockCanvas->GetChild(static_cast<std::size_t>(num));
  Node& body = BodyOf(lock);
  Node& model = ModelOf(lock);
  if (auto* burst = body.GetChild(0).GetComponent<engine::ParticleSystem>())
    Invoke("PlayBurst" + std::to_string(num), 0.5f, [burst] { burst->Play(); });
  if (auto* animator = model.GetComponent<engine::Animator>()) {
    animator->SetTrigger("Unlock");
    animator->speed = 2.f;
  }
  Tweens::LocalMoveZ(body, -0.54f, 0.3f).SetEase(Ease::OutBack);
  Tweens::Scale(body, 1.2f, 0.15f).SetEase(Ease::OutBack);
  FadeBack(lock, 0.f, 0.1f, 0.f);
  Tweens::AnchorPosY(body, kBodySink, 0.7f).SetDelay(1.f).SetEase(Ease::InBack);
  Tweens::AnchorPosX(body, engine::Random::Range(-kBodyDrift, kBodyDrift), 0.5f).SetDelay(3.f).SetEase(Ease::OutExpo);
  // This turn ends at 0.15 + 0.3 = 0.45 s and hands over to PickRewardLockExit; without its
  // callback the event would not close by itself after the last lock.
  Tweens::LocalRotate(model, {0.f, 0.f, engine::Random::Range(-30.f, 30.f)}, 0.3f)
      .SetDelay(0.15f)
      .SetEase(Ease::InOutQuad)
      .OnComplete([this] { PickRewardLockExit(); });
  if (SoundManager::instance) SoundManager::instance->PlaySound("rewardOpen", 0, 1.f, false, 1.f);
}

// With three prizes the first pick has lowered numPrizesUnopened to 2, so its number is 3 - 2 - 1
// = 0; the next two give 1 and 2. Stars are claimed before the picture is set up, so a missing
// image costs only the display.
void NineLockRewardManager::PresentReward(int num) {
  const int prize = GetPrize();
  const int stars = PrizePool::StarsOf(prize);
  // Claimed as drawn, with what opened the event: the backend pays it, now or later.
  nlohmann::json claim{{"mode", static_cast<int>(eventMode_)},
                       {"milestone", eventMilestone_},
                       {"pick", numPrizesCap - numPrizesUnopened - 1},
                       {"prize", prize}};
  if (stars > 0) {
    InGameServices::ClaimPrize(std::move(claim), stars);
    Node& display = PrizeOf(LockCanvas->GetChild(static_cast<std::size_t>(num)));
    const auto picture = static_cast<std::size_t>(prize - 1);
    if (auto* image = display.GetComponent<engine::Image>(); image && picture < rewardImageList.size()) {
      image->color = rewardImageList[picture].color;
      image->gradientColor = rewardImageList[picture].gradientColor;
    }
    Tweens::Scale(display, {kPrizeScale, kPrizeScale, display.localScale.z}, 0.3f).SetEase(Ease::OutBack);
    const std::string label = PrizePool::LabelOf(prize);
    for (std::size_t i = 0; i < 3 && i < display.childCount(); ++i)
      if (auto* text = display.GetChild(i).GetComponent<engine::Text>()) text->text = label;
  } else if (prize == PrizePool::kHatPrize && gameCanvas) {
    gameCanvas->WinNewHat(std::move(claim));
  }
}

// With the default caps of 1 pick and 3 prizes, the first two locks arrive here with a prize still
// shut and lead to the offer; the third leaves both counters at 0 and closes the event.
void NineLockRewardManager::PickRewardLockExit() {
  if (numPicksLeft == 0 && numPrizesUnopened == 0) {
    Invoke("AnimateOut", 1.f, [this] { AnimateOut(); });
    return;
  }
  canChooseReward = true;
  CheckForThreeMoreRewardAdButton();
}

// Does nothing while a pick is left or once the prizes are all open. The close button comes up
// even without a video, so an offline player can still leave.
void NineLockRewardManager::CheckForThreeMoreRewardAdButton() {
  if (numPicksLeft != 0 || numPrizesUnopened <= 0) return;
  if (InGameServices::Connected() && InGameServices::VideoReady(kVideoPlacement)) ShowRewardVideoButton();
  ShowCloseButton();
}

// A PopOut still running would pull the scale back to 0, so it is killed first. The steps then
// follow without a gap, ending at 0.2, 0.3 and 0.4 s.
void NineLockRewardManager::PopIn(engine::Button& button) {
  button.interactable = true;
  Node& node = button.node();
  Tweens::Kill(node);
  Tweens::Scale(node, 1.1f, 0.2f).SetEase(Ease::InOutQuad);
  Tweens::Scale(node, 0.95f, 0.1f).SetDelay(0.2f).SetEase(Ease::InOutQuad);
  Tweens::Scale(node, 1.f, 0.1f).SetDelay(0.3f).SetEase(Ease::InOutQuad);
}

void NineLockRewardManager::PopOut(engine::Button& button) {
  button.interactable = false;
  Node& node = button.node();
  Tweens::Kill(node);
  Tweens::Scale(node, 1.1f, 0.1f).SetEase(Ease::InOutQuad);
  Tweens::Scale(node, 0.f, 0.2f).SetDelay(0.1f).SetEase(Ease::InOutQuad);
}

void NineLockRewardManager::ShowRewardVideoButton() {
  if (rewardVideoButton) PopIn(*rewardVideoButton);
}
void NineLockRewardManager::HideRewardVideoButton() {
  if (rewardVideoButton) PopOut(*rewardVideoButton);
}
void NineLockRewardManager::ShowCloseButton() {
  if (closeButton) PopIn(*closeButton);
}
void NineLockRewardManager::HideCloseButton() {
  if (closeButton) PopOut(*closeButton);
}

void NineLockRewardManager::WatchRewardVideo() {
  InGameServices::ShowVideo(kVideoPlacement, [this, alive = lifetimeToken()] {
    // The callback can come after this component has gone, so the token is tested before any
    // member is touched.
    if (alive.expired()) return;
    SetButtonsInteractable(false);
    HideRewardVideoButton();
    Invoke("HideCloseButton", 0.2f, [this] { HideCloseButton(); });
    numPicksLeft = numPicksCap;
    UpdateNumPicksLeftText();
  });
}

void NineLockRewardManager::UpdateNumPicksLeftText() {
  const std::string text = numPicksLeft > 0 ? "PICK " + std::to_string(numPicksLeft) : "MORE?";
  for (engine::Text* label : {numPicksLeftText, numPicksLeftTextShadow})
    if (label) label->text = text;
}

void NineLockRewardManager::ResetNumPicksLeft() {
  numPicksLeft = numPicksCap;
  UpdateNumPicksLeftText();
}

void NineLockRewardManager::SetCanPickReward() { canChooseReward = true; }

// The exit waits for the slowest move: the panel is away at 0.5 + 0.4 = 0.9 s, the dimming and the
// godray at 0.8 s. With no panel to move it runs at once.
void NineLockRewardManager::AnimateOut() {
  SetButtonsInteractable(false);
  if (blackBG) Tweens::Fade(*blackBG, 0.f, 0.3f).SetDelay(0.5f);
  if (godray) Tweens::Scale(*godray, 0.f, 0.2f).SetDelay(0.6f).SetEase(Ease::InBack);
  if (entireObject)
    Tweens::AnchorPosY(*entireObject, kHiddenY, 0.4f).SetDelay(0.5f).SetEase(Ease::InBack).OnComplete([this] {
      ExitEntireEvent();
    });
  else
    ExitEntireEvent();
}

void NineLockRewardManager::ExitEntireEvent() {
  SetButtonsInteractable(false);
  if (blackBG) blackBG->node().SetActive(false);
  MasterManager::isInRewardPanel = false;
  engine::Engine::current().modalPanels().Release(*this);
  ResetLocks();
}

// Covers the hidden locks as well as the three in view, because the next RandomizeLocks may bring
// others forward.
void NineLockRewardManager::ResetLocks() {
  opened_.clear();
  if (!LockCanvas) return;
  for (std::size_t i = 0; i < LockCanvas->childCount(); ++i) {
    Node& lock = LockCanvas->GetChild(i);
    Node& body = BodyOf(lock);
    Node& model = ModelOf(lock);
    Node& display = PrizeOf(lock);
    // Running or delayed tweens would write over the values set below. The back image's fade is a
    // tween of its own, killed separately.
    for (Node* n : {&lock, &body, &model, &display}) Tweens::Kill(*n);
    model.SetActive(false);
    model.localScale = glm::vec3(0.f);
    SetAnimatorSpeed(model, 0.f);
    if (auto* image = BackOf(lock).GetComponent<engine::Image>()) {
      Tweens::Kill(*image);
      image->color.a = 0.f;
    }
    body.localPosition.z = 0.f;
    body.localScale = glm::vec3(1.f);
    body.rect.anchoredPosition = {0.f, 0.f};
    model.localEulerAngles = glm::vec3(0.f);
    display.localScale.x = display.localScale.y = 0.f;
  }
}

void NineLockRewardManager::SetButtonsInteractable(bool interactable) {
  for (engine::Button* button : {rewardVideoButton, closeButton})
    if (button) button->interactable = interactable;
}

}  // namespace SnapOpen
