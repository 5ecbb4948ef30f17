/*
 * Runs the rounds of the game scene from set-up to reward. Set-up settles the level, generates
 * goals, then readies the lock and the screens; from there the lock reports back through the
 * events wired in Awake. Goals hit during a round add their stars to tempStarAdd, and the round's
 * end settles level, high score, stars, hat offer and the next goals. In a match the round's end
 * is passed on to the match instead, and none of that settling happens.
 */
#include "lock/GameManager.h"

#include <spdlog/spdlog.h>

#include "app/MasterManager.h"
#include "hats/HatDatabase.h"
#include "lock/BuyHatPrompt.h"
#include "lock/GradientBackground.h"
#include "lock/InGameUI.h"
#include "lock/Lock.h"
#include "lock/LockUtils.h"
#include "lock/ProgressBar.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/MultiplayerMatch.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Button.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "player/PlayerManager.h"
#include "services/AnalyticsManager.h"
#include "services/SocialManager.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Haptics;
using engine::Tweens;

namespace {
// Gives 0 without a profile; a mode beyond the stored counters makes at() throw.
int ProfileCounter(GameMode mode) {
  PlayerManager* player = PlayerManager::instance;
  return player ? player->currentLevels.values.at(static_cast<std::size_t>(mode)) : 0;
}
}  // namespace

void GameManager::Awake() {
  instance = this;
  if (!playerLock) return;
  if (gameUI) playerLock->onNextLevel.AddListener(gameUI, &InGameUI::TransitionBackground);
  playerLock->onGoalGet.AddListener(this, &GameManager::TapGoal);
  playerLock->onEndRound.AddListener(this, &GameManager::EndRound);
  if (gameUI) {
    // Does nothing while lastBeaten_ is 0, as it is after set-up or a loss. Level, mode and
    // gradient are read when the button is pressed, not now.
    auto share = [this](bool twitter) {
      if (SocialManager::instance && playerLock->animator && lastBeaten_ > 0)
        SocialManager::instance->ShareMedia(twitter, lastBeaten_, gameMode, *playerLock->animator,
                                            gameUI->currentGradient);
    };
    if (gameUI->twitterButton) gameUI->twitterButton->onClick.AddListener([share] { share(true); });
    if (gameUI->facebookButton) gameUI->facebookButton->onClick.AddListener([share] { share(false); });
  }
  engine::Node& lockNode = playerLock->node();
  // A small bump: the growth runs from 0.5 s to 0.6 s, and the return is delayed to begin just as
  // it ends.
  Tweens::Scale(lockNode, 1.1f, 0.1f).SetDelay(0.5f).SetEase(Ease::OutQuad);
  Tweens::Scale(lockNode, 1.f, 0.1f).SetDelay(0.6f).SetEase(Ease::OutQuad);
}

void GameManager::Start() {
  if (!MasterManager::instance) InitializeGame(gameMode, isMultiplayer, false);
}

// Clears the pointer if it is still this object, so a successor that has already registered in
// Awake keeps its place.
void GameManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameManager::Haptic(int pattern) {
  if (auto* haptics = engine::Engine::current().FindService<Haptics>())
    haptics->Play(pattern == 0 ? Haptics::Pattern::Success : Haptics::Pattern::MediumImpact);
}

// The level is settled first, since goals, lock and texts all take it. With ignoreProgress the
// value already in currentLevel stands; otherwise the profile's counter for the mode replaces it,
// if there is a profile.
void GameManager::InitializeGame(GameMode mode, bool multiplayer, bool ignoreProgress) {
  // The menu's LAST PLAYED is the last single-player mode: a match is not one.
  if (!multiplayer) MasterManager::gameMode = mode;
  gameMode = mode;
  isMultiplayer = multiplayer;
  if (lockCam) lockCam->orthographicSize = multiplayer ? kMultiplayerOrthographicSize : kOrthographicSize;
  if (!ignoreProgress && PlayerManager::instance) currentLevel = ProfileCounter(mode);
  if (gameUI && gameUI->starProgress) gameUI->starProgress->UpdateProgressBar(currentLevel);
  LockUtils::GenerateGoals(mode == GameMode::Endless ? 999 : currentLevel, false, 0);
  if (playerLock) {
    HatItem* hat = nullptr;
    if (hats) {
      hat = MasterManager::instance && PlayerManager::instance ? &hats->GetHatItem(PlayerManager::instance->currentHat)
                                                                : &hats->GetHatItem("classic_hat");
    }
    playerLock->Initialize(mode, currentLevel, hat);
  }
  lastBeaten_ = 0;
  if (gameUI) {
    gameUI->Initialize(mode, multiplayer);
    gameUI->TransitionBackground(currentLevel);
    gameUI->UpdateLevelText(mode, currentLevel);
  }
  spdlog::info("{} mode, level {}", GameModeName(mode), currentLevel);
  if (multiplayer && multiplayerMatch) {
    // Listening first: a client that sets up after the start moment starts at once.
    multiplayerMatch->onMultiplayerStart.RemoveListener(this, &GameManager::StartPlayer);
    // Removed just above, so a repeated set-up does not register StartPlayer twice.
    multiplayerMatch->onMultiplayerStart.AddListener(this, &GameManager::StartPlayer);
    multiplayerMatch->InitializeMultiplayer(mode);
  }
}

