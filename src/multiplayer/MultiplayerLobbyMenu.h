// The waiting room of a quick match. Opening it joins or creates a room; it shows one
// bubble per place of the room, the player count and a countdown line.
//
// The room's master counts down to an end kept with the room (so a client that takes
// over from a creator who left counts on to the same moment) and fills the empty
// bubbles with invented players; at zero the locks fly off and, 2.2 s later, the master
// starts the match. Everyone else shows "Waiting for players" until the start arrives.
// The invented players exist in this popup only.
//
// A bubble's child 0 is its bobbing face; the face's child 1 is the small lock, child 2
// the empty seat's figure and child 3 the name of who took the place. A bubble is filled
// while its lock is active. Real players take their places in the order they joined the
// room; invented ones get names from the match's computer players.
// Between a close and the next Open the lobby ignores the room entirely.
#pragma once

#include <functional>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "app/PopUpMenu.h"
#include "lock/LockPalette.h"
#include "platform/core/Routine.h"
#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Graphic;
class Image;
class Node;
class Text;
class Toggle;
}  // namespace engine

class LockAnimator;

class MultiplayerLobbyMenu : public PopUpMenu {
 public:
  static constexpr float kShownY = 30.f;
  static constexpr float kHiddenY = -2000.f;
  static constexpr float kDimAlpha = .75f;
  static constexpr float kSendOffSeconds = 2.2f;
  static constexpr glm::vec3 kLockScale{480.f, 440.f, 440.f};
  static constexpr glm::vec3 kLockRest{0.f, -21.03f, -144.8f};
  // Where the locks fly at the send-off, in the canvas's space.
  static constexpr float kSendOffY = 700.f;
  static constexpr int kSendOffSpread = 50;
  static constexpr engine::Color kEmptyFace{.6431373f, .36862746f, .015686275f, 1.f};

  // Scene data. The template makes bubble `index` under the holder; it is dropped once
  // the bubbles are built.
  std::function<engine::Toggle&(engine::Node& holder, int index)> lobbyBubbleObj;
  engine::Node* lobbyBubbleHolder = nullptr;
  engine::Text* lobbyInfoText = nullptr;
  engine::Text* lobbyCountdownText = nullptr;
  engine::Node* lobbyPanel = nullptr;
  engine::Graphic* bgImage = nullptr;
  engine::Text* letsGoText = nullptr;
  std::vector<LockPalette> lockPalettes;  // one per bubble, by index (cycled when short)

  std::vector<engine::Toggle*> lobbyBubbles;
  engine::RoutineHandle countdownRoutine;
  int count = 0;
  int numRealPlayersLobby = 0;
  int numFakePlayersLobby = 0;

  // Once, at start-up: listens to the room events and builds the bubbles.
  void Initialize();
  void Open() override;
  // The player backs out: hides the lobby and leaves the room.
  void Close() override;
  void UpdateLobbyInfo(bool isMaster, int playersInRoom);
  // On the room's creator, as it asks for the room.
  void StartCountdown();
  void UpdateCountdown();
  void PopulateFakePlayersIntoLobby();
  void StartMatch();
  void GoToMutliplayerGameplay();
  // Hides the lobby as the match starts; the client stays in the room.
  void BaseClose();

  static engine::Image& Face(const engine::Toggle& bubble);
  static LockAnimator& SmallLock(const engine::Toggle& bubble);
  static engine::Node& EmptySeat(const engine::Toggle& bubble);
  static engine::Text& SeatName(const engine::Toggle& bubble);
  bool IsFilled(int index) const;
  int FilledBubbles() const;
  bool counting() const { return counting_; }
  // Open, and not yet closed by the player, the send-off or the match's start.
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
  bool sentOff_ = false;
  bool endPublished_ = false;
  bool wired_ = false;
  bool counting_ = false;
  double countdownEndsAt_ = 0.0;  // game time
  int seatedReal_ = 0;
  int seatedInvented_ = 0;
  std::vector<std::string> inventedNames_;  // shuffled at each Open

  // Who takes the next empty place: the next real player to have joined, or an invented one.
  std::string NextSeatName();
  // The empty seat's figure shown (alpha 1) or fading out as the place is taken.
  void FadeEmptySeat(const engine::Toggle& bubble, float alpha, float seconds);

  engine::Routine Countdown(float firstStep);
  void RunCountdown(int from, float firstStep);
  // A master whose countdown is not running takes it on from the room's end.
  void TakeOverCountdown();
  void PublishEnd();
  // The service would not make the room: the reason is on show, the lobby goes.
  void RoomRefused();
  void FillBubbles();
  void ScheduleFakePlayer(float minDelay, float maxDelay);
  void StopCountdown();
  void Shut();
  void SlideOut();
  void ResetLocks();
  int RoomSize() const;
};

}  // namespace SnapOpen
