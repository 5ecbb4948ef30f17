#include "app/GameApp.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <spdlog/spdlog.h>
#include <stdexcept>
#include <thread>

#include "app/AssetsDir.h"
#include "app/Autoplay.h"
#include "app/MasterManager.h"
#include "app/PageProbe.h"
#include "app/QuickMatch.h"
#include "app/ReplayScript.h"
#include "hats/HatDatabase.h"
#include "lock/GameManager.h"
#include "lock/Theme.h"
#include "platform/backend/AnalyticsUploader.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/BackgroundLaunch.h"
#include "platform/core/Engine.h"
#include "platform/core/MainLoop.h"
#include "platform/core/Paths.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/InputRouter.h"
#include "platform/core/Node.h"
#include "platform/render/Graphic.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/rooms/RoomClient.h"
#include "platform/tween/TweenManager.h"
#include "player/PlayerManager.h"
#include "scenes/GameScene.h"
#include "scenes/MenuScene.h"
#include "platform/audio/AudioDevice.h"
#include "services/SoundBank.h"
#include <future>

namespace SnapOpen {

namespace {

constexpr float kHeadlessFrame = 1.f / 60.f;
// A headless frame takes a fraction of its 1/60 s, so the start-up's wait for the backend
// would pass in a moment; its clock stands while the login is out, this long at most.
constexpr std::chrono::seconds kLoginHold{3};

void ConfigureLogging(const std::string& level) {
  spdlog::set_pattern("%^%l%$ %v");
  spdlog::set_level(spdlog::level::from_str(level));
  // Every line at once: a reader following the log (or a run that is killed) misses none.
  spdlog::flush_on(spdlog::level::trace);
}

std::uint32_t SeedFromClock() {
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Carries out the replay script's steps as their time comes.
class ScriptRunner {
 public:
  ScriptRunner(ReplayScript script, engine::Engine& engine, engine::InputRouter& input, engine::Window& window)
      : script_(std::move(script)), engine_(engine), input_(input), window_(window) {}

  // Returns false when a step failed (the run then stops with an error).
  bool RunDue() {
    if (waiting_ && !WaitOver()) return error_.empty();
    for (const ReplayStep& step : script_.TakeDue(engine_.time().unscaledTime - held_)) {
      switch (step.kind) {
        case ReplayStep::Kind::Tap:
          input_.InjectCanvasPointerDown({step.x, step.y});
          input_.InjectCanvasPointerUp({step.x, step.y});
          break;
        case ReplayStep::Kind::Click:
          if (!Click(step)) return false;
          break;
        case ReplayStep::Kind::Key:
          input_.InjectKey(step.argument);
          break;
        case ReplayStep::Kind::Type:
          input_.InjectText(step.argument);
          break;
        case ReplayStep::Kind::Screenshot:
          pendingShots_.push_back(step);
          break;
        case ReplayStep::Kind::Wait:
          waiting_ = step;
          waitFrom_ = engine_.time().unscaledTime;
          waitDeadline_ = std::chrono::steady_clock::now() + kLongestWait;
          break;
        case ReplayStep::Kind::Quit:
          quit_ = true;
          break;
      }
    }
    return true;
  }

  // Whether the nodes waited for are drawn now; the script's clock stood still meanwhile.
  bool WaitOver() {
    const auto nodes = engine_.scenes().FindNodes(waiting_->argument);
    const auto drawn = std::count_if(nodes.begin(), nodes.end(),
                                     [&](engine::Node* node) { return input_.ScreenPointOf(engine_, *node).has_value(); });
    if (drawn >= waiting_->count) {
      held_ += engine_.time().unscaledTime - waitFrom_;
      waiting_.reset();
      return true;
    }
    if (std::chrono::steady_clock::now() > waitDeadline_)
      error_ = "input script line " + std::to_string(waiting_->line) + ": \"" + waiting_->argument +
               "\" was not drawn within " + std::to_string(kLongestWait.count()) + " s";
    return false;
  }

  // Screenshots are taken once the frame they name has been drawn.
  bool SaveShots() {
    for (const ReplayStep& step : pendingShots_) {
      if (!window_.SavePng(step.argument)) {
        error_ = "input script line " + std::to_string(step.line) + ": cannot write " + step.argument;
        return false;
      }
    }
    pendingShots_.clear();
    return true;
  }

  bool quit() const { return quit_; }
  // A screenshot step came due: this frame's picture is wanted.
  bool picturesDue() const { return !pendingShots_.empty(); }

  // A press and release where the player would touch the node: on its drawn centre.
  bool Click(const ReplayStep& step) {
    engine::Node* node = engine_.scenes().FindNode(step.argument);
    auto point = node ? input_.ScreenPointOf(engine_, *node) : std::nullopt;
    if (!point) {
      error_ = "input script line " + std::to_string(step.line) + ": no active, drawn node named \"" +
               step.argument + "\"";
      return false;
    }
    input_.InjectPointerDown(*point);
    input_.InjectPointerUp(*point);
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  ReplayScript script_;
  engine::Engine& engine_;
  engine::InputRouter& input_;
  engine::Window& window_;
  static constexpr std::chrono::seconds kLongestWait{20};

  std::vector<ReplayStep> pendingShots_;
  std::optional<ReplayStep> waiting_;
  double waitFrom_ = 0.0;  // running time the wait began
  double held_ = 0.0;      // seconds the script has stood still, all waits together
  std::chrono::steady_clock::time_point waitDeadline_;
  bool quit_ = false;
  std::string error_;
};

}  // namespace

// Everything a run holds, on the heap: in the browser the frames go on after Run returns.
struct GameApp::Session {
  Session(GameOptions o, std::future<std::vector<SoundManager::SoundClip>> c)
      : options(std::move(o)),
        clips(std::move(c)),
        window(engine::WindowSettings{.title = "SnapOpen 2",
                                      .width = options.width,
                                      .height = options.height,
                                      .headless = options.headless,
                                      .drawPath = options.drawPath}),
        dataDir(engine::Paths::DataDir(options.dataDir)) {}

  bool Frame();
  int Finish();

  GameOptions options;
  std::future<std::vector<SoundManager::SoundClip>> clips;
  // The window outlives the engine: services hold on to it.
  engine::Window window;
  engine::Engine engine;
  std::filesystem::path dataDir;
  GameSceneSettings sceneSettings;
  engine::Renderer* renderer = nullptr;
  std::optional<ScriptRunner> runner;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool holdForLogin = false;  // headless with a backend: the clock stands while the login is out
  std::chrono::steady_clock::time_point holdUntil;
  long frame = 0;
  int status = 0;
};

int GameApp::Run() {
  ConfigureLogging(options_.logLevel);
  if (options_.headless) {
    // No display or sound device is needed; respect what the caller chose.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // The clips are synthesised while the window and services come up.
  auto clips = std::async(engine::BackgroundLaunch(), [] { return SoundBank::CreateClips(); });
  std::optional<ReplayScript> script;
  if (!options_.input.empty()) script = ReplayScript::Load(options_.input);

  engine::Random::InitState(options_.seed.value_or(SeedFromClock()));
  MasterManager::ResetFlags();

  auto session = std::make_shared<Session>(options_, std::move(clips));
  Session& s = *session;
  engine::Window& window = s.window;
  engine::Engine& engine = s.engine;
  const auto& dataDir = s.dataDir;
  engine.AddService<engine::Prefs>(dataDir / "prefs.json");
  auto& input = engine.AddService<engine::InputRouter>(&window);
  engine.AddService<engine::TweenManager>();
  engine.AddService<engine::AudioDevice>(engine::AudioDevice::Options{.enabled = !options_.headless});
  engine.AddService<engine::FontLibrary>();
  auto& renderer = engine.AddService<engine::Renderer>(window);
  s.renderer = &renderer;
  // Headless, a frame is drawn only when its picture is saved: drawing is most of a frame's cost.
  renderer.drawEveryFrame = !options_.headless || options_.drawEveryFrame;
  engine.AddServiceAs<engine::Haptics, engine::GamepadHaptics>();
  // Without a backend client every backend request fails at once and the profile plays offline.
  if (!options_.offline) {
    try {
      auto& backend =
          engine.AddService<engine::BackendClient>(engine::BackendSettings::FromCommandLine(options_.backend));
      // The room service is served by the same server, on the same port.
      auto& rooms = engine.AddService<engine::RoomClient>(engine::RoomClientSettings::ForBackend(backend.settings().url));
      rooms.ticket = [&backend] { return backend.sessionTicket(); };
    } catch (const std::invalid_argument& e) {
      spdlog::error("{}", e.what());
      return 2;
    }
  }
  // Offline too: what is played without a backend is sent by a later run that has one.
  engine.AddService<engine::AnalyticsUploader>(
      engine::AnalyticsUploader::Options{.store = dataDir / engine::AnalyticsUploader::kStoreFileName});

  GameSceneSettings& sceneSettings = s.sceneSettings;
  if (options_.mode) sceneSettings.mode = *options_.mode;
  if (options_.level) sceneSettings.level = *options_.level;
  sceneSettings.hats = HatDatabase::Load(AssetsDir());
  sceneSettings.theme = std::make_shared<const Theme>(Theme::Load(AssetsDir()));
  engine.scenes().Register(kGameSceneIndex, "Game", [sceneSettings](engine::Scene& scene) {
    BuildGameScene(scene, sceneSettings);
  });

  engine.scenes().Register(kMenuSceneIndex, "Menu", [&s](engine::Scene& scene) {
    BuildMenuScene(scene, MenuSceneSettings{s.clips.get(), s.sceneSettings.hats, s.options.mode, s.options.level,
                                            s.options.today, s.dataDir});
  });
  engine.scenes().LoadSceneAsync(kMenuSceneIndex, engine::LoadSceneMode::Additive);

  engine::Scene& tools = engine.scenes().CreateScene("Tools");
  if (options_.autoplay) {
    auto& autoplay = tools.CreateNode("Autoplay").AddComponent<Autoplay>();
    autoplay.press = [&input](double time) { input.InjectKey("Space", time); };
    // A press as a player's: only on a button on top where it is drawn.
    auto pressOnTop = [&input, &engine](const char* name) {
      engine::Node* button = engine.scenes().FindNode(name);
      if (!button || !button->activeInHierarchy()) return false;
      const auto point = input.ScreenPointOf(engine, *button);
      const engine::Graphic* hit = point ? input.Raycast(engine, *point) : nullptr;
      if (!hit || !(&hit->node() == button || hit->node().IsChildOf(*button))) return false;
      input.InjectPointerDown(*point);
      input.InjectPointerUp(*point);
      return true;
    };
    autoplay.retry = [pressOnTop] { pressOnTop("Retry Button"); };
    autoplay.dismiss = [pressOnTop] {
      // The reward event is left by its close button once a prize lock has been opened.
      for (const char* wayOut :
           {"Close Calendar Button", "Collect Button", "Reward Close Button", "Prize Lock Button"})
        if (pressOnTop(wayOut)) return true;
      return false;
    };
  }

  if (options_.quickMatch > 0) tools.CreateNode("Quick Match").AddComponent<QuickMatch>().players = options_.quickMatch;
  if (!options_.pageProbe.empty()) tools.CreateNode("Page Probe").AddComponent<PageProbe>().buttons = options_.pageProbe;

  if (script) s.runner.emplace(std::move(*script), engine, input, window);
  s.last = std::chrono::steady_clock::now();
  s.holdForLogin = options_.headless && engine.FindService<engine::BackendClient>();
  s.holdUntil = s.last + kLoginHold;
  return engine::MainLoop::Run([session] { return session->Frame(); }, [session] { return session->Finish(); });
}

bool GameApp::Session::Frame() {
  if (window.quitRequested() || (options.frames >= 0 && frame >= options.frames)) return false;
  window.PollEvents(engine);
  float dt = kHeadlessFrame;
  const bool held = holdForLogin && PlayerManager::status == ConnectionStatus::Off &&
                    std::chrono::steady_clock::now() < holdUntil;
  if (held) {
    dt = 0.f;  // the answers still come in: the frame drains them
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!options.headless) {
    auto now = std::chrono::steady_clock::now();
    dt = std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
    last = now;
  }
  if (runner && !runner->RunDue()) {
    status = 3;
    return false;
  }
  bool lastFrame = frame + 1 == options.frames || (runner && runner->quit());
  if ((runner && runner->picturesDue()) || (lastFrame && !options.screenshot.empty())) renderer->RequestPicture();
  engine.Step(dt);
  if (!held) ++frame;
  if (runner && (!runner->SaveShots() || runner->quit())) {
    status = runner->error().empty() ? 0 : 3;
    return false;
  }
  if (!options.headless && engine.targetFrameRate > 0 && engine::MainLoop::kPaced) {
    // Keep to the asked rate without spinning when vsync is off.
    auto spent = std::chrono::steady_clock::now() - last;
    auto budget = std::chrono::microseconds(1'000'000 / engine.targetFrameRate);
    if (spent < budget) SDL_Delay(static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(budget - spent).count()));
  }
  return true;
}

int GameApp::Session::Finish() {
  if (runner && !runner->error().empty()) spdlog::error("{}", runner->error());
  // A run that ended early (a failed step, a quit request) has not drawn its last frame.
  if (!options.screenshot.empty() && !renderer->lastFrameDrawn()) renderer->Draw(engine);
  if (!options.screenshot.empty() && !window.SavePng(options.screenshot)) {
    spdlog::error("cannot write the screenshot {}", options.screenshot);
    status = status ? status : 4;
  }
  return status;
}

}  // namespace SnapOpen
