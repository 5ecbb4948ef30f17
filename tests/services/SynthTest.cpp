#include "services/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "services/SynthTrack.h"

namespace SnapOpen {
namespace {

int ZeroCrossings(const std::vector<float>& s) {
  int n = 0;
  for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0.f) != (s[i] < 0.f);
  return n;
}

TEST(SynthTest, ToneHasItsPitchAndStartsAndEndsInSilence) {
  Synth synth(44100);
  const auto a4 = synth.Tone(Synth::Timbre{}, 440.f, 1.f);
  EXPECT_EQ(a4.size(), 44100u);
  EXPECT_NEAR(ZeroCrossings(a4), 880, 2);
  EXPECT_EQ(a4.front(), 0.f);
  EXPECT_EQ(a4.back(), 0.f);
  EXPECT_NEAR(Synth::Midi(81), 880.f, 1e-3f);

  // A partial the sample rate cannot carry is left out rather than folded back down.
  Synth::Timbre bright{.partials = {{1.f, 1.f}, {6.f, 1.f}}};
  EXPECT_NEAR(ZeroCrossings(synth.Tone(bright, 4000.f, 1.f)), 8000, 4);

  // A glide ends on the note: the last half second is at 440 Hz.
  const auto slide = synth.Tone(Synth::Timbre{}, 440.f, 1.f, Synth::Glide{.5f, .5f});
  EXPECT_NEAR(ZeroCrossings({slide.begin() + 22050, slide.end()}), 440, 2);
}

TEST(SynthTrackTest, LoopsWrapTheirTailsAndOneShotsGrow) {
  auto loop = SynthTrack::Loop(10, 4, 1);
  loop.Add(std::vector<float>{1, 2, 3}, 3, 1.f);
  auto clip = std::move(loop).ToClip("loop", 1.f);
  EXPECT_EQ(clip->frames(), 4u);
  EXPECT_EQ(std::vector<float>(clip->samples().begin(), clip->samples().end()),
            (std::vector<float>{2.f / 3, 1.f, 0.f, 1.f / 3}));

  auto shot = SynthTrack::OneShot(10, 2);
  shot.Add(std::vector<float>{1, 1}, 1, .5f, -1.f);  // hard left
  shot.Echo(2, .5f, 1);                               // comes back on the right
  EXPECT_EQ(shot.frames(), 5u);
  auto clipped = std::move(shot).ToClip("shot", 1.f);
  auto s = clipped->samples();
  EXPECT_NEAR(s[2], 1.f, 1e-6f);  // frame 1 left
  EXPECT_NEAR(s[3], 0.f, 1e-6f);  // frame 1 right
  EXPECT_NEAR(s[7], .5f, 1e-6f);  // frame 3 right: the echo
}

}  // namespace
}  // namespace SnapOpen
