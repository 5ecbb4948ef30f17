// The tutorial overlay over a small menu: steps that wait for the next button or for the
// bubble over their control, the bubble finding the control, onNext actions, skipped
// steps and the tours file's errors.
#include "app/TutorialMenu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>

#include "WidgetFixture.h"
#include "app/MasterManager.h"
#include "platform/core/Prefs.h"
#include "platform/core/TempDir.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "player/PlayerPrefsMethods.h"
#include "scenes/TutorialBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen::testing {
namespace {

// Each test calls Build first, which writes the tours file and loads a menu reading it, then
// starts a tour. The pointers are null until then. The plays counter records every press that
// reaches the play button, whether from a tap or from the tour.
class TutorialMenuTest : public WidgetFixture {
 protected:
  engine::testing::TempDir dir;
  TutorialMenu* tutorial = nullptr;
  engine::Button* play = nullptr;
  int plays = 0;

  // The menu: a "Play Button" at canvas (200, 300) and the overlay with `tours`.
  void Build(const std::string& tours) {
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // BuildTutorialMenu reads the directory.
    std::ofstream(dir.path() / "tutorials.json") << tours;
    engine.AddService<engine::Prefs>(dir.path() / "prefs.json");
    Load([this](engine::Scene& scene) {
      engine::Node& menu = scene.CreateNode("Menu Canvas");
      menu.AddComponent<engine::Canvas>();
      engine::Node& button = ui::Node(menu, "Play Button", ui::kCentre, {200.f, 300.f}, {400.f, 160.f});
      ui::Panel(button, engine::Color{}).raycastTarget = true;
      play = &button.AddComponent<engine::Button>();
      play->onClick.AddListener([this] { ++plays; });
      tutorial = &BuildTutorialMenu(scene, dir.path());
    });
  }
  // Runs through the fade-in and two frames more, after which a tour that has steps stands on its
  // first.
  void Start(TutorialType type = TutorialType::Intro) {
    tutorial->StartTutorial(type);
    Run(TutorialMenu::kFadeSeconds + 2 * kFrame);
  }
  bool CanvasOn() const { return tutorial->mainCanvas->enabled(); }
  glm::vec2 BubbleAt() const { return tutorial->bubble->rect.anchoredPosition; }
  // The button's position is relative to its panel, so the panel's place is added to get a canvas
  // point. It is read at the moment of the call, so let the panel settle on its new step first.
  void Next() { Tap(tutorial->nextTutButton->node().rect.anchoredPosition + PanelAt()); }
  // The panel's current position plus a fixed offset: for a step with yPos 100 the result has y =
  // 100 - 165 = -65.
  glm::vec2 PanelAt() const { return tutorial->tutPanel->rect.anchoredPosition + glm::vec2{470.f, -165.f}; }
};

// Step 0 goes on by the next button, step 1 only by a press on its control, step 2 names a control
// that does not exist, and step 3 ends the tour. HatMenu has to be there even when empty, as a
// file without it is rejected.
const char* kTour = R"({
  "Intro": [
    {"text": "Welcome", "yPos": 100, "showNext": true},
    {"text": "Press play", "yPos": -400, "isHighlight": true, "control": "Play Button",
     "size": [420, 180], "showHand": true, "delay": 0.2, "onNext": ["PressControl"]},
    {"text": "Gone", "isHighlight": true, "control": "No Such Button", "showNext": true},
    {"text": "Bye", "yPos": 250, "showNext": true}
  ],
  "HatMenu": []
})";

TEST_F(TutorialMenuTest, StepsWaitForTheNextButtonOrTheirControlAndSkipWhatIsNotThere) {
  Build(kTour);
  EXPECT_FALSE(CanvasOn());
  Start();
  ASSERT_EQ(tutorial->currentScreen, 0);
  Run(.6f);
  EXPECT_EQ(tutorial->tutText->text, "Welcome");
  EXPECT_FLOAT_EQ(tutorial->tutPanel->rect.anchoredPosition.y, 100.f);
  EXPECT_FALSE(tutorial->bubble->activeSelf());
  // The bubble cannot be pressed on a step with the next button; the dim layer takes it.
  Tap({0.f, 0.f});
  EXPECT_EQ(tutorial->currentScreen, 0);
  Next();
  ASSERT_EQ(tutorial->currentScreen, 1);
  EXPECT_FALSE(tutorial->nextTutButton->node().activeSelf());
  EXPECT_TRUE(tutorial->tutFinger->activeSelf());
  // The bubble waits out the delay, then settles over the control at its size.
  Run(.15f);
  EXPECT_NE(BubbleAt(), glm::vec2(200.f, 300.f));
  Run(.6f);
  EXPECT_NEAR(BubbleAt().x, 200.f, 1.f);
  EXPECT_NEAR(BubbleAt().y, 300.f, 1.f);
  // Centred on (200, 300), this size covers x from -10 to 410 and y from 210 to 390, so the tap at
  // (-400, -800) below falls well outside it.
  EXPECT_EQ(tutorial->bubble->rect.sizeDelta, glm::vec2(420.f, 180.f));
  EXPECT_FLOAT_EQ(tutorial->tutPanel->rect.anchoredPosition.y, -400.f);
  // Only the bubble over the control leads on, and leaving the step presses the control once.
  Tap({-400.f, -800.f});
  EXPECT_EQ(tutorial->currentScreen, 1);
  Tap({200.f, 300.f});
  // Exactly one: the bubble takes the tap and PressControl passes on a single press. Zero would
  // mean the action did not run, two that the tap also reached the button itself.
  EXPECT_EQ(plays, 1);
  // The step whose control is missing is skipped.
  EXPECT_EQ(tutorial->currentScreen, 3);
  EXPECT_EQ(tutorial->tutText->text, "Bye");
  Run(.6f);
  Next();
  // The tour counts as over at once, while its canvas stays on until the fade-out has ended.
  EXPECT_FALSE(tutorial->running());
  EXPECT_EQ(plays, 1);
  Run(TutorialMenu::kFadeSeconds + kFrame);
  EXPECT_FALSE(CanvasOn());
}