void GameManager::InitializeGame() { InitializeGame(gameMode, isMultiplayer, true); }

// The level goes through the profile's counter because the set-up reads it back from there;
// without a profile it has no effect. The scene comes back as single player, even from a match.
void GameManager::DebugSetLevel(int level) {
  if (PlayerManager* player = PlayerManager::instance)
    player->currentLevels.values.at(static_cast<std::size_t>(gameMode)) = level;
  InitializeGame(gameMode, false, false);
}

void GameManager::StartPlayer() {
  if (playerLock) playerLock->StartGame();
}

void GameManager::TryStart() {
  // A match starts the player's lock itself; once it has ended it stays out.
  if (isMultiplayer) return;
  if (playerLock) playerLock->StartGame();
}

void GameManager::TryRestart() {
  if (MasterManager::inInventory || MasterManager::isBuyingNewHat || MasterManager::isTransitioningToNewLevel ||
      isMultiplayer)
    return;
  if (gameUI) {
    gameUI->ShowContinue(false);
    gameUI->ShowLose(false);
  }
  showingContinue = false;
  if (playerLock) playerLock->ResetLock(0);
}

void GameManager::TapGoal(bool isStar) {
  const bool endless = gameMode == GameMode::Endless && !isMultiplayer;
  // In Endless currentLevel holds the best score, not the length of the round, so it gives no
  // progress to scale by.
  if (!endless && GradientBackground::instance && playerLock)
    GradientBackground::instance->TapSpeedUpParticle(playerLock->currentCorrectTaps, currentLevel);
  Haptic(1);
  // Held until EndRound, which pays double: 3 collected add 6.
  if (isStar) tempStarAdd += 1;
}

// Order matters: analytics and lastBeaten_ need the level just played, so they come before
// currentLevel moves on; the payout, the level text and the new goals need the level after it.
void GameManager::EndRound(bool winRound, int tapNum) {
  if (isMultiplayer) {
    if (multiplayerMatch && MultiplayerManager::instance)
      multiplayerMatch->SendPlayerLose(MultiplayerManager::instance->playerId);
    return;
  }
  if (winRound) {
    if (SoundManager::instance) SoundManager::instance->PlaySound("win2", 0, 1.f, false, 1.f);
    if (GradientBackground::instance) GradientBackground::instance->WinSlowDownParticle();
    Haptic(0);
    spdlog::info("{} level {} won, score {}", GameModeName(gameMode), currentLevel, tapNum);
    AnalyticsManager::CompleteLevel(std::string(GameModeName(gameMode)), currentLevel, tempStarAdd);
    lastBeaten_ = currentLevel;
    if (gameUI) gameUI->ShowShare(true);
    currentLevel += 1;
    // True at each fifth level reached for the first time. Winning level 9 gives 10: with 9 in the
    // profile, 9 < 10 and the payout opens; with 12 there it is a replay and stays shut. The
    // counter has to be read before UpdateHighScore records this round.
    const bool firstReach = gameMode != GameMode::Endless && currentLevel % 5 == 0 && ProfileCounter(gameMode) < currentLevel;
    if (firstReach && gameUI) gameUI->InitPayout();
    if (PlayerManager::instance) PlayerManager::instance->UpdateHighScore(gameMode, tapNum);
    if (gameMode != GameMode::Endless && gameUI && gameUI->starProgress)
      gameUI->starProgress->UpdateProgressBar(ProfileCounter(gameMode));
    if (gameUI) gameUI->UpdateLevelText(gameMode, currentLevel);
  } else {
    if (GradientBackground::instance) GradientBackground::instance->GameOverSlowDownParticle();
    spdlog::info("{} level {} lost, score {}", GameModeName(gameMode), currentLevel, tapNum);
    // For the share of the level completed: 3 correct taps at level 12 give 0.25.
    const int taps = playerLock ? playerLock->currentCorrectTaps : 0;
    // An Endless best of 0 would make the share infinite, which JSON cannot carry.
    const float percent = currentLevel > 0 ? static_cast<float>(taps) / static_cast<float>(currentLevel) : 0.f;
    AnalyticsManager::FailLevel(std::string(GameModeName(gameMode)), currentLevel, tempStarAdd, percent, true, false);
    lastBeaten_ = 0;
    if (gameUI) {
      gameUI->ShowShare(false);
      gameUI->ShowLose(true);
      gameUI->ShowContinue(true);
    }
  }
  if (tempStarAdd != 0) {
    if (PlayerManager::instance) PlayerManager::instance->AddStars(2 * tempStarAdd);
    tempStarAdd = 0;
  }
  // Judged on the stars just paid, so the round that makes a hat affordable offers it.
  if (buyHatPopUp) buyHatPopUp->Offer(gameUI && gameUI->OffersHat(!winRound));
  LockUtils::GenerateGoals(gameMode == GameMode::Endless ? 999 : currentLevel + 5, false, 0);
}

}  // namespace SnapOpen
