#include "scenes/GameScene.h"

#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/GradientQuad.h"
#include "scenes/LockBuilder.h"

namespace SnapOpen {

using engine::Color;

void BuildGameScene(engine::Scene& scene, const GameSceneSettings& settings) {
  engine::Node& cameraNode = scene.CreateNode("Lock Camera");
  auto& camera = cameraNode.AddComponent<engine::Camera>();
  camera.orthographicSize = 0.38f;
  camera.backgroundColor = Color::FromHex("#241B4A");

  // The backdrop is drawn first, behind the world; canvases go on top of the world.
  engine::Node& background = scene.CreateNode("Background");
  auto& quad = background.AddComponent<engine::GradientQuad>();
  quad.topColor = Color::FromHex("#5B3FA8");
  quad.color = Color::FromHex("#1E1640");
  quad.sortingOrder = -1000;

  engine::Node& world = scene.CreateNode("World");
  Lock& lock = BuildLock(world, LockBuildOptions{"Local Lock"});
  // A little below the centre: the hat and the pop need room above.
  lock.node().localPosition.y = -0.05f;

  engine::Node& controller = scene.CreateNode("Game Manager");
  auto& game = controller.AddComponent<GameManager>();
  game.playerLock = &lock;
  game.lockCam = &camera;
  game.gameMode = settings.mode;
  game.currentLevel = settings.level;
  game.hats = settings.hats.get();
}

}  // namespace SnapOpen
