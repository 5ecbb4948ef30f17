/*
 * Drives the error card through the popup manager over a small menu and follows it by its text,
 * its fade and its queue. Failures go in by kind, show one after another, and each stays for a
 * time worked out from the length of its sentence. The later tests treat the card as something
 * that could be in the way: it must leave the play button usable, run on while game time is
 * stopped, and move to a place where it covers no control.
 */
#include "app/ErrorPopup.h"

#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "app/PopupManager.h"
#include "platform/core/Node.h"
#include "platform/input/Button.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/text/FontLibrary.h"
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
    engine.AddService<engine::FontLibrary>();  // the name entry lays its text out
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

TEST_F(ErrorPopupTest, ShowsOneSentenceAtATimeAndDropsRepeats) {
  const std::string lost(FailureSentence(Failure::ServerUnreachable));
  const std::string notBought(FailureSentence(Failure::HatNotBought));
  // The second argument never reaches the card. The two ServerUnreachable calls differ in it and
  // still count as the same error.
  manager->ShowError(Failure::ServerUnreachable, "POST /api/v1/login failed: nothing answers at 127.0.0.1:7350");
  manager->ShowError(Failure::HatNotBought);
  manager->ShowError(Failure::ServerUnreachable, "GET /api/v1/title-data failed");  // the one on show
  manager->ShowError(Failure::HatNotBought);                                       // one waiting
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text(), lost);
  // Of the four calls one is on show and one waits; the other two were repeats.
  EXPECT_EQ(popup->waiting(), 1u);

  // The bounds are loose because .15 s falls somewhere inside the fade-in. By .35 s it has to be
  // complete.
  Run(.15f);
  EXPECT_GT(Alpha(), .1f);
  EXPECT_LT(Alpha(), .95f);
  Run(.2f);
  EXPECT_FLOAT_EQ(Alpha(), 1.f);

  // The .35 s already spent plus the reading time lands in the fade-out. The next .3 s ends it and
  // brings up the waiting sentence.
  Run(ErrorPopup::ShowSeconds(lost));
  EXPECT_EQ(Text(), lost);  // fading out
  EXPECT_LT(Alpha(), 1.f);
  Run(.3f);
  EXPECT_EQ(Text(), notBought);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(popup->waiting(), 0u);

  // The extra .7 s leaves room for the fades before and after the reading time.
  Run(ErrorPopup::ShowSeconds(notBought) + .7f);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(popup->current());

  // Gone, the same failure may come back.
  manager->ShowError(Failure::ServerUnreachable);
  EXPECT_TRUE(Shown());
}

TEST_F(ErrorPopupTest, StaysLongerForLongerTextsAndCutsVeryLongOnes) {
  // Reading time grows with length between two limits: one character gets the minimum, 90 get
  // more, and 5000 stop at the maximum.
  EXPECT_FLOAT_EQ(ErrorPopup::ShowSeconds("x"), ErrorPopup::kMinShowSeconds);
  EXPECT_GT(ErrorPopup::ShowSeconds(std::string(90, 'x')), ErrorPopup::kMinShowSeconds);
  EXPECT_FLOAT_EQ(ErrorPopup::ShowSeconds(std::string(5000, 'x')), ErrorPopup::kMaxShowSeconds);

  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";  // "é", two bytes each
  popup->ShowError(accents);  // the card itself takes any text
  const std::string& shown = Text();
  // The ellipsis takes three bytes in UTF-8, hence the 3 on top of the limit. What is left after
  // removing it must be an even number of bytes, or a two-byte character was cut in half.
  EXPECT_LE(shown.size(), ErrorPopup::kMaxLength + 3);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
  EXPECT_EQ((shown.size() - 3) % 2, 0u);  // never half a character
}

TEST_F(ErrorPopupTest, NeverStopsPlay) {
  int clicks = 0;
  play->onClick.AddListener([&] { ++clicks; });
  manager->ShowError(Failure::MultiplayerUnreachable, "the room service closed the connection");
  Run(.5f);
  // The top edge is 960 above the centre and the button hangs 400 below it, so the tap lands on
  // its middle at y = 560.
  Tap({0.f, 960.f - 400.f});
  EXPECT_EQ(clicks, 1);

  // Paused, errors still come and go.
  engine.time().timeScale = 0.f;
  // With a time scale of 0 scaled time stands still, so the card can leave only if it counts
  // unscaled time. The extra second covers its fades.
  Run(ErrorPopup::kMaxShowSeconds + 1.f);
  EXPECT_FALSE(Shown());
  manager->ShowError(Failure::VideoUnavailable);
  Run(ErrorPopup::kMaxShowSeconds + 1.f);
  EXPECT_FALSE(Shown());
}

// What a press would reach under the card, sampled over it.
std::vector<engine::Node*> ControlsUnder(engine::Engine& engine, engine::InputRouter& input, engine::Node& card) {
  const auto box = input.ScreenRectOf(engine, card);
  EXPECT_TRUE(box);
  // A function that returns a value cannot use ASSERT, so a missing rectangle is reported by the
  // EXPECT above and the function leaves here.
  if (!box) return {};
  std::vector<glm::vec2> points;
  // Fractions of the card's size: 13 columns from .02 to .98 and, in the next loop, 7 rows from
  // .05 to .95, which makes 91 points.
  for (float x = .02f; x < 1.f; x += .08f)
    for (float y = .05f; y < 1.f; y += .15f) points.push_back(box->min + box->size() * glm::vec2(x, y));
  std::vector<engine::Node*> hits;
  // Points where nothing takes a press give null and are dropped. A control under several points
  // is listed once for each.
  for (engine::Node* hit : input.HandlersAt(engine, points))
    if (hit) hits.push_back(hit);
  return hits;
}

TEST_F(ErrorPopupTest, SitsClearOfTheControlsBelowItAndMovesWhenOneAppears) {
  // The play button lies under the card's first place: it goes to the next.
  manager->ShowError(Failure::ServerUnreachable);
  Run(.5f);
  EXPECT_TRUE(ControlsUnder(engine, *input, *popup->card).empty());
  const auto playPoint = input->ScreenPointOf(engine, play->node());
  ASSERT_TRUE(playPoint);
  EXPECT_FALSE(input->ScreenRectOf(engine, *popup->card)->Contains(*playPoint));

  // The name card opens while the error shows: its close button and SAVE stay clear.
  play->node().SetActive(false);
  // Play has been switched off first, so if the error moves now it is because of the name card
  // alone.
  manager->ShowNameMenu();
  Run(.5f);
  EXPECT_TRUE(ControlsUnder(engine, *input, *popup->card).empty());
  for (const char* control : {"Close Name Button", "Change Name Button", "Name Field"}) {
    engine::Node* node = engine.scenes().FindNode(control);
    ASSERT_NE(node, nullptr) << control;
    const auto point = input->ScreenPointOf(engine, *node);
    ASSERT_TRUE(point) << control;
    EXPECT_FALSE(input->ScreenRectOf(engine, *popup->card)->Contains(*point)) << control;
    // And a press there reaches it.
    const auto handlers = input->HandlersAt(engine, {*point});
    ASSERT_NE(handlers[0], nullptr) << control;
    // The press may land on a node inside the control, which counts as reaching it.
    EXPECT_TRUE(handlers[0] == node || handlers[0]->IsChildOf(*node)) << control;
  }
}

}  // namespace
}  // namespace SnapOpen
