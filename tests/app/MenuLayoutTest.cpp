// Where the menu's and the header's parts land on windows of several shapes, read from
// the rectangles the renderer lays them out in: nothing a player reads or presses sits
// on anything else, and the menu's row of buttons stays centred as buttons come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/BubbleButton.h"
#include "app/HatPriceLabel.h"
#include "app/MasterManager.h"
#include "app/MenuManager.h"
#include "app/MenuUI.h"
#include "lock/GradientBackground.h"
#include "lock/InGameUI.h"
#include "lock/Theme.h"
#include "platform/core/Node.h"
#include "platform/render/Canvas.h"
#include "platform/render/DrawOrder.h"
#include "platform/render/GradientQuad.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/Text.h"
#include "player/PlayerManager.h"
#include "scenes/InGameUIBuilder.h"
#include "scenes/MenuBuilder.h"
#include "WidgetFixture.h"

namespace SnapOpen {
namespace {

const glm::vec2 kWindows[] = {{540.f, 960.f}, {1080.f, 1920.f}, {1080.f, 2400.f}, {1280.f, 720.f}};

class MenuLayoutTest : public testing::WidgetFixture {
 protected:
  MenuManager* menu = nullptr;
  MenuUI* menuUI = nullptr;

  MenuLayoutTest() {
    MasterManager::ResetFlags();
    Load([this](engine::Scene& scene) {
      scene.CreateNode("Player Manager").AddComponent<PlayerManager>();
      MainMenuParts parts = BuildMainMenu(scene, nullptr);
      menu = &parts.manager;
      menuUI = &parts.menuUI;
      // The game's screens, whose title and progress ring share the header's row.
      BuildInGameUI(scene, Theme::Load(SNAPOPEN_SOURCE_ASSETS), nullptr);
    });
  }
  ~MenuLayoutTest() override { MasterManager::ResetFlags(); }

  engine::Node& Find(const std::string& name) {
    engine::Node* node = engine.scenes().FindNode(name);
    EXPECT_NE(node, nullptr) << name;
    return *node;
  }

  // The node's rectangle on the window, in pixels; empty when it is not drawn.
  engine::Rect OnScreen(const engine::Node& node, glm::vec2 window) {
    auto frame = engine::DrawOrder::FrameOf(node, engine.scenes(), window);
    if (!frame || !node.activeInHierarchy()) return {};
    const glm::vec2 a(frame->toScreen * glm::vec4(frame->rect.min, 0.f, 1.f));
    const glm::vec2 b(frame->toScreen * glm::vec4(frame->rect.max, 0.f, 1.f));
    return {glm::min(a, b), glm::max(a, b)};
  }
  // A button with everything of it drawn around it (an icon button's label below it).
  engine::Rect WithLabel(const engine::Node& node, glm::vec2 window) {
    engine::Rect r = OnScreen(node, window);
    const engine::Rect label = OnScreen(node.GetChild(0), window);
    return {glm::min(r.min, label.min), glm::max(r.max, label.max)};
  }

  static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }

  // No two of the parts overlap, and each is drawn whole inside the window.
  void ExpectApart(const std::vector<std::pair<std::string, engine::Rect>>& parts, glm::vec2 window) const {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const auto& [name, rect] = parts[i];
      EXPECT_GT(rect.size().x, 0.f) << name << " is not drawn";
      EXPECT_TRUE(rect.min.x >= -0.5f && rect.min.y >= -0.5f && rect.max.x <= window.x + 0.5f &&
                  rect.max.y <= window.y + 0.5f)
          << name << " leaves the window";
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(Overlap(rect, parts[j].second)) << name << " overlaps " << parts[j].first;
    }
  }
};

TEST_F(MenuLayoutTest, TheHeaderRowKeepsTheTitleCountersRingAndSettingsApart) {
  for (glm::vec2 window : kWindows) {
    SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
    std::vector<std::pair<std::string, engine::Rect>> parts;
    for (const char* name : {"Star Counter", "Gem Counter", "Settings Button", "Star Progress", "Mode Level Text"})
      parts.emplace_back(name, OnScreen(Find(name), window));
    ExpectApart(parts, window);
    // Room is left at the counters' left, from the window's edge, for a status badge;
    // the settings button sits at the window's right edge whatever its shape.
    const engine::Rect star = parts[0].second;
    EXPECT_GE(star.min.x / engine::Canvas::ScaleFor(window), 172.f);
    EXPECT_LE((window.x - parts[2].second.max.x) / engine::Canvas::ScaleFor(window), 40.f);
  }
}

// A tall phone leaves no empty bands above the header or below the footer: both keep
// to the window's own edges, as on a 9:16 one.
TEST_F(MenuLayoutTest, TheHeaderAndTheFooterSitAtTheWindowsTopAndBottomEdges) {
  menu->ShowMenu(true);
  Step();
  for (glm::vec2 window : kWindows) {
    SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
    const float scale = engine::Canvas::ScaleFor(window);
    EXPECT_LE(OnScreen(Find("Settings Button"), window).min.y / scale, 60.f);
    EXPECT_LE((window.y - OnScreen(Find("Name Button"), window).max.y) / scale, 150.f);
  }
}

