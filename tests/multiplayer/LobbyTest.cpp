// The lobby as the menu builds it, against the real room service in-process: the
// game's engine on the manual clock, other players as bare room clients.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include "app/AssetsDir.h"
#include "app/ErrorPopup.h"
#include "app/MasterManager.h"
#include "app/MenuManager.h"
#include "app/PopupManager.h"
#include "app/UiSpace.h"
#include "lock/GameManager.h"
#include "lock/LockAnimator.h"
#include "lock/Theme.h"
#include "multiplayer/LobbyRules.h"
#include "multiplayer/MultiplayerLobbyMenu.h"
#include "multiplayer/RoomFixture.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Node.h"
#include "platform/core/Random.h"
#include "platform/input/Click.h"
#include "platform/input/ExpectPressable.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "player/PlayerPrefsMethods.h"
#include "player/ShownName.h"
#include "scenes/GameScene.h"
#include "scenes/LobbyBuilder.h"
#include "scenes/MenuBuilder.h"
#include "scenes/PopupBuilder.h"
#include "services/SoundManager.h"

namespace SnapOpen::testing {
namespace {

using Json = nlohmann::json;
using Sound = std::pair<std::string, float>;

// The name the lobby schedules its next invented player under; the tests hand it to IsInvoking to
// ask whether another is still due.
constexpr const char* kFakePlayer = "PopulateFakePlayersIntoLobby";

// The distinct texts a full countdown shows, in order. CountdownFrom(15) gives 16 entries,
// "Starting in 15" down to "Starting in 1" and then an empty one, because the text goes blank at
// the send-off without passing through "Starting in 0".
std::vector<std::string> CountdownFrom(int from) {
  std::vector<std::string> lines;
  for (int i = from; i >= 1; --i) lines.push_back(LobbyRules::CountdownLine(i));
  lines.emplace_back();
  return lines;
}

class LobbyTest : public RoomFixture {
 protected:
  bool withMaster = false;                 // the master manager and the game scene too
  std::optional<engine::Window> window;    // for pictures

  void AddServices() override {
    RoomFixture::AddServices();
    engine->AddService<engine::AudioDevice>(engine::AudioDevice::Options{.enabled = false});
    engine->AddService<engine::FontLibrary>();
    input = &engine->AddService<engine::InputRouter>(window ? &*window : nullptr);
    if (window) {
      engine->AddService<engine::Renderer>(*window);
    } else {
      // Without a window there is no size to take, so the router gets a portrait screen by hand
      // for clicks to land on.
      input->SetScreenSize({1080.f, 1920.f});
    }
    if (withMaster) {
      // Straight onto the menu, as a run does whose last game had no mode to resume.
      PlayerPrefsMethods::PrefSet("showIntro", false);
      PlayerPrefsMethods::PrefSet("lastPlayed", static_cast<int>(GameMode::Sequence));
      GameSceneSettings settings{GameMode::Classic, 1, HatDatabase::Load(AssetsDir()),
                                 std::make_shared<const Theme>(Theme::Load(AssetsDir()))};
      // The settings are captured by copy because the scene is built when it is loaded, long after
      // this function has returned.
      engine->scenes().Register(kGameSceneIndex, "Game", [settings](engine::Scene& s) { BuildGameScene(s, settings); });
    }
  }
  // The popups come before the lobby because the lobby is built onto them. The main menu is built
  // only for pictures.
  void BuildScene(engine::Scene& scene) override {
    auto& sound = scene.CreateNode("Sound Manager").AddComponent<SoundManager>();
    // A minute long each, so every sound played stays in use and can be read back.
    for (const char* name : {"lobbyOpen", "playerConnected", "MultiplayerLobbyGo", "gameTransition"})
      sound.audioClips.push_back({name, engine::AudioClip::Make(name, std::vector<float>(600, 0.f), 10)});
    if (window) menu = &BuildMainMenu(scene, hats.get()).manager;
    popups = &BuildPopups(scene, nullptr, nullptr).manager;
    manager = &scene.CreateNode("Multiplayer Manager").AddComponent<MultiplayerManager>();
    lobby = &BuildLobbyMenu(scene, *popups, Theme::Load(AssetsDir()).LockPalettes());
    if (withMaster) {
      master = &scene.CreateNode("Master Manager").AddComponent<MasterManager>();
      master->hatDatabase = hats.get();
      master->lockObject = &scene.CreateNode("Menu Lock Object");
    }
  }
  void TearDown() override {
    RoomFixture::TearDown();
    // The flags are static and outlive the engine, so a test that ended in a match would otherwise
    // leave the next one in game.
    MasterManager::ResetFlags();
  }

