// The lock of an opponent in a match. A remote player's lock never misses by itself
// (that player leaves play only when their own device says so); a computer opponent
// misses at random, more often the further it gets, by `animationCurve`. Either kind
// registers its hit when the dial has just passed the goal. When eliminated it drops
// off the screen and leaves its placing behind.
//
// The root's children the match addresses: 0 the body (flies in, bobs, flies out),
// 5 the name plate, 6 the placing label (inactive until the lock is out).
#pragma once

#include <string>

#include "lock/Lock.h"
#include "multiplayer/PlayerType.h"
#include "platform/anim/AnimationCurve.h"

namespace SnapOpen {

namespace engine {
class Graphic;
class Text;
}  // namespace engine

class MultiplayerLock : public Lock {
 public:
  static constexpr std::size_t kBodyChild = 0;
  static constexpr std::size_t kNamePlateChild = 5;
  static constexpr std::size_t kPlacingChild = 6;

  engine::Text* nameText = nullptr;
  engine::Text* placingText = nullptr;  // child 6's text
  engine::Graphic* bgSprite = nullptr;
  PlayerType playerType = PlayerType::AI;
  // Chance to miss against progress (correct taps / 100), both 0 to 1.
  engine::AnimationCurve animationCurve;
  int lastPosition = 0;
  std::string displayName;

  void InitializeMultiplayer(PlayerType type, const std::string& name);
  // The computer's chance to miss its next goal after `correctTaps` hits.
  float MissChance(int correctTaps) const;
  void OnMiss() override;
  void EndRound(bool winRound) override;

  engine::Node& body() const;

 protected:
  bool IsOpponentLock() const override { return true; }
};

}  // namespace SnapOpen
