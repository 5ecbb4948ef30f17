#include "scenes/GameScene.h"

#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Canvas.h"
#include "platform/render/GradientQuad.h"
#include "scenes/LockBuilder.h"

namespace SnapOpen {

using engine::Color;

void BuildGameScene(engine::Scene& scene, const GameSceneSettings& settings) {
  engine::Node& cameraNode = scene.CreateNode("Lock Camera");
  auto& camera = cameraNode.AddComponent<engine::Camera>();
  camera.orthographicSize = 0.38f;
  camera.backgroundColor = Color::FromHex("#241B4A");

  engine::Node& background = scene.CreateNode("Background Canvas");
  auto& canvas = background.AddComponent<engine::Canvas>();
  canvas.sortOrder = -100;
  engine::Node& gradient = background.CreateChild("Gradient");
  gradient.rect.Fill();
  auto& quad = gradient.AddComponent<engine::GradientQuad>();
  quad.topColor = Color::FromHex("#5B3FA8");
  quad.color = Color::FromHex("#1E1640");

  engine::Node& world = scene.CreateNode("World");
  Lock& lock = BuildLock(world, LockBuildOptions{"Local Lock"});

  engine::Node& controller = scene.CreateNode("Game Manager");
  auto& game = controller.AddComponent<GameManager>();
  game.playerLock = &lock;
  game.lockCam = &camera;
  game.gameMode = settings.mode;
  game.currentLevel = settings.level;
}

}  // namespace SnapOpen