  // Logged in, connected to the rooms, and the lobby set up as the menu's set-up does.
  void Ready(const std::string& name = "ZED") {
    if (!engine) Launch();
    if (!withMaster) player->Initialize();
    ASSERT_TRUE(Until([] { return PlayerManager::status != ConnectionStatus::Off; }));
    player->playerName = name;
    if (!withMaster) manager->ConnectToMaster();
    ASSERT_TRUE(Until([&] { return manager->status == ConnectionStatus::Connected; }));
    popups->Initialize();
  }
  // The lobby counts from the moment it asks for a room, so waiting on the service must
  // not let game time pass: a frame runs only once an answer has come in.
  bool Answered(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      for (auto* peer : peers) peer->Pump(*engine);
      if (engine->mainThread().pending() > 0)
        Step();
      else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  void OpenLobby() {
    popups->ShowLobby();
    ASSERT_TRUE(Answered([&] { return Rooms().inRoom() && lobby->numRealPlayersLobby > 0; }));
  }
  std::unique_ptr<Peer> Hosting(const std::string& room, const Json& props, int maxPlayers = 10) {
    auto host = NewPeer("host-" + room);
    engine::RoomOptions options;
    options.maxPlayers = maxPlayers;
    options.customRoomProperties = props;
    host->rooms->CreateRoom(room, options);
    EXPECT_TRUE(Until([&] { return host->rooms->inRoom(); }));
    return host;
  }

  double Now() const { return engine->time().time; }
  void Run(float seconds) {
    // The small slack absorbs rounding in the summed frame times, which could otherwise cost one
    // frame more.
    const double end = Now() + seconds - 1e-6;
    ASSERT_TRUE(Until([&] { return Now() >= end; }));
  }
  void Click(const std::string& name) { ClickNode(*engine, *input, name, [this] { Step(); }); }

  const std::string& Countdown() const { return lobby->lobbyCountdownText->text; }
  const std::string& Info() const { return lobby->lobbyInfoText->text; }
  engine::Toggle& Bubble(int index) const { return *lobby->lobbyBubbles.at(static_cast<std::size_t>(index)); }
  std::string Name(int index) const { return MultiplayerLobbyMenu::SeatName(Bubble(index)).text; }
  // Every sound played so far, in order, with its pitch.
  std::vector<Sound> Sounds() const {
    std::vector<Sound> sounds;
    for (auto* source : SoundManager::instance->sourcesInUse())
      sounds.emplace_back(source->clip->name(), source->pitch);
    return sounds;
  }
  std::vector<float> Pitches(const std::string& name) const {
    std::vector<float> pitches;
    for (const auto& [sound, pitch] : Sounds())
      if (sound == name) pitches.push_back(pitch);
    return pitches;
  }
  bool Started() const {
    const engine::RoomState* room = Rooms().currentRoom();
    return room && room->customProperties.value("start", false);
  }
  const engine::RoomClient& Rooms() const { return engine->Service<engine::RoomClient>(); }
  using RoomFixture::Rooms;

  // None of these are owned: they point into the engine built last and are set again with each new
  // scene. `master` and `menu` stay null unless asked for.
  PopupManager* popups = nullptr;
  MultiplayerLobbyMenu* lobby = nullptr;
  MasterManager* master = nullptr;
  MenuManager* menu = nullptr;  // pictures only
  engine::InputRouter* input = nullptr;
};

// A seed whose nine invented arrivals all land well inside the countdown.
std::uint32_t SeedThatFillsInTime() {
  // Replays the lobby's draws: a first wait of .7 to 1.4 s, then eight of .1 to 3 s. These can add
  // up to 25.4 s, so seeds are tried until the ninth arrival comes before 12 s, leaving 3 s of the
  // countdown. The ranges and the order of draws must match the lobby's, or the seed promises
  // nothing.
  for (std::uint32_t seed = 1;; ++seed) {
    engine::Random::InitState(seed);
    float at = engine::Random::Range(.7f, 1.4f);
    for (int i = 1; i < 9; ++i) at += engine::Random::Range(.1f, 3.f);
    if (at < 12.f) return seed;
  }
}

TEST_F(LobbyTest, AloneTheCountdownRunsFromFifteenWhileInventedPlayersFillTheTenBubbles) {
  Ready();
  engine::Random::InitState(SeedThatFillsInTime());
  OpenLobby();
  const double opened = Now();  // the count runs from the room's making
  EXPECT_TRUE(lobby->isOpen());
  EXPECT_EQ(Countdown(), "Starting in 15");
  EXPECT_EQ(Info(), "1 / 10 PLAYERS");

  std::vector<std::string> lines{Countdown()};
  std::optional<bool> schedulingAtTen;
  ASSERT_TRUE(Until([&] {
    if (Countdown() != lines.back()) lines.push_back(Countdown());
    if (!schedulingAtTen && lobby->FilledBubbles() == 10) schedulingAtTen = lobby->IsInvoking(kFakePlayer);
    return Countdown().empty();
  }));
  EXPECT_NEAR(Now() - opened, 15.0, 2 * kFrame);
  EXPECT_EQ(lines, CountdownFrom(15));
  EXPECT_EQ(schedulingAtTen, false);
  EXPECT_EQ(lobby->numFakePlayersLobby, 9);
  EXPECT_EQ(Info(), "10 / 10 PLAYERS");
  // Each place names who took it: the player first, then nine different invented names.
  EXPECT_EQ(Name(0), "ZED");
  std::set<std::string> invented;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) invented.insert(Name(i));
    EXPECT_TRUE(MultiplayerLobbyMenu::SmallLock(Bubble(i)).node().activeInHierarchy());
    EXPECT_EQ(MultiplayerLobbyMenu::SmallLock(Bubble(i)).numText->text, "");
    EXPECT_FLOAT_EQ(MultiplayerLobbyMenu::Face(Bubble(i)).color.a, 0.f);  // the lock shows in its place
    EXPECT_FLOAT_EQ(MultiplayerLobbyMenu::EmptySeat(Bubble(i)).GetChild(1).GetComponent<engine::Image>()->color.a, 0.f);
  }
  EXPECT_EQ(invented.size(), 9u);
  EXPECT_EQ(invented.count(""), 0u);
  std::vector<float> rising;
  for (int i = 0; i < 10; ++i) rising.push_back(LobbyRules::ConnectedPitch(i));
  EXPECT_EQ(Pitches("playerConnected"), rising);

