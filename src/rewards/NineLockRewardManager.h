// The pick-a-prize event of every fifth new level. Prize locks drop in over a dimmed
// screen; a tap opens one, a prize shows under it and its stars are paid through the
// profile. The first pick is free, each further one costs a rewarded video; the prizes
// come from a pool of nine drawn without replacement (PrizePool). From AnimateIn to
// ExitEntireEvent the event holds the game behind it (engine::ModalPanels).
//
// Each child of `LockCanvas` is one prize lock, addressed by child position:
//   0  an image behind the lock      2  the body
//   2/0 a particle burst             2/1 the lock model (an Animator with "Unlock")
//   2/2 the prize picture, whose children 0 to 2 carry its label
// The locks at positions 0 to 2 are the ones shown.
#pragma once

#include <vector>

#include "lock/GameMode.h"
#include "platform/core/Component.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

class InGameUI;

class NineLockRewardManager : public engine::Component {
 public:
  static constexpr const char* kVideoPlacement = "Reward_Locks";

  // What the prize picture of codes 1 to 4 looks like: the disc's two colours.
  struct PrizePicture {
    engine::Color color;
    engine::Color gradientColor;
  };

  std::vector<int> PrizeList;
  std::vector<PrizePicture> rewardImageList;  // by code − 1
  engine::Node* LockCanvas = nullptr;
  engine::Text* numPicksLeftText = nullptr;
  engine::Text* numPicksLeftTextShadow = nullptr;
  engine::Button* rewardVideoButton = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Image* blackBG = nullptr;
  engine::Node* entireObject = nullptr;
  engine::Node* godray = nullptr;
  // The tap target of each prize lock, a child of its lock.
  std::vector<engine::Button*> lockButtons;
  int numPicksCap = 1;
  int numPicksLeft = 0;
  int numPrizesCap = 3;
  int numPrizesUnopened = 0;
  bool canChooseReward = false;
  InGameUI* gameCanvas = nullptr;

  // The mode and the level reached that open the next event: each prize is claimed as
  // theirs, its pick counted from 0.
  void OpenedBy(GameMode mode, int milestone) {
    eventMode_ = mode;
    eventMilestone_ = milestone;
  }

  void InitRewardPanelForUse();
  void PickRewardLock(int num);
  void WatchRewardVideo();
  void AnimateOut();
  void UpdateNumPicksLeftText();
  void ResetNumPicksLeft();
  void SetCanPickReward();

  void GeneratePrizeList();
  int GetPrize();
  void RandomizeLocks();
  void AnimateIn();
  void AnimateLocksIn();
  void ActivateLock_1() { ActivateLock(0); }
  void ActivateLock_2() { ActivateLock(1); }
  void ActivateLock_3() { ActivateLock(2); }
  void OpenPrize(int num);
  void PresentReward(int num);
  void PickRewardLockExit();
  void CheckForThreeMoreRewardAdButton();
  void ShowRewardVideoButton();
  void HideRewardVideoButton();
  void ShowCloseButton();
  void HideCloseButton();
  void ExitEntireEvent();
  void ResetLocks();

 protected:
  void Awake() override;
  // The event goes with its scene: a game started later is not held as if it were open.
  void OnDestroy() override;

 private:
  std::vector<engine::Node*> opened_;  // the locks opened in this event
  GameMode eventMode_ = GameMode::Classic;
  int eventMilestone_ = 0;

  void ActivateLock(int position);
  void SetButtonsInteractable(bool interactable);
  static void PopIn(engine::Button& button);
  static void PopOut(engine::Button& button);
};

}  // namespace SnapOpen
