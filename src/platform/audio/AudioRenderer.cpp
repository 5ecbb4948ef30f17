/*
 * Moves voices from any thread into a list that only the rendering side touches, then mixes, drops
 * the finished ones and limits the sum.
 */
#include "platform/audio/AudioRenderer.h"

#include <algorithm>

namespace SnapOpen::engine {

AudioRenderer::AudioRenderer(int sampleRate, int channels)
    : sampleRate_(sampleRate), channels_(channels), limiter_(sampleRate) {
  voices_.reserve(64);
  taken_.reserve(64);
}

void AudioRenderer::Add(std::shared_ptr<AudioVoice> voice) {
  std::lock_guard lock(incomingMutex_);
  incoming_.push_back(std::move(voice));
}

void AudioRenderer::Render(float* out, std::size_t frames) {
  {
    std::lock_guard lock(incomingMutex_);
    // Only the swap is done under the lock, so Add holds up the audio thread as briefly as
    // possible; clearing `taken_` below keeps its capacity for reuse.
    taken_.swap(incoming_);
  }
  for (auto& voice : taken_) voices_.push_back(std::move(voice));
  taken_.clear();

  // Voices add to what is in the buffer, so it has to start at zero.
  std::fill(out, out + frames * static_cast<std::size_t>(channels_), 0.f);
  for (auto& voice : voices_) voice->MixInto(out, frames, channels_, sampleRate_);
  std::erase_if(voices_, [](const std::shared_ptr<AudioVoice>& v) { return v->finished(); });
  limiter_.Process(out, frames, channels_);
}

}  // namespace SnapOpen::engine
