// The menu scene's one owner of the popups and of the full-screen scene-change cover.
// Every failure the game reports ends here (ShowError): its details go to the log and
// its sentence for the player to the error popup, one at a time, without stopping play.
//
// ShowTransition covers (show = true) or uncovers the screen: the cover's material
// property "_Alpha" runs from 0 to 0.5 or from 0.5 to 1 over 0.5 s. The transition
// canvas is enabled from the start of a cover until the end of the uncover that
// follows; the callback runs after that, once the half is done. A cover asked for while
// the screen is already covered keeps it up and only changes the caption.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/Failure.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Canvas;
class Image;
class Graphic;
class Text;
}  // namespace engine

class BuyLockMenu;
class CalendarMenu;
class CurrencyAnimation;
class ErrorPopup;
class HatPopUp;
class IntroAnimation;
class PauseMenu;
struct HatItem;
class MultiplayerLobbyMenu;
class ProfileMenu;
class WarpTextParent;

class PopupManager : public engine::Component {
 public:
  static constexpr float kTransitionSeconds = .5f;
  static constexpr float kCovered = .5f;

  static inline PopupManager* instance = nullptr;

  // Set in the scene, except transitionMaterial.
  PauseMenu* pauseMenu = nullptr;
  CalendarMenu* calendarMenu = nullptr;
  ProfileMenu* nameMenu = nullptr;
  MultiplayerLobbyMenu* lobbyMenu = nullptr;
  CurrencyAnimation* currency = nullptr;
  engine::Text* profileErrorMessage = nullptr;
  engine::Canvas* transitionCanvas = nullptr;
  engine::Graphic* transitionImage = nullptr;
  WarpTextParent* transitionText = nullptr;
  engine::MaterialRef transitionMaterial;
  ErrorPopup* errorPopup = nullptr;
  HatPopUp* hatPopUp = nullptr;
  BuyLockMenu* buyLockMenu = nullptr;
  IntroAnimation* intro = nullptr;  // until it is done

  // The menu's one-time set-up: builds the lobby's bubbles and wires it to the rooms.
  void Initialize();
  // Every failure the game reports: `detail` (what went wrong, for developers) is
  // logged, and the failure's sentence shown in the error popup.
  void ShowError(Failure failure, std::string_view detail = {});
  void ShowPause();
  void ShowCalendar();
  void ShowNameMenu();
  void ShowNameError(const std::string& s);
  // The lobby, or the name entry first for a player without a name.
  void ShowLobby();
  // The hat reveal with the prize lock of `hatType` (0, or a battle-pass tier's lockNum).
  void UnlockHat(int hatType, HatItem* hat);
  // The buy popup of one battle-pass tier.
  void ShowBuyLock(const std::string& hatId, const std::string& title, int price, int lockNum);
  // An empty `text` keeps the caption as it was.
  void ShowTransition(bool show, std::function<void()> callback, const std::string& text);
  // Covers the screen at once, without the wipe: what a run starts under.
  void CoverAtOnce(const std::string& text);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Tween transition_;

  bool Covered() const;
};

}  // namespace SnapOpen
