/*
 * Builds two popups in code, the pause card and the five-day reward calendar, and leaves both
 * hidden. Each starts from PopupHolder, which makes a canvas root with a dimmed, fadeable holder
 * in it; the card goes under the holder, and the menu component on the holder is given pointers to
 * the parts it works with. Each builder then disables its canvas and registers the menu with the
 * popup manager. The pointers are raw, so the nodes must live as long as the menus that use them.
 */
#include "scenes/MenuPopupsBuilder.h"

#include <array>

#include "app/BubbleButton.h"
#include "app/GameSettings.h"
#include "app/PauseMenu.h"
#include "app/PopupManager.h"
#include "hats/HatDatabase.h"
#include "hats/HatModels.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/Toggle.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"
#include "rewards/CalendarMenu.h"
#include "rewards/CalendarRewardPanel.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;
using Shape = engine::ShapeRenderer;

namespace {

const Color kInk = Color::FromHex("#43386B");
const Color kPurple = Color::FromHex("#7A4CF0");

// A popup's canvas, stretched holder with its fading group, and the dim behind the card
// that takes the presses meant for what it covers.
Node& PopupHolder(engine::Scene& scene, const std::string& name, engine::CanvasGroup*& group, int sortOrder) {
  // The sorting canvas stays on the root while the fading group and the dim go on the holder below
  // it. Callers rely on this nesting: they reach the canvas again as the holder's parent.
  Node& root = scene.CreateNode(name + " Canvas");
  root.AddComponent<engine::Canvas>().sortOrder = sortOrder;
  Node& holder = ui::Fill(root, name);
  group = &holder.AddComponent<engine::CanvasGroup>();
  auto& dim = ui::Panel(holder, Color::FromHex("#140A33").WithAlpha(.6f));
  dim.raycastTarget = true;
  dim.coversWindow = true;
  return holder;
}

// The y offset is measured from the card's top edge, so headings take a negative value to sit
// inside the card.
engine::Text& Heading(Node& card, const std::string& text, float y) {
  Node& node = ui::Node(card, "Heading", ui::kTop, {0.f, y}, {800.f, 100.f});
  auto& label = ui::Label(node, text, 68.f, kPurple);
  label.characterSpacing = 6.f;
  return label;
}

// A round switch with a speaker; its sound waves show while it is on.
engine::Toggle& BuildSoundSwitch(Node& card) {
  Node& node = ui::Node(card, "Sound Toggle", ui::kTop, {-170.f, -290.f}, {200.f, 200.f});
  auto& face = ui::Panel(node, Color::FromHex("#1FA2F0"));
  face.shape = engine::Image::Shape::Circle;
  face.gradient = engine::Gradient::Vertical;
  face.gradientColor = Color::FromHex("#62DBFF");
  face.raycastTarget = true;
  Node& speaker = ui::Fill(node, "Speaker");
  const Color white{1.f, 1.f, 1.f, 1.f};
  ui::Shape(speaker, Shape::RoundedRect{{34.f, 50.f}, 6.f}, white, {-38.f, 0.f});
  ui::Shape(speaker, Shape::Polygon{{{-30.f, 25.f}, {10.f, 55.f}, {10.f, -55.f}, {-30.f, -25.f}}}, white);
  Node& waves = ui::Fill(node, "Waves");
  auto& wave = ui::Shape(waves, Shape::Arc{52.f, 12.f, -50.f, 100.f, true}, white, {0.f, 0.f});
  Node& caption = ui::Node(card, "Sound Label", ui::kTop, {-170.f, -430.f}, {260.f, 60.f});
  ui::Label(caption, "SOUND", 40.f, kInk);
  auto& toggle = node.AddComponent<engine::Toggle>();
  // Only the wave is the toggle's graphic, so the speaker itself stays drawn when the sound is
  // off.
  toggle.graphic = &wave;
  // Sets the starting state without telling listeners, so building the menu does not count as the
  // player's change of the sound setting.
  toggle.SetIsOnWithoutNotify(true);
  return toggle;
}

}  // namespace

