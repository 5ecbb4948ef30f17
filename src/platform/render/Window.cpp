#include "platform/render/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <glm/common.hpp>
#include <stdexcept>

#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace {

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

}  // namespace

Window::Window(const WindowSettings& settings) {
  try {
    if (settings.headless) {
      subsystems_ = SDL_INIT_EVENTS;
      if (SDL_InitSubSystem(subsystems_) != 0) Fail("SDL events");
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, settings.width, settings.height, 32, SDL_PIXELFORMAT_RGBA32);
      if (!surface_) Fail("frame surface");
      renderer_ = SDL_CreateSoftwareRenderer(surface_);
      if (!renderer_) Fail("software renderer");
      frameSize_ = {settings.width, settings.height};
    } else {
      subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
      if (SDL_InitSubSystem(subsystems_) != 0) {
        subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;  // no gamepads, then
        if (SDL_InitSubSystem(subsystems_) != 0) Fail("SDL video");
      }
      Uint32 flags = SDL_WINDOW_RESIZABLE;
      if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                 settings.height, flags);
      if (!window_) Fail("window");
      SDL_SetWindowMinimumSize(window_, 180, 320);
      fullscreen_ = settings.fullscreen;
      renderer_ = SDL_CreateRenderer(window_, -1,
                                     SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
      if (!renderer_) Fail("renderer");
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  } catch (...) {
    Release();
    throw;
  }
}

Window::~Window() { Release(); }

void Window::Release() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (subsystems_) SDL_QuitSubSystem(subsystems_);
  frame_ = nullptr;
  renderer_ = nullptr;
  surface_ = nullptr;
  window_ = nullptr;
  subsystems_ = 0;
}

glm::ivec2 Window::outputSize() const {
  if (!window_) return frameSize_;
  glm::ivec2 size;
  SDL_GetWindowSizeInPixels(window_, &size.x, &size.y);
  return size;
}

void Window::PollEvents(Engine& engine) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, engine);
}

void Window::HandleEvent(const SDL_Event& event, Engine& engine) {
  switch (event.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          engine.SetFocus(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          engine.SetFocus(true);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      SDL_Keycode key = event.key.keysym.sym;
      bool altEnter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
      if (key == SDLK_F11 || altEnter) {
        if (!event.key.repeat) SetFullscreen(!fullscreen_);
        return;
      }
      break;
    }
    default:
      break;
  }
  events.Invoke(event);
}

void Window::SetFullscreen(bool fullscreen) {
  if (!window_ || fullscreen == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = fullscreen;
}

void Window::EnsureFrameTarget() {
  if (!window_) return;
  glm::ivec2 size = glm::max(outputSize(), glm::ivec2(1));
  if (frame_ && size == frameSize_) return;
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
  if (!frame_) Fail("frame target");
  frameSize_ = size;
}

void Window::BeginFrame(Color background) {
  EnsureFrameTarget();
  if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  SDL_SetRenderDrawColor(renderer_, byte(background.r), byte(background.g), byte(background.b), 255);
  SDL_RenderClear(renderer_);
}

void Window::EndFrame() {
  if (!frame_) {
    SDL_RenderFlush(renderer_);
    return;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  SDL_SetRenderTarget(renderer_, frame_);  // so the frame can be read back
}

Texture Window::ReadPixels() const {
  Texture pixels;
  if (window_ && !frame_) return pixels;  // nothing drawn yet
  pixels.width = frameSize_.x;
  pixels.height = frameSize_.y;
  pixels.pixels.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.pixels.data(), pixels.width * 4) != 0)
    return {};
  return pixels;
}

bool Window::SavePng(const std::string& path) const {
  Texture pixels = ReadPixels();
  if (pixels.pixels.empty()) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.pixels.data(), pixels.width, pixels.height, 32,
                                                            pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return saved;
}

}  // namespace SnapOpen::engine
