/*
 * Renders the game's clips and builds its mixer. A recipe lays synthesised notes and noise bursts
 * into a SynthTrack at chosen times, then ToClip uses the track up to make a named clip at a set
 * peak, so the gains inside a recipe matter only relative to one another. CreateClips runs the
 * recipes on several threads that share one const Synth, while each batch has its own copy of the
 * instruments. It joins the results into one table, where each clip goes under the name its recipe
 * gave it.
 */
#include "services/SoundBank.h"

#include "platform/core/BackgroundLaunch.h"

#include <future>
#include <map>
#include <tuple>
#include <utility>

#include "services/Synth.h"
#include "services/SynthTrack.h"

namespace SnapOpen {

namespace {

using Timbre = Synth::Timbre;
using Glide = Synth::Glide;
using Noise = Synth::NoiseBurst;

// The instruments every recipe draws on.
struct Instruments {
  // A partial's third number scales the timbre's decay: with .decay = .35 and a scale of .5, the
  // bell's second partial falls to 1/e in .175 s, so the tone dulls as it rings. Designated
  // initialisers have to keep the order in which Timbre declares its fields.
  Timbre bell{.partials = {{1.f, 1.f}, {2.f, .35f, .5f}, {3.f, .12f, .35f}, {4.2f, .06f, .25f}},
              .attack = .002f, .decay = .35f, .release = .03f};
  Timbre softBell{.partials = {{1.f, 1.f}, {2.f, .2f, .5f}, {3.f, .05f, .3f}},
                  .attack = .004f, .decay = .6f, .release = .05f};
  Timbre coin{.partials = {{1.f, 1.f}, {2.76f, .4f, .5f}, {5.4f, .15f, .3f}},
              .attack = .001f, .decay = .12f, .release = .02f};
  Timbre pluck{.partials = {{1.f, 1.f}, {2.f, .45f, .6f}, {3.f, .25f, .45f}, {4.f, .12f, .35f}, {5.f, .06f, .3f}},
               .attack = .003f, .decay = .25f, .release = .03f};
  // No decay is given, and the default of 0 holds the level until the release. Attack and release
  // take 1.5 s together, so RewardOpen, whose pad notes last 1.4 s, shortens both on a copy.
  Timbre pad{.partials = {{1.f, 1.f}, {2.f, .22f}},
             .attack = .6f, .release = .9f, .detuneCents = 7.f, .vibratoHz = 4.5f, .vibratoCents = 4.f};
  Timbre flute{.partials = {{1.f, 1.f}, {2.f, .15f}},
               .attack = .08f, .decay = 1.2f, .release = .25f, .vibratoHz = 5.f, .vibratoCents = 6.f};
  Timbre bass{.partials = {{1.f, 1.f}, {2.f, .35f, .6f}}, .attack = .006f, .decay = .45f, .release = .05f};
  Timbre hum{.partials = {{1.f, 1.f}, {3.f, .3f}, {5.f, .15f}, {7.f, .07f}},
             .attack = .01f, .decay = .8f, .release = .06f, .vibratoHz = 5.5f, .vibratoCents = 18.f};
  // The drop in pitch that makes this a drum is not part of the timbre; recipes pass it as a
  // Glide.
  Timbre kick{.partials = {{1.f, 1.f}, {2.f, .1f, .3f}}, .attack = .001f, .decay = .16f, .release = .02f};
  Timbre blip{.partials = {{1.f, 1.f}, {2.f, .2f, .5f}}, .attack = .001f, .decay = .018f, .release = .01f};
  Timbre sine{.attack = .01f, .release = .05f};
};

// 84 gives 440 · 2^(15/12), about 1046.5 Hz. Pitches already in hertz, such as 420.f in Win, go to
// Tone without it.
float Note(float midi) { return Synth::Midi(midi); }

// Notes a loop plays many times are rendered once.
class NoteCache {
 public:
  explicit NoteCache(const Synth& synth) : synth_(synth) {}
  // The returned reference stays good for the life of the cache, since a std::map does not move
  // its elements when others are inserted. GameMusic holds on to its kick this way.
  const std::vector<float>& Get(const Timbre& timbre, float midi, double seconds, Glide glide = {}) {
    // The key holds the timbre's address, not its contents. A timbre must have its final values
    // before its first Get and stay alive and unchanged afterwards, or an old rendering comes
    // back. Length is compared in frames, so durations that come to the same count share one note.
    auto key = std::make_tuple(&timbre, midi, synth_.Frames(seconds), glide.fromRatio, glide.seconds);
    auto it = notes_.find(key);
    if (it == notes_.end()) it = notes_.emplace(key, synth_.Tone(timbre, Note(midi), static_cast<float>(seconds), glide)).first;
    return it->second;
  }

