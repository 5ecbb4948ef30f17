/*
 * Creates a new voice for each Play, shares it with the audio device and passes the current fields
 * to it every update. Stopping only lets go of this side's share; the renderer keeps the voice
 * until its ramp to silence ends, so a restarted clip briefly overlaps the old one.
 */
#include "platform/audio/AudioSource.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"

namespace SnapOpen::engine {

AudioSource::~AudioSource() { Stop(); }

float AudioSource::EffectiveGain() const {
  // Only `volume` is clamped; a group above 0 dB can still lift the result over 1.
  return std::clamp(volume, 0.f, 1.f) * (outputGroup ? outputGroup->gain() : 1.f);
}

void AudioSource::Play() {
  Stop();
  if (!clip) return;
  auto* device = Engine::current().FindService<AudioDevice>();
  if (!device) {
    spdlog::debug("audio: no audio device; {} is not played", clip->name());
    return;
  }
  voice_ = std::make_shared<AudioVoice>(clip, EffectiveGain(), pitch, loop);
  device->Play(voice_);
}

void AudioSource::Stop() {
  if (!voice_) return;
  voice_->Stop();
  voice_.reset();
}

void AudioSource::Update(float /*deltaTime*/) {
  if (voice_) voice_->Set(EffectiveGain(), pitch, loop);
}

}  // namespace SnapOpen::engine
