/*
 * Runs the pause popup: it swings the panel in and out, stops game time behind it and restarts the
 * game at the picked level on closing. Init connects the buttons, the sound switch and the Escape
 * key. Open then decides from MasterManager's flags what the panel offers and whether to freeze,
 * and Close reverses that. Freeze alone touches the engine's time scale, and pausedTimeScale_
 * remembers what to put back.
 */
#include "app/PauseMenu.h"

#include <algorithm>

#include "app/LinkOpener.h"
#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "lock/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/input/Toggle.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

namespace {

// On unless both switches are stored as off.
bool StoredSoundOn() {
  // A level never stored falls back to its on value, so a first run reads as on; with music stored
  // as off and effects never stored, the effects still make the result true.
  const bool music = SoundManager::StoredMusicLevel().value_or(SoundManager::kMusicOnDb) > SoundManager::kOffDb;
  const bool sfx = SoundManager::StoredSfxLevel().value_or(SoundManager::kSfxOnDb) > SoundManager::kOffDb;
  return music || sfx;
}

void Swing(engine::Node& node, float z) {
  // Stops a swing still under way, so closing right after opening does not leave two tweens
  // pulling the panel in opposite directions.
  engine::Tweens::Kill(node);
  engine::Tweens::LocalRotate(node, {0.f, 0.f, z}, PauseMenu::kSwingSeconds).SetUpdate(true);
}

}  // namespace

void PauseMenu::Init() {
  if (menuButton) menuButton->onClick.AddListener(this, &PauseMenu::BackToMenu);
  if (twitterButton) twitterButton->onClick.AddListener([this] { LinkOpener::Open(twitterUrl); });
  if (discordButton) discordButton->onClick.AddListener([this] { LinkOpener::Open(discordUrl); });
  if (soundToggle) soundToggle->onValueChanged.AddListener(this, &PauseMenu::ToggleSound);
  if (nextLevelButton) nextLevelButton->onClick.AddListener([this] { ChangeLevel(true); });
  if (backLevelButton) backLevelButton->onClick.AddListener([this] { ChangeLevel(false); });
  if (auto* input = engine::Engine::current().FindService<engine::InputRouter>())
    escapeKey_ = input->onEscape.AddListener([this] { OnEscape(); });
}

void PauseMenu::OnDestroy() {
  // The time scale belongs to the engine and outlives this menu; destroyed while open, it would
  // otherwise leave the game standing still.
  Freeze(false);
  if (auto* input = engine::Engine::current().FindService<engine::InputRouter>())
    input->onEscape.RemoveListener(escapeKey_);
}

void PauseMenu::OnEscape() {
  // The intro covers the whole screen and ends by starting the first game itself.
  if (PopupManager::instance && PopupManager::instance->intro) return;
  if (opened_) {
    Close();
  } else if (!MasterManager::isMultiplayer && !MasterManager::changingScenes &&
             !engine::Engine::current().modalPanels().any()) {
    // Never over another panel (the daily calendar, a reveal): one modal at a time, and
    // MAIN MENU would leave that one open over the menu.
    Open();
  }
}

void PauseMenu::Open() {
  if (opened_) return;
  opened_ = true;
  PopUpMenu::Open();
  if (pauseParent) {
    pauseParent->localEulerAngles = {0.f, 0.f, -90.f};
    Swing(*pauseParent, 0.f);
  }
  const GameManager* game = GameManager::instance;
  // True in any single-player game and in a match of a mode other than Endless; false in the menu,
  // in an Endless match, and in a match with no GameManager to ask.
  showLevelSelect = MasterManager::inGame && (!MasterManager::isMultiplayer || (game && game->gameMode != GameMode::Endless));
  if (levelSelect) levelSelect->SetActive(showLevelSelect);
  if (menuButton) menuButton->node().SetActive(showLevelSelect);
  if (pauseParent) pauseParent->rect.sizeDelta.y = showLevelSelect ? kHeightInGame : kHeightInMenu;
  if (showLevelSelect) ShowLevel();
  // The switch tells the truth about the sound, whatever it was left showing.
  if (soundToggle) soundToggle->SetIsOnWithoutNotify(StoredSoundOn());
  Freeze(MasterManager::inGame && !MasterManager::isMultiplayer);
}

void PauseMenu::Close() {
  if (!opened_) return;
  opened_ = false;
  // Time runs again before InitializeGame below, so the restarted game does not begin frozen.
  Freeze(false);
  PopUpMenu::Close();
  if (pauseParent) Swing(*pauseParent, -90.f);
  // While scenes are changing, the start routine initializes the game itself, so no restart is
  // made here.
  if (showLevelSelect && GameManager::instance && !MasterManager::changingScenes) GameManager::instance->InitializeGame();
}

void PauseMenu::BackToMenu() {
  if (MasterManager::isMultiplayer) return;
  if (MasterManager::inGame && MasterManager::instance) {
    Freeze(false);  // the way back runs on game time
    MasterManager::instance->BackToMenu(false);
  }
  Close();
}

void PauseMenu::ToggleSound(bool isOn) {
  if (SoundManager::instance) SoundManager::instance->ToggleAll(isOn);
}

void PauseMenu::ChangeLevel(bool next) {
  GameManager* game = GameManager::instance;
  if (!game) return;
  const PlayerManager* player = PlayerManager::instance;
  const int reached = player ? player->currentLevels.values.at(static_cast<std::size_t>(game->gameMode)) : 1;
  // Moves the number only; the game takes it up when Close restarts it. With 7 reached, next at 7
  // gives 8 and is held at 7, and back at 1 gives 0 and is held at 1. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp requires.
  game->currentLevel = std::clamp(game->currentLevel + (next ? 1 : -1), 1, std::max(reached, 1));
  ShowLevel();
}

void PauseMenu::ShowLevel() {
  if (levelSelectText && GameManager::instance) levelSelectText->text = std::to_string(GameManager::instance->currentLevel);
}

void PauseMenu::Freeze(bool freeze) {
  if (!engine::Engine::exists()) return;
  engine::Time& time = engine::Engine::current().time();
  // A negative pausedTimeScale_ means not frozen. Without that test a second freeze would save 0
  // as the scale to restore. At scale 1, freezing saves 1 and sets 0; releasing puts 1 back, and a
  // further release, as when BackToMenu is followed by Close, does nothing.
  if (freeze && pausedTimeScale_ < 0.f) {
    pausedTimeScale_ = time.timeScale;
    time.timeScale = 0.f;
  } else if (!freeze && pausedTimeScale_ >= 0.f) {
    time.timeScale = pausedTimeScale_;
    pausedTimeScale_ = -1.f;
  }
}

}  // namespace SnapOpen
