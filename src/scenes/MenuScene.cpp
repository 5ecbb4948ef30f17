#include "scenes/MenuScene.h"

#include "platform/core/Scene.h"
#include "services/SoundBank.h"

namespace SnapOpen {

void BuildMenuScene(engine::Scene& scene, MenuSceneSettings settings) {
  engine::Node& managers = scene.CreateNode("Managers");
  auto& sound = managers.CreateChild("Sound Manager").AddComponent<SoundManager>();
  sound.audioClips = std::move(settings.clips);
  sound.mixer = SoundBank::CreateMixer();
}

}  // namespace SnapOpen