TEST_F(TutorialMenuTest, APressWhileTheTourFadesInSkipsNoStep) {
  Build(kTour);
  tutorial->StartTutorial(TutorialType::Intro);
  Run(.1f);
  // Both ways of leading on, the button and the bubble, are tried in the middle of the fade.
  Next();
  Tap({0.f, 0.f});
  Run(TutorialMenu::kFadeSeconds + .3f);
  EXPECT_EQ(tutorial->currentScreen, 0);
  EXPECT_EQ(tutorial->tutText->text, "Welcome");
  // The same press now works, which shows that the earlier one was ignored because of the fade and
  // did not simply miss the button.
  Next();
  EXPECT_EQ(tutorial->currentScreen, 1) << "the first step's button does not lead on once shown";
}

// A control at either edge of the window: the ring and the hand stay whole on screen,
// the hand on the side towards the middle, and both are drawn over the step's panel.
TEST_F(TutorialMenuTest, TheRingAndTheHandStayOnScreenOverThePanelAtEitherEdge) {
  Build(R"({
    "Intro": [
      {"text": "Right", "yPos": -400, "showNext": true, "isHighlight": true, "control": "Play Button",
       "size": [230, 250], "showHand": true, "delay": 0.1},
      {"text": "Left", "yPos": -400, "showNext": true, "isHighlight": true, "control": "Play Button",
       "size": [230, 250], "showHand": true, "delay": 0.1}
    ],
    "HatMenu": []
  })");
  const engine::Node& group = *tutorial->bubble->parent();
  // Gives a node's index among the group's children; a higher index is drawn later and so on top.
  // A node that is not in the group gets the child count, so a panel moved elsewhere would fail
  // the check below.
  const auto at = [&](const engine::Node* n) {
    for (std::size_t i = 0; i < group.childCount(); ++i)
      if (&group.GetChild(i) == n) return i;
    return group.childCount();
  };
  EXPECT_GT(at(tutorial->bubble), at(tutorial->tutPanel));
  // Centred at x 440 the button ends at 440 + 80 = 520, while a 230-wide ring centred there would
  // reach 555.
  play->node().rect.sizeDelta = {160.f, 160.f};
  for (float x : {440.f, -440.f}) {
    play->node().rect.anchoredPosition = {x, 300.f};
    // The first pass starts the tour and the second moves on to its second step. The control is
    // moved before either, so that the step finds it in its new place.
    if (x > 0.f) Start(); else Next();
    Run(.8f);
    const glm::vec2 window = input->screenSize();
    // For the hand, the first child is measured and not the tutFinger node that carries it.
    for (const engine::Node* part : {tutorial->bubble, &tutorial->tutFinger->GetChild(0)}) {
      const auto box = input->ScreenRectOf(engine, *part);
      ASSERT_TRUE(box) << part->name();
      EXPECT_TRUE(box->min.x >= 0.f && box->max.x <= window.x && box->min.y >= 0.f && box->max.y <= window.y)
          << part->name() << " at x " << x << ": " << box->min.x << ".." << box->max.x;
    }
  }
}

TEST_F(TutorialMenuTest, TheLastStepsOnNextRunsOnceBeforeTheTourCloses) {
  Build(R"({"Intro": [{"text": "Only", "showNext": true}], "HatMenu": []})");
  std::vector<bool> runningAtNext;
  // Records whether the tour still ran at each call, so the final comparison checks the number of
  // calls and their timing together.
  tutorial->introTutorial[0].onNext.AddListener([&] { runningAtNext.push_back(tutorial->running()); });
  Start();
  tutorial->NextScreen();
  // The first call has already ended the tour; this one must not run onNext again.
  tutorial->NextScreen();
  EXPECT_EQ(runningAtNext, std::vector<bool>{true});
}

