/*
 * Runs the waiting room before a match: it joins a room, seats arrivals in bubbles, counts down
 * and then sends the locks off into the game. Room events and timed invented arrivals both feed
 * the player totals, from which FillBubbles fills the seats in order. The room's master runs the
 * countdown and publishes its end in server time, so that another client can take it over. Open
 * must clear the state of the last visit before joining, and `shown_` makes late events harmless
 * once the menu has shut.
 */
#include "multiplayer/MultiplayerLobbyMenu.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "app/UiSpace.h"
#include "lock/LockAnimator.h"
#include "multiplayer/LobbyRules.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/MultiplayerMatch.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/Toggle.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"
#include "player/ShownName.h"
#include "services/SoundManager.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {

constexpr const char* kFakePlayer = "PopulateFakePlayersIntoLobby";
constexpr const char* kGoToGameplay = "GoToMutliplayerGameplay";

void Play(const char* sound, float pitch = 1.f) {
  if (SoundManager* s = SoundManager::instance) s->PlaySound(sound, SoundManager::kEffectsGroup, pitch, false, 1.f);
}

double GameTime() { return engine::Engine::current().time().time; }

// The local offset that moves `node` by `delta` in its canvas's space.
glm::vec2 LocalDelta(const engine::Node& node, glm::vec2 delta) {
  // localPosition is measured in the parent's frame, so the canvas delta goes through the inverse
  // of the parent's transform; without a parent there is nothing to convert.
  if (!node.parent()) return delta;
  const glm::mat3 toCanvas(UiSpace::ToCanvas(*node.parent()));
  return glm::vec2(glm::inverse(toCanvas) * glm::vec3(delta, 0.f));
}

}  // namespace

// A bubble's first child carries the face, and that child's children 1, 2 and 3 are the small
// lock, the empty seat and the name. These accessors go by index, so whatever builds a bubble must
// keep that order.
engine::Image& MultiplayerLobbyMenu::Face(const engine::Toggle& bubble) {
  return *bubble.node().GetChild(0).GetComponent<engine::Image>();
}

LockAnimator& MultiplayerLobbyMenu::SmallLock(const engine::Toggle& bubble) {
  return *bubble.node().GetChild(0).GetChild(1).GetComponent<LockAnimator>();
}

engine::Node& MultiplayerLobbyMenu::EmptySeat(const engine::Toggle& bubble) {
  return bubble.node().GetChild(0).GetChild(2);
}

engine::Text& MultiplayerLobbyMenu::SeatName(const engine::Toggle& bubble) {
  return *bubble.node().GetChild(0).GetChild(3).GetComponent<engine::Text>();
}

void MultiplayerLobbyMenu::FadeEmptySeat(const engine::Toggle& bubble, float alpha, float seconds) {
  const engine::Node& seat = EmptySeat(bubble);
  for (std::size_t i = 0; i < seat.childCount(); ++i) {
    engine::Image* image = seat.GetChild(i).GetComponent<engine::Image>();
    if (!image) continue;
    // An earlier fade still running would go on overwriting the alpha set here.
    Tweens::Kill(*image);
    if (seconds > 0.f)
      Tweens::Fade(*image, alpha, seconds);
    else
      image->color.a = alpha;
  }
}

std::string MultiplayerLobbyMenu::NextSeatName() {
  const engine::RoomState* room = MultiplayerManager::instance ? MultiplayerManager::instance->myCurrentRoom() : nullptr;
  // Joined players are named first, in the room's own order, as long as both the reported count
  // and the room's list hold one not yet seated. Each call uses up a name, so it must run once per
  // newly filled seat.
  if (room && seatedReal_ < numRealPlayersLobby && seatedReal_ < room->playerCount()) {
    auto joined = room->players.begin();
    std::advance(joined, seatedReal_++);
    return ShownName::Of(joined->second.nickName, std::to_string(joined->second.actorNumber));
  }
  if (inventedNames_.empty()) return {};
  // Wraps round when the names run out: with 8 names, the ninth invented player gets 8 % 8 = 0,
  // the first name again.
  return inventedNames_[static_cast<std::size_t>(seatedInvented_++) % inventedNames_.size()];
}

