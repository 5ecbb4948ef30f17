/*
 * Takes the application from launch into a game or onto the menu, and moves it between those two
 * afterwards. Start runs StartUp, which waits a bounded time for the backend and then hands over
 * to the intro, to a game in the chosen or last-played mode, or to the menu. StartGame and
 * BackToMenu make their checks at once and leave the slow part to a routine that covers the
 * screen, swaps the game scene and uncovers it again. KeepConnecting and Reconnect run beside
 * play, logging in through PlayerManager first and reaching the room service after that.
 */
#include "app/MasterManager.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "app/IntroAnimation.h"
#include "app/MenuManager.h"
#include "app/PopupManager.h"
#include "app/TutorialMenu.h"
#include "multiplayer/MultiplayerManager.h"
#include "lock/GameManager.h"
#include "player/BackendMethods.h"
#include "player/PlayerManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerPrefsMethods.h"
#include "services/SocialManager.h"
#include "services/SoundManager.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

// Touches the static play state only: `instance` and the object's own fields, such as startMode
// and showIntro, keep their values.
void MasterManager::ResetFlags() {
  inGame = false;
  isMultiplayer = false;
  changingScenes = false;
  inInventory = false;
  isBuyingNewHat = false;
  isTransitioningToNewLevel = false;
  isInRewardPanel = false;
  currentMultiplayersActive = 0;
  gameMode = GameMode::Classic;
  currentHat = nullptr;
}

void MasterManager::Awake() {
  instance = this;
  engine::Engine::current().targetFrameRate = kTargetFrameRate;
  // These flags are static and outlive the component, so one left set by an earlier instance would
  // carry over; a stale isBuyingNewHat would make BackToMenu ignore every call.
  isBuyingNewHat = false;
  isTransitioningToNewLevel = false;
  isInRewardPanel = false;
}

void MasterManager::OnDestroy() {
  // Only the instance still registered clears the pointer, so an older one destroyed late does not
  // unregister its successor.
  if (instance == this) instance = nullptr;
}

namespace {
// Offline counts as an answer as much as Connected does, so a login that fails quickly ends the
// start-up wait early.
bool Settled(ConnectionStatus status) { return status != ConnectionStatus::Off; }
}  // namespace

void MasterManager::Start() {
  showIntro = PlayerPrefsMethods::PrefsGet("showIntro", true).Get<bool>();
  StartRoutine(StartUp());
}

std::optional<GameMode> MasterManager::ModeToResume(int lastPlayed) {
  // The range is checked before the cast, so IsPlayable sees declared modes only. An empty result
  // is left for a real mode that is not playable, which StartFromLastPlayed turns into opening on
  // the menu.
  if (lastPlayed < 0 || lastPlayed >= kGameModeCount) return GameMode::Classic;
  const auto mode = static_cast<GameMode>(lastPlayed);
  if (!IsPlayable(mode)) return std::nullopt;
  return mode;
}

namespace {

// Said once, on the run that found the save damaged.
void TellOfADamagedSave() {
  const auto* prefs = engine::Engine::current().FindService<engine::Prefs>();
  if (!prefs || !PopupManager::instance) return;
  if (prefs->recovery() == engine::PrefsRecovery::FromBackup)
    PopupManager::instance->ShowError(Failure::SaveRestored, "the save was restored from its backup");
  else if (prefs->recovery() == engine::PrefsRecovery::Lost)
    PopupManager::instance->ShowError(Failure::SaveLost, "the save and its backup were unreadable");
}

}  // namespace

