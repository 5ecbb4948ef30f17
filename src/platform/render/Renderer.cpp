/*
 * Turns the scenes into a draw list and the list into SDL calls. Collected items append their
 * triangles in order; submission then walks the batches, setting clips, taking the opening from
 * the layer cache where it can, and converting the remaining vertices for SDL. Textures are looked
 * up on the way and marked as used, and a sweep after the frame is shown destroys those left
 * unmarked. Pictures of a subtree share the submission path but draw into a target of their own.
 */
#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/Graphic.h"
#include "platform/render/Texture.h"
#include "platform/render/Window.h"

namespace SnapOpen::engine {

namespace {

// Clamps and rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

Renderer::Renderer(Window& window) : window_(window) {}

Renderer::~Renderer() {
  // The layer cache's picture is not in this map; the cache destroys it in its own destructor,
  // after this body has run.
  for (auto& [id, uploaded] : textures_) SDL_DestroyTexture(uploaded.texture);
}

void Renderer::BuildDrawList(Engine& engine, int width, int height, DrawList& list) {
  list.Clear();
  glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  DrawItems(DrawOrder::Collect(engine.scenes(), size), size, list);
}

void Renderer::DrawItems(const std::vector<DrawItem>& items, glm::vec2 size, DrawList& list) {
  // Screen canvases reach the window's edges, so nothing of them is cut.
  for (const DrawItem& item : items) {
    // The context holds a reference to the list, so the order of the items is the order of
    // painting.
    DrawContext context{list, item.frame.toScreen, item.alpha, item.frame.rect, size};
    item.graphic->Draw(context);
  }
  list.SetClip(std::nullopt);
}

Color Renderer::BackgroundColor(Engine& engine) {
  Camera* camera = Camera::Main(engine.scenes());
  return camera ? camera->backgroundColor : Color{0.f, 0.f, 0.f, 1.f};
}

void Renderer::Render(Engine& engine) {
  glm::ivec2 size = window_.outputSize();
  BuildDrawList(engine, size.x, size.y, list_);
  lastDrawn_ = drawEveryFrame || pictureDue_;
  // A request is used up by one frame, whether or not that frame would have been drawn anyway.
  pictureDue_ = false;
  if (lastDrawn_) Present(engine);
}

void Renderer::Draw(Engine& engine) {
  RequestPicture();
  Render(engine);
}

void Renderer::Present(Engine& engine) {
  const Color background = BackgroundColor(engine);
  window_.BeginFrame(background);
  // The colour must be the one the frame was just cleared to, since the cached picture is painted
  // over it and then replaces the cleared pixels.
  Submit(list_, background);
  window_.EndFrame();
  ReleaseUnused();
}

Texture Renderer::RenderTree(const Node& root, const Camera* camera, int width, int height) {
  Texture out;
  SDL_Renderer* sdl = window_.renderer();
  if (!sdl || width <= 0 || height <= 0) return out;
  const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
  DrawList list;
  DrawItems(DrawOrder::CollectTree(root, camera, size), size, list);
  SDL_Texture* target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!target) return out;
  SDL_Texture* previous = SDL_GetRenderTarget(sdl);
  if (SDL_SetRenderTarget(sdl, target) == 0) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    // No clear colour is passed, so the layer cache keeps the window's opening. Textures marked
    // here outlast the sweep of the next presented frame and go at the following one unless drawn
    // again.
    Submit(list);
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels.data(), width * 4) != 0) out = {};
  }
  // Reached on failure as well, so later drawing goes back to the target that was set before.
  SDL_SetRenderTarget(sdl, previous);
  SDL_DestroyTexture(target);
  return out;
}