 private:
  const Synth& synth_;
  std::map<std::tuple<const Timbre*, float, std::size_t, float, float>, std::vector<float>> notes_;
};

// Each public method makes one clip and leaves i_ untouched: a recipe that needs another decay or
// release changes a local copy. The methods can therefore run in any order. The synth is held by
// reference and must outlive this object.
class Recipes {
 public:
  explicit Recipes(const Synth& synth) : s_(synth) {}

  std::shared_ptr<const engine::AudioClip> Tap() {
    auto t = Track();
    // .89 is about two semitones below, so the note scoops from some 931 Hz up to 1046.5 Hz in 25
    // ms. As the only sound in the mix, its gain has no effect on the scaled result.
    t.Add(s_.Tone(i_.bell, Note(84), .35f, Glide{.89f, .025f}), 0, 1.f);
    return std::move(t).ToClip("tap", .7f);
  }

  std::shared_ptr<const engine::AudioClip> CollectStar() {
    auto t = Track();
    const float notes[] = {88, 91, 96, 100};
    for (int k = 0; k < 4; ++k) t.Add(s_.Tone(i_.bell, Note(notes[k]), .5f), t.FrameAt(.05 * k), .6f);
    t.Add(s_.Noise(Noise{.seconds = .3f, .fromHz = 6000.f, .toHz = 6000.f, .decay = .12f, .highPass = true, .seed = 7}),
          t.FrameAt(.1), .05f);
    return std::move(t).ToClip("collectStar", .75f);
  }

  std::shared_ptr<const engine::AudioClip> Lose() {
    auto t = Track();
    const float notes[] = {67, 66, 65};
    // Each note lasts .26 s but the next starts after .22 s, so they overlap by .04 s and the
    // descent has no gaps.
    for (int k = 0; k < 3; ++k) t.Add(s_.Tone(i_.hum, Note(notes[k]), .26f), t.FrameAt(.22 * k), .5f);
    Timbre last = i_.hum;
    last.vibratoCents = 30.f;
    last.release = .35f;
    t.Add(s_.Tone(last, Note(64), .75f), t.FrameAt(.66), .5f);
    return std::move(t).ToClip("lose", .55f);
  }

  std::shared_ptr<const engine::AudioClip> Win() {
    auto t = Track();
    t.Add(s_.Noise(Noise{.seconds = .06f, .fromHz = 3000.f, .toHz = 800.f, .attack = .001f, .decay = .012f, .seed = 3}),
          0, .8f);
    t.Add(s_.Tone(i_.blip, 420.f, .09f, Glide{.5f, .05f}), 0, .6f);
    for (float n : {84.f, 88.f, 91.f}) t.Add(s_.Tone(i_.bell, Note(n), 1.f), t.FrameAt(.04), .35f);
    t.Add(s_.Tone(i_.bell, Note(96), .6f), t.FrameAt(.12), .2f);
    return std::move(t).ToClip("win", .8f);
  }

  std::shared_ptr<const engine::AudioClip> Win2() {
    auto t = Track();
    const float run[] = {72, 76, 79};
    for (int k = 0; k < 3; ++k) t.Add(s_.Tone(i_.pluck, Note(run[k]), .4f), t.FrameAt(.09 * k), .5f);
    Timbre ring = i_.pluck;
    ring.decay = .5f;
    // The chord falls at .27 s, where a fourth step of the run would be (3 × .09), and a quieter
    // bell doubles each note an octave up.
    for (float n : {72.f, 76.f, 79.f, 84.f}) {
      t.Add(s_.Tone(ring, Note(n), 1.1f), t.FrameAt(.27), .3f);
      t.Add(s_.Tone(i_.bell, Note(n + 12), .9f), t.FrameAt(.27), .12f);
    }
    return std::move(t).ToClip("win2", .8f);
  }