engine::Routine MasterManager::StartUp() {
  // The intro screen shows from the first frame, over the connecting cover.
  if (IntroAnimation* intro = PopupManager::instance ? PopupManager::instance->intro : nullptr) {
    intro->node().SetActive(true);
    intro->Init();
  }
  if (PopupManager::instance) PopupManager::instance->CoverAtOnce(kConnectingText);
  TellOfADamagedSave();
  if (PlayerManager* player = PlayerManager::instance) {
    player->Initialize();
    // The deadline is on unscaled time, so the time scale cannot stretch it: reached at 0.5 s, the
    // wait ends by about 3.5 s even if nothing answers.
    const double giveUpAt = engine::Engine::current().time().unscaledTime + kConnectWaitSeconds;
    co_await engine::WaitUntil([giveUpAt] {
      return Settled(PlayerManager::status) || engine::Engine::current().time().unscaledTime >= giveUpAt;
    });
    if (PlayerManager::instance) PlayerManager::instance->PlayOffline();
    // Runs as a routine of its own, so start-up goes on without it; with no backend there is
    // nothing to retry.
    if (BackendMethods::HasBackend()) StartRoutine(KeepConnecting());
  }
  // Without a login the rooms are skipped here, and KeepConnecting connects them once a later
  // login succeeds. This wait has its own deadline, so the two together can hold start-up for
  // about twice kConnectWaitSeconds.
  if (PlayerManager::status == ConnectionStatus::Connected && MultiplayerManager::instance) {
    // The same bounded wait: a room service that does not answer goes on connecting behind play.
    MultiplayerManager::instance->ConnectToMaster();
    const double giveUpAt = engine::Engine::current().time().unscaledTime + kConnectWaitSeconds;
    co_await engine::WaitUntil([giveUpAt] {
      return !MultiplayerManager::instance || Settled(MultiplayerManager::instance->status) ||
             engine::Engine::current().time().unscaledTime >= giveUpAt;
    });
  }
  if (SocialManager::instance) SocialManager::instance->Initialize();
  if (MenuManager::instance) MenuManager::instance->Initialize();
  IntroAnimation* intro = PopupManager::instance ? PopupManager::instance->intro : nullptr;
  // A mode picked on the command line starts at once and leaves the intro for a later run.
  if (showIntro && !startMode) {
    if (SoundManager::instance) SoundManager::instance->PlaySound("introSound", SoundManager::kEffectsGroup, 1.f, false, 1.f);
    // Cleared before the intro plays, so quitting halfway through does not bring it back on the
    // next run.
    PlayerPrefsMethods::PrefSet("showIntro", false);
    // The intro ends by starting a Classic game; without one the game starts here.
    if (intro)
      intro->StartIntro(PlayerManager::instance && PlayerManager::instance->showTutorial);
    else
      StartGame(static_cast<int>(GameMode::Classic), false);
    // Going on would reach StartFromLastPlayed, which would start a game underneath the intro.
    co_return;
  }
  if (MenuManager::instance && MenuManager::instance->headerCanvas) MenuManager::instance->headerCanvas->SetActive(true);
  // The menu tour of a first launch that was quit before the menu was reached.
  if (PlayerPrefsMethods::PrefsGet("showIntroTutorial", false).Get<bool>() && TutorialMenu::instance)
    TutorialMenu::instance->StartIntroTourOnMenu();
  StartFromLastPlayed();
  if (intro) intro->HideIntro();
}

void MasterManager::StartFromLastPlayed() {
  // A mode from the command line wins, and the stored one is then neither read nor repaired.
  std::optional<GameMode> mode = startMode;
  if (!mode) {
    const int lastPlayed = PlayerPrefsMethods::PrefsGet("lastPlayed", 0).Get<int>();
    // -1 is a valid stored value, written after a multiplayer game, so it passes without a
    // warning. A stored 99 is overwritten with Classic, and ModeToResume(99) gives Classic as
    // well, so this run and the next agree.
    if (lastPlayed < -1 || lastPlayed >= kGameModeCount) {
      spdlog::warn("the last played mode {} is no mode; starting Classic", lastPlayed);
      PlayerPrefsMethods::PrefSet("lastPlayed", static_cast<int>(GameMode::Classic));
    }
    mode = ModeToResume(lastPlayed);
  }
  if (!mode) return OpenOnTheMenu();
  StartGame(static_cast<int>(*mode), false);
  if (lockObject) Tweens::Scale(*lockObject, 0.f, .2f).SetEase(Ease::InElastic);
}

// A run that starts no game begins where a game would have ended: on the menu.
void MasterManager::OpenOnTheMenu() {
  if (MenuManager* menu = MenuManager::instance) {
    menu->ShowMenu(true);
    menu->SetHeader(true, false);
  }
  if (PopupManager::instance) PopupManager::instance->ShowTransition(false, nullptr, "");
}

