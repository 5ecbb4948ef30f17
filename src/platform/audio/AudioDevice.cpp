/*
 * Drives one AudioRenderer from one of two clocks: SDL's callback while a device is open, or game
 * time in AfterUpdate while none is. BeforeUpdate handles loss, reopening and pausing first, so
 * `device_` already tells AfterUpdate whether the game thread has to render. Close waits for the
 * callback, which keeps the two from rendering at the same time.
 */
#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace {
constexpr double kMaxRetryDelay = 30.0;
constexpr std::size_t kScratchFrames = 4096;

bool DummyDriverRequested() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && std::string_view(driver) == "dummy";
}
}  // namespace

AudioDevice::AudioDevice() : AudioDevice(Options{}) {}

AudioDevice::AudioDevice(Options options)
    : options_(options), renderer_(options.sampleRate, options.channels) {
  if (!options_.enabled || DummyDriverRequested()) {
    // Turned off here, or when SDL's audio cannot start, the device is never tried again;
    // BeforeUpdate returns at once and AfterUpdate keeps time.
    options_.enabled = false;
    spdlog::debug("audio: null device");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    spdlog::warn("audio: no sound ({}); playing silently", SDL_GetError());
    options_.enabled = false;
    return;
  }
  subsystem_ = true;
  if (!Open()) {
    spdlog::warn("audio: could not open a sound device ({}); playing silently", SDL_GetError());
    // Unlike the cases above, a failed open leaves `enabled` true, so BeforeUpdate tries again
    // once unscaled time reaches 1 second.
    nextOpenAt_ = retryDelay_;
  }
}

AudioDevice::~AudioDevice() {
  // The callback uses `renderer_`, so it has to end before the members are destroyed and before
  // the subsystem is shut down.
  Close();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::Open() {
  SDL_AudioSpec want{};
  want.freq = options_.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(options_.channels);
  want.samples = static_cast<Uint16>(options_.bufferFrames);
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec got{};
  // With 0 allowed changes SDL converts to the hardware's format itself, so the callback gets the
  // float layout asked for.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (device_ == 0) return false;
  paused_ = false;
  // SDL opens devices paused; this starts the callback.
  SDL_PauseAudioDevice(device_, 0);
  spdlog::debug("audio: device open, {} Hz, {} channels, {} frames a buffer", got.freq, got.channels, got.samples);
  return true;
}

void AudioDevice::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to return
  device_ = 0;
}

void AudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto& device = *static_cast<AudioDevice*>(self);
  // In stereo a frame is 2 × 4 bytes, so 8192 bytes are 1024 frames.
  const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(device.channels()));
  device.renderer_.Render(reinterpret_cast<float*>(stream), frames);
}

void AudioDevice::BeforeUpdate(Engine& engine) {
  if (!options_.enabled) return;
  if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    spdlog::warn("audio: sound device lost; playing silently until it is back");
    Close();
    retryDelay_ = 1.0;
    nextOpenAt_ = engine.time().unscaledTime + retryDelay_;
  }
  if (device_ == 0 && engine.hasFocus() && engine.time().unscaledTime >= nextOpenAt_) {
    if (Open()) {
      spdlog::info("audio: sound device open again");
      retryDelay_ = 1.0;
    } else {
      // After a loss the waits run 1, 2, 4, 8, 16 and then 30 seconds while opening keeps failing.
      retryDelay_ = std::min(retryDelay_ * 2.0, kMaxRetryDelay);
      nextOpenAt_ = engine.time().unscaledTime + retryDelay_;
    }
  }
  // Equality means the state is wrong: paused with focus, or playing without it.
  if (device_ != 0 && paused_ == engine.hasFocus()) {
    paused_ = !engine.hasFocus();
    SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  }
}

void AudioDevice::AfterUpdate(Engine& engine) {
  if (device_ != 0) return;
  // No device: render on game time so that voices move on and finish as if heard,
  // rounding up so that a clip is over once its length of game time has passed.
  framesOwed_ += static_cast<double>(engine.time().deltaTime) * renderer_.sampleRate();
  auto frames = static_cast<std::size_t>(std::max(0.0, std::ceil(framesOwed_)));
  // May go below zero, which carries the rounding over: 736.47 frames owed render 737 and leave
  // −0.53, taken off the next update's share.
  framesOwed_ -= static_cast<double>(frames);
  scratch_.resize(kScratchFrames * static_cast<std::size_t>(renderer_.channels()));
  while (frames > 0) {
    // Bounds the scratch buffer however long the update was: 10000 frames go as 4096, 4096 and
    // 1808.
    const std::size_t chunk = std::min(frames, kScratchFrames);
    renderer_.Render(scratch_.data(), chunk);
    frames -= chunk;
  }
}

}  // namespace SnapOpen::engine