  std::shared_ptr<const engine::AudioClip> UiClick() {
    auto t = Track();
    // A ratio above 1 makes the pitch fall: 1750 Hz drops to 1400 Hz in 15 ms.
    t.Add(s_.Tone(i_.blip, 1400.f, .07f, Glide{1.25f, .015f}), 0, 1.f);
    t.Add(s_.Noise(Noise{.seconds = .012f, .fromHz = 5000.f, .toHz = 5000.f, .attack = .0005f, .decay = .003f,
                         .highPass = true, .seed = 11}),
          0, .15f);
    return std::move(t).ToClip("uiClick", .6f);
  }

  std::shared_ptr<const engine::AudioClip> IntroSound() {
    auto t = Track();
    t.Add(s_.Noise(Noise{.seconds = 1.6f, .fromHz = 300.f, .toHz = 5000.f, .attack = .8f, .decay = .5f, .seed = 5}), 0,
          .25f);
    Timbre swell = i_.pad;
    swell.attack = .7f;
    swell.release = .8f;
    for (float n : {60.f, 64.f, 67.f, 71.f, 74.f}) t.Add(s_.Tone(swell, Note(n), 2.f), 0, .15f);
    const float chime[] = {79, 84, 88};
    for (int k = 0; k < 3; ++k) t.Add(s_.Tone(i_.softBell, Note(chime[k]), 1.2f), t.FrameAt(.9 + .06 * k), .3f);
    return std::move(t).ToClip("introSound", .75f);
  }

  std::shared_ptr<const engine::AudioClip> LobbyOpen() {
    auto t = Track();
    t.Add(s_.Noise(Noise{.seconds = .35f, .fromHz = 600.f, .toHz = 3000.f, .attack = .2f, .decay = .08f, .seed = 9}), 0,
          .12f);
    t.Add(s_.Tone(i_.bell, Note(79), .7f), t.FrameAt(.05), .6f);
    t.Add(s_.Tone(i_.bell, Note(84), .7f), t.FrameAt(.17), .6f);
    return std::move(t).ToClip("lobbyOpen", .7f);
  }

  std::shared_ptr<const engine::AudioClip> PlayerConnected() {
    auto t = Track();
    Timbre quick = i_.bell;
    quick.decay = .1f;
    t.Add(s_.Tone(quick, Note(88), .3f, Glide{.75f, .04f}), 0, 1.f);
    t.Add(s_.Tone(quick, Note(76), .3f, Glide{.75f, .04f}), 0, .3f);
    return std::move(t).ToClip("playerConnected", .7f);
  }

  std::shared_ptr<const engine::AudioClip> MultiplayerLobbyGo() {
    auto t = Track();
    t.Add(s_.Tone(i_.pluck, Note(72), .3f), 0, .5f);
    t.Add(s_.Tone(i_.pluck, Note(79), .3f), t.FrameAt(.1), .5f);
    t.Add(s_.Tone(i_.kick, 55.f, .3f, Glide{3.f, .06f}), t.FrameAt(.2), .7f);
    for (float n : {84.f, 88.f, 91.f}) t.Add(s_.Tone(i_.bell, Note(n), .8f), t.FrameAt(.2), .35f);
    // Unlike the other clip names this one starts with a capital. SoundManager keeps clips in a
    // string-keyed map, where case counts, so callers must spell it the same way.
    return std::move(t).ToClip("MultiplayerLobbyGo", .8f);
  }

  std::shared_ptr<const engine::AudioClip> GameTransition() {
    auto t = Track();
    t.Add(s_.Noise(Noise{.seconds = .5f, .fromHz = 250.f, .toHz = 5000.f, .attack = .4f, .seed = 13}), 0, .4f);
    // Starts .05 s before the first burst ends, so the upward sweep runs into the downward one
    // without a hole.
    t.Add(s_.Noise(Noise{.seconds = .5f, .fromHz = 5000.f, .toHz = 300.f, .attack = .05f, .decay = .15f, .seed = 17}),
          t.FrameAt(.45), .4f);
    Timbre rise = i_.sine;
    rise.attack = .3f;
    rise.release = .3f;
    t.Add(s_.Tone(rise, 110.f, .9f, Glide{.5f, .6f}), 0, .12f);
    return std::move(t).ToClip("gameTransition", .7f);
  }

