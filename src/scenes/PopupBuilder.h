// Builds the shared widgets of the menu scene and wires them: the popup manager with
// the scene-change cover and the error popup, the star and gem fly-in, the buttons'
// particle burst, and bubble buttons in the game's colours for every screen to use.
// Canvas units throughout (1080 × 1920, y up). Call them from a scene builder: the
// components read what is wired to them when they wake, once the whole scene is built.
#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "platform/render/Color.h"

namespace SnapOpen {

namespace engine {
class Image;
class Node;
class Scene;
}  // namespace engine

class BubbleButton;
class ButtonParticle;
class CurrencyAnimation;
class ErrorPopup;
class PopupManager;
class ProfileMenu;

// Sort orders of the shared canvases: popups above every screen and the header, the
// fly-in above them, the cover above the fly-in, and errors above everything, scene
// changes included.
inline constexpr int kPopupCanvasOrder = 50;
inline constexpr int kCurrencyCanvasOrder = 60;
inline constexpr int kParticleCanvasOrder = 70;
inline constexpr int kTransitionCanvasOrder = 100;
inline constexpr int kErrorCanvasOrder = 110;

struct BubbleStyle {
  engine::Color bottom;
  engine::Color top;
  engine::Color lip;       // the shadow under the face
  float cornerRadius = -1.f;  // half the height when negative: a pill
  float fontSize = 0.f;       // 0.4 × the height when 0

  static BubbleStyle Blue();
  static BubbleStyle Green();
  static BubbleStyle Pink();
  static BubbleStyle Orange();
  static BubbleStyle Purple();
};

// A white padlock with its shackle shut, drawn about the node's centre (about 200
// units across), its keyhole in `keyhole`.
void BuildLockEmblem(engine::Node& node, engine::Color keyhole);

// A hand pointing up with its forefinger, drawn about the node's centre (the fingertip
// about 150 units above it), edged in `outline`.
void BuildPointingHand(engine::Node& node, engine::Color outline);

// A bubble button with a white label, anchored at `anchor` of `parent`, `position` from
// there. Its burst takes the face's colours.
BubbleButton& BuildBubbleButton(engine::Node& parent, std::string name, std::string label, glm::vec2 anchor,
                                glm::vec2 position, glm::vec2 size, const BubbleStyle& style);
// The one close button of every card and screen: a round pink bubble with a drawn cross.
BubbleButton& BuildCloseButton(engine::Node& parent, std::string name, glm::vec2 anchor, glm::vec2 position);

// The nodes the popup manager needs; the counters are the header's star and gem counters
// the fly-in aims at (either may be null: those icons then fly to the middle).
struct PopupScene {
  PopupManager& manager;
  ErrorPopup& errorPopup;
  ProfileMenu& nameMenu;
  CurrencyAnimation& currency;
  ButtonParticle& particle;
};
PopupScene BuildPopups(engine::Scene& scene, engine::Node* starCounter, engine::Node* gemCounter);

// A popup's card: pale lilac to white, with a soft shadow `drop` units below it.
engine::Image& BuildCardFace(engine::Node& card, float cornerRadius, float shadowAlpha, float drop);

// The parts one at a time, each on a canvas of its own at the top level of `scene`.
engine::Node& BuildTransitionCanvas(engine::Scene& scene, PopupManager& manager);
ErrorPopup& BuildErrorPopup(engine::Scene& scene);
// The name entry; its error line becomes the manager's profileErrorMessage.
ProfileMenu& BuildProfileMenu(engine::Scene& scene, PopupManager& manager);
CurrencyAnimation& BuildCurrencyAnimation(engine::Scene& scene, engine::Node* starCounter, engine::Node* gemCounter);
ButtonParticle& BuildButtonParticle(engine::Scene& scene);

// A star or a gem icon as the fly-in uses them (also right for the header's counters).
engine::Node& BuildStarIcon(engine::Node& parent, float size);
engine::Node& BuildGemIcon(engine::Node& parent, float size);

}  // namespace SnapOpen
