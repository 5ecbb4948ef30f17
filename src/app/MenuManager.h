// Shows and hides the main menu, switches the header between its menu and in-game forms,
// swaps the menu and game music, and runs the menu's one-time set-up at start-up. The
// menu stays hidden from creation until the first ShowMenu(true).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Canvas;
class CanvasGroup;
class Node;
}  // namespace engine

class GradientBackground;
class LockAnimator;
class MenuUI;

class MenuManager : public engine::Component {
 public:
  using VisualEvent = engine::Event<>;

  static constexpr float kHideDelay = .5f;
  static constexpr float kHideSeconds = .5f;

  static inline MenuManager* instance = nullptr;
  static inline VisualEvent OpenLobbyEvent;
  static inline VisualEvent ExitLobbyEvent;

  // Scene data.
  engine::Canvas* mainMenuCanvas = nullptr;
  engine::Node* headerCanvas = nullptr;
  engine::CanvasGroup* parentGroup = nullptr;
  MenuUI* menuInfo = nullptr;
  engine::Node* scroll = nullptr;  // inactive while the menu is hidden
  engine::Node* starCounter = nullptr;
  engine::Node* gemCounter = nullptr;
  engine::Node* settingsButton = nullptr;
  // The lock on top of the menu: a world object, so it is shown and hidden with `scroll`,
  // and it wears the current hat each time the menu is shown.
  LockAnimator* menuLock = nullptr;
  engine::Node* menuLockRoot = nullptr;
  // The menu's own backdrop (a world object too): shown and hidden with `scroll`.
  GradientBackground* background = nullptr;

  void Initialize();
  // Shows at once; hides with a delayed fade. Either way the music follows.
  void ShowMenu(bool show);
  // The star counter and the settings button are hidden during a multiplayer game only.
  void SetHeader(bool isMenu, bool isMultiplayer);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Tween hide_;

  void SetContentActive(bool active);
  void WearCurrentHat();
};

}  // namespace SnapOpen
