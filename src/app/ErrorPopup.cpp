/*
 * Errors enter through Enqueue, and a single routine, Present, takes them from the queue one by
 * one, opening and closing the card around a timed wait. The text on show also marks that routine
 * as running, so a new error starts one only when there is none. While the card is up, Update
 * keeps looking for a place that covers fewer controls.
 */
#include "app/ErrorPopup.h"

#include <algorithm>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Utf8.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

namespace {

// Cuts at a character boundary, never inside a UTF-8 sequence.
std::string Shorten(const std::string& text, std::size_t maxLength) {
  if (text.size() <= maxLength) return text;
  // The limit counts bytes. If the cut falls inside a character, it moves back to that character's
  // first byte and drops it whole; the ellipsis then adds three bytes.
  std::size_t cut = maxLength;
  while (cut > 0 && engine::IsUtf8Continuation(text[cut])) --cut;
  return text.substr(0, cut) + "\xE2\x80\xA6";
}

}  // namespace

void ErrorPopup::Open() {
  if (canvas) canvas->SetEnabled(true);
  PlaceClearOfControls();
  if (!group) return;
  // A fade still running would pull the alpha against the new one.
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
  // The group is disabled only after the fade, or the card would vanish at once.
  engine::Tweens::Fade(*group, 0.f, kFadeSeconds).SetUpdate(true).OnComplete([this] { DisableGroup(); });
}

void ErrorPopup::PutCardAt(const Place& place) {
  card->rect.anchorMin = card->rect.anchorMax = place.anchor;
  card->rect.anchoredPosition = place.position;
}

// Tries the card at each place in turn and counts the input handlers found under it, leaving out
// the popup's own nodes. It needs the engine and its input router, and leaves the card alone
// without them.
void ErrorPopup::PlaceClearOfControls() {
  if (!card || places.empty() || !engine::Engine::exists()) return;
  engine::Engine& engine = engine::Engine::current();
  const auto* input = engine.FindService<engine::InputRouter>();
  if (!input) return;
  std::size_t best = 0;
  std::size_t fewest = std::numeric_limits<std::size_t>::max();
  // A place that covers nothing cannot be beaten, so the search stops there.
  for (std::size_t i = 0; i < places.size() && fewest > 0; ++i) {
    PutCardAt(places[i]);
    const std::optional<engine::Rect> box = input->ScreenRectOf(engine, *card);
    if (!box) return;
    std::vector<glm::vec2> points;
    // Fifteen sample points: five columns from 5% to 95% of the width, three rows at 10%, 50% and
    // 90% of the height.
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 5; ++column)
        points.push_back(box->min + box->size() * glm::vec2(.05f + .225f * static_cast<float>(column),
                                                             .1f + .4f * static_cast<float>(row)));
    const auto handlers = input->HandlersAt(engine, points);
    const auto covered = static_cast<std::size_t>(std::count_if(
        handlers.begin(), handlers.end(), [this](engine::Node* n) { return n && !n->IsChildOf(node()); }));
    // Strictly fewer, so the earlier place wins a tie.
    if (covered < fewest) best = i, fewest = covered;
  }
  // The search itself moved the card, so the winner has to be applied again.
  PutCardAt(places[best]);
}

void ErrorPopup::Update(float) {
  if (!current_ || !canvas || !canvas->enabled()) return;
  const double now = engine::Engine::current().time().unscaledTime;
  if (now < nextPlaceCheck_) return;
  nextPlaceCheck_ = now + kPlaceCheckSeconds;
  PlaceClearOfControls();
}

void ErrorPopup::ShowError(const std::string& error) {
  if (errorText) errorText->text = Shorten(error, kMaxLength);
}

float ErrorPopup::ShowSeconds(const std::string& error) {
  // About fifteen characters a second of reading, after a second and a half to look up.
  float seconds = 1.5f + .065f * static_cast<float>(std::min(error.size(), kMaxLength));
  // 20 bytes give 2.8 seconds, raised to 3; 60 give 5.4; from 100 bytes on it is 8.
  return std::clamp(seconds, kMinShowSeconds, kMaxShowSeconds);
}

void ErrorPopup::Enqueue(std::string error) {
  // Compares the full texts, so two long errors that differ only past the cut both show.
  if (error == current_ || std::find(queue_.begin(), queue_.end(), error) != queue_.end()) return;
  if (queue_.size() >= kMaxWaiting) return;
  queue_.push_back(std::move(error));
  // A routine already running finds the new entry when it next checks the queue.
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
    // The fade-in is added on top, so the text stays fully visible for its whole reading time.
    co_await engine::WaitForSecondsRealtime{kFadeSeconds + ShowSeconds(*current_)};
    Close();
    co_await engine::WaitForSecondsRealtime{kFadeSeconds};
    // Nothing suspends between this reset and the next look at the queue, so no error can slip in
    // unseen.
    current_.reset();
  }
}

}  // namespace SnapOpen
