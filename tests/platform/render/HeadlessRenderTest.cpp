/*
 * Runs the engine against headless windows and checks the results as pixels, counters and state.
 * The drawing tests share one pattern: build nodes in a scene, call Step so the renderer draws
 * them into the window, then read the frame back and compare single pixels with a small tolerance.
 * A change to a node shows up in a picture drawn after it, so the order of edits, steps and reads
 * matters. Frame coordinates count rows down from the top, while canvas and world y point up. The
 * last test draws nothing and feeds events through SDL's queue to see how the window handles them.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/Window.h"

namespace SnapOpen::engine {
namespace {

using Rgb = std::array<int, 3>;

// Unpacks a pixel whose red sits in the lowest byte, then green, then blue; alpha is dropped. Rows
// are stored one after another, so an x beyond the width reads from the next row, and at() throws
// only once the index leaves the whole buffer.
Rgb PixelAt(const Texture& frame, int x, int y) {
  std::uint32_t p = frame.pixels.at(static_cast<std::size_t>(y * frame.width + x));
  return {static_cast<int>(p & 0xff), static_cast<int>(p >> 8 & 0xff), static_cast<int>(p >> 16 & 0xff)};
}

// Allows 4 steps of 255 on each channel, which absorbs rounding in blends and gradients; expected
// values may therefore be slightly off the exact result.
void ExpectColor(const Texture& frame, int x, int y, Rgb expected) {
  Rgb actual = PixelAt(frame, x, y);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(actual[c], expected[c], 4) << "channel " << c << " of pixel (" << x << ", " << y << ")";
}

// A 108 × 192 frame: 0.1 pixels a canvas unit, and the camera shows 100 pixels a unit.
class HeadlessRenderTest : public testing::Test {
 protected:
  // Declared before the engine because members are destroyed in reverse order: the renderer, a
  // service of the engine, is built on this window and must be gone before it is. The references
  // below likewise need the engine first.
  Window window{{.width = 108, .height = 192, .headless = true}};
  Engine engine;
  Renderer& renderer = engine.AddService<Renderer>(window);
  Scene& scene = engine.scenes().CreateScene("frame");
  Camera& camera = scene.CreateNode("Camera").AddComponent<Camera>();
  Canvas& canvas = scene.CreateNode("Canvas").AddComponent<Canvas>();

  void SetUp() override {
    // This is half the visible height: 1.92 units over 192 rows gives the 100 pixels a unit that
    // the tests below count on.
    camera.orthographicSize = 0.96f;
    camera.backgroundColor = Color::FromBytes(32, 32, 64);
  }

  Image& CornerImage(const char* name, glm::vec2 anchor, Color color) {
    Node& node = canvas.node().CreateChild(name);
    // Using one point for both anchors and the pivot sets the image flush in that corner. At 0.1
    // pixels a unit it is 30 pixels square, so anchor {0, 0} covers columns 0 to 29 and rows 162
    // to 191.
    node.rect.anchorMin = node.rect.anchorMax = node.rect.pivot = anchor;
    node.rect.sizeDelta = {300.f, 300.f};
    auto& image = node.AddComponent<Image>();
    image.color = color;
    return image;
  }
};

TEST_F(HeadlessRenderTest, DrawsWorldThenCanvasOverTheBackdrop) {
  auto& backdrop = scene.CreateNode("Backdrop").AddComponent<GradientQuad>();
  backdrop.sortingOrder = -10;
  backdrop.material = std::make_shared<Material>();
  backdrop.material->SetColor("_Color0", {0.f, 0.f, 0.f, 1.f});  // bottom
  backdrop.material->SetColor("_Color1", {0.f, 1.f, 0.f, 1.f});  // top
  auto& lock = scene.CreateNode("Lock").AddComponent<ShapeRenderer>();
  lock.shape = ShapeRenderer::Circle{0.2f};
  lock.color = {1.f, 0.f, 0.f, 1.f};
  CornerImage("Blue", {0.f, 0.f}, {0.f, 0.f, 1.f, 1.f});
  CornerImage("Faded", {1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}).node().AddComponent<CanvasGroup>().alpha = 0.5f;
  CornerImage("Hidden", {1.f, 0.f}, {1.f, 1.f, 1.f, 1.f});
  canvas.node().Find("Hidden")->SetActive(false);

  engine.Step(1.f / 60.f);
  Texture frame = window.ReadPixels();
  ASSERT_EQ(frame.width, 108);
  ASSERT_EQ(frame.height, 192);
  ExpectColor(frame, 54, 96, {255, 0, 0});      // the lock in the middle
  ExpectColor(frame, 54, 80, {255, 0, 0});      // within its 20-pixel radius
  // The centre of row 40 lies 151.5 of 192 rows above the bottom, so green is 0.789 × 255, about
  // 201.
  ExpectColor(frame, 54, 40, {0, 201, 0});      // the backdrop's blend, well above it
  ExpectColor(frame, 5, 187, {0, 0, 255});      // the image in the lower left corner
  ExpectColor(frame, 103, 187, {0, 7, 0});      // the hidden one leaves the backdrop's dark foot
  // The group's alpha of 0.5 mixes white with a green of about 249 here: red and blue come to 128,
  // green to about 252.
  ExpectColor(frame, 103, 4, {128, 253, 128});  // half a white over the backdrop's green top
  EXPECT_GT(renderer.lastFrame().triangleCount(), 0u);
}

TEST_F(HeadlessRenderTest, ClearsToTheCameraColourAndAntialiasesEdges) {
  auto& dot = scene.CreateNode("Dot").AddComponent<ShapeRenderer>();
  dot.shape = ShapeRenderer::Circle{0.3f};
  dot.color = {1.f, 1.f, 1.f, 1.f};
  engine.Step(1.f / 60.f);
  Texture frame = window.ReadPixels();
  ExpectColor(frame, 1, 1, {32, 32, 64});
  // Along a row through the dot's edge the colour steps from background to white
  // through at least one blended pixel.
  int blended = 0;
  // The circle's radius is 30 pixels and row 90 passes 5.5 pixels above its centre, so the edge
  // falls near x = 83.5, inside pixel 83. The limits 40 and 245 leave out the background's red of
  // 32 and the full 255.
  for (int x = 54; x < 108; ++x) {
    int r = PixelAt(frame, x, 90)[0];
    if (r > 40 && r < 245) ++blended;
  }
  EXPECT_GE(blended, 1);
}

// The backdrop and glow stay still while the dot moves above them. The layerPictures counter shows
// that the still part was made into a picture once, and a changed colour must appear in the very
// next frame, not after the old picture is replaced.
TEST_F(HeadlessRenderTest, AStillBackdropIsKeptAsAPictureButNeverShownStale) {
  auto& backdrop = scene.CreateNode("Backdrop").AddComponent<GradientQuad>();
  backdrop.sortingOrder = -10;
  backdrop.color = {0.f, 0.f, 0.f, 1.f};
  backdrop.topColor = {0.f, 1.f, 0.f, 1.f};
  auto& glow = scene.CreateNode("Glow").AddComponent<ShapeRenderer>();
  glow.shape = ShapeRenderer::Circle{0.4f};
  glow.color = {1.f, 1.f, 1.f, 0.5f};
  glow.sortingOrder = -5;
  auto& dot = scene.CreateNode("Dot").AddComponent<ShapeRenderer>();
  dot.shape = ShapeRenderer::Circle{0.1f};
  dot.color = {1.f, 0.f, 0.f, 1.f};

  Texture first;
  for (int frame = 0; frame < 4; ++frame) {
    dot.node().localPosition.x = -0.3f + 0.2f * static_cast<float>(frame);
    engine.Step(1.f / 60.f);
    Texture picture = window.ReadPixels();
    // The dot's centre visits x = 24, 44, 64 and 84. Rounding matters because a float position
    // just short of the exact value would be truncated to the neighbouring pixel.
    const int x = 54 + static_cast<int>(std::lround(100.f * dot.node().localPosition.x));
    ExpectColor(picture, x, 96, {255, 0, 0});
    // Must be set before the comparison below; frame 0 then matches itself and the later frames do
    // the real checking. The dot's radius is 10 pixels around row 96, so none of the sampled rows
    // touch it.
    if (frame == 0) first = picture;
    // Away from the dot the frame is the first one again, pixel for pixel.
    for (int y : {10, 40, 150, 185})
      for (int px : {2, 30, 54, 80, 105}) EXPECT_EQ(PixelAt(picture, px, y), PixelAt(first, px, y));
  }
  EXPECT_EQ(renderer.layerPictures(), 1u);

  backdrop.topColor = {0.f, 0.f, 1.f, 1.f};
  engine.Step(1.f / 60.f);
  ExpectColor(window.ReadPixels(), 2, 2, {0, 0, 253});
  engine.Step(1.f / 60.f);
  ExpectColor(window.ReadPixels(), 2, 2, {0, 0, 253});
  EXPECT_EQ(renderer.layerPictures(), 2u);
}

// The version number, not the pixel data, tells the renderer to upload again. Whoever edits the
// pixels must therefore also change the version, or the old picture stays on screen. White as the
// image colour leaves the texture's own colours untinted.
TEST_F(HeadlessRenderTest, UploadsTexturesOnceAndAgainWhenTheirVersionChanges) {
  auto texture = std::make_shared<Texture>();
  texture->width = texture->height = 2;
  texture->pixels.assign(4, 0xff00ff00u);  // opaque green
  texture->version = 1;
  Image& image = CornerImage("Picture", {0.f, 0.f}, {1.f, 1.f, 1.f, 1.f});
  image.texture = texture;

  engine.Step(1.f / 60.f);
  engine.Step(1.f / 60.f);
  EXPECT_EQ(renderer.textureUploads(), 1u);
  // The middle of the 30-pixel image in the lower left corner, well away from its edges.
  ExpectColor(window.ReadPixels(), 15, 177, {0, 255, 0});

  texture->pixels.assign(4, 0xff0000ffu);  // red, but not yet announced
  engine.Step(1.f / 60.f);
  ExpectColor(window.ReadPixels(), 15, 177, {0, 255, 0});
  texture->version = 2;
  engine.Step(1.f / 60.f);
  EXPECT_EQ(renderer.textureUploads(), 2u);
  ExpectColor(window.ReadPixels(), 15, 177, {255, 0, 0});

  image.SetEnabled(false);  // undrawn for a frame, it is let go and uploaded afresh later
  // This step is the frame in which the texture goes unused; switching the image off and on
  // without it would give the renderer no such frame to notice.
  engine.Step(1.f / 60.f);
  image.SetEnabled(true);
  engine.Step(1.f / 60.f);
  EXPECT_EQ(renderer.textureUploads(), 3u);
}

// With drawEveryFrame off, a step still builds the draw list but leaves the window's picture
// alone. RequestPicture covers one following step, as the next step after it is undrawn again, and
// Draw makes a picture at once without a step.
TEST_F(HeadlessRenderTest, OnDemandDrawsOnlyTheFramesAskedForButBuildsEveryList) {
  renderer.drawEveryFrame = false;
  Image& image = CornerImage("Blue", {0.f, 0.f}, {0.f, 0.f, 1.f, 1.f});
  engine.Step(1.f / 60.f);
  EXPECT_FALSE(renderer.lastFrameDrawn());
  EXPECT_GT(renderer.lastFrame().triangleCount(), 0u);  // the list is built all the same

  renderer.RequestPicture();
  engine.Step(1.f / 60.f);
  EXPECT_TRUE(renderer.lastFrameDrawn());
  ExpectColor(window.ReadPixels(), 5, 187, {0, 0, 255});

  image.color = {1.f, 0.f, 0.f, 1.f};  // undrawn frames leave the last picture as it was
  engine.Step(1.f / 60.f);
  EXPECT_FALSE(renderer.lastFrameDrawn());
  ExpectColor(window.ReadPixels(), 5, 187, {0, 0, 255});
  renderer.Draw(engine);  // and a picture of now can be had between frames
  ExpectColor(window.ReadPixels(), 5, 187, {255, 0, 0});
}

TEST_F(HeadlessRenderTest, SavesTheLastFrameAsPng) {
  CornerImage("Blue", {0.f, 0.f}, {0.f, 0.f, 1.f, 1.f});
  engine.Step(1.f / 60.f);
  std::string path = testing::TempDir() + "headless_frame.png";
  ASSERT_TRUE(window.SavePng(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  // RGBA32 fixes the byte order as red, green, blue, alpha on any machine, so the bytes can be
  // compared in place whatever format the PNG loaded as.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  EXPECT_EQ(rgba->w, 108);
  EXPECT_EQ(rgba->h, 192);
  auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels);
  // Rows are pitch bytes apart, which may be more than width × 4, so the row offset must use
  // pitch; each pixel within the row takes 4 bytes.
  const std::uint8_t* corner = bytes + 187 * rgba->pitch + 5 * 4;
  EXPECT_EQ((Rgb{corner[0], corner[1], corner[2]}), (Rgb{0, 0, 255}));
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
  std::remove(path.c_str());
  EXPECT_FALSE(window.SavePng("/nonexistent-dir/frame.png"));
}

// On a landscape window a screen canvas reaches the window's edges: a node anchored to
// the left edge is drawn and pressed at the window's left edge, a stretched veil covers
// it all, and a centred node keeps its place in the portrait column.
TEST(LetterboxTest, ACanvasReachesTheWindowsEdgesAndCentredNodesKeepTheColumn) {
  // The scale is 144 / 1920 = 0.075, so the 1080-unit column is 81 pixels wide with 87.5 pixels on
  // either side.
  Window window{{.width = 256, .height = 144, .headless = true}};  // the column: x 87.5 to 168.5
  Engine engine;
  engine.AddService<Renderer>(window);
  auto& input = engine.AddService<InputRouter>();
  // This router is given no window, so its size is set by hand and must equal the window's, or the
  // raycasts and the pixels would refer to different places.
  input.SetScreenSize({256.f, 144.f});
  Scene& scene = engine.scenes().CreateScene("frame");
  scene.CreateNode("Camera").AddComponent<Camera>().backgroundColor = Color::FromBytes(32, 32, 64);
  Node& root = scene.CreateNode("Canvas");
  root.AddComponent<Canvas>();
  Node& veilNode = root.CreateChild("Veil");
  // Created first, so its later siblings lie over it both when drawn and when pressed.
  veilNode.rect.Fill();
  auto& veil = veilNode.AddComponent<Image>();
  veil.color = {0.f, 0.f, 1.f, 1.f};
  veil.raycastTarget = true;
  Node& edgeNode = root.CreateChild("Left Edge");
  edgeNode.rect.anchorMin = edgeNode.rect.anchorMax = {0.f, .5f};
  edgeNode.rect.anchoredPosition = {150.f, 0.f};  // pixels 0 to 22.5
  edgeNode.rect.sizeDelta = {300.f, 300.f};
  auto& edge = edgeNode.AddComponent<Image>();
  edge.color = {1.f, 0.f, 0.f, 1.f};
  edge.raycastTarget = true;
  Node& middleNode = root.CreateChild("Middle");
  middleNode.rect.sizeDelta = {300.f, 300.f};  // pixels 116.75 to 139.25
  auto& middle = middleNode.AddComponent<Image>();
  middle.color = {0.f, 1.f, 0.f, 1.f};
  middle.raycastTarget = true;
  engine.Step(1.f / 60.f);

  Texture frame = window.ReadPixels();
  ExpectColor(frame, 11, 72, {255, 0, 0});
  EXPECT_EQ(input.Raycast(engine, {11.f, 72.f}), &edge);
  ExpectColor(frame, 128, 72, {0, 255, 0});
  EXPECT_EQ(input.Raycast(engine, {128.f, 72.f}), &middle);
  // Column 250 is far to the right of the portrait column, so blue here proves the veil stretches
  // to the window's edge.
  ExpectColor(frame, 250, 140, {0, 0, 255});
  EXPECT_EQ(input.Raycast(engine, {250.f, 140.f}), &veil);
}

TEST(WindowTest, FocusQuitAndFullscreenKeysAreHandledAndTheRestPassedOn) {
  Window window({.width = 54, .height = 96, .headless = true});
  Engine engine;
  EXPECT_EQ(window.outputSize(), glm::ivec2(54, 96));
  int passedOn = 0;
  window.events.AddListener([&](const SDL_Event&) { ++passedOn; });

  // SDL copies the event into its queue, so the local may go out of scope before PollEvents reads
  // it.
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  auto windowEvent = [&](Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    push(e);
  };
  auto key = [&](SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    push(e);
  };

  // The queue belongs to the whole process, and events left by opening this window or by earlier
  // tests would upset the count in passedOn.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  window.PollEvents(engine);
  EXPECT_FALSE(engine.hasFocus());
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window.PollEvents(engine);
  EXPECT_TRUE(engine.hasFocus());
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  window.PollEvents(engine);
  EXPECT_FALSE(engine.hasFocus());
  // Focus events are acted on and still reach the listeners, unlike the two fullscreen keys below,
  // which are swallowed.
  EXPECT_EQ(passedOn, 3);

  key(SDLK_F11);
  key(SDLK_RETURN, KMOD_LALT);
  window.PollEvents(engine);
  EXPECT_EQ(passedOn, 3);  // both taken by the window itself
  // Without Alt, Return is an ordinary key and must get through to the listeners.
  key(SDLK_RETURN);
  window.PollEvents(engine);
  EXPECT_EQ(passedOn, 4);

  EXPECT_FALSE(window.quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  window.PollEvents(engine);
  EXPECT_TRUE(window.quitRequested());
}

}  // namespace
}  // namespace SnapOpen::engine
