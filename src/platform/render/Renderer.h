// Draws every loaded scene into the window once a frame. Building the frame's draw
// list (BuildDrawList) is a pure step with no SDL, so tests and benchmarks can measure
// it alone; Render then clears to the main camera's background colour, submits each
// batch with SDL_RenderGeometry and shows the frame. Textures are uploaded the first
// time a batch uses them and again whenever their version changes; one not drawn in a
// frame is let go. The window must outlive the renderer.
//
// Headless runs set `drawEveryFrame` false: the draw list is still built every frame,
// but it is drawn only on a frame whose picture was asked for (RequestPicture), so
// nothing the game decides can depend on whether a frame was drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/render/Color.h"
#include "platform/render/DrawList.h"
#include "platform/render/LayerCache.h"
#include "platform/render/Texture.h"

struct SDL_Texture;
struct SDL_Vertex;

namespace SnapOpen::engine {

class Camera;
class Engine;
class Node;
class Window;
struct DrawItem;

class Renderer : public EngineService {
 public:
  explicit Renderer(Window& window);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer() override;

  void Render(Engine& engine) override;
  // Builds and draws the scenes as they are now, outside the frame loop.
  void Draw(Engine& engine);

  bool drawEveryFrame = true;
  // The next frame is drawn even when not every frame is.
  void RequestPicture() { pictureDue_ = true; }
  // Whether the last frame's list reached the window: the picture there is of it.
  bool lastFrameDrawn() const { return lastDrawn_; }

  // The frame for an output of `width` × `height` pixels, into `list` (cleared first).
  static void BuildDrawList(Engine& engine, int width, int height, DrawList& list);
  // The main camera's background colour, black without a camera.
  static Color BackgroundColor(Engine& engine);

  // Draws `root`'s subtree as `camera` sees it (null: its canvases only) into a picture
  // of its own of `width` × `height` pixels (RGBA, on black), on demand and whatever
  // the window shows; empty when the renderer cannot.
  Texture RenderTree(const Node& root, const Camera* camera, int width, int height);

  const DrawList& lastFrame() const { return list_; }
  std::size_t textureUploads() const { return uploads_; }
  std::size_t layerPictures() const { return cache_.pictures(); }

 private:
  struct Uploaded {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    bool used = false;
  };

  Window& window_;
  DrawList list_;
  std::vector<SDL_Vertex> vertices_;
  std::unordered_map<std::uintptr_t, Uploaded> textures_;
  LayerCache cache_;
  std::size_t uploads_ = 0;
  bool pictureDue_ = false;
  bool lastDrawn_ = false;

  static void DrawItems(const std::vector<DrawItem>& items, glm::vec2 size, DrawList& list);
  void Present(Engine& engine);
  SDL_Texture* TextureFor(std::uintptr_t id);
  // With `cachedClear` (the colour the frame was cleared to), the unchanging opening
  // of the frame comes from the layer cache.
  void Submit(const DrawList& list, std::optional<Color> cachedClear = std::nullopt);
  void SubmitRange(const DrawBatch& batch, std::size_t from, std::size_t to);
  void ReleaseUnused();
};

}  // namespace SnapOpen::engine
