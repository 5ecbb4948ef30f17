/*
 * Starts a helper process for each link and polls it on every update until it exits, its watch
 * time runs out or the component is destroyed. Start adds a Watch and Update removes it. A failed
 * start and a non-zero exit status both end in Failed, which shows a popup when there is a
 * PopupManager and logs otherwise.
 */
#include "app/LinkOpener.h"

#include <spdlog/spdlog.h>

#include "app/PopupManager.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"

namespace SnapOpen {

namespace {

double Now() { return engine::Engine::current().time().unscaledTime; }

}  // namespace

void LinkOpener::Open(const std::string& url) {
  if (instance) return instance->Start(url);
  if (!engine::Device::OpenUrl(url)) Failed(url, "the link opener could not be started");
}

void LinkOpener::Awake() { instance = this; }

void LinkOpener::OnDestroy() {
  // Nothing polls these pids once the component is gone, so helpers still running are handed over
  // for reaping.
  for (const Watch& watch : watched_) engine::Device::ReapInBackground(watch.pid);
  watched_.clear();
  if (instance == this) instance = nullptr;
}

void LinkOpener::Start(const std::string& url) {
  const std::optional<int> pid = engine::Device::StartOpeningUrl(url);
  if (!pid) return Failed(url, "the link opener could not be started");
  watched_.push_back({*pid, url, Now() + kWatchSeconds});
}

void LinkOpener::Update(float) {
  const double now = Now();
  std::erase_if(watched_, [now](const Watch& watch) {
    if (const std::optional<int> exit = engine::Device::HelperExit(watch.pid)) {
      if (*exit != 0) Failed(watch.url, "xdg-open ended with status " + std::to_string(*exit));
      return true;
    }
    // A helper still running before its deadline stays in the list for the next update.
    if (now < watch.until) return false;
    engine::Device::ReapInBackground(watch.pid);
    return true;
  });
}

void LinkOpener::Failed(const std::string& url, const std::string& why) {
  const std::string detail = "could not open " + url + ": " + why;
  if (PopupManager::instance)
    PopupManager::instance->ShowError(Failure::LinkNotOpened, detail);
  else
    spdlog::warn("{}", detail);
}

}  // namespace SnapOpen
