// The game scene's overlay: the mode-and-level title, the star progress bar, the lose
// veil with "GAME OVER", the continue offer and the retry and menu choices, the
// buy-a-hat button, the payout panel, and the look of each band of ten levels
// (background gradient, particles and lock palette).
//
// The payout panel and the reward event it leads to are modal: from InitPayout until
// the event takes over, and while the payout panel is up, the game behind stands still
// (engine::ModalPanels). The payout panel shows what it has paid: a double pays the
// amount on show once more, and is offered again while its video placement is not
// capped.
//
// After a lost round the continue offer, when there is one, comes alone: CONTINUE with
// what it costs (a video and its length) and "no thanks" with a short countdown. The
// retry and menu choices follow when the countdown runs out or "no thanks" is pressed.
#pragma once

#include <nlohmann/json.hpp>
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
  engine::Button* twitterButton = nullptr;  // share buttons, wired by GameManager, shown after a win
  engine::Button* facebookButton = nullptr;
  engine::Node* continuePanel = nullptr;
  engine::Node* continueBasePanel = nullptr;
  engine::Button* noThanksButton = nullptr;
  engine::Image* noThanksRing = nullptr;  // empties as the offer runs out
  engine::Text* noThanksCount = nullptr;  // whole seconds left
  engine::Text* continueCost = nullptr;   // the video's length, "15s"
  engine::Button* buyNewHatButton = nullptr;
  ProgressBar* starProgress = nullptr;
  engine::CanvasGroup* payoutGroup = nullptr;
  engine::Canvas* payoutCanvas = nullptr;
  engine::ParticleSystem* payoutExplosion = nullptr;
  engine::Text* payoutText = nullptr;
  engine::Button* doubleButton = nullptr;
  engine::Button* payoutCloseButton = nullptr;
  engine::Image* payoutDim = nullptr;  // the veil behind the payout panel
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
  // The title: the mode, and the level, or in Endless the run's count as the lock's
  // face shows it (which the title follows by itself).
  void UpdateLevelText(GameMode gameMode, int levelNum);
  static std::string LevelText(GameMode gameMode, int count);
  void ShowLose(bool show);
  // The share buttons, for the level just beaten; a match shares its placing elsewhere.
  void ShowShare(bool show);
  void ShowContinue(bool show);
  // The offer runs out: CONTINUE and "no thanks" fold away, retry and menu come.
  void DeclineContinue();
  bool offeringContinue() const { return offerLeft_ > 0.f; }
  static constexpr float kOfferSeconds = 5.f;
  void InitPayout();
  void ShowRewardPanel();
  void ShowPayout(bool show);
  void DoubleGems();
  void AnimatePayout(float amount);
  // Stars the payout panel has paid since it opened: what it shows once its count is done.
  int paidOut() const { return paidOut_; }
  void BuyNewHat();
  // The reward event's hat prize: claimed at once (owed while offline); revealed and
  // worn when the backend's answer names the hat, unless a purchase is under way then.
  void WinNewHat(nlohmann::json claim);
  // Pressing the buy-a-hat button would buy one now: connected, with the price in stars.
  bool CanBuyHat() const;
  // Whether the buy-a-hat prompt comes after a round: after a loss whenever a hat can be
  // bought online (its price dimmed while the stars fall short), after a win only when
  // one is affordable.
  bool OffersHat(bool roundLost) const;

  // The band of ten levels a level belongs to, for `bands` bands.
  static int BandOf(int level, int bands);
  // The title's colour over a background: white, or a deep ink where the sky behind the
  // title is too pale for white to read.
  static engine::Color TitleColorOn(const ColorGradient& background);
  static constexpr float kMinTitleContrast = 2.f;

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

 private:
  void OnContinuePressed();
  // The choices after a lost round, with the continue offer first or without it.
  void ShowChoices(bool offer);
  void ShowOfferClock();
  // Buys a random hat; `charged` takes the price off the shown balance.
  void PurchaseHat();
  engine::Tween CountPayout(float from, float to);
  void FollowEndlessCount();
  void OnDoublePressed();
  // After a payment: the double comes (back) unless its placement is capped.
  void OfferDouble();

  int paidOut_ = 0;
  float offerLeft_ = 0.f;  // seconds the continue offer still stands; 0: none
};

}  // namespace SnapOpen
