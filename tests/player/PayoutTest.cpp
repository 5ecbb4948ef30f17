// The payout panel against the real backend: once its count is done it shows what it
// has paid, each double pays the amount on show once more and comes back only while its
// video placement has rewards left today, and the server's balance agrees with the game's.
#include <gtest/gtest.h>

#include <string>

#include "lock/GameManager.h"
#include "lock/InGameUI.h"
#include "platform/ads/LocalRewardedVideo.h"
#include "platform/ads/RewardedVideoConfig.h"
#include "platform/ads/RewardedVideoScreen.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/text/Text.h"
#include "player/InGameFixture.h"
#include "player/UnreportedGains.h"
#include "services/AdManager.h"

namespace SnapOpen::testing {
namespace {

class PayoutTest : public InGameFixture {
 protected:
  int doubleCap = 1;

  void AddBeforeGame(engine::Scene& scene) override {
    engine::Node& ads = scene.CreateNode("Ads");
    auto& video = ads.AddComponent<engine::LocalRewardedVideo>();
    video.config = engine::RewardedVideoConfig::Load(AssetsDir() / "ads.json");
    for (auto& placement : video.config.placements)
      if (placement.name == "Double_Single") placement.dailyCap = doubleCap;
    auto& manager = ads.AddComponent<AdManager>();
    manager.desktopAdKey = manager.androidAdKey = manager.iOSAdKey = video.config.applicationKeys.desktop;
    manager.rewardedVideo = &video;
  }

  // Watches the video now on screen to its end and its closing.
  void WatchVideo() {
    ASSERT_NE(engine->scenes().FindNode(engine::RewardedVideoScreen::kNodeName), nullptr) << "no video opened";
    ASSERT_TRUE(StepUntil([&] { return !engine->scenes().FindNode(engine::RewardedVideoScreen::kNodeName); }));
  }
};

TEST_F(PayoutTest, DoubleItPaysWhatThePanelShowsAndTheServerAgrees) {
  for (int cap : {1, 2}) {
    SCOPED_TRACE(cap);
    doubleCap = cap;
    dataDir = dir / ("device-" + std::to_string(cap));
    ASSERT_EQ(Start(), ConnectionStatus::Connected);
    InGameUI& ui = *GameManager::instance->gameUI;
    const int before = player->displayStars;
    const int payout = ui.payout.gemPayout;

    ui.ShowPayout(true);
    ASSERT_TRUE(StepUntil([&] { return ui.doubleButton->node().localScale.x > 0.99f; }));
    EXPECT_EQ(ui.payoutText->text, std::to_string(payout));
    EXPECT_EQ(player->displayStars, before + payout);
    int shown = payout;
    for (int round = 1; round <= cap; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(ui.doubleButton->interactable);
      ui.doubleButton->onClick.Invoke();
      WatchVideo();
      Step(90);  // the count
      shown *= 2;
      EXPECT_EQ(ui.payoutText->text, std::to_string(shown));
      EXPECT_EQ(ui.paidOut(), shown);
      EXPECT_EQ(player->displayStars, before + shown);
      const bool again = round < cap;
      EXPECT_EQ(ui.doubleButton->interactable, again);
      EXPECT_NEAR(ui.doubleButton->node().localScale.x, again ? 1.f : 0.f, 1e-3f);
    }
    // Pressed once more with the placement used up: no video and nothing paid.
    ui.doubleButton->onClick.Invoke();
    Step(90);
    EXPECT_EQ(engine->scenes().FindNode(engine::RewardedVideoScreen::kNodeName), nullptr);
    EXPECT_EQ(player->displayStars, before + shown);

    ASSERT_TRUE(StepUntil([] { return UnreportedGains::Stars().Unreported() == 0; }));
    EXPECT_EQ(Inventory().currencies.at("SR"), player->displayStars);
    EXPECT_EQ(starText->text, std::to_string(player->displayStars));
    ui.ShowPayout(false);
    Step(60);
    EXPECT_FALSE(ui.payoutCanvas->enabled());
    EXPECT_EQ(engine->modalPanels().count(), 0u);
  }
}

}  // namespace
}  // namespace SnapOpen::testing
