/*
 * Plays clips through a pool of audio sources and fades the mixer's music and effects levels.
 * PlaySound takes a source from the free list, sets it up and moves it to the in-use list. A
 * one-shot books its own return there and then, while a loop waits for StopSound to book one. Both
 * go through ReturnToPool, whose routine waits and then moves the source back. The clip map and
 * first sources are made in Awake, so names can be played only after it has run.
 */
#include "services/SoundManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Prefs.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

using engine::AudioSource;

namespace {
engine::Prefs* FindPrefs() { return engine::Engine::current().FindService<engine::Prefs>(); }

// A missing Prefs service and an absent key both give no level, which leaves the mixer as it is. A
// stored value other than 1 counts as off.
std::optional<float> StoredLevel(const char* key, float onDb) {
  engine::Prefs* prefs = FindPrefs();
  if (!prefs || !prefs->HasKey(key)) return std::nullopt;
  return prefs->GetInt(key) == 1 ? onDb : SoundManager::kOffDb;
}
}  // namespace

void SoundManager::Awake() {
  instance = this;
  // emplace keeps the entry already there, so the order of audioClips decides which duplicate is
  // heard. An entry without a clip stays out of the map, and playing it later reports an unknown
  // sound.
  for (const SoundClip& entry : audioClips) {
    if (!entry.clip)
      spdlog::error("sound table: {} has no clip", entry.name);
    else if (!clips_.emplace(entry.name, entry.clip).second)
      spdlog::error("sound table: {} is listed twice; the first one is used", entry.name);
  }
  for (int i = 0; i < kInitialSources; ++i) CreateAudioSource(i);
  // The stored levels are set at once, without the fade the toggles use.
  ApplyStoredLevel(kMusicParameter, StoredMusicLevel());
  ApplyStoredLevel(kSfxParameter, StoredSfxLevel());
}

void SoundManager::OnDestroy() {
  // The pointer is cleared only while it still names this object, so a manager that woke later
  // keeps its place.
  if (instance == this) instance = nullptr;
}

std::shared_ptr<const engine::AudioClip> SoundManager::FindClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

void SoundManager::CreateAudioSource(int i) {
  engine::Node& child = node().CreateChild("Audio Source" + std::to_string(i));
  sourcesAvail_.push_back(&child.AddComponent<AudioSource>());
}

void SoundManager::PlaySound(std::string_view sound, int groupNum, float pitch, bool loop, float volume) {
  auto clip = FindClip(sound);
  if (!clip) {
    spdlog::error("Sound {} does not exist!", sound);
    return;
  }
  PlaySound(clip, groupNum, pitch, loop, volume);
}

// A null clip is ignored without a log, unlike an unknown name. Without a mixer the group number
// is not checked and the source plays with a null output group.
void SoundManager::PlaySound(const std::shared_ptr<const engine::AudioClip>& sound, int groupNum, float pitch,
                             bool loop, float volume) {
  if (!sound) return;
  engine::AudioMixerGroup* group = nullptr;
  if (mixer) {
    auto groups = mixer->FindMatchingGroups("Master/");
    // The group is checked before a source is taken, so a refused sound costs the pool nothing.
    if (groupNum < 0 || static_cast<std::size_t>(groupNum) >= groups.size()) {
      spdlog::error("sound {}: the mixer has no group {}", sound->name(), groupNum);
      return;
    }
    group = groups[static_cast<std::size_t>(groupNum)];
  }
  // The pool grows one source at a time; every grown source is made as number 0.
  while (sourcesAvail_.empty()) CreateAudioSource(static_cast<int>(sourcesAvail_.size()));
  // Sources leave at the front and come back at the back, so the one that has been free longest
  // goes next.
  AudioSource& source = *sourcesAvail_.front();
  sourcesAvail_.erase(sourcesAvail_.begin());
  // Every setting is written anew because a pooled source keeps those of its last sound; after a
  // stop's fade, for instance, its volume is down at 0.
  source.outputGroup = group;
  source.clip = sound;
  source.pitch = pitch;
  source.volume = volume;
  source.loop = loop;
  source.Play();
  sourcesInUse_.push_back(&source);
  if (!loop) ReturnToPool(source, sound->length());
}

