/*
 * Plays a rewarded video on a screen it creates and reports each stage through the caller's
 * callbacks. ShowRewardedVideo checks the request and opens the screen, whose onFinished leads to
 * Reward and onClose to Close. Rewards are counted per placement and day in Prefs, and the cap is
 * worked out from that count at each request. One video runs at a time, with its placement and
 * callbacks held in playing_ and callbacks_.
 */
#include "platform/ads/LocalRewardedVideo.h"

#include <cstdio>
#include <ctime>

#include "platform/ads/RewardedVideoScreen.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefs.h"

namespace SnapOpen::engine {

namespace {

Prefs* FindPrefs() { return Engine::current().FindService<Prefs>(); }

std::string DayKey(std::string_view placement) { return "rewardedVideo." + std::string(placement) + ".day"; }
std::string CountKey(std::string_view placement) { return "rewardedVideo." + std::string(placement) + ".count"; }

}  // namespace

std::chrono::year_month_day LocalRewardedVideo::LocalToday() {
  const std::time_t now = std::time(nullptr);
  // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::year{local.tm_year + 1900} / std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
         std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

std::string LocalRewardedVideo::DayText(std::chrono::year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                static_cast<unsigned>(day.day()));
  return text;
}

bool LocalRewardedVideo::Init(std::string_view appKey) {
  initialized_ = !appKey.empty();
  return initialized_;
}

bool LocalRewardedVideo::IsRewardedVideoAvailable(std::string_view placement) const {
  return initialized_ && !screen() && !IsPlacementCapped(placement);
}

std::optional<float> LocalRewardedVideo::VideoSeconds(std::string_view placement) const {
  if (!config.Find(placement)) return std::nullopt;
  return config.videoSeconds;
}

bool LocalRewardedVideo::IsPlacementCapped(std::string_view placement) const {
  const RewardedVideoConfig::Placement* settings = config.Find(placement);
  // With a cap of 3, the third reward of the day closes the placement.
  return settings && settings->dailyCap > 0 && RewardsToday(placement) >= settings->dailyCap;
}

int LocalRewardedVideo::RewardsToday(std::string_view placement) const {
  const Prefs* prefs = FindPrefs();
  // A stored day other than today makes the stored count stale. It is read as 0 here and
  // overwritten by the next CountReward.
  if (!prefs || prefs->GetString(DayKey(placement)) != DayText(today())) return 0;
  return prefs->GetInt(CountKey(placement));
}

void LocalRewardedVideo::CountReward(std::string_view placement) {
  Prefs* prefs = FindPrefs();
  if (!prefs) return;
  // Read before the day is written. The other way round, yesterday's count would pass for today's,
  // and 3 old rewards would make the first new one number 4.
  const int count = RewardsToday(placement) + 1;
  prefs->SetString(DayKey(placement), DayText(today()));
  prefs->SetInt(CountKey(placement), count);
}

void LocalRewardedVideo::ShowRewardedVideo(std::string_view placement, Callbacks callbacks) {
  const RewardedVideoConfig::Placement* settings = config.Find(placement);
  std::string error;
  // The first failing test supplies the message. Past this chain settings is not null, which the
  // code below relies on.
  if (!initialized_)
    error = "Rewarded videos are not available: the video service has not started.";
  else if (screen())
    error = "A rewarded video is already playing.";
  else if (!settings)
    error = "There is no rewarded video placement named \"" + std::string(placement) + "\".";
  else if (IsPlacementCapped(placement))
    error = "No more rewarded videos for \"" + std::string(placement) + "\" today.";
  if (!error.empty()) {
    // callbacks_ is not touched on failure, so a video already playing keeps its own listeners.
    if (callbacks.failed) callbacks.failed(error);
    return;
  }

  playing_ = {settings->name, settings->rewardName, settings->rewardAmount};
  callbacks_ = std::move(callbacks);
  screen_ = &RewardedVideoScreen::Create(node(), config.videoSeconds);
  // Lets screen() return null once the screen has been destroyed elsewhere, so a dead pointer
  // neither gets used nor blocks the next video.
  screenAlive_ = screen_->lifetimeToken();
  screen_->onFinished.AddListener(this, &LocalRewardedVideo::Reward);
  screen_->onClose.AddListener(this, &LocalRewardedVideo::Close);
  if (callbacks_.opened) callbacks_.opened();
}

void LocalRewardedVideo::Reward() {
  // Counted before the listener runs, so a cap check made inside rewarded already includes this
  // reward.
  CountReward(playing_.placementName);
  if (callbacks_.rewarded) callbacks_.rewarded(playing_);
}

void LocalRewardedVideo::Close() {
  // A repeated close, or one after the screen is gone, ends here, so closed is not reported twice.
  if (!screen()) return;
  screen_->Dismiss();
  screen_ = nullptr;
  screenAlive_.reset();
  // Idle before the listener hears of it, so that it may ask for the next video.
  Callbacks done = std::move(callbacks_);
  // Moving from the callbacks need not leave them empty, so they are cleared explicitly.
  callbacks_ = {};
  if (done.closed) done.closed();
}

}  // namespace SnapOpen::engine
