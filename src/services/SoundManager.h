// Plays every sound of the game by name. One lives on the menu scene for the whole run
// and is reached through `SoundManager::instance`.
//
// It keeps the clip table, a pool of audio sources (ten at first; it grows by one
// whenever all are busy and never shrinks) and the mixer whose two exposed volumes,
// "musicVol" and "sfxVol", switch music and effects on and off. The on/off choice is
// kept in the engine's Prefs under "musicOn" and "sfxOn" (1 on, 0 off); with a key
// absent the mixer keeps its own starting level.
//
// Sounds are routed to the mixer group at `groupNum` among those under "Master/":
// 0 for effects, 1 for music. Sources go back to the pool after the clip's length of
// game time, whatever the pitch; a looped sound stays until StopSound names it.
#pragma once

#include <optional>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace SnapOpen {

class SoundManager : public engine::Component {
 public:
  struct SoundClip {
    std::string name;
    std::shared_ptr<const engine::AudioClip> clip;
  };

  static constexpr int kEffectsGroup = 0;
  static constexpr int kMusicGroup = 1;
  static constexpr float kMusicOnDb = -10.f;
  static constexpr float kSfxOnDb = 0.f;
  static constexpr float kOffDb = -80.f;
  static constexpr int kInitialSources = 10;
  static constexpr float kStopFadeSeconds = .2f;
  static constexpr float kStopReturnSeconds = .21f;
  static constexpr float kToggleSeconds = .3f;
  static constexpr const char* kMusicParameter = "musicVol";
  static constexpr const char* kSfxParameter = "sfxVol";
  static constexpr const char* kMusicKey = "musicOn";
  static constexpr const char* kSfxKey = "sfxOn";

  // The level the stored switch asks for, or none while the switch was never stored.
  static std::optional<float> StoredMusicLevel();
  static std::optional<float> StoredSfxLevel();

  static inline SoundManager* instance = nullptr;

  // Wired by the scene before Awake.
  std::vector<SoundClip> audioClips;
  std::shared_ptr<engine::AudioMixer> mixer;

  // An unknown name logs an error and plays nothing.
  void PlaySound(std::string_view sound, int groupNum = kEffectsGroup, float pitch = 1.f, bool loop = false,
                 float volume = 1.f);
  void PlaySound(const std::shared_ptr<const engine::AudioClip>& sound, int groupNum = kEffectsGroup,
                 float pitch = 1.f, bool loop = false, float volume = 1.f);
  // Fades out and stops every playing source of that clip; an unknown name does nothing.
  void StopSound(std::string_view soundName);

  void ToggleAll(bool isOn);
  void ToggleMusic(bool isOn);
  void ToggleSFX(bool isOn);

  // Adds a source named "Audio Source<i>" under this node to the free ones.
  void CreateAudioSource(int i);
  // Gives the source back to the free ones after `t` seconds of game time; a later
  // call for the same source replaces an earlier one still waiting.
  void ReturnToPool(engine::AudioSource& source, float t);

  std::shared_ptr<const engine::AudioClip> FindClip(std::string_view name) const;
  const std::vector<engine::AudioSource*>& sourcesAvail() const { return sourcesAvail_; }
  const std::vector<engine::AudioSource*>& sourcesInUse() const { return sourcesInUse_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> clips_;
  std::vector<engine::AudioSource*> sourcesAvail_;
  std::vector<engine::AudioSource*> sourcesInUse_;
  // What is under way for a source in use: its wait to go back, and a stop's fade.
  struct Pending {
    engine::RoutineHandle wait;
    engine::Tween fade;
  };
  std::map<engine::AudioSource*, Pending> pending_;
  engine::Tween musicMove_;
  engine::Tween sfxMove_;

  engine::Routine WaitAndReturn(engine::AudioSource& source, float t);
  void Move(engine::Tween& move, const char* parameter, float db);
  void ApplyStoredLevel(const char* parameter, std::optional<float> level);
  void Store(const char* key, bool isOn);
};

}  // namespace SnapOpen
