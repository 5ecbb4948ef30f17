/*
 * Draws the menu's icons as layered vector shapes. BuildMenuIcon picks a recipe by enum value and
 * feeds it to a Sketch, which turns fractions of the icon's size into canvas units and hangs one
 * child node per part under the given node. Parts stack in the order of the calls, so a recipe
 * lists its back parts first. Building twice on one node adds a second set of parts over the
 * first.
 */
#include "scenes/MenuIcons.h"

#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Node.h"
#include "platform/render/ShapeRenderer.h"
#include "scenes/UiPalette.h"

namespace SnapOpen {

using engine::Color;
using engine::ShapeRenderer;

namespace {

using ui::kWhite;
const Color kDrop{0.f, 0.f, 0.f, .18f};  // a soft drop under the white parts

// Shapes in units of the icon's size; a white part also gets its drop just below it.
class Sketch {
 public:
  Sketch(engine::Node& node, float size, Color accent) : node_(node), size_(size), accent_(accent) {}

  // The drop goes in first so it lies under its own white part. It takes a copy of the shape, so
  // only the second Add may move it. At size 100 the drop sits 3.5 units lower.
  void White(ShapeRenderer::Shape shape, glm::vec2 at) {
    Add(shape, kDrop, at + glm::vec2(0.f, -.035f));
    Add(std::move(shape), kWhite, at);
  }
  void Accent(ShapeRenderer::Shape shape, glm::vec2 at) { Add(std::move(shape), accent_, at); }

  // Box, Dot and Poly scale a shape's dimensions only; Add scales its position. At size 200 a
  // .56-wide box becomes 112 units wide.
  ShapeRenderer::RoundedRect Box(glm::vec2 size, float corner) const { return {size * size_, corner * size_}; }
  ShapeRenderer::Circle Dot(float radius) const { return {radius * size_}; }
  ShapeRenderer::Polygon Poly(std::vector<glm::vec2> points) const {
    for (auto& p : points) p *= size_;
    return {std::move(points)};
  }

 private:
  engine::Node& node_;
  float size_;
  Color accent_;

  void Add(ShapeRenderer::Shape shape, Color color, glm::vec2 at) {
    // One renderer a node: parts draw in the order they were added.
    engine::Node& part = node_.CreateChild("Part");
    auto& s = part.AddComponent<ShapeRenderer>();
    s.shape = std::move(shape);
    s.color = color;
    s.offset = at * size_;
  }
};

}  // namespace

void BuildMenuIcon(engine::Node& node, MenuIcon icon, float size, Color accent) {
  Sketch k(node, size, accent);
  switch (icon) {
    case MenuIcon::Video:
      k.White(k.Box({.56f, .44f}, .1f), {-.08f, 0.f});
      k.White(k.Poly({{.2f, 0.f}, {.4f, .17f}, {.4f, -.17f}}), {0.f, 0.f});
      k.Accent(k.Poly({{-.15f, .11f}, {-.15f, -.11f}, {.03f, 0.f}}), {-.02f, 0.f});
      break;
    case MenuIcon::PartyHat:
      k.White(k.Poly({{-.24f, -.22f}, {.24f, -.22f}, {0.f, .3f}}), {0.f, 0.f});
      k.Accent(k.Dot(.045f), {-.07f, -.1f});
      k.Accent(k.Dot(.045f), {.08f, -.04f});
      k.Accent(k.Dot(.035f), {-.01f, .1f});
      k.White(k.Box({.58f, .08f}, .04f), {0.f, -.24f});
      k.White(k.Dot(.07f), {0.f, .32f});
      break;
    case MenuIcon::TopHat:
      k.White(k.Box({.42f, .42f}, .05f), {0.f, .08f});
      k.White(k.Box({.7f, .1f}, .05f), {0.f, -.15f});
      // The band runs from -.105 to -.015, just meeting the brim's top edge at -.1, and is added
      // last so it shows over the crown.
      k.Accent(k.Box({.42f, .09f}, 0.f), {0.f, -.06f});
      break;
    case MenuIcon::Crown:
      k.White(k.Poly({{-.33f, -.2f}, {.33f, -.2f}, {.37f, .2f}, {.16f, .02f}, {0.f, .27f}, {-.16f, .02f}, {-.37f, .2f}}),
              {0.f, 0.f});
      k.Accent(k.Box({.54f, .07f}, .03f), {0.f, -.12f});
      k.Accent(k.Dot(.045f), {0.f, .04f});
      break;
    case MenuIcon::FollowPlus:
      k.White(k.Dot(.13f), {-.09f, .12f});
      k.White(k.Box({.44f, .26f}, .13f), {-.09f, -.17f});
      k.White(k.Box({.24f, .07f}, .035f), {.25f, .02f});
      k.White(k.Box({.07f, .24f}, .035f), {.25f, .02f});
      break;
    case MenuIcon::Chat:
      k.White(k.Box({.68f, .48f}, .2f), {0.f, .05f});
      k.White(k.Poly({{-.2f, -.12f}, {-.27f, -.3f}, {-.02f, -.15f}}), {0.f, 0.f});
      for (float x : {-.17f, 0.f, .17f}) k.Accent(k.Dot(.05f), {x, .05f});
      break;
    case MenuIcon::Battle:
      for (glm::vec2 at : {glm::vec2(-.15f, .04f), glm::vec2(.15f, -.04f)}) {
        k.White(k.Dot(.1f), at + glm::vec2(0.f, .12f));
        // The accent dot turns the white disc into a ring .045 thick, and the body added next
        // hides the ring's foot, leaving a shackle.
        k.Accent(k.Dot(.055f), at + glm::vec2(0.f, .12f));
        k.White(k.Box({.27f, .22f}, .05f), at + glm::vec2(0.f, -.04f));
        k.Accent(k.Dot(.03f), at + glm::vec2(0.f, -.03f));
      }
      break;
    case MenuIcon::Gear:
      // Sketch has no helper for stars, so both lengths are multiplied by size here.
      k.White(ShapeRenderer::Star{8, .4f * size, .31f * size}, {0.f, 0.f});
      k.Accent(k.Dot(.13f), {0.f, 0.f});
      break;
  }
}

}  // namespace SnapOpen
