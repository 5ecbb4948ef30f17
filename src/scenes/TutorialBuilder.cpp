/*
 * Builds the tutorial overlay as one node tree: a root canvas that carries the TutorialMenu, and
 * under it a group with the dim layer, the text panel and the bubble, in that order, so that later
 * ones are drawn over earlier ones. The TutorialMenu is handed pointers to the parts as they are
 * made. The tours are loaded before the group is built, and a failed read only leaves an error
 * text, so the layout is complete either way.
 */
#include "scenes/TutorialBuilder.h"

#include <spdlog/spdlog.h>
#include <stdexcept>

#include "app/BubbleButton.h"
#include "app/TutorialMenu.h"
#include "app/TutorialScreen.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/input/Button.h"
#include "platform/render/Canvas.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Image.h"
#include "platform/render/text/Text.h"
#include "scenes/PopupBuilder.h"
#include "scenes/UiBuilder.h"

namespace SnapOpen {

using engine::Color;
using engine::Node;

namespace {

const Color kInk = Color::FromHex("#2A1F63");

Node& Finger(Node& bubble) {
  // Points up-left at the bubble's middle from below its right edge.
  Node& finger = ui::Node(bubble, "Tutorial Hand", {1.f, 0.f}, {-10.f, -40.f}, {160.f, 200.f});
  finger.localEulerAngles.z = TutorialMenu::kFingerTilt;
  Node& hand = ui::Node(finger, "Hand", ui::kCentre, {0.f, 0.f}, {240.f, 300.f});
  hand.localScale = glm::vec3(.7f);
  BuildPointingHand(hand, kInk);
  return finger;
}

}  // namespace

TutorialMenu& BuildTutorialMenu(engine::Scene& scene, const std::filesystem::path& assetsDir) {
  Node& root = scene.CreateNode("Tutorial Canvas");
  auto& canvas = root.AddComponent<engine::Canvas>();
  canvas.sortOrder = kTutorialCanvasOrder;
  auto& tutorial = root.AddComponent<TutorialMenu>();
  tutorial.mainCanvas = &canvas;
  // Only std::runtime_error is handled here; an exception of another type leaves the builder.
  try {
    auto tours = TutorialScreen::Load(assetsDir);
    tutorial.introTutorial = std::move(tours[TutorialType::Intro]);
    tutorial.hatTutorial = std::move(tours[TutorialType::HatMenu]);
  } catch (const std::runtime_error& e) {
    spdlog::error("no tutorials: {}", e.what());
    tutorial.loadError = std::string("The tutorials could not be read (") + e.what() + ").";
  }

  Node& group = ui::Fill(root, "Tutorial Group");
  tutorial.tutorialGroup = &group.AddComponent<engine::CanvasGroup>();
  // Starts fully transparent; nothing in this builder raises the alpha.
  tutorial.tutorialGroup->alpha = 0.f;
  // The dim layer takes every press the bubble and the next button do not.
  auto& dim = ui::Panel(ui::Fill(group, "Tutorial Dim"), Color::FromHex("#0D0726").WithAlpha(.62f));
  dim.raycastTarget = true;
  dim.coversWindow = true;

  Node& panel = ui::Node(group, "Tutorial Panel", ui::kCentre, {0.f, -520.f}, {940.f, 330.f});
  tutorial.tutPanel = &panel;
  auto& card = ui::Panel(panel, Color::FromHex("#F3EEFF"), 56.f);
  card.gradient = engine::Gradient::Vertical;
  card.gradientColor = Color::FromHex("#FFFFFF");
  Node& textNode = ui::Node(panel, "Tutorial Text", ui::kCentre, {0.f, 40.f}, {840.f, 200.f});
  auto& text = ui::Label(textNode, "", 50.f, kInk);
  // A long text first wraps in the 840 × 200 box and may then shrink from 50 to no less than 30.
  text.wrap = true;
  text.autoSize = true;
  text.minFontSize = 30.f;
  text.verticalAlignment = engine::VerticalAlignment::Middle;
  tutorial.tutText = &text;
  BubbleButton& next = BuildBubbleButton(panel, "Tutorial Next Button", "NEXT", {1.f, 0.f}, {-150.f, 10.f},
                                         {240.f, 110.f}, BubbleStyle::Green());
  tutorial.nextTutButton = &next;
  // After the panel: the ring and the hand are drawn over it.
  Node& bubble = ui::Node(group, "Tutorial Bubble", ui::kCentre, {0.f, 0.f}, {300.f, 300.f});
  auto& light = ui::Panel(bubble, Color::FromHex("#FFFFFF").WithAlpha(.22f));
  light.shape = engine::Image::Shape::Circle;
  light.gradient = engine::Gradient::Radial;
  light.gradientColor = Color::FromHex("#FFFFFF").WithAlpha(.04f);
  // Makes the circle catch presses for the Button added to the same node below; without it they
  // would fall to the dim layer.
  light.raycastTarget = true;
  auto& rim = ui::Panel(ui::Fill(bubble, "Rim"), Color::FromHex("#FFE066"));
  rim.shape = engine::Image::Shape::Ring;
  rim.thickness = 12.f;
  tutorial.bubble = &bubble;
  tutorial.bubbleButton = &bubble.AddComponent<engine::Button>();
  tutorial.tutFinger = &Finger(bubble);

  return tutorial;
}

}  // namespace SnapOpen
