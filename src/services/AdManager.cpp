/*
 * Runs rewarded videos from request to payout and mutes the game around them. Awake picks the
 * platform's key, Start notes the mixer levels and starts the video service with that key, and
 * ShowRewardVideo passes the service a set of callbacks for one showing. Opening silences both
 * channels, and closing or failing restores them before the screen's unpaid handler runs.
 */
#include "services/AdManager.h"

#include "app/PopupManager.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <memory>

#include "platform/core/Engine.h"
#include "services/SoundManager.h"

namespace SnapOpen {

namespace {
constexpr const char* kMusicParameter = SoundManager::kMusicParameter;
constexpr const char* kSfxParameter = SoundManager::kSfxParameter;

// Looked up on every use, since the sound manager may be absent; callers must handle null.
engine::AudioMixer* Mixer() { return SoundManager::instance ? SoundManager::instance->mixer.get() : nullptr; }
}  // namespace

void AdManager::Awake() {
  instance = this;
  // The platform keys have to be filled in before this runs, as `adKey` is a copy and Start passes
  // it on.
  adKey = KeyFor(SDL_GetPlatform());
}

void AdManager::Start() {
  // Noted before any video can mute the channels; read later, these could be the muted levels.
  if (engine::AudioMixer* mixer = Mixer()) {
    musicStartDb_ = mixer->GetFloat(kMusicParameter);
    sfxStartDb_ = mixer->GetFloat(kSfxParameter);
  }
  if (!rewardedVideo) {
    spdlog::warn("rewarded videos are off: no video service in the scene");
    return;
  }
  if (!rewardedVideo->Init(adKey)) spdlog::error("rewarded videos are off: the video service did not start");
}

void AdManager::OnDestroy() {
  // A newer manager may have taken the slot, and its pointer must survive this one's end.
  if (instance == this) instance = nullptr;
}

const std::string& AdManager::KeyFor(std::string_view platform) const {
  if (platform == "Android") return androidAdKey;
  if (platform == "iOS") return iOSAdKey;
  return desktopAdKey;
}

void AdManager::ShowRewardVideo(RewardCallback success, std::string_view placement,
                                std::function<void()> closedWithoutReward) {
  successCallback = std::move(success);
  if (!rewardedVideo || !rewardedVideo->IsRewardedVideoAvailable(placement)) return;
  if (rewardedVideo->IsPlacementCapped(placement)) return;

  // The service may outlive this manager; its events then find nobody.
  std::weak_ptr<int> alive = lifetimeToken();
  // Shared by the callbacks of this one showing. A reward followed by a close leaves it true and
  // the unpaid handler is skipped; a close alone finds it false and runs the handler. This relies
  // on the reward arriving before the close.
  auto paid = std::make_shared<bool>(false);
  auto unpaid = [paid, closedWithoutReward = std::move(closedWithoutReward)] {
    if (!*paid && closedWithoutReward) closedWithoutReward();
  };
  engine::RewardedVideo::Callbacks callbacks;
  callbacks.opened = [this, alive] {
    if (!alive.expired()) OnVideoOpened();
  };
  callbacks.rewarded = [this, alive, paid](const engine::RewardedPlacement& reward) {
    *paid = true;
    if (!alive.expired()) OnRewarded(reward);
  };
  callbacks.closed = [this, alive, unpaid] {
    // Checked before any member is touched, because `this` may be gone by now. In that case the
    // unpaid handler is dropped as well.
    if (alive.expired()) return;
    OnVideoClosed();
    unpaid();
  };
  callbacks.failed = [this, alive, unpaid](const std::string& error) {
    if (alive.expired()) return;
    OnShowFailed(error);
    unpaid();
  };
  rewardedVideo->ShowRewardedVideo(placement, std::move(callbacks));
}

void AdManager::OnVideoOpened() {
  if (engine::AudioMixer* mixer = Mixer()) {
    mixer->SetFloat(kMusicParameter, SoundManager::kOffDb);
    mixer->SetFloat(kSfxParameter, SoundManager::kOffDb);
  }
}

void AdManager::OnVideoClosed() { RestoreMixer(); }

void AdManager::OnRewarded(const engine::RewardedPlacement& placement) {
  // A copy: the handler may make the next request, which replaces the stored one.
  RewardCallback callback = successCallback;
  if (callback) callback(placement);
}

void AdManager::OnShowFailed(const std::string& error) {
  RestoreMixer();
  ShowError(error);
}

// Chooses each channel separately. With music stored as off and effects never stored, music stays
// off and effects return to `sfxStartDb_`. A channel with neither value is left untouched.
void AdManager::RestoreMixer() {
  engine::AudioMixer* mixer = Mixer();
  if (!mixer) return;
  // The stored switch wins; a switch never stored goes back to where the mixer started.
  std::optional<float> music = SoundManager::StoredMusicLevel();
  std::optional<float> sfx = SoundManager::StoredSfxLevel();
  if (!music) music = musicStartDb_;
  if (!sfx) sfx = sfxStartDb_;
  if (music) mixer->SetFloat(kMusicParameter, *music);
  if (sfx) mixer->SetFloat(kSfxParameter, *sfx);
}

// Without a popup manager in the scene, the message goes to the log instead of being lost.
void AdManager::ShowError(const std::string& text) {
  if (PopupManager::instance) {
    PopupManager::instance->ShowError(Failure::VideoUnavailable, text);
  } else {
    spdlog::error("{}", text);
  }
}

}  // namespace SnapOpen
