#include "app/ErrorPopup.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/core/Utf8.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

namespace {

// Cuts at a character boundary, never inside a UTF-8 sequence.
std::string Shorten(const std::string& text, std::size_t maxLength) {
  if (text.size() <= maxLength) return text;
  std::size_t cut = maxLength;
  while (cut > 0 && engine::IsUtf8Continuation(text[cut])) --cut;
  return text.substr(0, cut) + "\xE2\x80\xA6";
}

}  // namespace

void ErrorPopup::Open() {
  if (canvas) canvas->SetEnabled(true);
  if (!group) return;
  engine::Tweens::Kill(*group);
  group->alpha = 0.f;
  engine::Tweens::Fade(*group, 1.f, kFadeSeconds).SetUpdate(true);
}

void ErrorPopup::Close() {
  if (!group) {
    DisableGroup();
    return;
  }
  engine::Tweens::Kill(*group);
  engine::Tweens::Fade(*group, 0.f, kFadeSeconds).SetUpdate(true).OnComplete([this] { DisableGroup(); });
}

void ErrorPopup::ShowError(const std::string& error) {
  if (errorText) errorText->text = Shorten(error, kMaxLength);
}

float ErrorPopup::ShowSeconds(const std::string& error) {
  // About fifteen characters a second of reading, after a second and a half to look up.
  float seconds = 1.5f + .065f * static_cast<float>(std::min(error.size(), kMaxLength));
  return std::clamp(seconds, kMinShowSeconds, kMaxShowSeconds);
}

void ErrorPopup::Enqueue(std::string error) {
  if (error == current_ || std::find(queue_.begin(), queue_.end(), error) != queue_.end()) return;
  if (queue_.size() >= kMaxWaiting) return;
  queue_.push_back(std::move(error));
  if (!current_ && isActiveAndEnabled()) StartRoutine(Present());
}

// Hidden mid-show, its routine stops with it: the text on show is dropped and the
// waiting ones are shown once it is back.
void ErrorPopup::OnDisable() {
  current_.reset();
  DisableGroup();
}

void ErrorPopup::OnEnable() {
  if (!current_ && !queue_.empty()) StartRoutine(Present());
}

engine::Routine ErrorPopup::Present() {
  while (!queue_.empty()) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    ShowError(*current_);
    Open();
    co_await engine::WaitForSecondsRealtime{kFadeSeconds + ShowSeconds(*current_)};
    Close();
    co_await engine::WaitForSecondsRealtime{kFadeSeconds};
    current_.reset();
  }
}

}  // namespace SnapOpen
