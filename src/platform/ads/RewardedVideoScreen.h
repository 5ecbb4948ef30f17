// The full-screen player of a local rewarded video: the promotional clip under a
// countdown ring, a "Reward in N s" line, a progress bar and a close button, on a
// canvas above every other screen. It takes every press and key while it is up, so
// nothing behind it reacts, and it holds the game (ModalPanels) until it is dismissed.
//
// It runs on real time (a paused game does not stop it; the application going to the
// background does). When the countdown reaches zero it raises `onFinished` once,
// shows that the reward is earned and, a moment later, raises `onClose` by itself; the
// close button raises `onClose` at any time. Dismiss fades it out and removes it.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/PromoClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace SnapOpen::engine {

class Button;
class CanvasGroup;
class Image;
class OnPressButton;
class Text;

class RewardedVideoScreen : public Component {
 public:
  static constexpr int kSortOrder = 1000;
  static constexpr float kEndHoldSeconds = .8f;
  static constexpr float kFadeSeconds = .25f;
  static constexpr const char* kNodeName = "Rewarded Video Screen";
  static constexpr const char* kCloseButtonName = "Close Video";

  // Builds a screen for a video of `seconds` as a new child of `parent`.
  static RewardedVideoScreen& Create(Node& parent, float seconds);

  Event<> onFinished;
  Event<> onClose;

  float duration() const { return duration_; }
  float elapsed() const { return elapsed_; }
  float secondsLeft() const;
  bool finished() const { return finished_; }
  bool dismissed() const { return dismissed_; }
  Button& closeButton() const { return *closeButton_; }

  // Takes no more presses, fades out and destroys its node.
  void Dismiss();

 protected:
  void Update(float deltaTime) override;

 private:
  float duration_ = 15.f;
  float elapsed_ = 0.f;
  bool finished_ = false;
  bool closeRaised_ = false;
  bool dismissed_ = false;
  std::optional<PromoClip> clip_;
  CanvasGroup* group_ = nullptr;
  OnPressButton* keySink_ = nullptr;
  Button* closeButton_ = nullptr;
  Image* ring_ = nullptr;
  Text* seconds_ = nullptr;
  Image* pill_ = nullptr;
  Text* status_ = nullptr;
  Node* progress_ = nullptr;

  void Build();
  void Show();
  void RaiseClose();
};

}  // namespace SnapOpen::engine