bool MultiplayerLobbyMenu::IsFilled(int index) const {
  // The small lock's active flag is the record of a taken seat; ResetLocks empties the seats by
  // clearing it.
  return SmallLock(*lobbyBubbles.at(static_cast<std::size_t>(index))).node().activeSelf();
}

int MultiplayerLobbyMenu::FilledBubbles() const {
  int filled = 0;
  for (std::size_t i = 0; i < lobbyBubbles.size(); ++i) filled += IsFilled(static_cast<int>(i)) ? 1 : 0;
  return filled;
}

int MultiplayerLobbyMenu::RoomSize() const {
  return MultiplayerManager::instance ? MultiplayerManager::instance->info.maxPlayersPerRoom : LobbyRules::kShownPlaces;
}

void MultiplayerLobbyMenu::Initialize() {
  // `wired_` keeps repeated calls from adding the listeners twice. It is separate from the bubble
  // check below, so a manager that appears after the bubbles were built still gets wired.
  if (MultiplayerManager* manager = MultiplayerManager::instance; manager && !wired_) {
    manager->onUpdateLobby.AddListener(this, &MultiplayerLobbyMenu::UpdateLobbyInfo);
    manager->onCreateRoom.AddListener(this, &MultiplayerLobbyMenu::StartCountdown);
    manager->onCreateRoomFailed.AddListener(this, &MultiplayerLobbyMenu::RoomRefused);
    // The room is gone (the reason already shown): nothing left to wait for here.
    manager->onRoomLost.AddListener(this, &MultiplayerLobbyMenu::RoomRefused);
    wired_ = true;
  }
  if (!lobbyBubbles.empty() || !lobbyBubbleObj || !lobbyBubbleHolder) return;
  const int places = RoomSize();
  for (int i = 0; i < places; ++i) {
    engine::Toggle& bubble = lobbyBubbleObj(*lobbyBubbleHolder, i);
    engine::Image& face = Face(bubble);
    face.color.a = 1.f;
    // The delay depends on the place within a row of five, so the bobbing runs across as a wave:
    // places 0 and 5 start at once, 4 and 9 after 0.8 seconds.
    Tweens::AnchorPosY(face.node(), -30.f, .8f)
        .SetDelay(static_cast<float>(i % 5) * .2f)
        .SetEase(Ease::InOutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
    if (!lockPalettes.empty())
      SmallLock(bubble).ChangeLockPalette(lockPalettes[static_cast<std::size_t>(i) % lockPalettes.size()]);
    lobbyBubbles.push_back(&bubble);
  }
  lobbyBubbleObj = nullptr;
}

void MultiplayerLobbyMenu::ResetLocks() {
  for (engine::Toggle* bubble : lobbyBubbles) {
    engine::Node& lock = SmallLock(*bubble).node();
    // Killed before the pose is reset, or a pop-in or send-off still under way would move the lock
    // away again.
    Tweens::Kill(lock);
    lock.localScale = glm::vec3(0.f);
    lock.localPosition = kLockRest;
    lock.localEulerAngles = glm::vec3(0.f);
    lock.SetActive(false);
  }
}

void MultiplayerLobbyMenu::Open() {
  numRealPlayersLobby = 0;
  numFakePlayersLobby = 0;
  seatedReal_ = 0;
  seatedInvented_ = 0;
  inventedNames_ = MultiplayerMatch::ComputerNames();
  // Its own draw: the room's shared random sequence is not touched by a popup's looks.
  std::shuffle(inventedNames_.begin(), inventedNames_.end(),
               std::minstd_rand(static_cast<std::uint32_t>(MultiplayerManager::TickCount())));
  PopUpMenu::Open();
  // Set before JoinRoom at the end, because the room handlers ignore events while the menu is not
  // shown.
  shown_ = true;
  sentOff_ = false;
  endPublished_ = false;
  if (letsGoText) {
    Tweens::Kill(letsGoText->node());
    letsGoText->node().localScale = glm::vec3(0.f);
  }
  for (engine::Toggle* bubble : lobbyBubbles) {
    engine::Image& face = Face(*bubble);
    Tweens::Kill(face);
    face.color = kEmptyFace;
    FadeEmptySeat(*bubble, 1.f, 0.f);
    SeatName(*bubble).text.clear();
  }
  ResetLocks();
  if (lobbyInfoText) lobbyInfoText->text.clear();
  // Left from the last visit otherwise, until the room answers.
  if (lobbyCountdownText) lobbyCountdownText->text.clear();
  if (bgImage) {
    Tweens::Kill(*bgImage);
    Tweens::Fade(*bgImage, kDimAlpha, .3f);
  }
  if (lobbyPanel) {
    Tweens::Kill(*lobbyPanel);
    Tweens::AnchorPosY(*lobbyPanel, kShownY, .4f).SetEase(Ease::OutBack);
  }
  Play("lobbyOpen");
  if (MultiplayerManager::instance) MultiplayerManager::instance->JoinRoom();
}

void MultiplayerLobbyMenu::UpdateLobbyInfo(bool isMaster, int playersInRoom) {
  if (!shown_) return;
  numRealPlayersLobby = playersInRoom;
  if (isMaster && !sentOff_) TakeOverCountdown();
  // Comes after the takeover, since RunCountdown sets `count` anew and would undo the zero. A
  // countdown already waiting sees it at its next tick and sends the match off. Only real players
  // count here; a room filled up by invented ones waits out the full time.
  if (playersInRoom >= RoomSize()) count = 0;
  if (!sentOff_ && lobbyCountdownText) {
    if (isMaster)
      UpdateCountdown();
    else
      lobbyCountdownText->text = LobbyRules::kWaitingLine;
  }
  FillBubbles();
}

void MultiplayerLobbyMenu::FillBubbles() {
  const int total = numRealPlayersLobby + numFakePlayersLobby;
  // Real players arriving after the invented ones never push the line past the room.
  if (lobbyInfoText) lobbyInfoText->text = LobbyRules::PlayersLine(std::min(total, RoomSize()));
  // Seats are only added here: with 2 real and 1 invented player, places 0 to 2 are taken, and one
  // more arrival fills place 3. If the total drops, the seats already taken stay as they are.
  for (int a = 0; a < static_cast<int>(lobbyBubbles.size()) && a < total; ++a) {
    if (IsFilled(a)) continue;
    engine::Toggle& bubble = *lobbyBubbles[static_cast<std::size_t>(a)];
    LockAnimator& lock = SmallLock(bubble);
    engine::Node& node = lock.node();
    node.SetActive(true);
    node.localScale = glm::vec3(0.f);
    Tweens::ScaleX(node, kLockScale.x, .25f).SetEase(Ease::OutBack);
    Tweens::ScaleY(node, kLockScale.y, .25f).SetEase(Ease::OutBack);
    Tweens::ScaleZ(node, kLockScale.z, .25f).SetEase(Ease::OutBack);
    Tweens::Fade(Face(bubble), 0.f, .25f);
    FadeEmptySeat(bubble, 0.f, .25f);
    SeatName(bubble).text = NextSeatName();
    Play("playerConnected", LobbyRules::ConnectedPitch(a));
  }
}

void MultiplayerLobbyMenu::StartCountdown() {
  // Rooms asked for without the lobby (a scripted quick match) count nothing here.
  if (!shown_) return;
  RunCountdown(LobbyRules::kCountdownSeconds, 1.f);
  ScheduleFakePlayer(.7f, 1.4f);
}

void MultiplayerLobbyMenu::RunCountdown(int from, float firstStep) {
  StopCountdown();
  count = from;
  // The first wait may be a part of a second and the rest last one each: 7 with a first step of
  // 0.4 ends in 0.4 + 6 = 6.4 seconds.
  countdownEndsAt_ = GameTime() + (from > 0 ? firstStep + (from - 1) : 0.f);
  // Must be set before the routine starts: a zero count runs it to its end at once and clears the
  // flag, and setting it afterwards would mark a finished countdown as running.
  counting_ = true;
  const engine::RoutineHandle handle = StartRoutine(Countdown(firstStep));
  // A count already at 0 has sent the match off before StartRoutine returns.
  if (counting_) countdownRoutine = handle;
}

engine::Routine MultiplayerLobbyMenu::Countdown(float firstStep) {
  float step = firstStep;
  while (count > 0) {
    co_await engine::WaitForSeconds{step};
    step = 1.f;
    // A room that filled up meanwhile has already set the count to 0.
    count = std::max(0, count - 1);
    UpdateCountdown();
  }
  // Cleared before StartMatch, which calls StopCountdown; otherwise the routine would try to stop
  // itself while still running.
  counting_ = false;
  countdownRoutine = {};
  StartMatch();
}

void MultiplayerLobbyMenu::TakeOverCountdown() {
  MultiplayerManager* manager = MultiplayerManager::instance;
  if (!manager) return;
  if (!counting()) {
    // The creator left: count on to the end it published, or start afresh without one.
    const std::optional<double> end = manager->LobbyEnd();
    // The published end is in server time, so only the difference from the server's clock is
    // carried into the local countdown.
    const auto resume = end ? LobbyRules::ResumeAt(*end - manager->ServerTime())
                            : LobbyRules::Resume{LobbyRules::kCountdownSeconds, 1.f};
    RunCountdown(resume.count, resume.firstStep);
    // Each invented arrival schedules the next, so a second chain started beside a pending one
    // would fill the room too fast.
    if (!IsInvoking(kFakePlayer) && numRealPlayersLobby + numFakePlayersLobby < RoomSize())
      ScheduleFakePlayer(.7f, 1.4f);
  }
  PublishEnd();
}

void MultiplayerLobbyMenu::PublishEnd() {
  MultiplayerManager* manager = MultiplayerManager::instance;
  // An end already on the room is never replaced, so a takeover keeps to the one the creator
  // published.
  if (endPublished_ || !manager || !manager->myCurrentRoom() || manager->LobbyEnd()) return;
  // Carries the local end over to the server's clock: an end at game time 130, seen at 120 with
  // the server at 5000, is published as 5010.
  const double remaining = std::max(0.0, countdownEndsAt_ - GameTime());
  manager->PublishLobbyEnd(manager->ServerTime() + remaining);
  endPublished_ = true;
}

void MultiplayerLobbyMenu::UpdateCountdown() {
  if (lobbyCountdownText) lobbyCountdownText->text = LobbyRules::CountdownLine(count);
}

void MultiplayerLobbyMenu::ScheduleFakePlayer(float minDelay, float maxDelay) {
  Invoke(kFakePlayer, engine::Random::Range(minDelay, maxDelay), [this] { PopulateFakePlayersIntoLobby(); });
}

void MultiplayerLobbyMenu::PopulateFakePlayersIntoLobby() {
  if (!shown_) return;
  numFakePlayersLobby += 1;
  FillBubbles();
  if (numRealPlayersLobby + numFakePlayersLobby < RoomSize()) ScheduleFakePlayer(.1f, 3.f);
}

void MultiplayerLobbyMenu::StartMatch() {
  // From here on UpdateLobbyInfo neither takes over a countdown nor rewrites its text, though it
  // can still seat a late arrival.
  sentOff_ = true;
  if (letsGoText) {
    engine::Node& text = letsGoText->node();
    Tweens::Kill(text);
    // The delays chain the four scalings end to end, 0.6 seconds in all.
    Tweens::Scale(text, 1.4f, .2f).SetEase(Ease::InOutQuad);
    Tweens::Scale(text, .9f, .2f).SetDelay(.2f).SetEase(Ease::InOutQuad);
    Tweens::Scale(text, 1.2f, .1f).SetDelay(.4f).SetEase(Ease::InOutQuad);
    Tweens::Scale(text, 1.f, .1f).SetDelay(.5f).SetEase(Ease::InOutQuad);
  }
  for (int a = 0; a < static_cast<int>(lobbyBubbles.size()); ++a) {
    engine::Node& lock = SmallLock(*lobbyBubbles[static_cast<std::size_t>(a)]).node();
    const float e = LobbyRules::SendOffDelay(a);
    const glm::vec2 at = UiSpace::CanvasPosition(lock);
    const float x = static_cast<float>(engine::Random::Range(-kSendOffSpread, kSendOffSpread + 1));
    const glm::vec2 by = LocalDelta(lock, glm::vec2(x, kSendOffY) - at);
    // The three moves overlap. For a lock with a delay of 0.5, the vertical move runs from 0.5 to
    // 1.3 seconds, the spin from 0.7 to 1.5 and the sideways drift from 0.9 to 3.4.
    Tweens::LocalMoveY(lock, lock.localPosition.y + by.y, .8f).SetDelay(e).SetEase(Ease::InBack);
    Tweens::LocalMoveX(lock, lock.localPosition.x + by.x, 2.5f).SetDelay(e + .4f).SetEase(Ease::OutQuad);
    Tweens::LocalRotate(lock, {0.f, 360.f, 0.f}, .8f, engine::RotateMode::FastBeyond360)
        .SetDelay(e + .2f)
        .SetEase(Ease::InOutQuad);
  }
  StopCountdown();
  // A place still empty stays so: nobody pops in while the others leave.
  CancelInvoke(kFakePlayer);
  Play("MultiplayerLobbyGo");
  if (lobbyCountdownText) lobbyCountdownText->text.clear();
  Invoke(kGoToGameplay, kSendOffSeconds, [this] { GoToMutliplayerGameplay(); });
}

void MultiplayerLobbyMenu::GoToMutliplayerGameplay() {
  ResetLocks();
  if (MultiplayerManager::instance) MultiplayerManager::instance->StartTheMatch();
  Play("gameTransition");
  SlideOut();
  CancelInvoke(kFakePlayer);
  Shut();
  // Goes to the base class directly, because this menu's own Close would leave the room the match
  // is about to use.
  PopUpMenu::Close();
}

void MultiplayerLobbyMenu::SlideOut() {
  if (bgImage) {
    Tweens::Kill(*bgImage);
    Tweens::Fade(*bgImage, 0.f, .4f).SetDelay(.1f);
  }
  if (lobbyPanel) {
    Tweens::Kill(*lobbyPanel);
    Tweens::AnchorPosY(*lobbyPanel, kHiddenY, .3f).SetEase(Ease::InBack);
  }
}

void MultiplayerLobbyMenu::Close() {
  SlideOut();
  CancelInvoke(kFakePlayer);
  // Closing during the send-off must also drop the pending step into the game, or the match would
  // start after the player has left.
  CancelInvoke(kGoToGameplay);
  PopUpMenu::Close();
  StopCountdown();
  // Comes before LeaveRoom, so that if leaving raises a room event, RoomRefused finds the menu
  // shut and does not close it again.
  Shut();
  if (MultiplayerManager::instance) MultiplayerManager::instance->LeaveRoom();
}

void MultiplayerLobbyMenu::BaseClose() {
  // Read before Shut clears it, so a menu that was not open does not play its exit. Unlike Close,
  // this way out keeps the room.
  const bool wasShown = shown_;
  Shut();
  StopCountdown();
  CancelInvoke(kFakePlayer);
  // The same way out as the send-off, under the scene change's cover.
  if (wasShown) SlideOut();
  PopUpMenu::Close();
}

void MultiplayerLobbyMenu::RoomRefused() {
  if (shown_) Close();
}

void MultiplayerLobbyMenu::StopCountdown() {
  // Can be called with nothing running: the handle is still empty while RunCountdown is starting
  // the routine, and is emptied again when the count ends.
  if (counting_ && countdownRoutine) StopRoutine(countdownRoutine);
  counting_ = false;
  countdownRoutine = {};
}

void MultiplayerLobbyMenu::Shut() { shown_ = false; }

}  // namespace SnapOpen