  std::shared_ptr<const engine::AudioClip> MultiplayerPayout() {
    auto t = Track();
    const double at[] = {0., .09, .17, .24, .31, .38, .45};
    // Even k plays 95 and odd k plays 100, so the seven coins begin and end on the lower note
    // while the gain falls from .6 to .36.
    for (int k = 0; k < 7; ++k)
      t.Add(s_.Tone(i_.coin, Note(k % 2 ? 100.f : 95.f), .35f), t.FrameAt(at[k]), .6f - .04f * static_cast<float>(k));
    for (float n : {96.f, 100.f, 103.f}) t.Add(s_.Tone(i_.softBell, Note(n), .8f), t.FrameAt(.55), .2f);
    return std::move(t).ToClip("multiplayerPayout", .75f);
  }

  std::shared_ptr<const engine::AudioClip> RewardOpen() {
    auto t = Track();
    Timbre swell = i_.pad;
    swell.attack = .3f;
    swell.release = .6f;
    for (float n : {60.f, 64.f, 67.f}) t.Add(s_.Tone(swell, Note(n), 1.4f), 0, .12f);
    const float run[] = {72, 74, 76, 79, 81, 84, 86, 88, 91, 93, 96};
    for (int k = 0; k < 11; ++k) t.Add(s_.Tone(i_.softBell, Note(run[k]), .6f), t.FrameAt(.055 * k), .4f);
    t.Add(s_.Noise(Noise{.seconds = .8f, .fromHz = 7000.f, .toHz = 7000.f, .attack = .3f, .decay = .3f,
                         .highPass = true, .seed = 19}),
          0, .04f);
    return std::move(t).ToClip("rewardOpen", .75f);
  }

  std::shared_ptr<const engine::AudioClip> RewardOpen2() {
    auto t = Track();
    Timbre ring = i_.pluck;
    ring.decay = .45f;
    t.Add(s_.Tone(i_.kick, 60.f, .3f, Glide{2.5f, .05f}), 0, .5f);
    for (float n : {60.f, 67.f, 72.f, 76.f, 79.f}) t.Add(s_.Tone(ring, Note(n), 1.2f), 0, .3f);
    for (float n : {84.f, 88.f}) t.Add(s_.Tone(i_.bell, Note(n), 1.f), t.FrameAt(.03), .3f);
    t.Add(s_.Tone(i_.bell, Note(103), .5f), t.FrameAt(.15), .12f);
    return std::move(t).ToClip("rewardOpen2", .8f);
  }

