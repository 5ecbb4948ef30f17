/*
 * Opens an SDL window or its headless equivalent, owns the renderer, and passes SDL's events to
 * the engine. The constructor takes one of two opening routes and then records which renderer came
 * out of it; Release undoes either route, including a half-finished one. Later calls go by
 * window_: with a window, frames are drawn into the frame_ texture, without one straight into
 * surface_. A frame runs BeginFrame, drawing, EndFrame, after which ReadPixels and SavePng can
 * fetch it.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <glm/common.hpp>
#include <spdlog/spdlog.h>
#include <stdexcept>
#include <string_view>

#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace {

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

}  // namespace

// The destructor does not run for a constructor that throws, so whatever was opened before the
// failure is released here and the exception passed on.
Window::Window(const WindowSettings& settings) {
  try {
    if (settings.headless)
      OpenHeadless(settings);
    else
      OpenWindow(settings);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    NameRenderer();
    const char* driver = SDL_GetCurrentVideoDriver();
    spdlog::info("drawing through {}{}", rendererName_,
                 headless_ && window_ && driver ? std::string(" on the ") + driver + " video driver" : "");
  } catch (...) {
    Release();
    throw;
  }
}

void Window::OpenHeadless(const WindowSettings& settings) {
  headless_ = true;
  headlessSize_ = {settings.width, settings.height};
  std::string why;
  // SDL's own render-driver hint, as any SDL program takes it, can ask for software.
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool softwareHinted = hint && std::string_view(hint) == "software";
  // Auto tries GL unless the hint asks for software, and carries on below if that fails. Gl
  // ignores the hint and throws rather than fall back.
  if (settings.drawPath == DrawPath::Gl || (settings.drawPath == DrawPath::Auto && !softwareHinted)) {
    if (OpenHeadlessGl(settings, why)) return;
    if (settings.drawPath == DrawPath::Gl) throw std::runtime_error("no OpenGL renderer: " + why);
    spdlog::warn("no OpenGL renderer ({}); drawing with the software renderer", why);
  }
  subsystems_ = SDL_INIT_EVENTS;
  if (SDL_InitSubSystem(subsystems_) != 0) Fail("SDL events");
  // The renderer draws into this surface, so it has to exist first and be freed after the
  // renderer.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, settings.width, settings.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) Fail("frame surface");
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) Fail("software renderer");
  // EnsureFrameTarget does nothing without a window, so the size ReadPixels relies on is set here.
  frameSize_ = headlessSize_;
}

bool Window::OpenHeadlessGl(const WindowSettings& settings, std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    why = SDL_GetError();
    return false;
  }
  // Desktop OpenGL is tried before OpenGL ES. Names are compared whole, so "opengl" does not pick
  // "opengles2"; the index found makes SDL_CreateRenderer use that very driver.
  for (const char* wanted : {"opengl", "opengles2"}) {
    int index = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
      SDL_RendererInfo info;
      if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string_view(info.name) == wanted) index = i;
    }
    if (index < 0) continue;
    window_ = SDL_CreateWindow(settings.title.c_str(), 0, 0, settings.width, settings.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window_) renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_) {
      // Recorded only on success: the failure path below quits the subsystems itself, and Release
      // must not quit them a second time.
      subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
      return true;
    }
    // The error text is taken before the window is destroyed, since later SDL calls may replace
    // it.
    why += std::string(why.empty() ? "" : "; ") + wanted + ": " + SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (why.empty()) why = "SDL has no OpenGL render driver";
  return false;
}

void Window::OpenWindow(const WindowSettings& settings) {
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
  // Without a graphics card the accelerated renderer is OpenGL on Mesa's llvmpipe.
  if (settings.drawPath != DrawPath::Software)
    renderer_ = SDL_CreateRenderer(window_, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  // Auto falls through to the software renderer when the accelerated one fails; Software arrives
  // here with renderer_ still null.
  if (!renderer_ && settings.drawPath == DrawPath::Gl) Fail("accelerated renderer");
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) Fail("renderer");
}

void Window::NameRenderer() {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // Gl here means any renderer without the software flag, not just an OpenGL one.
  drawPath_ = (info.flags & SDL_RENDERER_SOFTWARE) ? DrawPath::Software : DrawPath::Gl;
  rendererName_ = info.name ? info.name : "an unnamed renderer";
  // This view points into rendererName_, so it must not be read once the device is appended below.
  std::string_view name = rendererName_;
  if (name.rfind("opengl", 0) != 0) return;
  // The GL context is current once the renderer is made; its device names llvmpipe or the GPU.
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
    if (const unsigned char* device = get(kGlRenderer))
      rendererName_ += " (" + std::string(reinterpret_cast<const char*>(device)) + ")";
}

Window::~Window() { Release(); }

// Goes from dependents to what they depend on: destroying the renderer also frees its textures, so
// frame_ has to go before it, and the window or surface it draws to goes after. The null checks
// let it run after a partial start, and the resets make a second call harmless.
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
  if (headless_) return headlessSize_;
  glm::ivec2 size;
  SDL_GetWindowSizeInPixels(window_, &size.x, &size.y);
  return size;
}

void Window::PollEvents(Engine& engine) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, engine);
}

// Cases that return consume the event; those that break pass it on to `events` as well. Focus
// changes therefore reach both the engine and the listeners.
void Window::HandleEvent(const SDL_Event& event, Engine& engine) {
  switch (event.type) {
    case SDL_QUIT:
      quitRequested_ = true;
      return;
    case SDL_WINDOWEVENT:
      // Headless, what befalls the hidden window is no one's focus.
      if (headless_ && window_ && event.window.windowID == SDL_GetWindowID(window_)) return;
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
        // Holding the key down sends repeats, which would flip the mode back and forth; they are
        // swallowed without toggling.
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
  if (headless_ || fullscreen == fullscreen_) return;
  // The flag follows only a switch SDL accepted, so a refused one can be tried again.
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = fullscreen;
}

void Window::EnsureFrameTarget() {
  if (!window_) return;
  // A texture needs at least one pixel each way, even if the window reports a zero size.
  glm::ivec2 size = glm::max(outputSize(), glm::ivec2(1));
  if (frame_ && size == frameSize_) return;
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
  if (!frame_) Fail("frame target");
  // Stored only once the texture exists, so frameSize_ matches the target that ReadPixels reads.
  frameSize_ = size;
}

void Window::BeginFrame(Color background) {
  EnsureFrameTarget();
  if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  // Clamps, then rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.7 gives 255. The
  // background's own alpha is not used; the clear is opaque.
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  SDL_SetRenderDrawColor(renderer_, byte(background.r), byte(background.g), byte(background.b), 255);
  SDL_RenderClear(renderer_);
}

void Window::EndFrame() {
  if (headless_) {  // nothing to show: the frame stays in its target to be read back
    // SDL batches draw commands; flushing carries them out although nothing is presented.
    SDL_RenderFlush(renderer_);
    return;
  }
  // The target must be switched to the window before the copy, as frame_ cannot be both source and
  // destination. Null rectangles stretch the frame over the whole window.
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
  // Reads whatever target is current, which is why EndFrame leaves frame_ bound. The last argument
  // is the row length in bytes: 540 pixels make 2160. A failed read gives an empty Texture, which
  // SavePng reports as false.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.pixels.data(), pixels.width * 4) != 0)
    return {};
  return pixels;
}

bool Window::SavePng(const std::string& path) const {
  Texture pixels = ReadPixels();
  if (pixels.pixels.empty()) return false;
  // The surface borrows the pixel memory instead of copying it, so `pixels` must outlive it.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.pixels.data(), pixels.width, pixels.height, 32,
                                                            pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return saved;
}

}  // namespace SnapOpen::engine