  // The send-off: the locks fly up out of the card; 2.2 s later the match is published.
  Run(2.f);
  EXPECT_GT(lobby->letsGoText->node().localScale.x, .9f);
  EXPECT_NEAR(UiSpace::CanvasPosition(MultiplayerLobbyMenu::SmallLock(Bubble(2)).node()).y,
              MultiplayerLobbyMenu::kSendOffY, 31.f);
  EXPECT_FALSE(Started());
  ASSERT_TRUE(Until([&] { return Started(); }));
  EXPECT_FALSE(Rooms().currentRoom()->isOpen);
  EXPECT_FALSE(lobby->shown());
  EXPECT_EQ(lobby->FilledBubbles(), 0);
  Run(.4f);
  EXPECT_FALSE(lobby->isOpen());
  std::vector<std::string> names;
  for (const auto& sound : Sounds())
    if (names.empty() || names.back() != sound.first) names.push_back(sound.first);
  EXPECT_EQ(names, (std::vector<std::string>{"lobbyOpen", "playerConnected", "MultiplayerLobbyGo", "gameTransition"}));
}

TEST_F(LobbyTest, ASecondPlayerTakesTheNextBubbleAndAClosedLobbyStaysStillDuringTheMatch) {
  Ready();
  auto guest = NewPeer("guest");
  OpenLobby();
  // The creator keeps the countdown's end with the room, on the room's clock.
  ASSERT_TRUE(Until([&] { return manager->LobbyEnd().has_value(); }));
  EXPECT_NEAR(*manager->LobbyEnd() - manager->ServerTime(), 15.0, 1.0);

  const std::size_t before = Pitches("playerConnected").size();
  guest->rooms->JoinRoom("ROOM_ZED");
  ASSERT_TRUE(Until([&] { return lobby->numRealPlayersLobby == 2; }));
  const int place = 1 + lobby->numFakePlayersLobby;  // after the creator and whoever was invented first
  EXPECT_TRUE(lobby->IsFilled(place));
  EXPECT_EQ(Name(place), ShownName::Of("", std::to_string(Rooms().currentRoom()->players.rbegin()->first)))
      << "a guest without a name reads as its default";
  // The places still empty show the seat's figure.
  EXPECT_FLOAT_EQ(MultiplayerLobbyMenu::EmptySeat(Bubble(9)).GetChild(1).GetComponent<engine::Image>()->color.a, 1.f);
  EXPECT_EQ(Name(9), "");
  const std::vector<float> pitches = Pitches("playerConnected");
  ASSERT_EQ(pitches.size(), before + 1);
  EXPECT_FLOAT_EQ(pitches.back(), .65f + .05f * static_cast<float>(place));
  EXPECT_GT(pitches.back(), pitches[pitches.size() - 2]);
  ASSERT_TRUE(Until([&] { return guest->rooms->inRoom(); }));
  EXPECT_EQ(guest->rooms->currentRoom()->customProperties[MultiplayerManager::kLobbyEndKey],
            *manager->LobbyEnd());

  ASSERT_TRUE(Until([&] { return Started(); }));
  Run(1.f);
  const std::size_t heard = Sounds().size();
  guest->rooms->LeaveRoom(true);
  ASSERT_TRUE(Until([&] { return Rooms().currentRoom()->playerCount() == 1; }));
  Run(1.f);
  EXPECT_EQ(Sounds().size(), heard);
  EXPECT_EQ(lobby->FilledBubbles(), 0);
  EXPECT_FALSE(lobby->isOpen());
}

TEST_F(LobbyTest, AJoinerWaitsAndTakesTheCountdownOnWhenTheCreatorLeaves) {
  // The creator's count, kept with the room, stands 6 s off or has run out during its
  // send-off; the joiner that becomes master counts on to the same moment either way.
  struct Case {
    // Seconds from the moment the host writes the end, negative when it has already passed. The
    // other two fields are the text right after the takeover and the seconds from there to the
    // send-off.
    double endsIn;
    std::string firstLine;
    double sendOffAfter;
  } cases[] = {{6.0, "Starting in 6", 6.0}, {-1.0, "", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endsIn);
    peers.clear();
    Launch();
    const std::string room = "HOSTED" + std::to_string(static_cast<int>(c.endsIn));
    // The room is there before the local player looks for one, so opening the lobby joins it
    // instead of making ROOM_ZED.
    auto host = Hosting(room, {{"randomseed", 4}});
    Ready();
    OpenLobby();
    EXPECT_EQ(manager->roomName, room);
    EXPECT_EQ(Countdown(), "Waiting for players");
    EXPECT_EQ(Info(), "2 / 10 PLAYERS");
    // The first invented player would come within 1.4 s, so 3 s is enough to show that a joiner
    // invents none.
    Run(3.f);
    EXPECT_EQ(lobby->FilledBubbles(), 2);  // the real players only
    EXPECT_EQ(Pitches("playerConnected").size(), 2u);
    EXPECT_FALSE(lobby->counting());

    host->rooms->SetRoomProperties({{MultiplayerManager::kLobbyEndKey, host->rooms->RoomTime() + c.endsIn}});
    ASSERT_TRUE(Until([&] { return manager->LobbyEnd().has_value(); }));
    // Leaving makes the local player master, and it counts on from what remains. Just under 6 s
    // rounds up to "Starting in 6", while an end already passed gives a blank text and the
    // send-off at once.
    host->rooms->LeaveRoom(true);
    ASSERT_TRUE(Until([&] { return Countdown() != "Waiting for players"; }));
    const double tookOver = Now();
    EXPECT_EQ(Countdown(), c.firstLine);
    ASSERT_TRUE(Until([&] { return Countdown().empty(); }));
    // The host's messages take some time to arrive, so the send-off may come up to a second early
    // by this measure, but no more than a frame late.
    EXPECT_GT(Now() - tookOver, c.sendOffAfter - 1.);
    EXPECT_LE(Now() - tookOver, c.sendOffAfter + kFrame);
    ASSERT_TRUE(Until([&] { return Started(); }));
  }
}

TEST_F(LobbyTest, TenRealPlayersSendTheMatchOffAtTheNextTick) {
  Launch();
  std::vector<std::unique_ptr<Peer>> others;
  for (int i = 0; i < 9; ++i) others.push_back(NewPeer("player-" + std::to_string(i)));
  Ready();
  const double opened = Now();
  OpenLobby();
  Run(2.f);  // an invented player or two first
  ASSERT_GE(lobby->numFakePlayersLobby, 1);
  for (auto& other : others) other->rooms->JoinRoom("ROOM_ZED");
  ASSERT_TRUE(Answered([&] { return lobby->numRealPlayersLobby == 10; }));
  EXPECT_EQ(lobby->count, 0);
  EXPECT_EQ(Countdown(), "Starting in 0");
  EXPECT_EQ(Info(), "10 / 10 PLAYERS");  // never more than the room holds
  const double full = Now();
  ASSERT_TRUE(Until([&] { return Countdown().empty(); }));
  EXPECT_LE(Now() - full, 1. + kFrame);
  EXPECT_LT(Now() - opened, 10.);
  ASSERT_TRUE(Until([&] { return Started(); }));
}

TEST_F(LobbyTest, ClosingStopsTheCountdownAndTheInventedPlayersAndLeavesTheRoom) {
  Ready();
  auto watcher = NewPeer("watcher");

  // With the leave button, a few seconds in.
  OpenLobby();
  watcher->rooms->JoinRoom("ROOM_ZED");
  ASSERT_TRUE(Until([&] { return lobby->numRealPlayersLobby == 2; }));
  Run(3.f);
  ExpectPressable(*engine, *input, *engine->scenes().FindNode("Lobby Leave Button"));
  Click("Lobby Leave Button");
  EXPECT_FALSE(lobby->counting());
  EXPECT_FALSE(lobby->IsInvoking(kFakePlayer));
  const std::string line = Countdown();
  const int filled = lobby->FilledBubbles();
  const std::size_t heard = Sounds().size();
  ASSERT_TRUE(Until([&] { return watcher->rooms->currentRoom()->playerCount() == 1; }));
  Run(16.f);
  EXPECT_EQ(Countdown(), line);
  EXPECT_EQ(lobby->FilledBubbles(), filled);
  EXPECT_EQ(Sounds().size(), heard);
  EXPECT_FALSE(Rooms().inRoom());
  EXPECT_FALSE(lobby->isOpen());
  EXPECT_TRUE(watcher->roomUpdates.empty() || !watcher->roomUpdates.back().contains("start"));

  // At once, before the service has answered: the room is never entered.
  watcher->rooms->LeaveRoom(true);
  popups->ShowLobby();
  lobby->Close();
  ASSERT_TRUE(Answered([&] { return Rooms().state() != engine::RoomClient::State::Joining; }));
  Run(2.f);
  EXPECT_FALSE(Rooms().inRoom());
  EXPECT_EQ(Rooms().state(), engine::RoomClient::State::Connected);
  EXPECT_EQ(lobby->FilledBubbles(), 0);
  EXPECT_FALSE(lobby->counting());
  watcher->rooms->JoinRoom("ROOM_ZED");
  ASSERT_TRUE(Until([&] { return !watcher->failures.empty() || watcher->rooms->inRoom(); }));
  EXPECT_FALSE(watcher->rooms->inRoom());
}

// A joiner waiting in a room that went with its server's restart is told so in one
// sentence, and the lobby closes instead of waiting for players who never come.
TEST_F(LobbyTest, AJoinerWhoseRoomWentWithARestartIsToldSoAndTheLobbyCloses) {
  Launch();
  auto host = Hosting("ROOM_HOST", Json{{"randomseed", 5}});
  Ready();
  OpenLobby();
  ASSERT_EQ(Rooms().currentRoom()->name, "ROOM_HOST");
  EXPECT_EQ(Countdown(), LobbyRules::kWaitingLine);
  peers.clear();
  host.reset();
  const std::uint16_t at = port;
  StopServer();
  StartServer(at);
  ASSERT_TRUE(Until([&] { return !lobby->shown() && popups->errorPopup->current(); }));
  EXPECT_EQ(*popups->errorPopup->current(), FailureSentence(Failure::MatchServerRestarted));
  EXPECT_FALSE(Rooms().inRoom());
  EXPECT_TRUE(Rooms().heldRoom().empty());
}

// Both halves are needed: the full room cannot be joined, and its name blocks creating another, so
// neither way into a match is left.
TEST_F(LobbyTest, ARoomThatCannotBeMadeShowsWhyAndClosesTheLobby) {
  Launch();
  // Another player of the same name holds the room name, and the room is full.
  auto namesake = Hosting("ROOM_ZED", Json::object(), 1);
  Ready();
  popups->ShowLobby();
  ASSERT_TRUE(Until([&] { return !lobby->shown() && popups->errorPopup->current(); }));
  EXPECT_EQ(*popups->errorPopup->current(), FailureSentence(Failure::MatchAlreadyOpen));
  EXPECT_GE(Warnings("room_exists"), 1u);  // the detail goes to the log
  EXPECT_FALSE(lobby->counting());
  // Long enough for a first invented player to appear if one were still scheduled.
  Run(3.f);
  EXPECT_FALSE(lobby->isOpen());
  EXPECT_EQ(lobby->FilledBubbles(), 0);
  EXPECT_FALSE(Rooms().inRoom());
}

TEST_F(LobbyTest, PlayAgainAfterAMatchEndsWithTheLobbyOpenInANewRoom) {
  withMaster = true;
  Ready();
  Run(1.f);
  ASSERT_FALSE(MasterManager::inGame);
  OpenLobby();
  ASSERT_TRUE(Until([&] { return MasterManager::inGame && MasterManager::isMultiplayer; }));
  ASSERT_NE(GameManager::instance, nullptr);
  EXPECT_FALSE(lobby->shown());

  master->BackToMenu(true);
  ASSERT_TRUE(Until([&] { return !MasterManager::inGame && lobby->shown(); }));
  ASSERT_TRUE(Answered([&] { return lobby->numRealPlayersLobby == 1; }));
  EXPECT_TRUE(lobby->isOpen());
  EXPECT_EQ(manager->roomName, "ROOM_ZED");
  EXPECT_FALSE(Started());  // a fresh room, not the last match's
  EXPECT_EQ(Countdown(), "Starting in 15");
  EXPECT_EQ(Info(), "1 / 10 PLAYERS");
  EXPECT_TRUE(lobby->counting());
}

// Pictures of the lobby filling up and of its send-off, over the menu, for looking at: run with
// --gtest_also_run_disabled_tests; the PNGs go to $SNAPOPEN_PREVIEW_DIR (default /tmp).
TEST_F(LobbyTest, DISABLED_WritesTheLobbyFilling) {
  const char* dir = std::getenv("SNAPOPEN_PREVIEW_DIR");
  const std::string out = dir ? dir : "/tmp";
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1280, 720}, std::pair{1080, 2400}}) {
    engine.reset();
    peers.clear();
    window.emplace(engine::WindowSettings{"lobby", w, h, true});
    Launch();
    menu->ShowMenu(true);
    auto guest = NewPeer("preview-guest");
    Ready();
    engine::Random::InitState(3);
    OpenLobby();
    guest->rooms->JoinRoom("ROOM_ZED");
    // Frame by frame: drawing every frame is slower than the network waits allow.
    Step(240);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    EXPECT_TRUE(window->SavePng(out + "/lobby-" + size + ".png"));
    for (int frame = 0; frame < 1200 && !Countdown().empty(); ++frame) Step();
    ASSERT_TRUE(Countdown().empty());
    Step(114);
    EXPECT_TRUE(window->SavePng(out + "/lobby-sendoff-" + size + ".png"));
  }
}

