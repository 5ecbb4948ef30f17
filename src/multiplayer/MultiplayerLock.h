// The lock of an opponent in a match. It never misses by itself: a remote player leaves
// play only when their own device says so, a computer when the match's clock reaches
// `outAt` (its race, the same on every client). Until then it registers its hit when
// the dial has just passed the goal. When eliminated it drops off the screen and leaves
// its placing behind.
//
// The root's children the match addresses: 0 the body (flies in, bobs, flies out),
// 5 the name plate, 6 the placing label (inactive until the lock is out).
#pragma once

#include <limits>
#include <string>

#include "lock/Lock.h"
#include "multiplayer/PlayerType.h"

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
  // A computer's moment out of play on the room clock; never for a remote player.
  double outAt = std::numeric_limits<double>::infinity();
  int lastPosition = 0;
  std::string displayName;

  void InitializeMultiplayer(PlayerType type, const std::string& name);
  void OnMiss() override;
  void EndRound(bool winRound) override;

  engine::Node& body() const;

 protected:
  bool IsOpponentLock() const override { return true; }
};

}  // namespace SnapOpen
