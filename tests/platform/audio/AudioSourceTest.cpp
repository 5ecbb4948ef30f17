/*
 * Follows an AudioSource from Play to its end on two kinds of device. With the null device the
 * position moves on with the engine's game time, so the tests advance the engine by fixed amounts
 * and compare positions exactly enough to check pitch, looping and pausing. With a real device the
 * sound moves in real time on another thread, so that test polls with a deadline instead.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace SnapOpen::engine {
namespace {

constexpr float kFrame = 1.f / 60.f;

std::shared_ptr<const AudioClip> Tone(float seconds, int rate = 44100) {
  // A constant level, since only the length matters here: .5 s at 44100 gives 22050 samples.
  return AudioClip::Make("tone", std::vector<float>(static_cast<std::size_t>(seconds * rate), .25f), rate);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  Engine engine;
  // Disabled on purpose, which gives the null device and keeps these tests independent of sound
  // hardware and of real time.
  AudioDevice& device = engine.AddService<AudioDevice>(AudioDevice::Options{.enabled = false});
  Node& node = engine.scenes().CreateScene("audio").CreateNode("Source");
  AudioSource& source = node.AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, OnTheNullDeviceAClipStillEndsAfterItsLengthOfGameTime) {
  source.clip = Tone(.5f);
  source.Play();
  EXPECT_FALSE(device.running());
  engine.Advance(.25f, kFrame);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), .25f, .001f);

  engine.time().timeScale = 0.f;  // stopped game time holds the sound where it is
  engine.Advance(1.f, kFrame);
  EXPECT_TRUE(source.isPlaying());
  engine.time().timeScale = 1.f;

  // The two quarters add up to the clip's .5 s; the second spent at time scale 0 counts for
  // nothing.
  engine.Advance(.25f, kFrame);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PitchLoopAndStop) {
  source.clip = Tone(.5f);
  source.pitch = 2.f;
  source.Play();
  // At pitch 2 a quarter second of game time uses up the whole half-second clip.
  engine.Advance(.25f, kFrame);
  EXPECT_FALSE(source.isPlaying());

  source.pitch = 1.f;
  source.loop = true;
  source.Play();
  engine.Advance(1.2f, kFrame);
  EXPECT_TRUE(source.isPlaying());
  // 1.2 s in a .5 s loop is two full rounds and .2 s.
  EXPECT_NEAR(source.time(), .2f, .001f);

  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(source.time(), 0.f);
}

TEST(AudioSourceWithoutDeviceTest, PlaysNothing) {
  // No AudioDevice service is added, so Play finds nothing to play on.
  Engine engine;
  auto& source = engine.scenes().CreateScene("audio").CreateNode("Source").AddComponent<AudioSource>();
  source.clip = Tone(.5f);
  source.Play();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PlayWithoutAClipPlaysNothing) {
  source.Play();
  EXPECT_FALSE(source.isPlaying());
}

// A real device with its own audio thread: SDL's file-writing driver paces itself like
// a sound card, so positions move on in real time, off the game thread.
TEST(AudioDeviceTest, RealDeviceRendersOnItsOwnThreadAndEndsSources) {
  // The process id keeps test processes running side by side from writing to the same file.
  const auto file = std::filesystem::temp_directory_path() / ("snapopen-audio-" + std::to_string(::getpid()));
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    // The engine lives in its own scope so that the device is gone before the driver is switched
    // back and the file removed. SDL picks its driver from the environment when audio opens, so
    // the variables are set before this point.
    Engine engine;
    auto& device = engine.AddService<AudioDevice>(AudioDevice::Options{.bufferFrames = 512});
    if (!device.running()) GTEST_SKIP() << "no disk audio driver here";
    AudioMixer mixer;
    auto& source = engine.scenes().CreateScene("audio").CreateNode("Source").AddComponent<AudioSource>();
    source.clip = Tone(.1f);
    source.outputGroup = &mixer.master();
    source.Play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source.isPlaying() && std::chrono::steady_clock::now() < deadline) {
      engine.Step(0.f);  // no game time passes: only the device moves the sound on
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(source.isPlaying());
    // A source that ran out keeps its end position, unlike one that was stopped.
    EXPECT_NEAR(source.time(), .1f, 1e-4f);
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::filesystem::remove(file);
}

TEST(AudioDeviceTest, DummyDriverOrDisabledMeansTheNullDevice) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(AudioDevice(AudioDevice::Options{}).running());
  EXPECT_FALSE(AudioDevice(AudioDevice::Options{.enabled = false}).running());
}

}  // namespace
}  // namespace SnapOpen::engine
