/*
 * Drives the sound manager's pool of sources and its music and effects switches, frame by frame
 * with the audio device disabled. A play moves a source from the available list to the one in use,
 * and a wait in game time or a fade brings it back, so tests advance a known time and then look at
 * both lists. Start() replaces the engine but keeps the preferences file, which is how a switch
 * outlasts a restart. The mixer is made as the scene loads, so a test changes makeMixer before
 * calling Start().
 */
#include "services/SoundManager.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <set>
#include <sstream>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"
#include "platform/core/Scene.h"
#include "platform/core/TempDir.h"
#include "platform/tween/TweenManager.h"
#include "services/SoundBank.h"

namespace SnapOpen {
namespace {

using engine::AudioSource;
using engine::Engine;

constexpr float kFrame = 1.f / 60.f;

// A constant signal at 1000 samples a second, so .5 s is 500 samples and the length is exact.
std::shared_ptr<const engine::AudioClip> Clip(const char* name, float seconds) {
  return engine::AudioClip::Make(name, std::vector<float>(static_cast<std::size_t>(seconds * 1000), .1f), 1000);
}

// The menu scene's sound manager on a fresh engine with the null audio device; a
// restart is a new engine over the same data folder.
class SoundManagerTest : public ::testing::Test {
 protected:
  engine::testing::TempDir dir;
  // Called at each scene load, so every restart gets a fresh mixer without the levels of the last
  // one.
  std::function<std::shared_ptr<engine::AudioMixer>()> makeMixer = [] { return SoundBank::CreateMixer(); };
  std::unique_ptr<Engine> engine;

  void SetUp() override { Start(); }

  void Start() {
    // Destroyed before the new engine is made, so that two engines never share the preferences
    // file and the static instance.
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->AddService<engine::Prefs>(dir / "prefs.json");
    engine->AddService<engine::TweenManager>();
    engine->AddService<engine::AudioDevice>(engine::AudioDevice::Options{.enabled = false});
    engine->scenes().Register(0, "Menu", [this](engine::Scene& scene) {
      auto& manager = scene.CreateNode("Sound Manager").AddComponent<SoundManager>();
      manager.audioClips = {{"tap", Clip("tap", .5f)}, {"lose", Clip("lose", .5f)},
                            {"bgMenuMusic", Clip("bgMenuMusic", 1.f)}};
      manager.mixer = makeMixer();
    });
    engine->scenes().LoadSceneAsync(0);
    engine->Step(kFrame);
    ASSERT_NE(SoundManager::instance, nullptr);
  }