  // Calm: 84 beats a minute (31 500 frames a beat), C, Am, F, G twice under a soft pad,
  // a bell arpeggio and, the second time, a slow tune.
  std::shared_ptr<const engine::AudioClip> MenuMusic() {
    constexpr std::size_t kBeat = 31500;
    // 31 500 / 44 100 is about .714 s. Positions are worked out in frames from kBeat and only note
    // lengths use seconds, so the bars cannot drift against the loop's length.
    constexpr double kBeatSeconds = static_cast<double>(kBeat) / SoundBank::kSampleRate;
    constexpr double kBarSeconds = 4 * kBeatSeconds;
    auto at = [&](double beat) { return static_cast<std::size_t>(beat * kBeat); };
    NoteCache notes(s_);
    const float chords[4][4] = {{60, 64, 67, 71}, {60, 64, 67, 69}, {57, 60, 64, 65}, {59, 62, 64, 67}};
    const float roots[4] = {48, 45, 41, 43};

    auto base = SynthTrack::Loop(SoundBank::kSampleRate, kBeat * 4 * 4, 2);
    const double arpAt[] = {0, 1, 1.5, 2, 3};
    const int arpTone[] = {0, 2, 1, 3, 2};
    for (int bar = 0; bar < 4; ++bar)
      for (int k = 0; k < 5; ++k)
        base.Add(notes.Get(i_.softBell, chords[bar][arpTone[k]] + 12, 1.4), at(bar * 4 + arpAt[k]), .18f,
                 k % 2 ? .35f : -.35f);
    // Echo repeats everything in the mix so far, so it has to come before the pad and bass are
    // added or they would echo too. The delay is 47 250 frames, and the two repeats come back at
    // .3 and .09 of the level.
    base.Echo(at(1.5), .3f, 2);
    for (int bar = 0; bar < 4; ++bar) {
      // A pad note lasts .8 s beyond its bar, so its release overlaps the next chord's attack, and
      // the last bar's tail wraps round into the first. The four notes are panned −.3, −.1, .1 and
      // .3.
      for (int k = 0; k < 4; ++k)
        base.Add(notes.Get(i_.pad, chords[bar][k], kBarSeconds + .8), at(bar * 4), .12f, -.3f + .2f * k);
      base.Add(notes.Get(i_.bass, roots[bar], kBarSeconds), at(bar * 4), .35f);
    }

    // Doubles the finished bars to 32 beats. The tune is added afterwards and starts at beat 16,
    // so it is heard only in the second pass, and without echo.
    auto t = base.Repeated(2);
    struct Step { double beat; float note; double beats; };
    const Step tune[] = {{16, 79, 2}, {18, 76, 1}, {19, 74, 1}, {20, 72, 2}, {22, 76, 2},
                         {24, 81, 1.5}, {25.5, 79, .5}, {26, 76, 2}, {28, 74, 2}, {30, 71, 1}, {31, 74, 1}};
    for (const Step& n : tune) t.Add(notes.Get(i_.flute, n.note, n.beats * kBeatSeconds + .4), at(n.beat), .22f, .1f);
    return std::move(t).ToClip("bgMenuMusic", .7f);
  }

  // Upbeat: 126 beats a minute (21 000 frames a beat), eight bars of C, G, Am, F with a
  // four-on-the-floor beat, an eighth-note bass, off-beat chords and a plucked tune.
  std::shared_ptr<const engine::AudioClip> GameMusic() {
    constexpr std::size_t kBeat = 21000;
    constexpr double kBeatSeconds = static_cast<double>(kBeat) / SoundBank::kSampleRate;
    auto t = SynthTrack::Loop(SoundBank::kSampleRate, kBeat * 4 * 8, 2);
    NoteCache notes(s_);
    const float chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};
    const float roots[4] = {48, 43, 45, 41};
    auto at = [&](double beat) { return static_cast<std::size_t>(beat * kBeat); };

    struct Step { double beat; float note; double beats; };
    // Fills beats 0 to 12 of a 16-beat half and is played in both halves. endA completes the first
    // half, and endB takes beats 28 to 32 of the loop.
    const Step phrase[] = {{0, 76, .5},   {.5, 79, .5},  {1, 84, 1},    {2.5, 83, .5}, {3, 79, 1},
                           {4, 74, .5},   {4.5, 79, .5}, {5, 83, 1.5},  {7, 81, .5},   {7.5, 79, .5},
                           {8, 76, .5},   {8.5, 81, .5}, {9, 84, 1},    {10.5, 83, .5}, {11, 81, 1}};
    const Step endA[] = {{12, 77, 1}, {13, 76, .5}, {13.5, 74, .5}, {14, 72, 2}};
    const Step endB[] = {{12, 77, .5}, {12.5, 81, .5}, {13, 84, 1}, {14, 83, 1}, {15, 79, 1}};
    auto lead = [&](const Step& n, double offset) {
      t.Add(notes.Get(i_.pluck, n.note, n.beats * kBeatSeconds + .15), at(offset + n.beat), .3f, .15f);
    };
    for (double half : {0.0, 16.0}) for (const Step& n : phrase) lead(n, half);
    for (const Step& n : endA) lead(n, 0);
    for (const Step& n : endB) lead(n, 16);
    // Only the tune is in the mix at this point, so the drums, bass and chords added below stay
    // dry.
    t.Echo(at(.75), .25f, 2);

