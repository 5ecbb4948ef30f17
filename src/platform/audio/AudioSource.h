// A component that plays one clip at a time: a pitch, a volume in [0, 1], a loop flag
// and the mixer group it is heard through.
//
// Play starts the clip from the beginning (stopping what played before); changes to
// the fields reach the sound on the next frame. A clip that does not loop ends by
// itself after its length divided by the pitch. Sources play through the engine's
// AudioDevice service (its null device keeps time in tests and headless runs); with no
// device registered at all, Play plays nothing.
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixerGroup.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/Component.h"

namespace SnapOpen::engine {

class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float pitch = 1.f;
  float volume = 1.f;
  bool loop = false;
  // Not owned; the group's mixer must outlive this source. Null: straight to the output.
  AudioMixerGroup* outputGroup = nullptr;

  ~AudioSource() override;

  void Play();
  void Stop();
  bool isPlaying() const { return voice_ && !voice_->finished(); }
  // Seconds into the clip; 0 when stopped.
  float time() const { return voice_ ? static_cast<float>(voice_->time()) : 0.f; }

 protected:
  void Update(float deltaTime) override;

 private:
  std::shared_ptr<AudioVoice> voice_;

  float EffectiveGain() const;
};

}  // namespace SnapOpen::engine
