/*
 * Puts the game scene together and wires its parts: the other builders make the background, lock,
 * screens, reward event, match and hat reveal, and this code sets the pointers between them. Order
 * matters, because the match and the reveal need the lock and the screens to exist already.
 * `settings.theme` must not be null, as it is dereferenced at once.
 */
#include "scenes/GameScene.h"

#include "lock/GameManager.h"
#include "lock/Lock.h"
#include "multiplayer/MultiplayerMatch.h"
#include "platform/core/Scene.h"
#include "lock/ExtraEffectsCanvas.h"
#include "platform/render/Camera.h"
#include "platform/render/CanvasGroup.h"
#include "lock/InGameUI.h"
#include "lock/Theme.h"
#include "scenes/BackgroundBuilder.h"
#include "scenes/InGameUIBuilder.h"
#include "hats/HatPopUp.h"
#include "lock/BuyHatPrompt.h"
#include "scenes/HatScreensBuilder.h"
#include "scenes/LockBuilder.h"
#include "scenes/MatchBuilder.h"
#include "scenes/MultiplayerUIBuilder.h"
#include "scenes/RewardEventBuilder.h"

namespace SnapOpen {

using engine::Color;

void BuildGameScene(engine::Scene& scene, const GameSceneSettings& settings) {
  engine::Node& cameraNode = scene.CreateNode("Lock Camera");
  auto& camera = cameraNode.AddComponent<engine::Camera>();
  camera.orthographicSize = GameManager::kOrthographicSize;
  camera.backgroundColor = Color::FromHex("#241B4A");

  // Below the centre: the hat and the pop need room above, the title above them.
  constexpr float kLockY = -0.09f;
  constexpr float kLockScale = 0.8f;
  // The rays need the face's centre in world units, so the lock's offset and the scaled height of
  // its face are added up before the lock itself exists.
  BackgroundParts background = BuildBackground(scene, *settings.theme, {0.f, kLockY + kLockScale * kFaceCentreY});

  // The lock's own scale is animated (a pop on arrival), so the size is set one level up.
  engine::Node& world = scene.CreateNode("World");
  world.localScale = glm::vec3(kLockScale);
  Lock& lock = BuildLock(world, LockBuildOptions{"Local Lock"});
  // The parent scales positions too, so the offset is divided first: -0.09 / 0.8 = -0.1125, which
  // the parent brings back to -0.09.
  lock.node().localPosition.y = kLockY / kLockScale;
  InGameUIParts screens = BuildInGameUI(scene, *settings.theme, settings.hats.get());
  screens.ui.nineLockRewardManager = &BuildRewardEvent(scene, screens.ui);
  background.effects.gameCanvas = screens.ui.node().GetComponent<engine::CanvasGroup>();

  engine::Node& controller = scene.CreateNode("Game Manager");
  auto& game = controller.AddComponent<GameManager>();
  game.playerLock = &lock;
  game.lockCam = &camera;
  game.gameMode = settings.mode;
  game.currentLevel = settings.level;
  // A plain pointer: this component does not share ownership, so the catalogue has to outlive it.
  game.hats = settings.hats.get();
  game.gameUI = &screens.ui;
  game.buyHatPopUp = &screens.buyHatPopUp;
  MultiplayerMatch& match = BuildMatch(scene, lock, screens.ui, settings.hats.get());
  game.multiplayerMatch = &match;
  HatRevealParts reveal = BuildHatReveal(scene, false, lock.animator);
  reveal.popUp.buyHatPopUp = &screens.buyHatPopUp.node();
  screens.ui.popUpLock = &reveal.popUp.node();
  match.ui = &BuildMultiplayerUI(scene);
}

}  // namespace SnapOpen