TEST_F(TutorialMenuTest, ATourWithNoStepsFadesInAndClosesAtOnce) {
  Build(R"({"Intro": [], "HatMenu": []})");
  tutorial->StartTutorial(TutorialType::HatMenu);
  // Checked before any frame has run: starting alone turns the canvas on, even for a tour without
  // steps. The end is found only when the fade-in completes, and the fade-out takes as long again.
  EXPECT_TRUE(CanvasOn());
  EXPECT_TRUE(tutorial->running());
  Run(TutorialMenu::kFadeSeconds + 2 * kFrame);
  EXPECT_FALSE(tutorial->running());
  Run(TutorialMenu::kFadeSeconds + kFrame);
  EXPECT_FALSE(CanvasOn());
}

TEST_F(TutorialMenuTest, TheHatToursFirstOpeningOnlyAndAwaitBuyHatHidesUntilTheRevealCloses) {
  Build(R"({"Intro": [], "HatMenu": [{"text": "Buy one", "showNext": true, "onNext": ["AwaitBuyHat"]},
                                     {"text": "Wear it", "showNext": true}]})");
  PlayerPrefsMethods::PrefSet("showHatTutorial", true);
  engine.scenes().GetSceneAt(0).CreateNode("Player").AddComponent<PlayerManager>();
  // Both the stored value and the live player flag are set, because finishing the tour has to
  // clear both.
  PlayerManager::instance->showHatTutorial = true;
  tutorial->OnHatMenuOpened();
  Run(TutorialMenu::kFadeSeconds + 2 * kFrame);
  ASSERT_EQ(tutorial->currentScreen, 0);
  tutorial->NextScreen();
  Run(TutorialMenu::kFadeSeconds + kFrame);
  EXPECT_FALSE(CanvasOn());
  // The tour has already moved to the second step while hidden, so it returns on that step and not
  // on the one just left.
  EXPECT_EQ(tutorial->currentScreen, 1);
  // The flag goes up and then down again to play the reveal. The overlay must stay away for as
  // long as it is up, and fade back in after it drops.
  MasterManager::isBuyingNewHat = true;
  Run(1.f);
  EXPECT_FALSE(CanvasOn());
  MasterManager::isBuyingNewHat = false;
  Run(TutorialMenu::kFadeSeconds + 2 * kFrame);
  EXPECT_TRUE(CanvasOn());
  EXPECT_FLOAT_EQ(tutorial->tutorialGroup->alpha, 1.f);
  tutorial->NextScreen();
  EXPECT_FALSE(PlayerManager::instance->showHatTutorial);
  // The default passed in is true, so false can only come from a value that was really stored.
  EXPECT_FALSE(PlayerPrefsMethods::PrefsGet("showHatTutorial", true).Get<bool>());
  Run(1.f);
  // A second opening starts nothing, now that the flag is cleared.
  tutorial->OnHatMenuOpened();
  EXPECT_FALSE(tutorial->running());
}

TEST(TutorialScreenTest, ABadToursFileIsAnErrorNamingIt) {
  // Each fault must be reported with the file's name and its own text. Steps are numbered from 1
  // in the messages, so the first entry of a tour is "step 1".
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {"{", "not a JSON object"},
      {R"({"Intro": []})", "\"HatMenu\""},
      {R"({"Intro": [{"yPos": 3}], "HatMenu": []})", "Intro step 1 has no \"text\""},
      {R"({"Intro": [{"text": "a", "delay": "soon"}], "HatMenu": []})", "\"delay\""},
      {R"({"Intro": [], "HatMenu": [{"text": "a", "size": [1]}]})", "HatMenu step 1 \"size\""},
      {R"({"Intro": [{"text": "a", "isHighlight": true}], "HatMenu": []})", "no \"control\""},
  };
  for (const auto& c : cases) {
    try {
      TutorialScreen::FromJson(c.json, "tours.json");
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("tours.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  engine::testing::TempDir empty;
  // EXPECT_THROW checks only the type of the exception, so the inner block looks at the message
  // and rethrows for the outer check.
  EXPECT_THROW(
      {
        try {
          TutorialScreen::Load(empty.path());
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("tutorials.json"), std::string::npos);
          throw;
        }
      },
      std::runtime_error);
}

// Where TutorialScreen throws, the built menu carries on: the scene still loads, with empty tours
// and the message kept in loadError.
TEST_F(TutorialMenuTest, AnUnreadableFileLeavesEmptyToursAndItsError) {
  Build("not json");
  EXPECT_TRUE(tutorial->introTutorial.empty());
  EXPECT_NE(tutorial->loadError.find("tutorials.json"), std::string::npos);
}

// Reads the real asset file, so an edit that breaks its format or empties one of the two tours
// fails here.
TEST(TutorialScreenTest, TheShippedToursRead) {
  auto tours = TutorialScreen::Load(SNAPOPEN_SOURCE_ASSETS);
  EXPECT_FALSE(tours[TutorialType::Intro].empty());
  EXPECT_FALSE(tours[TutorialType::HatMenu].empty());
}

}  // namespace
}  // namespace SnapOpen::testing
