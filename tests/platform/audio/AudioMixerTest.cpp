/*
 * Checks the mixer's group tree, addressed by slash-separated paths, and the volumes that flow
 * down it. A volume is set in decibels, either on a group or through an exposed name, and the
 * tests read the result as the linear gain of a group further down.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SnapOpen::engine {
namespace {

// Keeps the order of the groups, so comparing the strings checks the listing order too.
std::vector<std::string> Paths(const std::vector<AudioMixerGroup*>& groups) {
  std::vector<std::string> paths;
  for (auto* g : groups) paths.push_back(g->path());
  return paths;
}

TEST(AudioMixerTest, MatchingGroupsComeInHierarchyOrder) {
  AudioMixer mixer;
  auto& sfx = mixer.AddGroup("SFX", mixer.master());
  mixer.AddGroup("Music", mixer.master());
  mixer.AddGroup("UI", sfx);  // added last, listed right after its parent

  EXPECT_EQ(Paths(mixer.FindMatchingGroups("Master/")),
            (std::vector<std::string>{"Master/SFX", "Master/SFX/UI", "Master/Music"}));
  // Without the trailing slash the master group itself matches as well.
  EXPECT_EQ(Paths(mixer.FindMatchingGroups("Master")).front(), "Master");
  EXPECT_TRUE(mixer.FindMatchingGroups("Other/").empty());
  EXPECT_EQ(mixer.FindGroup("Master/SFX/UI")->parent(), &sfx);
  EXPECT_THROW(mixer.AddGroup("SFX", mixer.master()), std::invalid_argument);
  EXPECT_THROW(mixer.AddGroup("a/b", mixer.master()), std::invalid_argument);
}

TEST(AudioMixerTest, ExposedVolumesDriveTheirGroupAndEverythingBelow) {
  AudioMixer mixer;
  auto& music = mixer.AddGroup("Music", mixer.master());
  auto& layer = mixer.AddGroup("Layer", music);
  mixer.ExposeVolume("musicVol", music);

  EXPECT_TRUE(mixer.SetFloat("musicVol", -20.f));
  EXPECT_EQ(mixer.GetFloat("musicVol"), -20.f);
  // The layer's own volume is untouched; it gets 10^(-20/20) = 0.1 from its parent. Master's -6 dB
  // then multiplies in, for about 0.05.
  EXPECT_NEAR(layer.gain(), 0.1f, 1e-6f);
  mixer.master().SetVolumeDb(-6.f);
  EXPECT_NEAR(layer.gain(), 0.1f * std::pow(10.f, -6.f / 20.f), 1e-6f);

  EXPECT_TRUE(mixer.SetFloat("musicVol", AudioMixerGroup::kSilentDb));
  // Exactly zero, not just a very small gain.
  EXPECT_EQ(layer.gain(), 0.f);

  EXPECT_FALSE(mixer.SetFloat("sfxVol", 0.f));
  EXPECT_FALSE(mixer.GetFloat("sfxVol").has_value());
  EXPECT_EQ(mixer.GetFloat("musicVol"), AudioMixerGroup::kSilentDb);
}

TEST(AudioMixerTest, DecibelsToGain) {
  struct Case { float db, gain; };
  // 6.0206 dB is 10^0.30103, about 2. A NaN result would fail EXPECT_NEAR, so the NAN case has to
  // come out as silence.
  for (auto [db, gain] : {Case{0.f, 1.f}, Case{-20.f, 0.1f}, Case{6.0206f, 2.f}, Case{-80.f, 0.f},
                          Case{-200.f, 0.f}, Case{NAN, 0.f}})
    EXPECT_NEAR(AudioMixerGroup::DecibelsToGain(db), gain, 1e-4f) << db;
}

}  // namespace
}  // namespace SnapOpen::engine
