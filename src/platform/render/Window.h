// The game's window: a resizable portrait SDL window (540 × 960 unless told otherwise)
// whose frames are drawn into an offscreen target first, so the last frame can always
// be read back or saved as PNG. Headless, nothing is shown: an OpenGL (or OpenGL ES)
// renderer on a hidden window of the offscreen driver (EGL; Mesa's llvmpipe without a
// GPU) draws into a target of the given size, and SDL's software renderer into a plain
// surface only when no GL context can be made. The log says which one draws.
//
// PollEvents drains SDL's queue once a frame: a quit request sets `quitRequested`;
// losing focus or being minimised pauses the engine (SetFocus(false)) and coming back
// resumes it; F11 and Alt+Enter toggle desktop fullscreen. Every other event is passed
// on through `events` (the input router listens there).
#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "platform/core/Event.h"
#include "platform/render/Color.h"
#include "platform/render/Texture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace SnapOpen::engine {

class Engine;

// How frames are drawn. Auto: OpenGL where it can be had, else software (headless, also
// when SDL_RENDER_DRIVER=software). Gl: an OpenGL
// (ES) renderer or, with a window, the accelerated renderer SDL picks; fails without.
enum class DrawPath { Auto, Gl, Software };

struct WindowSettings {
  std::string title = "SnapOpen";
  int width = 540;
  int height = 960;
  bool headless = false;
  bool fullscreen = false;
  DrawPath drawPath = DrawPath::Auto;
};

class Window {
 public:
  // Throws std::runtime_error when SDL cannot give a window or renderer.
  explicit Window(const WindowSettings& settings = {});
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  bool headless() const { return headless_; }
  // Gl or Software: what draws the frames.
  DrawPath drawPath() const { return drawPath_; }
  // The renderer and, for GL, the device, e.g. "opengl (llvmpipe (LLVM 15.0.6, 256 bits))".
  const std::string& rendererName() const { return rendererName_; }
  // Pixels of the frame being drawn.
  glm::ivec2 outputSize() const;
  // What the renderer draws with.
  SDL_Renderer* renderer() const { return renderer_; }

  void PollEvents(Engine& engine);
  // One event as PollEvents handles it.
  void HandleEvent(const SDL_Event& event, Engine& engine);
  Event<const SDL_Event&> events;

  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  bool fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool fullscreen);

  // A frame: cleared to `background`, drawn into by the renderer, then shown.
  void BeginFrame(Color background);
  void EndFrame();

  // The last frame's pixels (RGBA).
  Texture ReadPixels() const;
  bool SavePng(const std::string& path) const;

 private:
  SDL_Window* window_ = nullptr;    // hidden when headless
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;    // with an SDL window: the target frames are drawn into
  SDL_Surface* surface_ = nullptr;  // headless software: the pixels the renderer draws
  glm::ivec2 frameSize_{0, 0};
  glm::ivec2 headlessSize_{0, 0};
  unsigned subsystems_ = 0;
  bool headless_ = false;
  DrawPath drawPath_ = DrawPath::Software;
  std::string rendererName_;
  bool quitRequested_ = false;
  bool fullscreen_ = false;

  void OpenHeadless(const WindowSettings& settings);
  // A hidden window with an OpenGL or OpenGL ES renderer; on failure says why in `why`.
  bool OpenHeadlessGl(const WindowSettings& settings, std::string& why);
  void OpenWindow(const WindowSettings& settings);
  void NameRenderer();
  void EnsureFrameTarget();
  void Release();
};

}  // namespace SnapOpen::engine
