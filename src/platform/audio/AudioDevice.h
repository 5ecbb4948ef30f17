// The engine's sound output: an SDL audio device whose callback renders every playing
// voice, or a null device that renders on game time into nothing.
//
// The null device is used when sound is turned off (headless runs), when SDL's audio
// driver is "dummy", and whenever no device could be opened or the open one was lost;
// playback then goes on silently with positions moving on game time, so sources still
// finish when they should. A lost or missing device is reopened later, and the output
// pauses while the application is in the background.
//
//   engine.AddService<AudioDevice>(AudioDevice::Options{.enabled = !headless});
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/EngineService.h"

namespace SnapOpen::engine {

class AudioDevice : public EngineService {
 public:
  struct Options {
    bool enabled = true;  // false: always the null device
    int sampleRate = 44100;
    int channels = 2;
    int bufferFrames = 1024;
  };

  explicit AudioDevice(Options options);
  AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice() override;

  // Any thread.
  void Play(std::shared_ptr<AudioVoice> voice) { renderer_.Add(std::move(voice)); }
  // A sound device is open (it may be paused in the background).
  bool running() const { return device_ != 0; }
  int sampleRate() const { return renderer_.sampleRate(); }
  int channels() const { return renderer_.channels(); }

  void BeforeUpdate(Engine& engine) override;
  void AfterUpdate(Engine& engine) override;

 private:
  Options options_;
  AudioRenderer renderer_;
  bool subsystem_ = false;
  std::uint32_t device_ = 0;
  bool paused_ = false;
  double nextOpenAt_ = 0.0;
  double retryDelay_ = 1.0;
  double framesOwed_ = 0.0;
  std::vector<float> scratch_;

  bool Open();
  void Close();
  static void Callback(void* self, std::uint8_t* stream, int bytes);
};

}  // namespace SnapOpen::engine
