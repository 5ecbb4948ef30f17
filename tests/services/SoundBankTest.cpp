/*
 * Examines the bank's clips sample by sample, and its mixer's groups and levels, without an engine
 * or an audio device. The clips are made once and shared read-only by the tests. IsMusic splits
 * them: effects must be short and begin and end in silence, while music must be long, stereo and
 * able to loop.
 */
#include "services/SoundBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace SnapOpen {
namespace {

const std::vector<SoundManager::SoundClip>& Bank() {
  static const auto clips = SoundBank::CreateClips();
  return clips;
}

bool IsMusic(const std::string& name) { return name == "bgMenuMusic" || name == "bgGameMusic"; }

TEST(SoundBankTest, HoldsEverySoundTheGamePlaysOnce) {
  std::map<std::string, int> count;
  for (const auto& entry : Bank()) {
    ++count[entry.name];
    EXPECT_EQ(entry.clip->name(), entry.name);
  }
  for (const char* name : {"tap", "collectStar", "lose", "win", "win2", "uiClick", "bgMenuMusic", "bgGameMusic",
                           "introSound", "lobbyOpen", "playerConnected", "MultiplayerLobbyGo", "gameTransition",
                           "multiplayerPayout", "rewardOpen", "rewardOpen2"})
    EXPECT_EQ(count[name], 1) << name;
  // A sound added to the bank but not to the list above makes this count fail.
  EXPECT_EQ(count.size(), 16u);
}

TEST(SoundBankTest, ClipsAreAudibleNeverClipAndEffectsStartAndEndInSilence) {
  for (const auto& [name, clip] : Bank()) {
    const auto samples = clip->samples();
    // The search compares magnitudes but returns the sample with its sign, so .2 and −.8 give −.8;
    // hence the fabs in the checks below.
    const float peak = std::ranges::max(samples, {}, [](float s) { return std::fabs(s); });
    EXPECT_LE(std::fabs(peak), 1.f) << name;
    EXPECT_GT(std::fabs(peak), .3f) << name;
    if (IsMusic(name)) continue;
    EXPECT_LE(clip->length(), 2.5f) << name;
    EXPECT_LT(std::fabs(samples.front()), 1e-3f) << name;
    EXPECT_LT(std::fabs(samples.back()), 1e-3f) << name;
  }
}

// A loop's last frame runs into its first as smoothly as neighbours inside it do: the
// step across the loop point is no bigger than the biggest hundredth of all steps.
TEST(SoundBankTest, MusicLoopsJoinWithoutAClick) {
  for (const auto& [name, clip] : Bank()) {
    if (!IsMusic(name)) continue;
    ASSERT_EQ(clip->channels(), 2) << name;
    EXPECT_GE(clip->length(), 10.f) << name;
    const auto s = clip->samples();
    const std::size_t n = s.size();
    for (std::size_t ch = 0; ch < 2; ++ch) {
      // Samples alternate left and right, so a channel's last sample is at n − 2 + ch, and
      // neighbours in time are two apart.
      const float seam = std::fabs(s[ch] - s[n - 2 + ch]);
      std::size_t larger = 0;
      for (std::size_t i = 2 + ch; i < n; i += 2) larger += std::fabs(s[i] - s[i - 2]) >= seam;
      // Half of n is the number of frames: 800,000 samples are 400,000 frames, so 4,000 steps must
      // be as big as the seam.
      EXPECT_GE(larger, n / 2 / 100) << name << " channel " << ch << ": step " << seam;
    }
  }
}

TEST(SoundBankTest, MixerHasEffectsThenMusicUnderMasterAtTheirStartingLevels) {
  auto mixer = SoundBank::CreateMixer();
  auto groups = mixer->FindMatchingGroups("Master/");
  ASSERT_EQ(groups.size(), 2u);
  // The group constants are positions in this list, so the order of the groups matters.
  EXPECT_EQ(groups[SoundManager::kEffectsGroup]->path(), "Master/SFX");
  EXPECT_EQ(groups[SoundManager::kMusicGroup]->path(), "Master/Music");
  EXPECT_EQ(mixer->GetFloat("musicVol"), -10.f);
  EXPECT_EQ(mixer->GetFloat("sfxVol"), 0.f);
}

}  // namespace
}  // namespace SnapOpen
