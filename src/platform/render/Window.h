// The game's window: a resizable portrait SDL window (540 × 960 unless told otherwise)
// whose frames are drawn into an offscreen target first, so the last frame can always
// be read back or saved as PNG. Headless, there is no window at all: the software
// renderer draws into a target of the given size.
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

struct WindowSettings {
  std::string title = "SnapOpen";
  int width = 540;
  int height = 960;
  bool headless = false;
  bool fullscreen = false;
};

class Window {
 public:
  // Throws std::runtime_error when SDL cannot give a window or renderer.
  explicit Window(const WindowSettings& settings = {});
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  bool headless() const { return window_ == nullptr; }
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
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;    // with a window: the target frames are drawn into
  SDL_Surface* surface_ = nullptr;  // headless: the pixels the software renderer draws
  glm::ivec2 frameSize_{0, 0};
  unsigned subsystems_ = 0;
  bool quitRequested_ = false;
  bool fullscreen_ = false;

  void EnsureFrameTarget();
  void Release();
};

}  // namespace SnapOpen::engine
