// The popup behind the header's settings button, in the menu and in a game: the sound
// switch, the links to the social page and the chat server, and in a single-player
// game a level selector (bounded by the levels reached in the mode) and the way back to
// the menu. Closing it during a single-player game restarts the game at the level shown.
//
// While it is open during a game, game time stands still, so nothing runs on behind it;
// its own swing runs on real time. Escape opens and closes it, except in a match.
#pragma once

#include <string>

#include "app/PopUpMenu.h"
#include "platform/core/Event.h"

namespace SnapOpen {

namespace engine {
class Button;
class Node;
class Text;
class Toggle;
}  // namespace engine

class PauseMenu : public PopUpMenu {
 public:
  static constexpr float kSwingSeconds = 0.3f;
  // The panel's height with and without the level selector and the way back.
  static constexpr float kHeightInGame = 1130.f;
  static constexpr float kHeightInMenu = 700.f;

  engine::Toggle* soundToggle = nullptr;
  engine::Button* twitterButton = nullptr;
  engine::Button* discordButton = nullptr;
  engine::Button* nextLevelButton = nullptr;
  engine::Button* backLevelButton = nullptr;
  engine::Button* menuButton = nullptr;
  engine::Node* levelSelect = nullptr;
  engine::Text* levelSelectText = nullptr;
  engine::Node* pauseParent = nullptr;
  std::string twitterUrl;
  std::string discordUrl;
  bool showLevelSelect = false;

  void Init() override;
  void Open() override;
  void Close() override;
  void BackToMenu();
  void ToggleSound(bool isOn);
  void ChangeLevel(bool next);

  // Open now (from Open until Close, not until the canvas hides).
  bool opened() const { return opened_; }

 protected:
  void OnDestroy() override;

 private:
  bool opened_ = false;
  float pausedTimeScale_ = -1.f;  // the time scale to restore; negative while not paused
  engine::ListenerKey escapeKey_{};

  void OnEscape();
  void Freeze(bool freeze);
  void ShowLevel();
};

}  // namespace SnapOpen