namespace {

// The room service, once the backend is back, unless it is connected already.
void ConnectRooms() {
  MultiplayerManager* rooms = MultiplayerManager::instance;
  // KeepConnecting and Reconnect can both get here after the same login; the status check spares a
  // connected service a second request.
  if (rooms && rooms->status != ConnectionStatus::Connected) rooms->ConnectToMaster();
}

}  // namespace

// Loops until PlayerManager is gone. Each round lets a running login finish, then either settles
// down until the connection is lost or waits and tries again.
engine::Routine MasterManager::KeepConnecting() {
  float wait = kFirstRetrySeconds;
  for (;;) {
    co_await engine::WaitUntil([] { return !PlayerManager::instance || !PlayerManager::instance->loading(); });
    if (!PlayerManager::instance) co_return;
    if (PlayerManager::status == ConnectionStatus::Connected) {
      ConnectRooms();
      // Lost again later, it starts over with short waits.
      co_await engine::WaitUntil(
          [] { return !PlayerManager::instance || PlayerManager::status == ConnectionStatus::Offline; });
      wait = kFirstRetrySeconds;
      continue;
    }
    // Real time, so retries go on while the pause menu holds the game's time scale at zero.
    co_await engine::WaitForSecondsRealtime{wait};
    // Doubled for the next round, after this one's wait is over: failures in a row wait 5, 10, 20,
    // 40, 60 and then 60 seconds each time.
    wait = std::min(wait * 2.f, kLongestRetrySeconds);
    if (PlayerManager::instance) PlayerManager::instance->TryConnect();
  }
}

void MasterManager::OnApplicationFocus(bool hasFocus) {
  // Only a login that has failed is retried on focus; while the status is still Off, start-up's
  // own attempt has yet to answer.
  if (hasFocus && PlayerManager::instance && PlayerManager::status == ConnectionStatus::Offline) RetryConnection();
}

void MasterManager::RetryConnection() { StartRoutine(Reconnect()); }

// The profile in play stays while the login runs, so nothing offered offline vanishes
// meanwhile; a retry asked for while one runs joins it.
engine::Routine MasterManager::Reconnect() {
  if (!PlayerManager::instance) co_return;
  PlayerManager::instance->TryConnect();
  co_await engine::WaitUntil([] { return !PlayerManager::instance || !PlayerManager::instance->loading(); });
  // A failed login needs no handling here, as KeepConnecting goes on with its own retries.
  if (PlayerManager::status == ConnectionStatus::Connected) ConnectRooms();
}

// Every refusal comes before changingScenes is set, so a rejected call leaves the flag clear and
// does not block the next valid one.
void MasterManager::StartGame(int mode, bool multiplayer) {
  if (changingScenes) return;
  if (mode < 0 || mode >= kGameModeCount) {
    spdlog::warn("not starting a game: {} is no mode", mode);
    return;
  }
  if (!IsPlayable(static_cast<GameMode>(mode))) {
    spdlog::warn("not starting a game: {} cannot be played yet", GameModeName(static_cast<GameMode>(mode)));
    return;
  }
  // Set here, not in the routine's first step, so a second call this frame is ignored too.
  changingScenes = true;
  if (lockObject) {
    // The lock swells to 1.1 and then shrinks away; the second tween's delay equals the first
    // one's length, so they run one after the other, 0.1 s in all.
    Tweens::Scale(*lockObject, 1.1f, .05f).SetEase(Ease::OutQuad);
    Tweens::Scale(*lockObject, 0.f, .05f).SetDelay(.05f).SetEase(Ease::OutQuad);
  }
  StartRoutine(StartGameRoutine(static_cast<GameMode>(mode), multiplayer));
}