    const auto& kick = notes.Get(i_.kick, 33.f, .3, Glide{3.f, .06f});  // 55 Hz
    const auto clap = s_.Noise(Noise{.seconds = .18f, .fromHz = 5000.f, .toHz = 1500.f, .decay = .06f, .seed = 23});
    const auto hat = s_.Noise(Noise{.seconds = .06f, .fromHz = 7000.f, .toHz = 7000.f, .attack = .001f, .decay = .02f,
                                    .highPass = true, .seed = 29});
    Timbre shortBass = i_.bass;
    // The decay has to be set before the first Get with this timbre, because the cache would not
    // notice a later change.
    shortBass.decay = .12f;
    Timbre stab = i_.pluck;
    stab.decay = .1f;
    for (int bar = 0; bar < 8; ++bar) {
      const int chord = bar % 4;
      for (int beat = 0; beat < 4; ++beat) {
        const double b = bar * 4 + beat;
        t.Add(kick, at(b), .55f);
        if (beat % 2 == 1) t.Add(clap, at(b), .28f, -.1f);
        t.Add(hat, at(b + .5), .14f, .3f);
        for (int k = 0; k < 3; ++k) t.Add(notes.Get(stab, chords[chord][k], .25), at(b + .5), .09f, k == 1 ? -.4f : .4f);
        for (double e : {0.0, .5}) {
          // beat counts from 0, so the bass jumps an octave on the second half of the bar's second
          // and fourth beats.
          const float octave = beat % 2 == 1 && e > 0 ? 12.f : 0.f;
          t.Add(notes.Get(shortBass, roots[chord] + octave, .3), at(b + e), .3f);
        }
      }
    }
    return std::move(t).ToClip("bgGameMusic", .7f);
  }

 private:
  const Synth& s_;
  Instruments i_;

  SynthTrack Track() const { return SynthTrack::OneShot(s_.sampleRate(), 1); }
};

}  // namespace

std::vector<SoundManager::SoundClip> SoundBank::CreateClips() {
  using Clips = std::vector<std::shared_ptr<const engine::AudioClip>>;
  // The batches use this object by reference. Their futures are declared after it and so are
  // destroyed first, and the destructor of a std::async future waits for its task, so no batch
  // outlives the synth even if an exception leaves this function early.
  const Synth synth(kSampleRate);
  // Rendered side by side, a batch a thread, to keep start-up short.
  auto batch = [&synth](auto make) { return std::async(engine::BackgroundLaunch(), [&synth, make] { return make(Recipes(synth)); }); };
  auto menu = batch([](Recipes r) { return Clips{r.MenuMusic()}; });
  auto game = batch([](Recipes r) { return Clips{r.GameMusic()}; });
  auto effects = batch([](Recipes r) {
    return Clips{r.Tap(), r.CollectStar(), r.Lose(), r.Win(), r.Win2(), r.UiClick(), r.LobbyOpen(), r.PlayerConnected()};
  });
  // The calling thread renders a batch of its own while the others are under way.
  Recipes r(synth);
  const Clips screens = {r.IntroSound(), r.MultiplayerLobbyGo(), r.GameTransition(), r.MultiplayerPayout(),
                         r.RewardOpen(), r.RewardOpen2()};
  std::vector<SoundManager::SoundClip> table;
  // get() waits for its batch, passes on an exception thrown there and may be called once per
  // future. A braced list is evaluated from left to right, so the table has the same order
  // whichever batch finishes first: eight effects, the two music loops, then six screen clips.
  for (const Clips& clips : {effects.get(), menu.get(), game.get(), screens})
    for (const auto& clip : clips) table.push_back({clip->name(), clip});
  return table;
}

std::shared_ptr<engine::AudioMixer> SoundBank::CreateMixer() {
  auto mixer = std::make_shared<engine::AudioMixer>();
  // The order of these two calls sets the group numbers: SFX must come first to match
  // SoundManager::kEffectsGroup (0), and Music second to match kMusicGroup (1).
  auto& sfx = mixer->AddGroup("SFX", mixer->master());
  auto& music = mixer->AddGroup("Music", mixer->master());
  mixer->ExposeVolume("sfxVol", sfx);
  mixer->ExposeVolume("musicVol", music);
  // SetFloat finds a volume by the name exposed above. The names must stay equal to SoundManager's
  // kSfxParameter and kMusicParameter, which its switches go by.
  mixer->SetFloat("sfxVol", SoundManager::kSfxOnDb);
  mixer->SetFloat("musicVol", SoundManager::kMusicOnDb);
  return mixer;
}

}  // namespace SnapOpen
