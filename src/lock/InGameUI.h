// The game scene's overlay: the mode-and-level title, the star progress bar, the lose
// veil with "GAME OVER", the continue offer and the retry and menu choices, the
// buy-a-hat button, the payout panel, and the look of each band of ten levels
// (background gradient, particles and lock palette).
#pragma once

#include <vector>

#include "lock/GameMode.h"
#include "lock/LockPalette.h"
#include "lock/Theme.h"
#include "multiplayer/MultiplayerInfo.h"
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

namespace engine {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class Node;
class ParticleSystem;
class Text;
}  // namespace engine

class HatDatabase;
class NineLockRewardManager;
class ProgressBar;

class InGameUI : public engine::Component {
 public:
  engine::Node* textRotator = nullptr;  // curves the "GAME OVER" text below it (WarpTextParent)
  engine::Button* continueButton = nullptr;
  engine::Button* retryButton = nullptr;
  engine::Button* menuButton = nullptr;
  engine::Button* twitterButton = nullptr;  // share buttons, wired by GameManager
  engine::Button* facebookButton = nullptr;
  engine::Node* continuePanel = nullptr;
  engine::Node* continueBasePanel = nullptr;
  engine::Button* buyNewHatButton = nullptr;
  ProgressBar* starProgress = nullptr;
  engine::CanvasGroup* payoutGroup = nullptr;
  engine::Canvas* payoutCanvas = nullptr;
  engine::ParticleSystem* payoutExplosion = nullptr;
  engine::Text* payoutText = nullptr;
  engine::Button* doubleButton = nullptr;
  engine::Button* payoutCloseButton = nullptr;
  MultiplayerInfo::LeaderboardPayout payout;
  engine::Image* loseScreen = nullptr;
  LockPalette defaultLockPalette;
  ColorGradient multiplayerGradient;
  std::vector<ColorGradient> levelGradients;
  ColorGradient currentGradient;
  std::vector<LockPalette> lockPalettes;
  engine::Canvas* multiplayerCanvas = nullptr;
  engine::Text* modeLevelText = nullptr;
  engine::Node* popUpLock = nullptr;
  HatDatabase* hatDatabase = nullptr;
  NineLockRewardManager* nineLockRewardManager = nullptr;
  engine::Node* hatInventoryButton = nullptr;
  bool isAnimatingGameOver = false;

  void Initialize(GameMode gameMode, bool isMultiplayer);
  void TransitionBackground(int num);
  void UpdateLevelText(GameMode gameMode, int levelNum);
  void ShowLose(bool show);
  void ShowContinue(bool show);
  void InitPayout();
  void ShowRewardPanel();
  void ShowPayout(bool show);
  void DoubleGems();
  void AnimatePayout(float amount);
  void BuyNewHat();
  void WinNewHat();
  // Pressing the buy-a-hat button would buy one now: connected, with the price in stars.
  bool CanBuyHat() const;

  // The band of ten levels a level belongs to, for `bands` bands.
  static int BandOf(int level, int bands);

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

 private:
  void OnContinuePressed();
  // Buys a random hat; `charged` takes the price off the shown balance.
  void PurchaseHat(bool charged);
  engine::Tween CountPayout(float from, float to);
};

}  // namespace SnapOpen
