// The profile against the real backend, pressed by pointer (PressFixture), with what
// the reward screens stand on: the popup manager with the star
// fly-in, the daily calendar as the menu scene builds it, and a rewarded-video service
// whose videos the test finishes or closes.
#pragma once

#include <optional>
#include <string>

#include "app/MasterManager.h"
#include "app/PopupManager.h"
#include "hats/HatPopUp.h"
#include "scenes/HatScreensBuilder.h"
#include "platform/ads/FakeRewardedVideo.h"
#include "platform/input/InputRouter.h"
#include "player/PressFixture.h"
#include "rewards/CalendarMenu.h"
#include "scenes/MenuPopupsBuilder.h"
#include "scenes/PopupBuilder.h"
#include "store/Store.h"
#include "store/StoreTransaction.h"
#include "services/AdManager.h"

namespace SnapOpen::testing {

class RewardFixture : public PressFixture {
 protected:
  PopupManager* popups = nullptr;
  CalendarMenu* calendar = nullptr;
  FakeRewardedVideo videos;

  void BuildScene(engine::Scene& scene) override {
    PopupScene shared = BuildPopups(scene, starText ? &starText->node() : nullptr, nullptr);
    popups = &shared.manager;
    popups->hatPopUp = &BuildHatReveal(scene, true, nullptr).popUp;
    calendar = &BuildCalendarMenu(scene, *popups, hats.get());
    // As the menu scene wires it.
    player->onShowCalendar.AddListener([this](int) { popups->ShowCalendar(); });
    auto& ads = scene.CreateNode("Ad Manager").AddComponent<AdManager>();
    ads.rewardedVideo = &videos;
  }

  // A warning or error naming `text` was logged.
  bool Logged(const std::string& text) {
    for (const auto& message : logSink->last_raw())
      if (std::string_view(message.payload.data(), message.payload.size()).find(text) != std::string_view::npos)
        return true;
    return false;
  }

  // The backend's "SR" balance and its ledger rows for the logged-in player.
  int StarBalance() { return Inventory().currencies[std::string(BackendMethods::kStars)]; }
  std::vector<std::int64_t> StarLedger() {
    std::vector<std::int64_t> deltas;
    const std::string id = BackendMethods::backendPlayerId.value_or("");
    server->GetStore().Read([&](server::StoreTransaction& tx) {
      for (const auto& row : tx.Ledger(id))
        if (row.currency == BackendMethods::kStars) deltas.push_back(row.delta);
    });
    return deltas;
  }
};

}  // namespace SnapOpen::testing