SDL_Texture* Renderer::TextureFor(std::uintptr_t id) {
  // A batch names its texture by address; it is alive while the frame is built and drawn.
  const auto& source = *reinterpret_cast<const Texture*>(id);
  // Creates an empty entry for a new address. It is marked before the checks below, so the entry
  // stays for this frame even when no texture comes of it.
  Uploaded& up = textures_[id];
  up.used = true;
  // The upload reads width × height pixels: a 64 × 32 texture needs 2048, and a shorter buffer
  // would be read past its end.
  if (source.width <= 0 || source.height <= 0 ||
      source.pixels.size() < static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
    return nullptr;
  // An SDL texture cannot be resized, so a new size needs a new one; a new version alone reuses
  // the old.
  bool fresh = !up.texture || up.width != source.width || up.height != source.height;
  if (fresh) {
    if (up.texture) SDL_DestroyTexture(up.texture);
    up.texture = SDL_CreateTexture(window_.renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, source.width,
                                   source.height);
    if (!up.texture) return nullptr;
    SDL_SetTextureBlendMode(up.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(up.texture, SDL_ScaleModeLinear);
    up.width = source.width;
    up.height = source.height;
  }
  // A new SDL texture has no pixels yet, so it is filled even if the version numbers happen to
  // agree.
  if (fresh || up.version != source.version) {
    SDL_UpdateTexture(up.texture, nullptr, source.pixels.data(), source.width * 4);
    up.version = source.version;
    ++uploads_;
  }
  return up.texture;
}

void Renderer::Submit(const DrawList& list, std::optional<Color> cachedClear) {
  SDL_Renderer* sdl = window_.renderer();
  std::optional<Rect> clipped;
  bool first = true;
  for (const DrawBatch& batch : list.batches()) {
    if (batch.vertices.empty()) continue;
    if (batch.clip != clipped) {
      clipped = batch.clip;
      SDL_Rect r;
      if (clipped) {
        // Rounds outwards so that partly covered pixels are kept: 10.4 to 20.2 becomes x 10 with
        // width 11.
        r.x = static_cast<int>(std::floor(clipped->min.x));
        r.y = static_cast<int>(std::floor(clipped->min.y));
        r.w = static_cast<int>(std::ceil(clipped->max.x)) - r.x;
        r.h = static_cast<int>(std::ceil(clipped->max.y)) - r.y;
      }
      SDL_RenderSetClipRect(sdl, clipped ? &r : nullptr);
    }
    std::size_t from = 0;
    // The flag drops at the first batch that has vertices, cached or not. A later batch must not
    // open from the picture, whose copy would cover what is already drawn. The cache calls back
    // into SubmitRange to paint itself, and its return value is where direct drawing resumes.
    if (std::exchange(first, false) && cachedClear)
      from = cache_.Open(sdl, batch, *cachedClear, window_.outputSize(),
                         [this](const DrawBatch& b, std::size_t begin, std::size_t end) { SubmitRange(b, begin, end); });
    SubmitRange(batch, from, batch.vertices.size());
  }
  // Leaves no clip behind, which the next call relies on when it starts from an empty `clipped`.
  if (clipped) SDL_RenderSetClipRect(sdl, nullptr);
}

void Renderer::SubmitRange(const DrawBatch& batch, std::size_t from, std::size_t to) {
  SDL_Texture* texture = batch.texture ? TextureFor(batch.texture) : nullptr;
  // A batch whose texture cannot be made is skipped rather than drawn as plain colour.
  if (batch.texture && !texture) return;
  // SDL's software rasteriser samples pixels at their corners, GL at their centres:
  // half a pixel over, both give the same picture.
  const float shift = window_.drawPath() == DrawPath::Software ? 0.5f : 0.f;
  // A triangle clear at all three corners leaves the picture as it is: faded screens
  // and flashes cost no fill.
  vertices_.clear();
  // Steps by whole triangles and drops an incomplete last one: with `to` at 8, those at 0 and 3
  // are taken and 6 is not.
  for (std::size_t i = from; i + 2 < to; i += 3) {
    const Vertex* corners = &batch.vertices[i];
    Uint8 alpha[3] = {Byte(corners[0].color.a), Byte(corners[1].color.a), Byte(corners[2].color.a)};
    // Tested after rounding to bytes, so an alpha of 0.001 counts as clear while 0.002 rounds to 1
    // and is drawn.
    if ((alpha[0] | alpha[1] | alpha[2]) == 0) continue;
    for (int k = 0; k < 3; ++k) {
      const Vertex& v = corners[k];
      vertices_.push_back({{v.position.x + shift, v.position.y + shift},
                           {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), alpha[k]},
                           {v.uv.x, v.uv.y}});
    }
  }
  if (vertices_.empty()) return;
  SDL_RenderGeometry(window_.renderer(), texture, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

void Renderer::ReleaseUnused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (!it->second.used) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      // Clears the mark for the next frame; a texture not looked up again before the next sweep is
      // then destroyed.
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace SnapOpen::engine
