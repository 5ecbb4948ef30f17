#include "app/ErrorPopup.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "app/PopupManager.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {
namespace {

class ErrorPopupTest : public testing::WidgetFixture {
 protected:
  PopupManager* manager = nullptr;
  ErrorPopup* popup = nullptr;
  engine::Button* play = nullptr;  // right under the card

  void SetUp() override {
    Load([this](engine::Scene& scene) {
      engine::Node& menu = scene.CreateNode("Menu Canvas");
      menu.AddComponent<engine::Canvas>();
      engine::Node& node = ui::Node(menu, "Play", ui::kTop, {0.f, -400.f}, {900.f, 200.f});
      ui::Panel(node, engine::Color{}).raycastTarget = true;
      play = &node.AddComponent<engine::Button>();
      auto parts = BuildPopups(scene, nullptr, nullptr);
      manager = &parts.manager;
      popup = &parts.errorPopup;
    });
  }

  bool Shown() const { return popup->canvas->enabled(); }
  std::string Text() const { return popup->errorText->text; }
  float Alpha() const { return popup->group->alpha; }
};

TEST_F(ErrorPopupTest, ShowsOneTextAtATimeAndDropsRepeats) {
  manager->ShowError("Connection lost");
  manager->ShowError("Purchase failed");
  manager->ShowError("Connection lost");  // the one on show
  manager->ShowError("Purchase failed");  // one waiting
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text(), "Connection lost");
  EXPECT_EQ(popup->waiting(), 1u);

  Run(.15f);
  EXPECT_GT(Alpha(), .1f);
  EXPECT_LT(Alpha(), .95f);
  Run(.2f);
  EXPECT_FLOAT_EQ(Alpha(), 1.f);

  const float first = ErrorPopup::ShowSeconds("Connection lost");
  Run(first);
  EXPECT_EQ(Text(), "Connection lost");  // fading out
  EXPECT_LT(Alpha(), 1.f);
  Run(.3f);
  EXPECT_EQ(Text(), "Purchase failed");
  EXPECT_TRUE(Shown());
  EXPECT_EQ(popup->waiting(), 0u);

  Run(ErrorPopup::ShowSeconds("Purchase failed") + .7f);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(popup->current());

  // Gone, the same text may come back.
  manager->ShowError("Connection lost");
  EXPECT_TRUE(Shown());
}

TEST_F(ErrorPopupTest, StaysLongerForLongerTextsAndCutsVeryLongOnes) {
  EXPECT_FLOAT_EQ(ErrorPopup::ShowSeconds("x"), ErrorPopup::kMinShowSeconds);
  EXPECT_GT(ErrorPopup::ShowSeconds(std::string(90, 'x')), ErrorPopup::kMinShowSeconds);
  EXPECT_FLOAT_EQ(ErrorPopup::ShowSeconds(std::string(5000, 'x')), ErrorPopup::kMaxShowSeconds);

  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";  // "é", two bytes each
  popup->ShowError(accents);
  const std::string& shown = Text();
  EXPECT_LE(shown.size(), ErrorPopup::kMaxLength + 3);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
  EXPECT_EQ((shown.size() - 3) % 2, 0u);  // never half a character
}

TEST_F(ErrorPopupTest, NeverStopsPlay) {
  int clicks = 0;
  play->onClick.AddListener([&] { ++clicks; });
  manager->ShowError("The room service closed the connection");
  Run(.5f);
  Tap({0.f, 960.f - 400.f});
  EXPECT_EQ(clicks, 1);

  // Paused, errors still come and go.
  engine.time().timeScale = 0.f;
  Run(ErrorPopup::kMaxShowSeconds + 1.f);
  EXPECT_FALSE(Shown());
  manager->ShowError("Ad failed to load");
  Run(ErrorPopup::kMaxShowSeconds + 1.f);
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace SnapOpen