  SoundManager& sound() { return *SoundManager::instance; }
  float Level(const char* parameter) { return sound().mixer->GetFloat(parameter).value(); }
  engine::Prefs& prefs() { return engine->Service<engine::Prefs>(); }
  // A source dropped from both lists, or held in both, changes this sum.
  std::size_t PoolSize() { return sound().sourcesAvail().size() + sound().sourcesInUse().size(); }
  // Looks at both lists, because a slowed source can still be playing after it has gone back to
  // the pool.
  std::size_t Playing() {
    std::size_t n = 0;
    for (auto* s : sound().sourcesInUse()) n += s->isPlaying();
    for (auto* s : sound().sourcesAvail()) n += s->isPlaying();
    return n;
  }
};

TEST_F(SoundManagerTest, PoolGrowsByOneWhenAllAreBusyAndKeepsWhatItGrew) {
  EXPECT_EQ(sound().sourcesAvail().size(), 10u);
  EXPECT_EQ(sound().node().GetChild(9).name(), "Audio Source9");

  // Ten sources serve the first ten plays and the eleventh has to create one.
  for (int i = 0; i < 11; ++i) sound().PlaySound("tap");
  EXPECT_TRUE(sound().sourcesAvail().empty());
  EXPECT_EQ(sound().sourcesInUse().size(), 11u);
  EXPECT_EQ(sound().node().childCount(), 11u);
  EXPECT_EQ(sound().node().GetChild(10).name(), "Audio Source0");  // grown as number 0
  EXPECT_EQ(Playing(), 11u);

  engine->time().timeScale = 0.f;  // waits count game time: nothing comes back
  engine->Advance(1.f, kFrame);
  EXPECT_EQ(sound().sourcesInUse().size(), 11u);
  engine->time().timeScale = 1.f;

  // The frozen second used up none of the .5 s waits, so they run out here.
  engine->Advance(.5f, kFrame);
  EXPECT_EQ(sound().sourcesAvail().size(), 11u);
  EXPECT_TRUE(sound().sourcesInUse().empty());
  EXPECT_EQ(Playing(), 0u);

  // The same load again must find the grown source in the pool and not add a twelfth.
  for (int i = 0; i < 11; ++i) sound().PlaySound("tap");
  engine->Advance(.6f, kFrame);
  EXPECT_EQ(PoolSize(), 11u);
  EXPECT_EQ(sound().node().childCount(), 11u);
}

TEST_F(SoundManagerTest, RoutesByGroupAndReturnsAfterTheClipsOwnLengthWhateverThePitch) {
  sound().PlaySound("bgMenuMusic", SoundManager::kMusicGroup, 1.f, true);
  // At a quarter speed the .5 s clip needs 2 s to play, but its source is due back after .5 s.
  sound().PlaySound("tap", SoundManager::kEffectsGroup, .25f, false, .5f);
  // These refer to the sources themselves and not to places in the list, so they stay good when a
  // source changes lists.
  AudioSource& music = *sound().sourcesInUse()[0];
  AudioSource& tap = *sound().sourcesInUse()[1];
  EXPECT_EQ(music.outputGroup->path(), "Master/Music");
  EXPECT_EQ(tap.outputGroup->path(), "Master/SFX");
  EXPECT_EQ(tap.pitch, .25f);
  EXPECT_EQ(tap.volume, .5f);

  engine->Advance(.55f, kFrame);
  EXPECT_EQ(sound().sourcesInUse(), std::vector<AudioSource*>{&music});  // looped: stays
  EXPECT_TRUE(tap.isPlaying());  // at a quarter speed it is not over, but back in the pool
  EXPECT_EQ(sound().sourcesAvail().back(), &tap);

  sound().PlaySound("tap", 2);  // no third group under Master
  EXPECT_EQ(sound().sourcesInUse().size(), 1u);
}

TEST_F(SoundManagerTest, UnknownNameLogsAndChangesNothing) {
  std::ostringstream log;
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::ostream_sink_st>(log)));
  sound().PlaySound("fanfare");
  sound().StopSound("fanfare");
  // Put back before the checks, since the test logger writes to a local stream that ends with this
  // test.
  spdlog::set_default_logger(previous);

  EXPECT_NE(log.str().find("Sound fanfare does not exist!"), std::string::npos) << log.str();
  EXPECT_EQ(sound().sourcesAvail().size(), 10u);
  EXPECT_TRUE(sound().sourcesInUse().empty());
  EXPECT_EQ(Playing(), 0u);
}

TEST_F(SoundManagerTest, StopSoundFadesALoopOutAndReturnsItsSourceOnce) {
  sound().PlaySound("bgMenuMusic", SoundManager::kMusicGroup, 1.f, true);
  AudioSource& music = *sound().sourcesInUse()[0];
  // Twice the clip's 1 s, so still playing means that it loops.
  engine->Advance(2.f, kFrame);
  ASSERT_TRUE(music.isPlaying());

  sound().StopSound("bgMenuMusic");
  // The fade is checked from both sides: under way after .1 s and over by .25 s.
  engine->Advance(.1f, kFrame);
  EXPECT_GT(music.volume, 0.f);
  EXPECT_LT(music.volume, 1.f);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(sound().sourcesInUse().size(), 1u);

  engine->Advance(.15f, kFrame);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(music.volume, 0.f);
  EXPECT_TRUE(sound().sourcesInUse().empty());
  const auto& avail = sound().sourcesAvail();
  EXPECT_EQ(avail.size(), 10u);
  // The set drops duplicates, so a source returned twice would leave fewer distinct ones than
  // entries.
  EXPECT_EQ(std::set<AudioSource*>(avail.begin(), avail.end()).size(), 10u);

  sound().StopSound("bgMenuMusic");  // nothing of it is playing any more
  engine->Advance(.5f, kFrame);
  EXPECT_EQ(sound().sourcesAvail().size(), 10u);
}

