// The application-wide state every screen reads: what the player is doing right now.
// The flags are static so that game-scene code can read them whether or not the menu
// scene (and its MasterManager component) is loaded.
#pragma once

#include <optional>

#include "hats/HatItem.h"
#include "lock/GameMode.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace SnapOpen {

namespace engine {
class Node;
}

class HatDatabase;

class MasterManager : public engine::Component {
 public:
  static constexpr int kTargetFrameRate = 60;
  // Start-up waits this long (engine time) for the backend, on a cover saying
  // kConnectingText, then plays offline while the login goes on.
  static constexpr float kConnectWaitSeconds = 3.f;
  static constexpr const char* kConnectingText = "CONNECTING";
  // Offline, a new login is tried after these waits, doubling up to the longest.
  static constexpr float kFirstRetrySeconds = 5.f;
  static constexpr float kLongestRetrySeconds = 60.f;

  static inline MasterManager* instance = nullptr;

  static inline bool inGame = false;
  static inline bool isMultiplayer = false;
  static inline bool changingScenes = false;
  static inline bool inInventory = false;
  static inline bool isBuyingNewHat = false;
  static inline bool isTransitioningToNewLevel = false;
  static inline bool isInRewardPanel = false;
  static inline int currentMultiplayersActive = 0;
  static inline GameMode gameMode = GameMode::Classic;
  // The catalogue entry the player wears (entries are shared: compare addresses).
  static inline HatItem* currentHat = nullptr;

  // Back to the state of a fresh start (tests and a new game session).
  static void ResetFlags();
  // The mode a later run starts in for a stored "lastPlayed": Classic after a
  // multiplayer game (-1) and for any number that names no mode; none for Sequence,
  // which cannot be played yet (the run then opens on the menu).
  static std::optional<GameMode> ModeToResume(int lastPlayed);

  // Scene data: the catalogue, and a mode and level chosen on the command line that
  // the start-up game uses in place of the last-played mode and the profile's level.
  HatDatabase* hatDatabase = nullptr;
  engine::Node* lockObject = nullptr;  // the menu's lock, at scale 1 when shown
  std::optional<GameMode> startMode;
  std::optional<int> startLevel;
  bool showIntro = true;

  // Into the game scene and a game of `mode`; ignored while a start is under way, and
  // for a number that names no mode.
  void StartGame(int mode, bool multiplayer);
  // Back to the menu; ignored while the hat inventory is open or a hat is being bought.
  // With `playAgain` it ends in the multiplayer lobby.
  void BackToMenu(bool playAgain);
  // A new login, then the room service when it connects.
  void RetryConnection();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool hasFocus) override;

 private:
  engine::Routine StartUp();
  void StartFromLastPlayed();
  void OpenOnTheMenu();
  engine::Routine KeepConnecting();
  engine::Routine Reconnect();
  engine::Routine StartGameRoutine(GameMode mode, bool multiplayer);
  engine::Routine BackToMenuRoutine(bool playAgain);
};

}  // namespace SnapOpen
