/*
 * Renders short handmade clips into memory and compares the samples, from a single voice up
 * through the renderer that sums voices and the limiter that holds down the peak. Voices and
 * limiter carry state from one call to the next, so several tests render in stages and check what
 * the earlier stage left behind.
 */
#include "platform/audio/AudioVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioRenderer.h"
#include "platform/audio/Limiter.h"

namespace SnapOpen::engine {
namespace {

// Clips and output share this rate, so pitch alone decides how far a voice moves per frame, and
// one frame is a millisecond.
constexpr int kRate = 1000;

std::shared_ptr<const AudioClip> Clip(std::vector<float> samples, int channels = 1) {
  return AudioClip::Make("test", std::move(samples), kRate, channels);
}

// Renders the next frames from where the voice stands. The buffer starts at zero, so whatever the
// voice leaves alone reads as silence.
std::vector<float> Mix(AudioVoice& voice, std::size_t frames, int channels = 1) {
  std::vector<float> out(frames * static_cast<std::size_t>(channels), 0.f);
  voice.MixInto(out.data(), frames, channels, kRate);
  return out;
}

// The largest jump between neighbouring samples, which is how a click would show; 0 for fewer than
// two samples.
float MaxStep(const std::vector<float>& s) {
  float step = 0.f;
  for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  return step;
}

TEST(AudioVoiceTest, PitchResamplesWithLinearInterpolation) {
  struct Case {
    float pitch;
    std::vector<float> expected;
  };
  const auto ramp = Clip({0.f, .4f, .8f, .4f});
  // Pitch .5 reads positions 0, .5, 1 and so on; the last, 3.5, lies between .4 and the silence
  // after the clip, hence .2. Pitch 2 reads samples 0 and 2 and is then past the end.
  for (const auto& c : {Case{1.f, {0.f, .4f, .8f, .4f}}, Case{.5f, {0.f, .2f, .4f, .6f, .8f, .6f, .4f, .2f}},
                        Case{2.f, {0.f, .8f, 0.f, 0.f}}, Case{0.f, {0.f, 0.f, 0.f}}}) {
    AudioVoice voice(ramp, 1.f, c.pitch, false);
    auto out = Mix(voice, c.expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << c.pitch << " @" << i;
  }
}

TEST(AudioVoiceTest, NonLoopedVoiceEndsAfterItsLengthOverPitch) {
  AudioVoice voice(Clip(std::vector<float>(100, .5f)), 1.f, 2.f, false);
  // 49 frames at pitch 2 reach clip frame 98 of 100, so just one more frame is left to hear.
  Mix(voice, 49);
  EXPECT_FALSE(voice.finished());
  auto out = Mix(voice, 10);
  EXPECT_TRUE(voice.finished());
  EXPECT_EQ(out[0], .5f);
  EXPECT_EQ(out[1], 0.f);  // nothing after the end
  // Time counts in the clip, 100 frames at 1000 per second, although only 50 output frames were
  // heard.
  EXPECT_DOUBLE_EQ(voice.time(), 0.1);
}

TEST(AudioVoiceTest, LoopWrapsToTheStartAndInterpolatesAcrossTheSeam) {
  AudioVoice voice(Clip({0.f, .2f, .4f, .6f}), 1.f, .5f, true);
  auto out = Mix(voice, 20);
  EXPECT_FALSE(voice.finished());
  EXPECT_NEAR(out[7], .3f, 1e-6f);  // half way from the last sample back to the first
  EXPECT_NEAR(out[8], 0.f, 1e-6f);
  // Output frame 10 is clip position 5, which wraps to sample 1.
  EXPECT_NEAR(out[10], .2f, 1e-6f);
  EXPECT_NEAR(voice.time(), 2.0 / kRate, 1e-9);  // ten clip frames in, wrapped twice
}

TEST(AudioVoiceTest, MonoClipFeedsBothChannelsAndStereoKeepsItsSides) {
  AudioVoice mono(Clip({.5f, .5f}), 1.f, 1.f, false);
  EXPECT_EQ(Mix(mono, 1, 2), (std::vector<float>{.5f, .5f}));
  AudioVoice stereo(Clip({.2f, .6f, .2f, .6f}, 2), 1.f, 1.f, false);
  EXPECT_EQ(Mix(stereo, 1, 2), (std::vector<float>{.2f, .6f}));
  AudioVoice down(Clip({.2f, .6f, .2f, .6f}, 2), 1.f, 1.f, false);
  // Stereo into one channel averages the sides: (.2 + .6) / 2.
  EXPECT_NEAR(Mix(down, 1, 1)[0], .4f, 1e-6f);
}

TEST(AudioVoiceTest, GainChangesAndStopsRampInsteadOfJumping) {
  // Longer than the 3000 frames rendered below, so the voice cannot finish by running out.
  AudioVoice voice(Clip(std::vector<float>(4000, 1.f)), 1.f, 1.f, false);
  voice.Set(0.f, 1.f, false);
  auto fade = Mix(voice, 1000);
  EXPECT_LE(MaxStep(fade), 1.f / AudioVoice::kRampFrames + 1e-6f);
  EXPECT_EQ(fade.back(), 0.f);
  EXPECT_FALSE(voice.finished());  // silent is not stopped

  voice.Set(1.f, 1.f, false);
  // Brings the gain back to full, so the stop below has a whole ramp to go down.
  Mix(voice, 1000);
  voice.Stop();
  auto stop = Mix(voice, 1000);
  EXPECT_TRUE(voice.finished());
  EXPECT_LE(MaxStep(stop), 1.f / AudioVoice::kRampFrames + 1e-6f);
  EXPECT_GT(stop[AudioVoice::kRampFrames / 2], 0.f);
  EXPECT_EQ(stop[AudioVoice::kRampFrames + 1], 0.f);
}

TEST(AudioRendererTest, SumsVoicesLimitsThePeakAndDropsFinishedOnes) {
  AudioRenderer renderer(kRate, 2);
  for (int i = 0; i < 12; ++i) renderer.Add(std::make_shared<AudioVoice>(Clip(std::vector<float>(500, 1.f)), 1.f, 1.f, false));
  // Shorter than the render and negative, so it has to wrap, and it can be told apart from the
  // others by its sign.
  renderer.Add(std::make_shared<AudioVoice>(Clip(std::vector<float>(300, -1.f)), 1.f, 1.f, true));
  std::vector<float> out(2 * 1000);
  renderer.Render(out.data(), 1000);
  EXPECT_EQ(renderer.voiceCount(), 1u);  // the looped one
  // The projection only picks the element; max returns the sample with its sign, so the check
  // below takes the absolute value again.
  const float peak = std::ranges::max(out, {}, [](float s) { return std::fabs(s); });
  EXPECT_LE(std::fabs(peak), 0.95f + 1e-6f);
  // The left sample of the last frame, long after the twelve voices ended at frame 500.
  EXPECT_LT(out[2 * 999], 0.f);  // the loop goes on once the others end
}

TEST(LimiterTest, LeavesQuietSoundAloneClampsLoudOnesAndRecovers) {
  Limiter limiter(kRate, .9f, .05f);
  std::vector<float> quiet(100, .5f);
  limiter.Process(quiet.data(), quiet.size(), 1);
  EXPECT_EQ(quiet, std::vector<float>(100, .5f));

  std::vector<float> loud{3.f, -6.f, NAN, INFINITY, 2.f};
  limiter.Process(loud.data(), loud.size(), 1);
  // A NaN fails this comparison as well, so no bad sample gets through.
  for (float s : loud) EXPECT_LE(std::fabs(s), .9f + 1e-6f);
  EXPECT_EQ(loud[2], 0.f);
  EXPECT_EQ(loud[3], 0.f);

  std::vector<float> after(1000, .5f);
  limiter.Process(after.data(), after.size(), 1);
  // The gain pulled down by the loud buffer carries over into this one, so its first sample is
  // still too quiet.
  EXPECT_LT(after.front(), .5f);
  EXPECT_NEAR(after.back(), .5f, 1e-3f);
  EXPECT_LE(MaxStep(after), .01f);  // recovers smoothly, no jump
}

}  // namespace
}  // namespace SnapOpen::engine