// Lays out the card, then hands each control to the PauseMenu component; no press handlers are
// attached here. Most parts hang from the card's top edge and keep their place there if the card's
// height changes.
PauseMenu& BuildPauseMenu(engine::Scene& scene, PopupManager& manager, const GameSettings& links) {
  engine::CanvasGroup* group = nullptr;
  // Above the other popups: Escape may call it over any of them.
  Node& holder = PopupHolder(scene, "Pause Menu", group, kPopupCanvasOrder + 1);
  // With the pivot moved to the top edge below, 620 is the height of that edge above the canvas
  // centre, and a change of height moves only the bottom edge.
  Node& card = ui::Node(holder, "Pause Card", ui::kCentre, {0.f, 620.f}, {860.f, PauseMenu::kHeightInGame});
  card.rect.pivot = {0.5f, 1.f};  // swings about its top edge
  // The card's face takes presses too, so one that misses the buttons stops at the card.
  BuildCardFace(card, 60.f, .4f, 18.f).raycastTarget = true;
  Heading(card, "PAUSED", -100.f);

  auto& menu = holder.AddComponent<PauseMenu>();
  menu.soundToggle = &BuildSoundSwitch(card);
  BubbleButton& twitter =
      BuildBubbleButton(card, "Pause Twitter Button", "FOLLOW", ui::kTop, {170.f, -260.f}, {300.f, 110.f}, BubbleStyle::Blue());
  BubbleButton& discord =
      BuildBubbleButton(card, "Pause Discord Button", "CHAT", ui::kTop, {170.f, -390.f}, {300.f, 110.f}, BubbleStyle::Purple());

  // The caption, number and both arrows share this parent, so the menu can treat the level picker
  // as one piece through levelSelect.
  Node& select = ui::Node(card, "Level Select", ui::kTop, {0.f, -600.f}, {760.f, 200.f});
  Node& caption = ui::Node(select, "Level Caption", ui::kTop, {0.f, -10.f}, {500.f, 50.f});
  ui::Label(caption, "LEVEL", 38.f, kInk.WithAlpha(.7f)).characterSpacing = 8.f;
  Node& number = ui::Node(select, "Level Select Text", ui::kCentre, {0.f, -25.f}, {300.f, 140.f});
  auto& levelText = ui::Label(number, "1", 110.f, kInk);
  BubbleButton& back =
      BuildBubbleButton(select, "Back Level Button", "<", ui::kCentre, {-250.f, -25.f}, {130.f, 130.f}, BubbleStyle::Orange());
  BubbleButton& next =
      BuildBubbleButton(select, "Next Level Button", ">", ui::kCentre, {250.f, -25.f}, {130.f, 130.f}, BubbleStyle::Orange());
  BubbleButton& toMenu =
      BuildBubbleButton(card, "Pause Menu Button", "MAIN MENU", ui::kTop, {0.f, -800.f}, {480.f, 120.f}, BubbleStyle::Pink());
  // Anchored to the bottom edge, unlike the controls above, so it follows that edge if the card is
  // made shorter or taller.
  BubbleButton& resume =
      BuildBubbleButton(card, "Resume Button", "RESUME", ui::kBottom, {0.f, 100.f}, {480.f, 130.f}, BubbleStyle::Green());

  menu.canvas = holder.parent()->GetComponent<engine::Canvas>();
  menu.group = group;
  menu.closeButton = &resume;
  menu.twitterButton = &twitter;
  menu.discordButton = &discord;
  menu.nextLevelButton = &next;
  menu.backLevelButton = &back;
  menu.menuButton = &toMenu;
  menu.levelSelect = &select;
  menu.levelSelectText = &levelText;
  menu.pauseParent = &card;
  menu.twitterUrl = links.socialPageUrl;
  menu.discordUrl = links.chatInviteUrl;
  // Disabled only after the wiring, and through the canvas instead of the node, so the menu's node
  // stays active while nothing is drawn.
  menu.canvas->SetEnabled(false);
  manager.pauseMenu = &menu;
  return menu;
}

