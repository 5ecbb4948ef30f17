/*
 * Builds the video player's node tree once, then redraws it from a single clock, `elapsed_`, until
 * it is dismissed. Each Update advances that clock, raises the finish event when the duration is
 * reached, and has Show derive the clip pose, ring, texts and bar from it. Closing takes two
 * steps: RaiseClose only tells the listeners, and Dismiss, called from outside, releases the modal
 * hold and switches Update over to fading and destroying the node.
 */
#include "platform/ads/RewardedVideoScreen.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/input/OnPressButton.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Image.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"

namespace SnapOpen::engine {

namespace {

constexpr float kTopBarY = 850.f;
constexpr float kBarWidth = 960.f;
constexpr float kBarHeight = 12.f;
constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr Color kShade{0.f, 0.f, 0.f, .35f};
constexpr Color kGold = Color::FromBytes(255, 214, 74);
constexpr Color kInk = Color::FromBytes(58, 36, 120);

Node& Place(Node& parent, const char* name, glm::vec2 position, glm::vec2 size) {
  Node& node = parent.CreateChild(name);
  node.rect.anchoredPosition = position;
  node.rect.sizeDelta = size;
  return node;
}

Image& Ring(Node& node, Color color) {
  auto& ring = node.AddComponent<Image>();
  ring.shape = Image::Shape::Ring;
  ring.thickness = 10.f;
  ring.color = color;
  return ring;
}

Text& Label(Node& node, float fontSize, Color color) {
  auto& text = node.AddComponent<Text>();
  text.fontSize = fontSize;
  text.color = color;
  text.horizontalAlignment = HorizontalAlignment::Center;
  text.verticalAlignment = VerticalAlignment::Middle;
  return text;
}

}  // namespace

// Build has to run before Show, which writes through the pointers Build fills in. A negative
// length becomes 0, and such a video finishes on its first Update. The hold taken here is given
// back in Dismiss.
RewardedVideoScreen& RewardedVideoScreen::Create(Node& parent, float seconds) {
  Node& root = parent.CreateChild(kNodeName);
  root.AddComponent<Canvas>().sortOrder = kSortOrder;
  auto& screen = root.AddComponent<RewardedVideoScreen>();
  screen.duration_ = std::max(seconds, 0.f);
  screen.Build();
  screen.Show();
  Engine::current().modalPanels().Hold(screen);
  return screen;
}

float RewardedVideoScreen::secondsLeft() const { return std::max(duration_ - elapsed_, 0.f); }

void RewardedVideoScreen::Build() {
  Node& root = node();
  group_ = &root.AddComponent<CanvasGroup>();

  // The backdrop takes every press, and the keys that would otherwise tap the lock.
  Node& backdrop = root.CreateChild("Backdrop");
  auto& gradient = backdrop.AddComponent<GradientQuad>();
  gradient.color = Color::FromBytes(30, 20, 70);
  gradient.topColor = Color::FromBytes(98, 66, 184);
  gradient.raycastTarget = true;
  // Kept in a member so that Dismiss can stop it from taking keys while the screen fades.
  keySink_ = &backdrop.AddComponent<OnPressButton>();
  keySink_->acceptsKeys = true;

  Node& clip = root.CreateChild("Clip");
  clip.rect.Fill();
  clip_.emplace(clip);

  Node& close = Place(root, kCloseButtonName, {-440.f, kTopBarY}, {110.f, 110.f});
  auto& face = close.AddComponent<Image>();
  face.shape = Image::Shape::Circle;
  face.color = kShade;
  face.raycastTarget = true;
  for (float angle : {45.f, -45.f}) {
    Node& stroke = close.CreateChild("Cross");
    stroke.localEulerAngles.z = angle;
    auto& line = stroke.AddComponent<ShapeRenderer>();
    line.shape = ShapeRenderer::Capsule{{-24.f, 0.f}, {24.f, 0.f}, 10.f};
    line.color = kWhite;
  }
  closeButton_ = &close.AddComponent<Button>();
  closeButton_->onClick.AddListener([this] { RaiseClose(); });

  Node& countdown = Place(root, "Countdown", {440.f, kTopBarY}, {110.f, 110.f});
  auto& dial = countdown.AddComponent<Image>();
  dial.shape = Image::Shape::Circle;
  dial.color = kShade;
  Ring(Place(countdown, "Track", {0.f, 0.f}, {96.f, 96.f}), kWhite.WithAlpha(.25f));
  ring_ = &Ring(Place(countdown, "Remaining", {0.f, 0.f}, {96.f, 96.f}), kWhite);
  ring_->roundCaps = true;
  seconds_ = &Label(Place(countdown, "Seconds", {0.f, 0.f}, {110.f, 110.f}), 46.f, kWhite);

  Node& pill = Place(root, "Status", {0.f, kTopBarY}, {440.f, 80.f});
  auto& pillFace = pill.AddComponent<Image>();
  pillFace.cornerRadius = 36.f;
  pillFace.color = kShade;
  pill_ = &pillFace;
  status_ = &Label(Place(pill, "Label", {0.f, 0.f}, {440.f, 80.f}), 38.f, kWhite);

  Label(Place(root, "Hint", {0.f, -820.f}, {1000.f, 60.f}), 34.f, kWhite.WithAlpha(.7f)).text =
      "Watch to the end for your reward";
  Node& track = Place(root, "Progress", {0.f, -880.f}, {kBarWidth, kBarHeight});
  auto& trackFace = track.AddComponent<Image>();
  trackFace.cornerRadius = kBarHeight / 2.f;
  trackFace.color = kWhite.WithAlpha(.2f);
  progress_ = &track.CreateChild("Fill");
  // Anchors and pivot sit at the middle of the track's left edge, so setting only the width makes
  // the fill grow rightwards from there: halfway through, it is 480 of 960 units wide.
  progress_->rect.anchorMin = progress_->rect.anchorMax = progress_->rect.pivot = {0.f, .5f};
  auto& fill = progress_->AddComponent<Image>();
  fill.cornerRadius = kBarHeight / 2.f;
  fill.color = kGold;
}

void RewardedVideoScreen::Show() {
  clip_->Pose(elapsed_);
  const float left = secondsLeft();
  ring_->fillAmount = duration_ > 0.f ? left / duration_ : 0.f;
  // Rounding up makes the count reach 0 only when no time is left: with 15 s, an elapsed 14.2 s
  // leaves .8 and still shows 1. A zero duration is handled apart in the ring and the bar to avoid
  // dividing by zero.
  const int whole = static_cast<int>(std::ceil(left));
  seconds_->text = std::to_string(whole);
  status_->text = finished_ ? "Reward earned!" : "Reward in " + std::to_string(whole) + " s";
  pill_->color = finished_ ? kGold : kShade;
  status_->color = finished_ ? kInk : kWhite;
  const float done = duration_ > 0.f ? std::min(elapsed_ / duration_, 1.f) : 1.f;
  progress_->rect.sizeDelta = {kBarWidth * done, kBarHeight};
}

void RewardedVideoScreen::Update(float) {
  const float dt = Engine::current().time().unscaledDeltaTime;
  if (dismissed_) {
    // A dismissed screen no longer advances its clock or calls Show, so the last picture stays
    // still while it fades. A drop from 1 to 0 takes kFadeSeconds, and the return follows at once
    // because the node may just have been destroyed.
    group_->alpha = std::max(group_->alpha - dt / kFadeSeconds, 0.f);
    if (group_->alpha <= 0.f) node().Destroy();
    return;
  }
  elapsed_ += dt;
  if (!finished_ && elapsed_ >= duration_) {
    // Set before the event is raised, so a listener that asks finished() gets true and the event
    // cannot be raised again.
    finished_ = true;
    onFinished.Invoke();
  }
  if (dismissed_) return;  // a listener may have closed it
  Show();
  // A 15 s video reaches this at 15.8 s. The condition stays true on later updates, and RaiseClose
  // ignores the repeats.
  if (finished_ && elapsed_ >= duration_ + kEndHoldSeconds) RaiseClose();
}

// Does not raise `onClose`. The early return makes a second call harmless and keeps the release
// matched to the single hold from Create.
void RewardedVideoScreen::Dismiss() {
  if (dismissed_) return;
  dismissed_ = true;
  Engine::current().modalPanels().Release(*this);
  group_->interactable = false;
  keySink_->interactable = false;
}

// The close button and the end of the video both come through here, and whichever is first wins.
// The flag is set before the listeners run, so a nested call does nothing. Without a Dismiss from
// a listener, the screen stays up and its countdown goes on.
void RewardedVideoScreen::RaiseClose() {
  if (closeRaised_ || dismissed_) return;
  closeRaised_ = true;
  onClose.Invoke();
}

}  // namespace SnapOpen::engine
