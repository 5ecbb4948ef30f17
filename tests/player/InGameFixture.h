// The real backend and the profile (PlayerFixture) with the game scene built beside the
// profile, as a game started from the menu has it; the flags of the run are reset after.
#pragma once

#include <memory>

#include "app/AssetsDir.h"
#include "app/MasterManager.h"
#include "lock/Theme.h"
#include "player/PlayerFixture.h"
#include "scenes/GameScene.h"

namespace SnapOpen::testing {

class InGameFixture : public PlayerFixture {
 protected:
  // What a test adds to the scene before the game is built in it.
  virtual void AddBeforeGame(engine::Scene&) {}

  void BuildScene(engine::Scene& scene) override {
    AddBeforeGame(scene);
    GameSceneSettings settings;
    settings.hats = hats;
    settings.theme = std::make_shared<const Theme>(Theme::Load(AssetsDir()));
    BuildGameScene(scene, settings);
  }
  void TearDown() override {
    MasterManager::ResetFlags();
    PlayerFixture::TearDown();
  }
};

}  // namespace SnapOpen::testing