engine::Routine MasterManager::StartGameRoutine(GameMode mode, bool multiplayer) {
  spdlog::debug("I AM STARTING A GAME");
  isMultiplayer = multiplayer;
  if (PopupManager::instance)
    PopupManager::instance->ShowTransition(true, nullptr, ModeTitle(mode));
  if (MenuManager* menu = MenuManager::instance) {
    menu->ShowMenu(false);
    menu->SetHeader(false, multiplayer);
  }
  // Gives the cover time to close before the scenes change behind it. The wait is on game time, so
  // a zero time scale would hold it.
  co_await engine::WaitForSeconds{1.f};
  auto& scenes = engine::Engine::current().scenes();
  // A match can begin while a game runs (a quick match joined from play): it replaces it.
  if (scenes.GetSceneByBuildIndex(kGameSceneIndex)) co_await engine::WaitFor(scenes.UnloadSceneAsync(kGameSceneIndex));
  // Additive loading keeps the menu scene in memory, which is why BackToMenuRoutine only has to
  // unload the game and make the menu active.
  co_await engine::WaitFor(scenes.LoadSceneAsync(kGameSceneIndex, engine::LoadSceneMode::Additive));
  if (engine::Scene* game = scenes.GetSceneByBuildIndex(kGameSceneIndex)) scenes.SetActiveScene(*game);
  inGame = true;
  isMultiplayer = multiplayer;
  if (GameManager* game = GameManager::instance) {
    game->InitializeGame(mode, multiplayer, false);
    if (startLevel) {
      // A level picked on the command line, as the pause menu's level pick does.
      game->currentLevel = *startLevel;
      game->InitializeGame();
      // Used up by the first game, so later starts are not forced to this level.
      startLevel.reset();
    }
  }
  // Cleared only once the new game is set up; any earlier, another StartGame could unload the
  // scene while this routine still works on it.
  changingScenes = false;
  if (PopupManager::instance) PopupManager::instance->ShowTransition(false, nullptr, "");
  // A match is stored as -1, which ModeToResume turns into Classic, so a later run does not try to
  // resume a multiplayer game.
  PlayerPrefsMethods::PrefSet("lastPlayed", multiplayer ? -1 : static_cast<int>(mode));
}

void MasterManager::BackToMenu(bool playAgain) {
  if (inInventory || isBuyingNewHat) return;
  // The room is left right away, before the routine's wait and while the game scene is still
  // loaded.
  if (isMultiplayer && MultiplayerManager::instance) MultiplayerManager::instance->LeaveRoom();
  if (engine::Node* lock = engine::Engine::current().scenes().FindNode("Local Lock")) {
    Tweens::Scale(*lock, 1.1f, 0.03f).SetEase(Ease::OutQuad);
    Tweens::Scale(*lock, 0.f, 0.02f).SetDelay(0.03f).SetEase(Ease::OutQuad);
  }
  StartRoutine(BackToMenuRoutine(playAgain));
}

engine::Routine MasterManager::BackToMenuRoutine(bool playAgain) {
  if (PopupManager::instance) PopupManager::instance->ShowTransition(true, nullptr, "BACK TO MENU");
  co_await engine::WaitForSeconds{1.f};
  auto& scenes = engine::Engine::current().scenes();
  co_await engine::WaitFor(scenes.UnloadSceneAsync(kGameSceneIndex));
  if (engine::Scene* menu = scenes.GetSceneByBuildIndex(kMenuSceneIndex)) scenes.SetActiveScene(*menu);
  spdlog::debug("I AM GOING BACK!");
  if (MenuManager* menu = MenuManager::instance) {
    menu->ShowMenu(true);
    menu->SetHeader(true, false);
  }
  // Stays true until the game scene is unloaded and the menu is showing.
  inGame = false;
  if (PopupManager::instance) PopupManager::instance->ShowTransition(false, nullptr, "");
  if (lockObject) {
    // Undoes the shrink from StartGame: the lock grows to 1.1 between 0.3 and 0.4 s, then settles
    // at its normal scale of 1 by 0.5 s.
    Tweens::Scale(*lockObject, 1.1f, .1f).SetDelay(.3f).SetEase(Ease::OutQuad);
    Tweens::Scale(*lockObject, 1.f, .1f).SetDelay(.4f).SetEase(Ease::OutQuad);
  }
  if (playAgain && PopupManager::instance) PopupManager::instance->ShowLobby();
}

}  // namespace SnapOpen