TEST_F(SoundManagerTest, AStoppedOneShotIsNotTakenBackAgainByItsOwnTimer) {
  sound().PlaySound("lose");
  AudioSource& lose = *sound().sourcesInUse()[0];
  sound().StopSound("lose");
  // The fade ends before the clip's .5 s wait would, so that wait has to be called off or it would
  // fire on a later play.
  engine->Advance(.25f, kFrame);
  ASSERT_EQ(sound().sourcesAvail().back(), &lose);

  // Ten loops take every source. The returned one was last in the available list, so it is taken
  // last and now carries music.
  for (int i = 0; i < 10; ++i) sound().PlaySound("bgMenuMusic", SoundManager::kMusicGroup, 1.f, true);
  ASSERT_EQ(sound().sourcesInUse().back(), &lose);
  // This makes .75 s since the first play, and its wait would have ended at .5 s.
  engine->Advance(.5f, kFrame);  // past where the first play's own wait would have ended
  EXPECT_EQ(sound().sourcesInUse().size(), 10u);
  EXPECT_TRUE(lose.isPlaying());
  // The fade had left the volume at 0, so a new play has to set it again.
  EXPECT_EQ(lose.volume, 1.f);
}

TEST_F(SoundManagerTest, SwitchesMoveOverAThirdOfASecondAndSurviveARestart) {
  sound().ToggleAll(false);
  // The choice is stored at once, before the levels have begun to move.
  EXPECT_EQ(prefs().GetInt("musicOn", -1), 0);
  EXPECT_EQ(prefs().GetInt("sfxOn", -1), 0);
  engine->Advance(.15f, kFrame);
  EXPECT_LT(Level("musicVol"), -10.f);
  EXPECT_GT(Level("musicVol"), -80.f);
  EXPECT_LT(Level("sfxVol"), 0.f);
  EXPECT_GT(Level("sfxVol"), -80.f);
  // Brings the total to .35 s, just past the third of a second that the move takes.
  engine->Advance(.2f, kFrame);
  EXPECT_EQ(Level("musicVol"), -80.f);
  EXPECT_EQ(Level("sfxVol"), -80.f);

  // After a restart the stored levels are there within the first frame, with no fade from the
  // mixer's own.
  Start();
  EXPECT_EQ(Level("musicVol"), -80.f);
  EXPECT_EQ(Level("sfxVol"), -80.f);

  sound().ToggleMusic(true);
  engine->Advance(.35f, kFrame);
  EXPECT_EQ(Level("musicVol"), -10.f);
  EXPECT_EQ(Level("sfxVol"), -80.f);
  Start();
  EXPECT_EQ(Level("musicVol"), -10.f);
  EXPECT_EQ(Level("sfxVol"), -80.f);

  sound().ToggleSFX(false);  // already off: stays off
  // Both calls come in the same frame and act on one level, so the earlier move must not pull it
  // back to −80.
  sound().ToggleSFX(true);   // the later switch wins
  engine->Advance(.35f, kFrame);
  EXPECT_EQ(Level("sfxVol"), 0.f);
}

TEST_F(SoundManagerTest, StoredKeysOverrideTheMixersOwnLevelsOnlyWhenPresent) {
  // −3 and −6 differ from the switch levels of −10, 0 and −80, so each result shows whether it
  // came from the mixer or from a stored key.
  makeMixer = [] {
    auto mixer = SoundBank::CreateMixer();
    mixer->SetFloat("musicVol", -3.f);
    mixer->SetFloat("sfxVol", -6.f);
    return mixer;
  };
  struct Case {
    int musicOn, sfxOn;  // −1: not stored
    float music, sfx;
  };
  // In the last case 7 counts as off: a stored value other than 1 silences the music.
  for (auto c : {Case{-1, -1, -3.f, -6.f}, Case{0, -1, -80.f, -6.f}, Case{-1, 1, -3.f, 0.f}, Case{1, 0, -10.f, -80.f},
                 Case{7, 1, -80.f, 0.f}}) {
    // The keys are set through the running engine and read back by the next one, so they must be
    // in place before Start().
    prefs().DeleteAll();
    if (c.musicOn >= 0) prefs().SetInt("musicOn", c.musicOn);
    if (c.sfxOn >= 0) prefs().SetInt("sfxOn", c.sfxOn);
    Start();
    EXPECT_EQ(Level("musicVol"), c.music) << c.musicOn << "/" << c.sfxOn;
    EXPECT_EQ(Level("sfxVol"), c.sfx) << c.musicOn << "/" << c.sfxOn;
  }
}

}  // namespace
}  // namespace SnapOpen
