/*
 * Lays out the picture that a share captures and connects it to the component that takes it. A
 * separate root holds the camera, a gradient backdrop, two lock holders and a canvas with frame
 * and captions, and ShareScreen receives pointers to the parts that change from share to share.
 * SocialManager is created under the managers node and gets the root, the camera and the screen.
 * The root is switched off once everything is in place.
 */
#include "scenes/ShareScreenBuilder.h"

#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "scenes/LockBuilder.h"
#include "scenes/UiBuilder.h"
#include "scenes/UiPalette.h"
#include "services/ShareScreen.h"
#include "services/SocialManager.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;

namespace {

using ui::kWhite;
using ui::kInk;
// The camera therefore sees 1.24 world units from top to bottom.
constexpr float kCameraSize = 0.62f;  // world units above and below the centre
constexpr float kLockScale = 1.f;
constexpr float kLockY = -0.14f;  // below the level or placing line

// Makes an empty white caption; the soft shadow keeps it readable over the lighter parts of the
// backdrop.
engine::Text& Caption(Node& node, float size) {
  auto& text = ui::Label(node, "", size, kWhite);
  text.verticalAlignment = engine::VerticalAlignment::Middle;
  text.shadow.enabled = true;
  text.shadow.color = Color{0.f, 0.f, 0.f, 0.35f};
  return text;
}

// Position and scale sit on the holder, so a lock placed under it later inherits them and needs no
// layout of its own.
Node& LockHolder(Node& root, const char* name) {
  Node& holder = root.CreateChild(name);
  holder.localPosition = {0.f, kLockY, 0.f};
  holder.localScale = glm::vec3(kLockScale);
  // A first child that every share replaces.
  holder.CreateChild("Placeholder");
  return holder;
}

}  // namespace

SocialManager& BuildShareScreen(engine::Scene& scene, Node& managers, const std::filesystem::path& dataDir,
                                const std::string& storeLink) {
  Node& root = scene.CreateNode("Share Screen");
  auto& screen = root.AddComponent<ShareScreen>();

  Node& cameraNode = root.CreateChild("Share Camera");
  auto& camera = cameraNode.AddComponent<engine::Camera>();
  camera.orthographicSize = kCameraSize;

  auto& backdrop = root.AddComponent<engine::GradientQuad>();
  // Far below the default order, so the gradient stays behind the locks.
  backdrop.sortingOrder = -100;
  screen.backgroundImage = &backdrop;
  screen.defaultGradient = {Color::FromHex("#3B2A8C"), Color::FromHex("#FF6FA5")};

  // Both holders have the same position and scale, so showing the two at once would draw one lock
  // through the other.
  screen.spLock = &LockHolder(root, "Single Player Lock");
  screen.mpLock = &LockHolder(root, "Multiplayer Lock");

  Node& canvasNode = root.CreateChild("Share Canvas");
  canvasNode.AddComponent<engine::Canvas>();

  // The frame over the picture: a soft card edge whose colour tells the variant.
  Node& overlay = ui::Node(canvasNode, "Overlay", ui::kCentre, {0.f, 0.f}, {1000.f, 1840.f});
  // At 1000 by 1840 the frame leaves a margin of 40 on each side of the 1080 by 1920 canvas.
  screen.overlayImage = &ui::Panel(overlay, kWhite, 60.f);
  Node& inner = ui::Node(overlay, "Inner", ui::kCentre, {0.f, 0.f}, {960.f, 1800.f});
  ui::Panel(inner, Color{1.f, 1.f, 1.f, 0.f}, 44.f);
  // One tint for each variant, picked by position, so the order matters. Alpha stays between 0.12
  // and 0.16 to let the picture show through.
  screen.bgSprites = {Color{1.f, 0.85f, 0.3f, 0.16f}, Color{1.f, 1.f, 1.f, 0.12f}, Color{0.35f, 0.9f, 1.f, 0.16f}};

  Node& title = ui::Node(canvasNode, "Title", ui::kTop, {0.f, -170.f}, {1000.f, 160.f});
  auto& titleText = Caption(title, 120.f);
  titleText.text = "SnapOpen 2";

  // The level and placing captions fill the same box and differ in font size, so one of them has
  // to be hidden or empty in any picture.
  screen.spText = &Caption(ui::Node(canvasNode, "Level Text", ui::kTop, {0.f, -420.f}, {1000.f, 280.f}), 110.f);
  screen.mpText = &Caption(ui::Node(canvasNode, "Placing Text", ui::kTop, {0.f, -420.f}, {1000.f, 280.f}), 200.f);

  // The hat's icon stands where the lock would (a canvas node scaled for icons).
  Node& hat = ui::Node(canvasNode, "Hat Unlock", ui::kCentre, {0.f, 40.f}, {600.f, 600.f});
  // Icons are modelled in small world units, and this brings them to canvas units: a part 0.1 wide
  // becomes 260.
  hat.localScale = glm::vec3(2600.f);
  screen.hatUnlock = &hat;

  Node& description = ui::Node(canvasNode, "Description", ui::kBottom, {0.f, 300.f}, {1000.f, 360.f});
  screen.descriptionText = &Caption(description, 70.f);

  // Kept outside the share root, because that root is inactive and would make this component
  // inactive with it.
  auto& social = managers.CreateChild("Social Manager").AddComponent<SocialManager>();
  social.shareScreen = &screen;
  social.parentObj = &root;
  social.renderCam = &camera;
  social.dataDir = dataDir;
  social.storeLink = storeLink;
  root.SetActive(false);
  return social;
}

}  // namespace SnapOpen