void SoundManager::StopSound(std::string_view soundName) {
  auto clip = FindClip(soundName);
  if (!clip) return;
  for (AudioSource* source : sourcesInUse_) {
    if (source->clip != clip) continue;
    // A looping source has no entry until now, and the lookup makes an empty one.
    Pending& pending = pending_[source];
    pending.fade.Kill();  // a fade begun by an earlier stop carries on from where it got to
    pending.fade = engine::Tweens::To<float>([source] { return source->volume; },
                                             [source](float v) { source->volume = v; }, 0.f, kStopFadeSeconds)
                       .SetTarget(*source)
                       .OnComplete([source] { source->Stop(); });
    // The return comes .01 s after the fade's planned end, so the source is normally silent and
    // stopped before it is reused. For a one-shot this replaces the wait for its length: a 3 s
    // clip stopped at 1 s goes back at about 1.21 s. The list being walked does not change here,
    // as the move happens after the wait.
    ReturnToPool(*source, kStopReturnSeconds);
  }
}

void SoundManager::ReturnToPool(AudioSource& source, float t) {
  Pending& pending = pending_[&source];
  // Two waits on one source could return it twice or cut off its next sound, so the earlier one is
  // stopped first.
  if (pending.wait) StopRoutine(pending.wait);
  pending.wait = StartRoutine(WaitAndReturn(source, t));
}

engine::Routine SoundManager::WaitAndReturn(AudioSource& source, float t) {
  co_await engine::WaitForSeconds{t};
  // The entry leaves the map before the source is free again, so the next sound played on it
  // starts with no old wait or fade.
  auto done = pending_.extract(&source);
  if (!done.empty()) done.mapped().fade.Kill(true);  // a stop's fade that has not ended yet ends now
  auto it = std::find(sourcesInUse_.begin(), sourcesInUse_.end(), &source);
  if (it == sourcesInUse_.end()) co_return;
  sourcesInUse_.erase(it);
  sourcesAvail_.push_back(&source);
}

void SoundManager::ToggleAll(bool isOn) {
  ToggleMusic(isOn);
  ToggleSFX(isOn);
}

void SoundManager::ToggleMusic(bool isOn) {
  Move(musicMove_, kMusicParameter, isOn ? kMusicOnDb : kOffDb);
  Store(kMusicKey, isOn);
}

void SoundManager::ToggleSFX(bool isOn) {
  Move(sfxMove_, kSfxParameter, isOn ? kSfxOnDb : kOffDb);
  Store(kSfxKey, isOn);
}

void SoundManager::Move(engine::Tween& move, const char* parameter, float db) {
  // The running fade is killed first, so that two tweens do not pull one parameter to different
  // levels. The new one starts from the level reached so far.
  move.Kill();
  if (!mixer) return;
  // The lambdas hold their own reference to the mixer but only the pointer to the parameter name,
  // which must outlive the tween; the callers pass string constants. If the mixer has no such
  // value, the fade starts at its target.
  move = engine::Tweens::To<float>([m = mixer, parameter, db] { return m->GetFloat(parameter).value_or(db); },
                                   [m = mixer, parameter](float v) { m->SetFloat(parameter, v); }, db,
                                   kToggleSeconds)
             .SetLink(*this);
}

std::optional<float> SoundManager::StoredMusicLevel() { return StoredLevel(kMusicKey, kMusicOnDb); }

std::optional<float> SoundManager::StoredSfxLevel() { return StoredLevel(kSfxKey, kSfxOnDb); }

void SoundManager::ApplyStoredLevel(const char* parameter, std::optional<float> level) {
  if (mixer && level) mixer->SetFloat(parameter, *level);
}

void SoundManager::Store(const char* key, bool isOn) {
  if (engine::Prefs* prefs = FindPrefs()) prefs->SetInt(key, isOn ? 1 : 0);
}

}  // namespace SnapOpen