// The widest name the entry takes still fits its button at a size a player can read.
TEST_F(MenuLayoutTest, ANameAtTheLengthLimitFitsTheNameButtonReadably) {
  engine.AddService<engine::FontLibrary>();
  menu->ShowMenu(true);
  auto& label = *Find("Name Button").GetChild(0).GetComponent<engine::Text>();
  for (const std::string name : {std::string(16, 'W'), std::string("MMMMMMMM MMMMMMM")}) {
    label.text = name;
    const float size = label.layout().fontSize();
    glm::vec2 min, max;
    label.Rect(min, max);
    EXPECT_GE(size, 28.f) << name;
    float left = max.x, right = min.x;
    for (const engine::CharQuad& quad : label.quads())
      for (glm::vec2 corner : quad.corners) left = std::min(left, corner.x), right = std::max(right, corner.x);
    EXPECT_GE(left, min.x - 0.5f) << name;
    EXPECT_LE(right, max.x + 0.5f) << name;
    // 14 pixels at the smallest window, a 540 x 960 phone.
    EXPECT_GE(size * engine::Canvas::ScaleFor({540.f, 960.f}), 14.f) << name;
  }
}

// "NOT ENOUGH STARS" reads whole on its tag, at a size a player can read.
TEST_F(MenuLayoutTest, TheNotEnoughStarsTagHoldsItsWordsReadably) {
  engine.AddService<engine::FontLibrary>();
  menu->ShowMenu(true);
  auto* price = menuUI->buyHatButton->node().GetComponentInChildren<HatPriceLabel>();
  ASSERT_TRUE(price && price->note);
  price->SayNotEnoughStars();
  engine::Text& note = *price->note;
  EXPECT_GE(note.layout().fontSize(), 24.f);
  glm::vec2 min, max;
  note.Rect(min, max);
  for (const engine::CharQuad& quad : note.quads())
    for (glm::vec2 corner : quad.corners) {
      EXPECT_TRUE(corner.x >= min.x - .5f && corner.x <= max.x + .5f && corner.y >= min.y - .5f && corner.y <= max.y + .5f);
    }
}

TEST_F(MenuLayoutTest, TheMenusLogoButtonsAndCardsNeverSitOnEachOther) {
  MasterManager::gameMode = GameMode::Classic;  // the marker on the first card shows
  menu->ShowMenu(true);
  menuUI->dailyReward->node().SetActive(true);  // the day's video not yet watched
  Step();
  for (glm::vec2 window : kWindows) {
    SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
    std::vector<std::pair<std::string, engine::Rect>> parts;
    for (const char* name : {"Star Counter", "Gem Counter", "Settings Button", "Menu Logo"})
      parts.emplace_back(name, OnScreen(Find(name), window));
    for (const char* name :
         {"Daily Reward", "Buy Hat", "Hats Button", "Pass Button", "Battle Button", "Twitter Footer", "Discord Footer",
          "Name Button"})
      parts.emplace_back(name, WithLabel(Find(name), window));
    for (const char* mode : {"Classic", "Shifty", "Memory", "Endless", "Sequence"})
      parts.emplace_back(mode, OnScreen(Find(std::string(mode) + " Button"), window));
    ExpectApart(parts, window);
    // The marker rides on its own card's top edge and on nothing else.
    const engine::Rect marker = OnScreen(Find("Classic Button").GetChild(1), window);
    for (const auto& [name, rect] : parts)
      if (name != "Classic") EXPECT_FALSE(Overlap(marker, rect)) << "the marker overlaps " << name;
  }
}

TEST_F(MenuLayoutTest, TheRowOfButtonsStaysCentredWhenTheFreeVideoIsUsed) {
  menu->ShowMenu(true);
  const glm::vec2 window{1080.f, 1920.f};
  const std::vector<engine::Node*> row{&menuUI->dailyReward->node(), &menuUI->buyHatButton->node(),
                                       &Find("Hats Button"), &Find("Pass Button"), &Find("Battle Button")};
  auto centres = [&] {
    std::vector<float> xs;
    for (engine::Node* node : row)
      if (node->activeSelf()) xs.push_back(OnScreen(*node, window).center().x);
    return xs;
  };
  for (bool videoLeft : {true, false, true}) {
    SCOPED_TRACE(videoLeft ? "with the video" : "video used");
    menuUI->dailyReward->node().SetActive(videoLeft);
    Step();
    const std::vector<float> xs = centres();
    ASSERT_EQ(xs.size(), videoLeft ? 5u : 4u);
    EXPECT_NEAR((xs.front() + xs.back()) / 2.f, window.x / 2.f, 0.5f);
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], xs[1] - xs[0], 0.5f);
  }
}

TEST_F(MenuLayoutTest, TheMenuStandsOnTheGamesGradientAndParticlesOnlyWhileShown) {
  GradientBackground& background = *menu->background;
  EXPECT_FALSE(background.node().activeSelf());  // hidden until first shown
  menu->ShowMenu(true);
  Run(1.f);
  ASSERT_TRUE(background.node().activeInHierarchy());
  ASSERT_NE(background.currentSystem, nullptr);
  EXPECT_GT(background.currentSystem->particleCount(), 0u);
  const auto items = engine::DrawOrder::Collect(engine.scenes(), {1080.f, 1920.f});
  const auto drawn = [&](const engine::Graphic* g) {
    return std::any_of(items.begin(), items.end(), [g](const engine::DrawItem& i) { return i.graphic == g; });
  };
  EXPECT_TRUE(drawn(background.backgroundGradient));
  EXPECT_NE(background.current1, background.current2);  // a gradient, not a flat fill

  menu->ShowMenu(false);
  Run(1.2f);
  EXPECT_FALSE(background.node().activeSelf());
}

}  // namespace
}  // namespace SnapOpen