// Builds one panel per day and collects them in day order. `hats` may be null: the hat day then
// keeps its caption but has no picture.
CalendarMenu& BuildCalendarMenu(engine::Scene& scene, PopupManager& manager, HatDatabase* hats) {
  engine::CanvasGroup* group = nullptr;
  Node& holder = PopupHolder(scene, "Calendar Menu", group, kPopupCanvasOrder);
  Node& card = ui::Node(holder, "Calendar Card", ui::kCentre, {0.f, 40.f}, {980.f, 1260.f});
  BuildCardFace(card, 60.f, .4f, 18.f).raycastTarget = true;
  Heading(card, "DAILY REWARDS", -100.f);
  Node& hint = ui::Node(card, "Hint", ui::kTop, {0.f, -170.f}, {800.f, 50.f});
  ui::Label(hint, "A new reward every day you play", 36.f, kInk.WithAlpha(.7f));

  auto& menu = holder.AddComponent<CalendarMenu>();
  menu.hats = hats;
  // Days 1 to 3 on the first row, 4 and the hat day below.
  const std::array<glm::vec2, 5> places{{{-310.f, 150.f}, {0.f, 150.f}, {310.f, 150.f}, {-160.f, -300.f}, {170.f, -300.f}}};
  for (std::size_t i = 0; i < places.size(); ++i) {
    // The last place is the hat day, so adding a place moves the hat to the new last day. Its
    // panel is 340 wide against 280: the lower row spans -300 to -20 and 0 to 340, leaving a gap
    // of 20.
    const bool hatDay = i == places.size() - 1;
    const glm::vec2 size = hatDay ? glm::vec2{340.f, 420.f} : glm::vec2{280.f, 420.f};
    Node& node = ui::Node(card, "Day " + std::to_string(i + 1), ui::kCentre, places[i], size);
    auto& face = ui::Panel(node, hatDay ? Color::FromHex("#FFE9A6") : Color::FromHex("#EDE6FF"), 40.f);
    face.gradient = engine::Gradient::Vertical;
    face.gradientColor = Color::FromHex("#FFFFFF");
    Node& day = ui::Node(node, "Day Label", ui::kTop, {0.f, -45.f}, {size.x, 60.f});
    ui::Label(day, "DAY " + std::to_string(i + 1), 40.f, kPurple).characterSpacing = 4.f;
    Node& icon = ui::Node(node, "Reward Icon", ui::kCentre, {0.f, 45.f}, {150.f, 150.f});
    Node& amount = ui::Node(node, "Reward Amount", ui::kCentre, {0.f, -50.f}, {size.x, 60.f});
    if (hatDay) {
      if (hats) {
        // The hat is sized by the node's scale, whereas the star icon below takes its size as an
        // argument.
        icon.localScale = glm::vec3(380.f);
        HatModels::BuildIcon(hats->GetHatItem(CalendarMenu::kHatReward), icon);
      }
      // This caption is fixed text, so it has to change together with kHatReward.
      ui::Label(amount, "ROCKET HAT", 38.f, kInk);
    } else {
      BuildStarIcon(icon, 120.f);
      // StarsOf is given the zero-based index: the panel labelled "DAY 1" shows StarsOf(0).
      ui::Label(amount, std::to_string(CalendarMenu::StarsOf(static_cast<int>(i))), 54.f, kInk);
    }
    // The scene's mark of a day still to come; the calendar leaves it as it is.
    Node& upcoming = ui::Node(node, "Upcoming", ui::kTop, {0.f, -8.f}, {size.x - 40.f, 6.f});
    ui::Panel(upcoming, kPurple.WithAlpha(.25f), 3.f);

    // The button and the tick below share the spot at the panel's foot, so at most one should be
    // active. Both start inactive.
    BubbleButton& collect = BuildBubbleButton(node, "Collect Day " + std::to_string(i + 1), "COLLECT", ui::kBottom,
                                              {0.f, 70.f}, {size.x - 40.f, 100.f}, BubbleStyle::Green());
    // A group of its own lets the button fade apart from the rest of the panel.
    collect.node().AddComponent<engine::CanvasGroup>();
    collect.node().SetActive(false);
    Node& tick = ui::Node(node, "Collected", ui::kBottom, {0.f, 70.f}, {90.f, 90.f});
    auto& disc = ui::Panel(tick, Color::FromHex("#2DBE5C"));
    disc.shape = engine::Image::Shape::Circle;
    ui::Shape(tick, Shape::Polygon{{{-26.f, 2.f}, {-8.f, -18.f}, {28.f, 20.f}, {20.f, 28.f}, {-8.f, -2.f}, {-18.f, 10.f}}},
             Color{1.f, 1.f, 1.f, 1.f});
    tick.SetActive(false);

    auto& panel = node.AddComponent<CalendarRewardPanel>();
    panel.collectButton = &collect;
    panel.upcoming = &upcoming;
    panel.collectedMark = &tick;
    // Position in this list is the day: entry 0 is day 1 and entry 4 the hat day.
    menu.calendarPanels.push_back(&panel);
  }

  // A white-gloved hand pointing up at the button, outlined so it reads on any panel.
  Node& finger = ui::Node(card, "Finger", ui::kCentre, {0.f, 0.f}, {120.f, 160.f});
  finger.localEulerAngles.z = 25.f;
  // The whole hand is drawn in ink, slightly larger, and then again in white at its true size.
  // Finishing the ink pass first keeps the outline round the silhouette instead of between the
  // fingers. The 96-wide palm is 103 wide in ink, which leaves 3.5 showing on each side.
  for (const auto& [grow, color] : {std::pair{7.f, kInk}, std::pair{0.f, Color::FromHex("#FFFFFF")}}) {
    ui::Shape(finger, Shape::Capsule{{0.f, 20.f}, {0.f, 72.f}, 34.f + grow}, color);
    ui::Shape(finger, Shape::Capsule{{22.f, -2.f}, {22.f, 20.f}, 30.f + grow}, color);
    ui::Shape(finger, Shape::Capsule{{44.f, -8.f}, {44.f, 10.f}, 28.f + grow}, color);
    ui::Shape(finger, Shape::RoundedRect{{96.f + grow, 84.f + grow}, 30.f}, color, {18.f, -40.f});
  }
  ui::Shape(finger, Shape::RoundedRect{{76.f, 12.f}, 6.f}, Color::FromHex("#D9D2F2"), {18.f, -70.f});
  // Made after the day panels so that it lies over them, and a child of the card, not of a day, so
  // it can point at any panel.
  finger.SetActive(false);
  menu.finger = &finger;

  BubbleButton& close =
      BuildCloseButton(card, "Close Calendar Button", {1.f, 1.f}, {-30.f, -30.f});
  menu.canvas = holder.parent()->GetComponent<engine::Canvas>();
  menu.group = group;
  menu.panel = &card;
  menu.closeButton = &close;
  menu.canvas->SetEnabled(false);
  manager.calendarMenu = &menu;
  return menu;
}

}  // namespace SnapOpen