// The middle column leaves first at .8 s, each column further out waits .14 s more and the second
// row .5 s more, so the last bubble goes at .8 + .5 + 2 * .14 = 1.58 s. An index outside the ten
// bubbles gets 0.
TEST(LobbyRulesTest, SendOffLeavesRowByRowMiddleFirstAndResumesOnWholeSeconds) {
  const float delays[] = {1.08f, .94f, .8f, .94f, 1.08f, 1.58f, 1.44f, 1.3f, 1.44f, 1.58f};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(LobbyRules::SendOffDelay(i), delays[i]) << i;
  EXPECT_EQ(LobbyRules::SendOffDelay(10), 0.f);
  EXPECT_EQ(LobbyRules::SendOffDelay(-1), 0.f);

  // The count is the remaining time rounded up, and the first step is what is left of the running
  // second: 5.25 s shows 6 for .25 s, then counts whole seconds from 5. A whole number such as 15
  // gets a full first second, and zero or less means sending off at once.
  struct Case {
    double remaining;
    LobbyRules::Resume resume;
  } cases[] = {{15.0, {15, 1.f}}, {5.25, {6, .25f}}, {.5, {1, .5f}}, {0.0, {0, 0.f}}, {-3.0, {0, 0.f}}};
  for (const auto& c : cases) {
    const auto r = LobbyRules::ResumeAt(c.remaining);
    EXPECT_EQ(r.count, c.resume.count) << c.remaining;
    EXPECT_NEAR(r.firstStep, c.resume.firstStep, 1e-6) << c.remaining;
  }
  EXPECT_EQ(LobbyRules::PlayersLine(3), "3 / 10 PLAYERS");
}

}  // namespace
}  // namespace SnapOpen::testing
