// A small card that shows one error text at a time, fading in and out by itself, and
// never in the way of play: it takes no presses and stays up for a time that grows
// with the length of the text. Further errors wait their turn; an exact repeat of the
// one showing or of one waiting is dropped, so a failing request retried in a loop
// shows once. It runs on real time, so it also comes and goes while the game is paused.
// It never sits over a control: of its places it takes the one that covers the fewest
// buttons and fields under it, and moves when one appears there while it shows.
#pragma once

#include <cstddef>
#include <deque>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/PopUpMenu.h"

namespace SnapOpen {

namespace engine {
class Node;
class Text;
}  // namespace engine

class ErrorPopup : public PopUpMenu {
 public:
  static constexpr float kFadeSeconds = .3f;
  static constexpr float kMinShowSeconds = 3.f;
  static constexpr float kMaxShowSeconds = 8.f;
  static constexpr std::size_t kMaxLength = 240;  // longer texts are cut short with "…"
  static constexpr std::size_t kMaxWaiting = 8;   // more are dropped

  static constexpr float kPlaceCheckSeconds = .2f;

  engine::Text* errorText = nullptr;
  engine::Node* card = nullptr;
  // Where `card` may sit, best first: an anchor (its minimum and maximum) and the
  // anchored position from it.
  struct Place {
    glm::vec2 anchor;
    glm::vec2 position;
  };
  std::vector<Place> places;

  void Open() override;
  void Close() override;
  // Writes the text into `errorText` (cut to kMaxLength).
  void ShowError(const std::string& error);

  // Shows `error` now, or after those before it.
  void Enqueue(std::string error);
  // The text on show (fading in, up or fading out), if any.
  const std::optional<std::string>& current() const { return current_; }
  std::size_t waiting() const { return queue_.size(); }
  // How long a text stays fully shown, in seconds.
  static float ShowSeconds(const std::string& error);
  // Moves `card` to the place that covers the fewest controls (the first of equals).
  void PlaceClearOfControls();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update(float) override;

 private:
  std::optional<std::string> current_;
  std::deque<std::string> queue_;
  double nextPlaceCheck_ = 0.;

  engine::Routine Present();
  void PutCardAt(const Place& place);
};

}  // namespace SnapOpen
