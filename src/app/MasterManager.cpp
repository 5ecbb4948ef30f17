#include "app/MasterManager.h"

#include <spdlog/spdlog.h>

#include "app/MenuManager.h"
#include "app/PopupManager.h"
#include "lock/GameManager.h"
#include "player/PlayerManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerPrefsMethods.h"
#include "services/SoundManager.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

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
  isBuyingNewHat = false;
  isTransitioningToNewLevel = false;
  isInRewardPanel = false;
}

void MasterManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

namespace {
bool Settled(ConnectionStatus status) { return status != ConnectionStatus::Off; }
}  // namespace

void MasterManager::Start() {
  showIntro = PlayerPrefsMethods::PrefsGet("showIntro", true).Get<bool>();
  StartRoutine(StartUp());
}

engine::Routine MasterManager::StartUp() {
  if (PlayerManager::instance) {
    PlayerManager::instance->Initialize();
    co_await engine::WaitUntil([] { return Settled(PlayerManager::status); });
  }
  // The room service joins here once the multiplayer battle is in the game: only when
  // the profile is Connected, and start-up waits for it to settle either way.
  if (MenuManager::instance) MenuManager::instance->Initialize();
  if (showIntro) {
    if (SoundManager::instance) SoundManager::instance->PlaySound("introSound", SoundManager::kEffectsGroup, 1.f, false, 1.f);
    PlayerPrefsMethods::PrefSet("showIntro", false);
    // The first run's intro ends by starting a Classic game.
    StartGame(static_cast<int>(startMode.value_or(GameMode::Classic)), false);
    co_return;
  }
  if (MenuManager::instance && MenuManager::instance->headerCanvas) MenuManager::instance->headerCanvas->SetActive(true);
  const int lastPlayed = PlayerPrefsMethods::PrefsGet("lastPlayed", 0).Get<int>();
  if (startMode) {
    StartGame(static_cast<int>(*startMode), false);
  } else if (lastPlayed >= -1) {
    StartGame(lastPlayed == -1 ? static_cast<int>(GameMode::Classic) : lastPlayed, false);
  }
  if (lockObject) Tweens::Scale(*lockObject, 0.f, .2f).SetEase(Ease::InElastic);
}

void MasterManager::OnApplicationFocus(bool hasFocus) {
  if (hasFocus && PlayerManager::instance && PlayerManager::status == ConnectionStatus::Offline) RetryConnection();
}

void MasterManager::RetryConnection() { StartRoutine(Reconnect()); }

engine::Routine MasterManager::Reconnect() {
  PlayerManager::status = ConnectionStatus::Off;
  PlayerManager::instance->Initialize();
  co_await engine::WaitUntil([] { return Settled(PlayerManager::status); });
}

void MasterManager::StartGame(int mode, bool multiplayer) {
  if (changingScenes) return;
  // Set here, not in the routine's first step, so a second call this frame is ignored too.
  changingScenes = true;
  if (lockObject) {
    Tweens::Scale(*lockObject, 1.1f, .05f).SetEase(Ease::OutQuad);
    Tweens::Scale(*lockObject, 0.f, .05f).SetDelay(.05f).SetEase(Ease::OutQuad);
  }
  StartRoutine(StartGameRoutine(static_cast<GameMode>(mode), multiplayer));
}

engine::Routine MasterManager::StartGameRoutine(GameMode mode, bool multiplayer) {
  spdlog::debug("I AM STARTING A GAME");
  isMultiplayer = multiplayer;
  if (PopupManager::instance)
    PopupManager::instance->ShowTransition(true, nullptr, std::string(GameModeName(mode)) + " MODE");
  if (MenuManager* menu = MenuManager::instance) {
    menu->ShowMenu(false);
    menu->SetHeader(false, multiplayer);
  }
  co_await engine::WaitForSeconds(1.f);
  auto& scenes = engine::Engine::current().scenes();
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
      startLevel.reset();
    }
  }
  changingScenes = false;
  if (PopupManager::instance) PopupManager::instance->ShowTransition(false, nullptr, "");
  PlayerPrefsMethods::PrefSet("lastPlayed", multiplayer ? -1 : static_cast<int>(mode));
}

void MasterManager::BackToMenu(bool playAgain) {
  if (inInventory || isBuyingNewHat) return;
  // A multiplayer game leaves its room here once the battle is in the game.
  if (engine::Node* lock = engine::Engine::current().scenes().FindNode("Local Lock")) {
    Tweens::Scale(*lock, 1.1f, 0.03f).SetEase(Ease::OutQuad);
    Tweens::Scale(*lock, 0.f, 0.02f).SetDelay(0.03f).SetEase(Ease::OutQuad);
  }
  StartRoutine(BackToMenuRoutine(playAgain));
}

engine::Routine MasterManager::BackToMenuRoutine(bool playAgain) {
  if (PopupManager::instance) PopupManager::instance->ShowTransition(true, nullptr, "BACK TO MENU");
  co_await engine::WaitForSeconds(1.f);
  auto& scenes = engine::Engine::current().scenes();
  co_await engine::WaitFor(scenes.UnloadSceneAsync(kGameSceneIndex));
  if (engine::Scene* menu = scenes.GetSceneByBuildIndex(kMenuSceneIndex)) scenes.SetActiveScene(*menu);
  spdlog::debug("I AM GOING BACK!");
  if (MenuManager* menu = MenuManager::instance) {
    menu->ShowMenu(true);
    menu->SetHeader(true, false);
  }
  inGame = false;
  if (PopupManager::instance) PopupManager::instance->ShowTransition(false, nullptr, "");
  if (lockObject) {
    Tweens::Scale(*lockObject, 1.1f, .1f).SetDelay(.3f).SetEase(Ease::OutQuad);
    Tweens::Scale(*lockObject, 1.f, .1f).SetDelay(.4f).SetEase(Ease::OutQuad);
  }
  if (playAgain && PopupManager::instance) PopupManager::instance->ShowLobby();
}

}  // namespace SnapOpen
