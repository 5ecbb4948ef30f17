/*
 * Runs one multiplayer race on this client: it places the opponents' locks, counts down on the
 * room clock and turns losses into placings. InitializeMultiplayer has to come first; its
 * countdown ends in StartMultiplayer, which sets started_ and lets eliminations begin. Computers
 * fall due in Update, while a remote player's loss arrives through the PlayerLose call, the
 * manager's leave event or CatchUp after a rejoin. These paths go through Eliminate to CheckEnd,
 * which lowers playersLeft and decides the local player's result. That result goes to ui as a
 * payout, and closing the payout brings up the match table.
 */
#include "multiplayer/MultiplayerMatch.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/MasterManager.h"
#include "app/Utilities.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/GradientBackground.h"
#include "lock/InGameUI.h"
#include "multiplayer/MultiplayerLock.h"
#include "multiplayer/MultiplayerManager.h"
#include "multiplayer/MultiplayerUI.h"
#include "multiplayer/PlacingText.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/render/text/Text.h"
#include "platform/rooms/RoomClient.h"
#include "platform/tween/Tweens.h"
#include "player/ShownName.h"
#include "rules/ComputerRace.h"

namespace SnapOpen {

using engine::Ease;
using engine::Tweens;

namespace {

constexpr float kCountdownSeconds = 10.f;
constexpr float kWinPanelDelay = 3.f;

void SpeedUpBackground(int playersLeft) {
  if (GradientBackground::instance) GradientBackground::instance->MultiplayerSpeedUp(playersLeft);
}

void SlowDownBackground() {
  if (GradientBackground::instance) GradientBackground::instance->GameOverSlowDownParticle();
}

}  // namespace

// The order matters: InitializeMultiplayer picks by an index drawn from the room's seed, so
// clients agree on names as long as their lists are in the same order. It strikes used names from
// a copy, and this shared list stays whole.
const std::vector<std::string>& MultiplayerMatch::ComputerNames() {
  static const std::vector<std::string> names = {
      "Lucius",  "Jesse",   "Phoenix", "Roger",   "Cashmere", "Flopple",  "Dunk",       "Hammerhead", "Jupiter",
      "Oliver",  "Nico",    "Vulture", "Jack",    "Bobby",    "Socks",    "Chunky",     "Silk",       "Teddy",
      "Spork",   "Paul",    "Pog",     "Tex",     "Yolo",     "Carl",     "Kid",        "Luke",       "Hector",
      "Max",     "Champ",   "Sam",     "Natasha", "Mascara",  "Xena",     "Wobbles",    "Lisa",       "Prime",
      "Dana",    "Alicia",  "Purple",  "Daisy",   "Tatiana",  "Rose",     "Jacqueline", "Kat",        "Wendy",
      "Skorts",  "Cassidy", "Rebecca", "Dina",    "Robin",    "April",    "Trisha",     "Allison",    "Dazzle",
      "Zooey",   "Nitrogen", "Becky",  "Helen",   "Emma"};
  return names;
}

// Seconds a slot's lock takes to rise into view; the name plate's delay builds on it too. A slot
// outside the table gets 0, so slot 8 gives 0.8 and slot 9 gives 0.
float MultiplayerMatch::SlotDelay(int slot) {
  static constexpr float delays[] = {1.2f, 1.f, 1.f, 1.2f, 0.8f, 0.6f, 0.4f, 0.6f, 0.8f};
  return slot >= 0 && slot < static_cast<int>(std::size(delays)) ? delays[slot] : 0.f;
}

void MultiplayerMatch::Awake() {
  RegisterRpc("PlayerLose", [this](int loser, int sender) {
    // No client may put another out: only the loser's own device reports its loss.
    if (sender != loser) {
      spdlog::warn("\"PlayerLose\" for actor {} sent by actor {}; ignored", loser, sender);
      return;
    }
    PlayerLose(loser);
  });
}

// Compares the room clock with fixed end times instead of adding up frame times, so a stalled
// frame catches up by itself. The due computers are gathered before the first is ended, because
// ending one leads back into CheckEnd, which may end further locks.
void MultiplayerMatch::Update(float) {
  if (!started_) return;
  const double now = Now();
  std::vector<std::pair<double, int>> due;
  for (const auto& [key, lock] : currentPlayers) {
    const auto* computer = static_cast<const MultiplayerLock*>(lock);
    if (computer->isPlaying && computer->outAt <= now) due.emplace_back(computer->outAt, key);
  }
  // Several in one frame go out in their race's order, as on every other screen.
  std::sort(due.begin(), due.end());
  // An elimination earlier in this loop can bring the count down to one, and CheckEnd then ends
  // the rest. Reading isPlaying again keeps a lock that has already ended from being counted
  // twice.
  for (const auto& [at, key] : due)
    if (Lock* lock = currentPlayers.at(key); lock->isPlaying) Eliminate(key, *lock);
}

double MultiplayerMatch::LossTime(int actor) const {
  if (const engine::RoomState* room = Client() ? Client()->currentRoom() : nullptr) {
    const auto player = room->players.find(actor);
    if (player != room->players.end()) {
      const auto at = player->second.customProperties.find(kLostAtKey);
      if (at != player->second.customProperties.end() && at->is_number()) return at->get<double>();
    }
  }
  return Now();
}

void MultiplayerMatch::OnDestroy() {
  // The manager outlives the game scene; a later leave must not reach this match.
  if (MultiplayerManager* manager = MultiplayerManager::instance) {
    manager->onPlayerLeft.RemoveListener(this, &MultiplayerMatch::PlayerLose);
    manager->onRoomLost.RemoveListener(this, &MultiplayerMatch::RoomLost);
  }
  if (ui) ui->onPayoutClosed.RemoveListener(this, &MultiplayerMatch::ShowMatchTable);
}

void MultiplayerMatch::OnJoinedRoom() {
  engine::RoomClient* client = Client();
  if (!client || !client->rejoined() || currentPlayers.empty()) return;
  spdlog::info("back in the match at {:.4f} on the room clock", Now());
  if (std::exchange(loseUnsent_, false) && MultiplayerManager::instance) {
    // "lostAt" came back with the rejoin's player table, ahead of the call.
    client->Rpc(viewId, "PlayerLose", nlohmann::json::array({MultiplayerManager::instance->playerId}));
  }
  CatchUp();
}

void MultiplayerMatch::CatchUp() {
  const engine::RoomState* room = Client() ? Client()->currentRoom() : nullptr;
  if (!room) return;
  // Who went out meanwhile, in the order they did; who left, after them.
  std::vector<std::pair<double, int>> out;
  for (const auto& [key, lock] : currentPlayers) {
    // Positive keys are actor numbers. Computers need no catching up, since Update reads their end
    // from the clock.
    if (key <= 0 || !lock->isPlaying) continue;
    const auto player = room->players.find(key);
    if (player == room->players.end()) {
      // Infinity sorts behind every finite time. With actor 4 lost at 130.5, actor 7 at 128.2 and
      // actor 2 gone from the room, the order is 7, 4, 2; several leavers go by actor number.
      out.emplace_back(std::numeric_limits<double>::infinity(), key);
      continue;
    }
    const auto at = player->second.customProperties.find(kLostAtKey);
    if (at != player->second.customProperties.end() && at->is_number()) out.emplace_back(at->get<double>(), key);
  }
  std::sort(out.begin(), out.end());
  for (const auto& [at, key] : out) PlayerLose(key);
}

void MultiplayerMatch::RoomLost() {
  // Nothing of this match can be reported any more: the way out is the table.
  ShowMatchTable();
}

void MultiplayerMatch::ShowMatchTable() {
  if (!ui) return;
  std::vector<std::pair<int, const Lock*>> ranked;
  // Still racing when the room went: the best it can still come is among those in play.
  const int own = placing > 0 ? placing : playersLeft;
  // The player is added first, so the stable sort keeps them above opponents of equal rank. Out
  // fourth with three still racing gives ranks 0, 0, 0 and 4, which puts the player in row 4.
  if (playerLock) ranked.emplace_back(playerLock->isPlaying ? 0 : own, playerLock);
  for (const auto& [key, lock] : currentPlayers) {
    const auto* opponent = static_cast<const MultiplayerLock*>(lock);
    ranked.emplace_back(opponent->isPlaying ? 0 : opponent->lastPosition, lock);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Lock*> locks;
  for (const auto& [rank, lock] : ranked) locks.push_back(lock);
  ui->position = own;
  ui->InitLeaderboard(locks, [this](const Lock& lock) -> const std::string* {
    if (&lock == playerLock) return nullptr;
    return &static_cast<const MultiplayerLock&>(lock).displayName;
  });
}

double MultiplayerMatch::Now() const {
  if (clock) return clock();
  return MultiplayerManager::instance ? MultiplayerManager::instance->ServerTime() : 0.0;
}

// Resets the flags and counters of a match, places the opponents and starts the countdown. Humans
// take the first slots and computers the rest: with ten places there are slots 0 to 8, so two
// other humans leave slots 2 to 8 to computers. Slots 0 to 3 go to the left holder (9 / 2 = 4),
// the others to the right.
void MultiplayerMatch::InitializeMultiplayer(GameMode gameMode) {
  MultiplayerManager* manager = MultiplayerManager::instance;
  const int maxPlayers = manager ? manager->info.maxPlayersPerRoom : MultiplayerInfo::Default().maxPlayersPerRoom;

  if (playerLock) playerLock->node().GetChild(0).localScale = glm::vec3(0.f);
  playerLost = false;
  tempDidWin = false;
  placing = 0;
  loseSent_ = false;
  started_ = false;
  leftBeforeStart_.clear();
  loseUnsent_ = false;
  if (manager) {
    // Removing before adding keeps a single registration when this runs again on the same object;
    // a doubled listener would handle one event twice.
    manager->onPlayerLeft.RemoveListener(this, &MultiplayerMatch::PlayerLose);
    manager->onPlayerLeft.AddListener(this, &MultiplayerMatch::PlayerLose);
    manager->onRoomLost.RemoveListener(this, &MultiplayerMatch::RoomLost);
    manager->onRoomLost.AddListener(this, &MultiplayerMatch::RoomLost);
  }
  if (ui) {
    ui->onPayoutClosed.RemoveListener(this, &MultiplayerMatch::ShowMatchTable);
    ui->onPayoutClosed.AddListener(this, &MultiplayerMatch::ShowMatchTable);
  }
  playersLeft = maxPlayers;
  MasterManager::currentMultiplayersActive = playersLeft;
  if (playersLeftText) playersLeftText->text = Utilities::Ordinal(playersLeft);

  const engine::RoomState* room = manager ? manager->myCurrentRoom() : nullptr;
  randomSeed = 0;
  if (room) {
    const auto seed = room->customProperties.find("randomSeed");
    if (seed != room->customProperties.end() && seed->is_number_integer()) randomSeed = seed->get<int>();
  }
  // Has to come before the opponent loop. Hats and names are drawn from this generator one after
  // another, so an extra draw in between would shift the computers that follow and make them
  // differ from those on other clients.
  engine::Random::InitState(static_cast<std::uint32_t>(randomSeed));
  raceStart_ = (manager ? static_cast<double>(manager->multiplayerStartTime) : 0.0) + kCountdownSeconds;

  playerList.clear();
  if (const engine::RoomClient* client = Client(); client && room)
    for (const engine::RoomPlayer* other : client->otherPlayers()) playerList.push_back(*other);

  std::vector<std::string> names = ComputerNames();
  // Opponents' Initialize would otherwise leave the last one's hat as the player's own.
  HatItem* playersHat = MasterManager::currentHat;
  std::string humans, computers;
  for (int i = 0; i <= maxPlayers - 2; ++i) {
    engine::Node* holder = i < (maxPlayers - 1) / 2 ? lockHolderLeft : lockHolderRight;
    if (!holder || !lockTemplate || !hats) break;
    MultiplayerLock& lock = lockTemplate(*holder);
    int key = 0;
    if (i < static_cast<int>(playerList.size())) {
      const engine::RoomPlayer& other = playerList[static_cast<std::size_t>(i)];
      const auto hatId = other.customProperties.find("hatId");
      HatItem& hat = hats->GetHatItem(hatId != other.customProperties.end() && hatId->is_string()
                                          ? hatId->get<std::string>()
                                          : std::string());
      lock.Initialize(gameMode, 0, &hat);
      lock.InitializeMultiplayer(PlayerType::Human, ShownName::Of(other.nickName, std::to_string(other.actorNumber)));
      key = other.actorNumber;
      humans += (humans.empty() ? "" : ", ") + std::to_string(key) + " " + other.nickName + " (" + hat.id + ")";
    } else {
      HatItem& hat = engine::Random::Range(0.f, 1.f) < 0.35f ? hats->GetRandom() : hats->GetClassic();
      lock.Initialize(gameMode, 0, &hat);
      // Rooms of more than 60 places run out of names: they start again rather than fail.
      if (names.empty()) names = ComputerNames();
      const int pick = engine::Random::Range(0, static_cast<int>(names.size()));
      const std::string name = names.at(static_cast<std::size_t>(pick));
      names.erase(names.begin() + pick);
      lock.InitializeMultiplayer(PlayerType::AI, name);
      // Computers alone get this listener. For a remote player PlayerLose calls CheckEnd itself,
      // so listening there as well would lower playersLeft twice for one loss.
      lock.onEndRound.AddListener(this, &MultiplayerMatch::AIEndRound);
      key = ComputerKey(i, maxPlayers);
      // An absolute moment on the room clock, computed from seed and slot without a message. With
      // the master's start time at 100 the race starts at 110, and an out time of 25 gives 135.
      lock.outAt = raceStart_ + rules::ComputerOutTime(randomSeed, i);
      computers += (computers.empty() ? "" : ", ") + name + " (" + hat.id + ")";
    }
    currentPlayers[key] = &lock;

    // The lock starts far below, overshoots to 30 and settles at 0. In slot 0, where d is 1.2, it
    // rises from 1.0 s to 2.2 s and settles by 2.4 s, and its name plate pops up at 2.5 s.
    const float d = SlotDelay(i);
    engine::Node& plate = lock.node().GetChild(MultiplayerLock::kNamePlateChild);
    plate.localScale = glm::vec3(0.f);
    Tweens::Scale(plate, 1.f, 0.2f).SetEase(Ease::OutBack).SetDelay(d + 1.3f);
    engine::Node& body = lock.body();
    body.localPosition = {0.f, -2000.f, 0.f};
    Tweens::LocalMoveY(body, 30.f, d).SetDelay(1.f).SetEase(Ease::InOutQuad);
    Tweens::LocalMoveY(body, 0.f, 0.2f)
        .SetDelay(d + 1.f)
        .SetEase(Ease::InOutQuad)
        .OnComplete([this, &lock, alive = lifetimeToken()] {
          if (!alive.expired()) AnimateLocksUpAndDown(lock);
        });
    if (GameManager::instance && GameManager::instance->gameUI)
      lock.ChangeColor(GameManager::instance->gameUI->defaultLockPalette);
  }
  MasterManager::currentHat = playersHat;
  spdlog::info("opponents: seed {}; humans: {}; computers: {}", randomSeed, humans, computers);

  if (playerLock) Tweens::Scale(playerLock->node().GetChild(0), 1.0288f, 0.2f).SetEase(Ease::OutBack).SetDelay(2.5f);
  Countdown([this] { StartMultiplayer(); }, manager ? manager->multiplayerStartTime : 0.f);
}

void MultiplayerMatch::Countdown(Callback action, float startTime) {
  if (GameManager::instance) GameManager::instance->isMultiplayerCountdown = true;
  if (countdownText) countdownText->color.a = 1.f;
  SpeedUpBackground(playersLeft);
  StartRoutine(CountdownRoutine(std::move(action), startTime));
}

// Works out the time left from the room clock in each frame, so the count doesn't depend on the
// frame rate and a client that arrives late sees a shorter one. If the ten seconds have already
// passed, the loop is skipped and the action runs at once.
engine::Routine MultiplayerMatch::CountdownRoutine(Callback action, float startTime) {
  auto left = [this, startTime] {
    countdownEndedAt_ = Now();
    return kCountdownSeconds - (static_cast<float>(countdownEndedAt_) - startTime);
  };
  float remaining = left();
  while (remaining >= 0.f) {
    remaining = left();
    // Truncation shows whole seconds: 9.7 reads 9, and anything below 1 reads GO. The last pass
    // may see a small negative rest such as -0.01, which also stays GO.
    const float whole = std::trunc(remaining);
    if (countdownText) countdownText->text = whole <= 0.f ? "<size=70%>GO" : std::to_string(static_cast<int>(whole));
    co_await engine::NextFrame{};
  }
  if (action) action();
}

void MultiplayerMatch::StartMultiplayer() {
  if (GameManager::instance) GameManager::instance->isMultiplayerCountdown = false;
  if (playersLeftText) {
    engine::Node& text = playersLeftText->node();
    Tweens::Scale(text, 0.f, 0.15f).OnComplete([this, alive = lifetimeToken()] {
      if (!alive.expired()) UpdatePositionText();
    });
    Tweens::Scale(text, 1.f, 0.15f).SetDelay(0.3f).SetEase(Ease::OutBack);
  }
  // "GO" makes way for the race.
  if (countdownText) Tweens::Fade(*countdownText, 0.f, 0.3f).SetDelay(0.7f);
  // PlayerLose queues leavers while this flag is false and ignores a lock that isn't playing, so
  // the flag must be set and the locks started before the queue is replayed below.
  started_ = true;
  for (auto& [key, lock] : currentPlayers) lock->StartGame();
  // A frame after the count went below zero on this screen: the two readings show how
  // far apart any two screens can start.
  spdlog::info("match starts at {:.4f} on the room clock, the count below zero at {:.4f}", Now(), countdownEndedAt_);
  onMultiplayerStart.Invoke();
  // Comes after onMultiplayerStart because CheckEnd takes a player's lock that isn't playing for a
  // loss. The exchange empties the member before the replay begins.
  for (int key : std::exchange(leftBeforeStart_, {})) PlayerLose(key);
  SpeedUpBackground(playersLeft);
}

void MultiplayerMatch::AnimateLocksUpAndDown(MultiplayerLock& player) {
  const float height = engine::Random::Range(10.f, 14.f);
  const float duration = engine::Random::Range(1.5f, 3.f);
  Tweens::LocalMoveY(player.body(), height, duration).SetEase(Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo);
}

void MultiplayerMatch::UpdatePositionText() {
  if (playersLeftText) playersLeftText->text = PositionText(playersLeft);
}

void MultiplayerMatch::SendPlayerLose(int playerId) {
  // The player's lock ends once a match; a second report would count twice elsewhere.
  if (loseSent_) return;
  loseSent_ = true;
  // The moment travels ahead of the call, so every screen logs the loss at its time.
  lostAt_ = Now();
  if (engine::RoomClient* client = Client()) {
    client->SetPlayerProperties({{kLostAtKey, lostAt_}});
    // Outside the room the call below may not reach the others; the flag makes OnJoinedRoom send
    // it again after a rejoin.
    loseUnsent_ = !client->inRoom();
  }
  Rpc("PlayerLose", playerId);
}

void MultiplayerMatch::PlayerLose(int playerId) {
  if (MultiplayerManager::instance && playerId == MultiplayerManager::instance->playerId) {
    spdlog::info("eliminated actor {} placing {} at {:.4f} on the room clock (this player)", playerId, playersLeft,
                 loseSent_ ? lostAt_ : Now());
    CheckEnd();
    return;
  }
  const auto it = currentPlayers.find(playerId);
  if (it == currentPlayers.end()) return;
  if (!started_) {
    // Not in play yet, but never to play: without this a leaver's lock would run forever.
    if (std::find(leftBeforeStart_.begin(), leftBeforeStart_.end(), playerId) == leftBeforeStart_.end())
      leftBeforeStart_.push_back(playerId);
    return;
  }
  // A player can report a loss and leave later. The lock that has already ended marks the second
  // event as a duplicate, so playersLeft drops once.
  if (!it->second->isPlaying) return;
  Eliminate(playerId, *it->second);
  CheckEnd();
}

// Logs before EndRound, because a computer's EndRound leads through AIEndRound to CheckEnd, which
// lowers the count given here as the placing: with seven in play, the lock that goes out is logged
// as 7. A computer due at 130.00 but noticed at 130.02 is logged at 130.00, while one ended ahead
// of its time gets the present moment.
void MultiplayerMatch::Eliminate(int key, Lock& lock) {
  const auto& opponent = static_cast<const MultiplayerLock&>(lock);
  if (key > 0)
    spdlog::info("eliminated actor {} placing {} at {:.4f} on the room clock", key,
                 MasterManager::currentMultiplayersActive, LossTime(key));
  else
    spdlog::info("eliminated computer {} placing {} at {:.4f} on the room clock", opponent.displayName,
                 MasterManager::currentMultiplayersActive, std::min(opponent.outAt, Now()));
  lock.EndRound(false);
}

void MultiplayerMatch::AIEndRound(bool, int) { CheckEnd(); }

// The delays lay three scalings end to end: up to 1.2 by 0.15 s, down to 0.95 by 0.25 s, back to 1
// by 0.75 s. A changed duration means moving the delays after it.
void MultiplayerMatch::Bounce(engine::Node& node) {
  Tweens::Scale(node, 1.2f, 0.15f).SetEase(Ease::InOutQuad);
  Tweens::Scale(node, 0.95f, 0.1f).SetDelay(0.15f).SetEase(Ease::InOutQuad);
  Tweens::Scale(node, 1.f, 0.5f).SetDelay(0.25f).SetEase(Ease::InOutQuad);
}

// Takes one lock off the count, so it must run once per loss and after the lock in question has
// ended.
void MultiplayerMatch::CheckEnd() {
  playersLeft -= 1;
  MasterManager::currentMultiplayersActive = playersLeft;
  SpeedUpBackground(playersLeft);

  if (playersLeft <= 1) {
    const auto opponents = currentPlayers;
    for (const auto& [key, lock] : opponents)
      if (lock->isPlaying) Eliminate(key, *lock);
    if (playerLock && playerLock->isPlaying && !playerLost) {
      SlowDownBackground();
      UpdatePositionText();
      // Set before EndRound because the code below still runs after a win. Once the lock has
      // stopped playing, the win would be recorded as a loss too without this flag.
      tempDidWin = true;
      spdlog::info("match won");
      playerLock->EndRound(true);
      Invoke("DelayedPlayerWinPanel", kWinPanelDelay, [this] { DelayedPlayerWinPanel(); });
    }
  }
  if (playerLock && playerLock->isPlaying) {
    // "GO" has faded away by now: the placing the player holds is what marks each loss.
    if (playersLeftText) Bounce(playersLeftText->node());
    UpdatePositionText();
    return;
  }
  // Opponents may still be counted out after the player's result is known; that result and its
  // payout stay as first decided.
  if (playerLost || tempDidWin) return;
  playerLost = true;
  SlowDownBackground();
  // The player's own loss is already off the count, hence the + 1: going out with seven in play
  // leaves playersLeft at 6 and gives placing 7.
  placing = playersLeft + 1;
  spdlog::info("match lost, placing {}", placing);
  if (ui) ui->InitPayout(placing);
}

void MultiplayerMatch::DelayedPlayerWinPanel() {
  placing = 1;
  spdlog::info("match won, placing 1");
  if (ui) ui->InitPayout(1);
}

}  // namespace SnapOpen
