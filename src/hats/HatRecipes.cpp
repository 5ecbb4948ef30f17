/*
 * Draws the hats from layered flat shapes and sets how each one moves. Find gives the recipe for a
 * model name; the recipe draws into the dress's body and then registers moving parts, tunes the
 * poses and adds sparkles. Shapes drawn later cover earlier ones, so the order of the drawing
 * calls is the depth order and cannot be changed freely. Parts that move on their own are separate
 * sketches, whose origin is the point they turn or grow about.
 */
#include "hats/HatRecipes.h"

#include <cmath>
#include <glm/trigonometric.hpp>
#include <utility>

#include "hats/HatDress.h"
#include "hats/HatModels.h"
#include "hats/HatPath.h"
#include "hats/HatPose.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"

namespace SnapOpen {

namespace {

using engine::Color;
using Fill = HatSketch::Fill;
using glm::vec2;

// The colour is 0xRRGGBB, with the opacity given apart: Hex(0xFF3D3D, 0.f) is a red that cannot be
// seen, which lets a gradient fade out.
constexpr Color Hex(std::uint32_t rgb, float alpha = 1.f) { return HatSketch::Hex(rgb, alpha); }

const Color kWhite = Hex(0xFFFFFF);
// The centre of the shackle's arch, from the seat.
constexpr vec2 kArch{0.f, HatModels::kArchY - HatModels::kSeatY};

// A soft white sheen, for glossy parts.
Color Shine(float alpha = 0.45f) { return kWhite.WithAlpha(alpha); }
// The dark counterpart of Shine, for creases.
Color Shade(float alpha = 0.18f) { return Hex(0x1B1030, alpha); }

// There is no hat to draw, but the pose would still punch the body by its default squash, so that
// is set to zero.
void Classic(const HatDress& d) {
  d.Each([](HatPose& p) { p.squash = {0.f, 0.f, 0.f}; });
}

void Rocket(const HatDress& d) {
  const HatSketch b = d.body.Part("Rocket");
  // Shrinks the whole drawing about the seat, so the numbers below are larger than what is seen:
  // the nose at 0.16 ends up at about 0.141.
  b.node().localScale = glm::vec3(0.88f);
  HatSketch flame = b.Part("Flame", {0.f, 0.004f});
  flame.Outline(HatPath({0.f, 0.f})
                    .CubicTo({0.03f, -0.005f}, {0.018f, -0.04f}, {0.f, -0.075f})
                    .Mirrored(),
                Fill::Up(Hex(0xFF3D3D, 0.f), Hex(0xFF8A1F)));
  flame.Outline(HatPath({0.f, 0.f}).CubicTo({0.018f, -0.004f}, {0.01f, -0.03f}, {0.f, -0.05f}).Mirrored(),
                Fill::Up(Hex(0xFFD23F, 0.2f), Hex(0xFFF3B0)));
  // HatPose::AddReveal takes a part's scale at that moment as its full size, so the enlargement
  // has to be in place before the flame is registered.
  flame.node().localScale = glm::vec3(1.5f);
  d.Reveal(flame.node(), 0.02f, true);
  // The flame can be both revealed and wobbled because the first drives its scale and the second
  // its angles. The longer delay lets it grow before it shakes.
  d.Wobble(flame.node(), 10.f, 0.2f);

  // Fins behind the body.
  for (float side : {-1.f, 1.f}) {
    // Multiplying x by side mirrors the fin. It also reverses the direction in which the corners
    // run, so the fill has to accept both windings.
    b.Outline({{side * 0.02f, 0.07f},
               {side * 0.052f, 0.028f},
               {side * 0.056f, -0.004f},
               {side * 0.042f, 0.002f},
               {side * 0.02f, 0.018f}},
              Fill::Up(Hex(0xC81D4E), Hex(0xFF4F7B)));
  }
  b.Box({0.f, 0.004f}, {0.036f, 0.016f}, 0.004f, Fill::Across(Hex(0x5B6172), Hex(0xA9B0C0)));
  // The right half of the hull; it starts and ends on x = 0, as Mirrored needs to join the two
  // halves without doubled corners.
  const auto hull = HatPath({0.f, 0.16f})
                        .CubicTo({0.022f, 0.15f}, {0.034f, 0.115f}, {0.034f, 0.08f})
                        .LineTo({0.03f, 0.018f})
                        .QuadTo({0.02f, 0.008f}, {0.f, 0.008f})
                        .Mirrored();
  b.Outline(hull, Fill::Across(Hex(0xD9DEEA), Hex(0xFFFFFF)));
  // Nose cone and band.
  b.Outline(HatPath({0.f, 0.16f}).CubicTo({0.016f, 0.152f}, {0.026f, 0.132f}, {0.03f, 0.116f})
                .QuadTo({0.015f, 0.108f}, {0.f, 0.108f})
                .Mirrored(),
            Fill::Up(Hex(0xE8265E), Hex(0xFF5C8A)));
  b.Box({0.f, 0.03f}, {0.064f, 0.012f}, 0.005f, Fill::Up(Hex(0xE8265E), Hex(0xFF5C8A)));
  // Porthole.
  b.Circle({0.f, 0.074f}, 0.02f, Fill::Up(Hex(0x8891A6), Hex(0xD5DAE4)));
  // The glass is 0.0055 smaller in radius than the disc under it, which leaves that much of the
  // disc showing as a frame.
  b.Circle({0.f, 0.074f}, 0.0145f, Fill::Glow(Hex(0x7FD6FF), Hex(0x2463C9)));
  // An arc's last two numbers are its start angle and its sweep: from 150 degrees, -70 leads to
  // 80, along the upper left of the glass.
  b.Arc({0.f, 0.074f}, 0.011f, 0.004f, 150.f, -70.f, Shine(0.8f));
  b.Line({-0.022f, 0.05f}, {-0.024f, 0.1f}, 0.006f, Shine(0.6f));

  d.Each([](HatPose& p) {
    p.hop = 0.015f;
    p.tilt = 6.f;
  });
  // This has to follow Each, which would otherwise write over it. The grander pose hops 0.05
  // instead of 0.015 and stays upright.
  if (d.deluxe) {
    d.deluxe->hop = 0.05f;
    d.deluxe->tilt = 0.f;
  }
  d.Sparkles({Hex(0xFFE066), Hex(0xFF8A1F), kWhite});
}

void Party(const HatDress& d) {
  const HatSketch& b = d.body;
  HatSketch streamers = b.Part("Streamers", {0.f, 0.104f});
  for (int i = 0; i < 3; ++i) {
    // Gives -40, 0 and 40 degrees, a fan about the tip of the cone. Each streamer is drawn upright
    // and turned as a whole by its part.
    const float a = -40.f + 40.f * static_cast<float>(i);
    HatSketch s = streamers.Part("Streamer", {0.f, 0.f}, a);
    const Color c = i == 0 ? Hex(0x3EC6FF) : i == 1 ? Hex(0xFFD23F) : Hex(0x7CE38B);
    // The two arcs sweep in opposite directions, -200 and 200 degrees, so the ribbon seems to curl
    // back and forth.
    s.Arc({0.012f, 0.02f}, 0.014f, 0.0045f, 200.f, -200.f, c);
    s.Arc({-0.008f, 0.044f}, 0.012f, 0.0045f, 20.f, 200.f, c);
  }
  // The streamers were drawn before the cone, so they come out from behind its tip.
  d.Reveal(streamers.node(), 0.12f, true);

  const auto cone = HatPath({0.f, 0.11f}).QuadTo({0.03f, 0.055f}, {0.062f, 0.006f}).QuadTo({0.03f, -0.004f}, {0.f, -0.004f});
  b.Outline(cone.Mirrored(), Fill::Across(Hex(0xFF4F9A), Hex(0xFF8FC2)));
  // Stripes clipped to the cone by drawing them as bands between its sides.
  for (float y : {0.026f, 0.066f}) {
    // Half the cone's width at the band's lower and upper edge: a straight taper from 0.062 at y =
    // 0 to nothing at 0.11, plus 0.003 to meet the curved side. For y = 0.026 this gives about
    // 0.050 below and 0.041 above. If the cone's outline changes, these numbers must follow it.
    const float hw0 = 0.062f * (1.f - y / 0.11f) + 0.003f, hw1 = 0.062f * (1.f - (y + 0.016f) / 0.11f) + 0.003f;
    b.Outline({{-hw0, y}, {hw0, y}, {hw1, y + 0.016f}, {-hw1, y + 0.016f}}, Hex(0xFFD23F));
  }
  for (vec2 p : {vec2{-0.018f, 0.052f}, vec2{0.02f, 0.054f}, vec2{0.f, 0.09f}, vec2{-0.03f, 0.014f}, vec2{0.034f, 0.012f}})
    b.Circle(p, 0.0055f, Hex(0x3EC6FF));
  // The sheen lies on the left side alone, so the path is taken as drawn through points() instead
  // of being mirrored.
  b.Outline(HatPath({-0.008f, 0.096f}).QuadTo({-0.03f, 0.05f}, {-0.05f, 0.012f}).LineTo({-0.042f, 0.012f}).QuadTo({-0.02f, 0.05f}, {-0.008f, 0.096f}).points(),
            Shine(0.35f));
  // Frilly trim and pompom.
  for (int i = 0; i < 9; ++i) {
    // Nine balls run from -0.064 to 0.064. Each is 0.02 across but only 0.016 from the next, so
    // they overlap into an unbroken trim.
    const float x = -0.064f + 0.016f * static_cast<float>(i);
    b.Circle({x, 0.002f}, 0.01f, Fill::Up(Hex(0xE9E4FF), kWhite));
  }
  HatSketch pom = b.Part("Pompom", {0.f, 0.113f});
  for (int i = 0; i < 6; ++i) {
    // Six balls stand 60 degrees apart around the middle; the larger one drawn after them covers
    // the gap they leave at the centre.
    const float a = glm::radians(60.f * static_cast<float>(i) + 15.f);
    pom.Circle({0.012f * std::cos(a), 0.012f * std::sin(a)}, 0.01f, Hex(0xFFE066));
  }
  pom.Circle({0.f, 0.f}, 0.013f, Fill::Glow(Hex(0xFFF3B0), Hex(0xFFC93C)));
  d.Wobble(pom.node(), 25.f, 0.15f);

  d.Each([](HatPose& p) {
    p.tilt = -10.f;
    p.hop = 0.01f;
  });
  d.Sparkles({Hex(0xFF4F9A), Hex(0x3EC6FF), Hex(0xFFD23F), Hex(0x7CE38B)}, 22);
  // The particle system may be absent, so it is checked before its shape is changed.
  if (d.sparkle) d.sparkle->particleShape = engine::ParticleSystem::ParticleShape::Confetti;
}

void TopHat(const HatDress& d) {
  const HatSketch& b = d.body;
  // The brim goes first so that the crown of the hat stands in front of its middle.
  b.Ellipse({0.f, 0.012f}, {0.1f, 0.02f}, Fill::Up(Hex(0x15141F), Hex(0x3A3950)));
  b.Outline(HatPath({0.f, 0.132f})
                .LineTo({0.058f, 0.132f})
                .QuadTo({0.06f, 0.131f}, {0.06f, 0.126f})
                .LineTo({0.05f, 0.016f})
                .QuadTo({0.025f, 0.006f}, {0.f, 0.006f})
                .Mirrored(),
            Fill::Across(Hex(0x1E1D2B), Hex(0x4A4865)));
  b.Ellipse({0.f, 0.13f}, {0.058f, 0.009f}, Fill::Up(Hex(0x2E2D40), Hex(0x5C5A7A)));
  // Band and buckle.
  b.Outline({{-0.0525f, 0.02f}, {0.0525f, 0.02f}, {0.054f, 0.046f}, {-0.054f, 0.046f}}, Fill::Up(Hex(0xC1121F), Hex(0xF0354A)));
  // A gold box with a smaller one in the band's red on top reads as an open buckle, its frame
  // 0.0045 thick on every side.
  b.Box({0.026f, 0.033f}, {0.018f, 0.02f}, 0.003f, Hex(0xFFC93C));
  b.Box({0.026f, 0.033f}, {0.009f, 0.011f}, 0.002f, Hex(0xC1121F));
  b.Line({-0.04f, 0.056f}, {-0.044f, 0.12f}, 0.008f, Shine(0.16f));
  d.Each([](HatPose& p) {
    p.tilt = 14.f;
    p.hop = 0.03f;
  });
  d.Sparkles({kWhite, Hex(0xF0354A), Hex(0xFFC93C)});
}

void Crown(const HatDress& d) {
  const HatSketch& b = d.body;
  const Fill gold = Fill::Up(Hex(0xE09A12), Hex(0xFFE37A));
  // One closed outline, from the foot up the right side and back along the points to the left.
  // Both halves are written out, so a corner moved on one side must be moved on the other too.
  b.Outline({{-0.07f, 0.f},
             {0.07f, 0.f},
             {0.074f, 0.094f},
             {0.045f, 0.05f},
             {0.024f, 0.104f},
             {0.f, 0.058f},
             {-0.024f, 0.104f},
             {-0.045f, 0.05f},
             {-0.074f, 0.094f}},
            gold);
  // The balls sit 0.002 above the four points of the outline; move them together with those
  // corners.
  for (vec2 p : {vec2{-0.074f, 0.096f}, vec2{-0.024f, 0.106f}, vec2{0.024f, 0.106f}, vec2{0.074f, 0.096f}})
    b.Circle(p, 0.009f, Fill::Glow(Hex(0xFFF6D0), Hex(0xF2B631)));
  // Drawn over the points, so that they seem to rise from behind the band.
  b.Box({0.f, 0.016f}, {0.15f, 0.03f}, 0.008f, Fill::Up(Hex(0xC98210), Hex(0xFFD75E)));
  b.Ellipse({0.f, 0.016f}, {0.011f, 0.009f}, Fill::Glow(Hex(0xFF8FA3), Hex(0xD1123F)));
  for (float x : {-0.042f, 0.042f}) b.Ellipse({x, 0.016f}, {0.008f, 0.0075f}, Fill::Glow(Hex(0x9FD8FF), Hex(0x2463C9)));
  b.Line({-0.06f, 0.027f}, {0.06f, 0.027f}, 0.004f, Shine(0.5f));
  d.Each([](HatPose& p) {
    p.hop = 0.03f;
    // A whole turn brings the crown back to face the front; a fraction would leave it turned for
    // as long as it is popped.
    p.turns = 1.f;
  });
  d.Sparkles({Hex(0xFFE37A), kWhite, Hex(0xFFB627)}, 20);
}

void Wizard(const HatDress& d) {
  const HatSketch& b = d.body;
  b.Ellipse({0.f, 0.012f}, {0.118f, 0.022f}, Fill::Up(Hex(0x2E1E7A), Hex(0x5B3CC4)));
  // The hat leans to one side, so the full outline is drawn by hand, and its last curve returns to
  // the first corner.
  b.Outline(HatPath({-0.06f, 0.01f})
                .QuadTo({-0.03f, 0.06f}, {0.005f, 0.1f})
                .LineTo({0.03f, 0.098f})
                .QuadTo({0.035f, 0.07f}, {0.06f, 0.01f})
                .QuadTo({0.f, 0.f}, {-0.06f, 0.01f})
                .points(),
            Fill::Across(Hex(0x4A2FB0), Hex(0x8060F2)));
  // The tip's foot spans x = 0.005 to 0.03 once placed, which matches the cut top of the cone. The
  // part turns about that seam, so the tip can flop without coming loose.
  HatSketch tip = b.Part("Tip", {0.018f, 0.098f});
  tip.Outline(HatPath({-0.013f, 0.f}).QuadTo({-0.008f, 0.028f}, {0.05f, 0.03f}).QuadTo({0.012f, 0.014f}, {0.012f, 0.f}).points(),
              Fill::Across(Hex(0x5B3CC4), Hex(0x8F73F5)));
  tip.Star({0.051f, 0.03f}, 5, 0.011f, 0.005f, Hex(0xFFE066));
  d.Wobble(tip.node(), 18.f, 0.12f);
  b.Outline(HatPath({-0.058f, 0.016f}).QuadTo({0.f, 0.004f}, {0.058f, 0.016f}).LineTo({0.052f, 0.034f}).QuadTo({0.f, 0.024f}, {-0.052f, 0.034f}).points(),
            Fill::Up(Hex(0xE0A100), Hex(0xFFD23F)));
  b.Star({-0.015f, 0.06f}, 5, 0.012f, 0.005f, Hex(0xFFE066));
  b.Star({0.012f, 0.082f}, 5, 0.008f, 0.0035f, Hex(0xFFF3B0));
  // A crescent. The arc runs from 60 to 300 degrees round the left side, and the inner curve goes
  // back to the 60-degree point, since 0.011 times the cosine and sine of 60 degrees is 0.0055 and
  // about 0.0095.
  b.Outline(HatPath({0.02f, 0.05f}).ArcAround({0.02f, 0.05f}, {0.011f, 0.011f}, 60.f, 300.f).QuadTo({0.015f, 0.05f}, {0.02f + 0.0055f, 0.05f + 0.0095f}).points(),
            Hex(0xFFF3B0));
  HatSketch stars = b.Part("Stardust", {0.f, 0.06f});
  for (vec2 p : {vec2{-0.085f, 0.02f}, vec2{0.085f, 0.04f}, vec2{-0.06f, 0.09f}, vec2{0.07f, 0.1f}})
    stars.Star(p, 4, 0.01f, 0.003f, Hex(0xFFF3B0));
  // The stars are placed around the part's origin in the middle of the hat, so on a pop they
  // spread outwards as they grow.
  d.Reveal(stars.node(), 0.15f);
  d.Each([](HatPose& p) {
    p.tilt = -8.f;
    p.hop = 0.02f;
  });
  d.Sparkles({Hex(0xFFE066), Hex(0xB8A4FF), kWhite}, 20);
}

void Propeller(const HatDress& d) {
  const HatSketch& b = d.body;
  const Color panels[] = {Hex(0xFF4F5E), Hex(0xFFD23F), Hex(0x3EC6FF), Hex(0x7CE38B)};
  // A dome of four panels.
  for (int i = 0; i < 4; ++i) {
    // Each panel covers 45 degrees, from left to right: 180 to 135, 135 to 90, 90 to 45 and 45 to
    // 0.
    const float a0 = 180.f - 45.f * static_cast<float>(i), a1 = a0 - 45.f;
    // Starting at the centre turns the arc into a wedge: the pen first draws a line out to the
    // arc, and closing the polygon brings it back.
    HatPath slice({0.f, 0.f});
    slice.ArcAround({0.f, 0.f}, {0.075f, 0.07f}, a0, a1, 10);
    b.Outline(slice.points(), panels[i]);
  }
  b.Ellipse({0.f, 0.f}, {0.078f, 0.012f}, Fill::Up(Hex(0x2D6CDF), Hex(0x4F8BFF)));
  b.Outline(HatPath({-0.06f, 0.035f}).ArcAround({0.f, 0.f}, {0.06f, 0.055f}, 144.f, 110.f, 8).LineTo({-0.018f, 0.05f}).points(),
            Shine(0.35f));
  b.Box({0.f, 0.078f}, {0.008f, 0.018f}, 0.003f, Fill::Across(Hex(0x8891A6), Hex(0xD5DAE4)));
  // The origin is the hub, so the blades turn around it without swinging off the stem.
  HatSketch prop = b.Part("Propeller", {0.f, 0.088f});
  prop.Ellipse({-0.034f, 0.f}, {0.032f, 0.008f}, Fill::Across(Hex(0xFF4F5E), Hex(0xFF8A8A)));
  prop.Ellipse({0.034f, 0.f}, {0.032f, 0.008f}, Fill::Across(Hex(0x3EC6FF), Hex(0x8ADFFF)));
  prop.Circle({0.f, 0.f}, 0.008f, Fill::Glow(Hex(0xFFF3B0), Hex(0xFFC93C)));
  // One turn about the vertical axis takes 0.18 seconds, between five and six turns a second. Seen
  // from the front the blades narrow and widen instead of circling.
  d.Spin(prop.node(), {0.f, 360.f, 0.f}, 0.18f);
  d.Each([](HatPose& p) { p.hop = 0.035f; });
  d.Sparkles({Hex(0xFF4F5E), Hex(0xFFD23F), Hex(0x3EC6FF), Hex(0x7CE38B)});
}


// The top half of an ellipse standing on y = `baseY`.
std::vector<vec2> Dome(vec2 radii, float baseY, float fromDegrees = 180.f, float toDegrees = 0.f) {
  HatPath dome({0.f, baseY});
  dome.ArcAround({0.f, baseY}, radii, fromDegrees, toDegrees, 28);
  // A path needs a starting point, but the centre of the ellipse is no corner of a dome, so it is
  // dropped. The 28 segments leave 29 corners, and closing the polygon draws the flat base.
  return {dome.points().begin() + 1, dome.points().end()};
}

// A little flower of five round petals.
void Flower(const HatSketch& s, vec2 at, float size, Color petal, Color heart) {
  for (int i = 0; i < 5; ++i) {
    // Starting at 90 degrees puts one petal straight up. Petals sit at a distance of size and have
    // a radius of 0.95 times size, so a flower reaches 1.95 times size from its middle: about
    // 0.031 for a size of 0.016.
    const float a = glm::radians(90.f + 72.f * static_cast<float>(i));
    s.Circle(at + size * vec2(std::cos(a), std::sin(a)), size * 0.95f, Fill::Glow(kWhite, petal));
  }
  s.Circle(at, size * 0.75f, Fill::Glow(Hex(0xFFF3B0), heart));
}

void Cowboy(const HatDress& d) {
  const HatSketch& b = d.body;
  const Fill leather = Fill::Across(Hex(0xA8612B), Hex(0xDB9A5A));
  // The top is 0.1 high on the centre line and rises to 0.108 at x = 0.042, so the mirrored shape
  // has a dent in the middle, which the shaded line below deepens.
  b.Outline(HatPath({0.f, 0.1f})
                .CubicTo({0.02f, 0.1f}, {0.028f, 0.112f}, {0.042f, 0.108f})
                .QuadTo({0.056f, 0.1f}, {0.058f, 0.024f})
                .LineTo({0.f, 0.02f})
                .Mirrored(),
            leather);
  b.Line({0.f, 0.094f}, {0.f, 0.062f}, 0.006f, Shade(0.22f));
  // The band starts along the same lower edge as the crown; the brim, drawn later, covers the
  // seam.
  b.Outline(HatPath({0.f, 0.02f})
                .LineTo({0.058f, 0.024f})
                .LineTo({0.058f, 0.044f})
                .LineTo({0.f, 0.04f})
                .Mirrored(),
            Fill::Up(Hex(0x4A2A14), Hex(0x6B4020)));
  b.Star({-0.03f, 0.032f}, 5, 0.011f, 0.0048f, Fill::Glow(kWhite, Hex(0xC9CFDB)));
  // The brim, its sides curled up.
  b.Outline(HatPath({0.f, 0.004f})
                .QuadTo({0.07f, 0.002f}, {0.1f, 0.018f})
                .QuadTo({0.122f, 0.032f}, {0.128f, 0.06f})
                .QuadTo({0.1f, 0.03f}, {0.062f, 0.026f})
                .QuadTo({0.03f, 0.02f}, {0.f, 0.02f})
                .Mirrored(),
            Fill::Up(Hex(0x8C4E22), Hex(0xC98648)));
  b.Line({-0.035f, 0.06f}, {-0.04f, 0.094f}, 0.007f, Shine(0.22f));
  d.Each([](HatPose& p) {
    p.tilt = 12.f;
    p.hop = 0.025f;
  });
  d.Sparkles({Hex(0xFFD27A), Hex(0xDB9A5A), kWhite});
}

void Chef(const HatDress& d) {
  const HatSketch& b = d.body;
  // Listed from back to front: the outer pair, the upper pair, then the middle puff, which lies
  // over the others.
  const std::pair<vec2, float> puffs[] = {{{-0.048f, 0.062f}, 0.03f}, {{0.048f, 0.062f}, 0.03f},
                                          {{-0.024f, 0.09f}, 0.033f},  {{0.024f, 0.09f}, 0.033f},
                                          {{0.f, 0.064f}, 0.038f}};
  // A soft grey rim first, so each puff stands out from the ones behind it.
  for (auto [c, r] : puffs) b.Circle(c, r + 0.003f, Hex(0xB9C0D0));
  for (auto [c, r] : puffs) b.Circle(c, r, Fill::Up(Hex(0xE2E6F0), kWhite));
  // The gloss scales with its puff. For a radius of 0.038 it lies 0.0114 to the left and 0.0133
  // up, and is 0.0133 in radius.
  for (auto [c, r] : puffs) b.Circle(c + vec2(-0.3f, 0.35f) * r, r * 0.35f, Shine(0.7f));
  b.Box({0.f, 0.024f}, {0.112f, 0.048f}, 0.008f, Fill::Up(Hex(0xE6E9F2), kWhite));
  for (float x : {-0.036f, -0.012f, 0.012f, 0.036f}) b.Line({x, 0.01f}, {x, 0.04f}, 0.0035f, Hex(0xC9CFDB));
  b.Box({0.f, 0.006f}, {0.112f, 0.012f}, 0.006f, Hex(0xFF6F91));
  d.Each([](HatPose& p) {
    p.hop = 0.03f;
    // A harder punch than the default 0.16 and -0.14, to make the hat look soft.
    p.squash = {0.22f, -0.2f, 0.f};
  });
  d.Sparkles({kWhite, Hex(0xFFE9A8), Hex(0xFF9FB5)});
}

void Beanie(const HatDress& d) {
  const HatSketch& b = d.body;
  b.Outline(Dome({0.078f, 0.082f}, 0.012f), Fill::Across(Hex(0x1FA89B), Hex(0x4FD8C9)));
  // The ends of the stripe follow the side of the dome: at y = 0.042 the dome is about 0.0726 wide
  // to each side and the stripe ends at 0.072. Changing the dome's radii means measuring these
  // again.
  b.Outline(HatPath({-0.072f, 0.042f})
                .QuadTo({0.f, 0.05f}, {0.072f, 0.042f})
                .LineTo({0.064f, 0.062f})
                .QuadTo({0.f, 0.07f}, {-0.064f, 0.062f})
                .points(),
            Hex(0xFF6B9A));
  // The cuff is 0.005 wider than the dome on each side and hides its flat base.
  b.Box({0.f, 0.014f}, {0.166f, 0.036f}, 0.014f, Fill::Up(Hex(0x138176), Hex(0x1FA89B)));
  for (int i = 0; i < 9; ++i) {
    const float x = -0.064f + 0.016f * static_cast<float>(i);
    b.Line({x, 0.004f}, {x, 0.024f}, 0.005f, Hex(0x0E6B62, 0.7f));
  }
  b.Arc({0.f, 0.012f}, 0.066f, 0.008f, 160.f, -40.f, Shine(0.3f));
  HatSketch pom = b.Part("Pompom", {0.f, 0.094f});
  for (int i = 0; i < 8; ++i) {
    // Eight balls, 45 degrees apart, make the fluffy edge around the larger middle one.
    const float a = glm::radians(45.f * static_cast<float>(i));
    pom.Circle({0.014f * std::cos(a), 0.014f * std::sin(a)}, 0.011f, Hex(0xFF8FB1));
  }
  pom.Circle({0.f, 0.f}, 0.016f, Fill::Glow(Hex(0xFFD1E0), Hex(0xFF8FB1)));
  d.Wobble(pom.node(), 30.f, 0.12f);
  d.Each([](HatPose& p) { p.hop = 0.02f; });
  d.Sparkles({Hex(0x4FD8C9), Hex(0xFF8FB1), kWhite});
}

void Pirate(const HatDress& d) {
  const HatSketch& b = d.body;
  const auto hat = HatPath({0.f, 0.112f})
                       .CubicTo({0.05f, 0.112f}, {0.074f, 0.07f}, {0.128f, 0.086f})
                       .QuadTo({0.11f, 0.03f}, {0.07f, 0.01f})
                       .QuadTo({0.035f, 0.002f}, {0.f, 0.004f})
                       .Mirrored();
  // The trim that follows uses the same control points as this hat's lower edge, in the opposite
  // direction, so the two borders match exactly. A change to one must be made to the other.
  b.Outline(hat, Fill::Up(Hex(0x15131F), Hex(0x3A3552)));
  // Gold trim along the lower edge.
  b.Outline(HatPath({0.f, 0.004f})
                .QuadTo({0.035f, 0.002f}, {0.07f, 0.01f})
                .QuadTo({0.11f, 0.03f}, {0.128f, 0.086f})
                .QuadTo({0.1f, 0.04f}, {0.066f, 0.022f})
                .QuadTo({0.034f, 0.014f}, {0.f, 0.016f})
                .Mirrored(),
            Fill::Up(Hex(0xD8950F), Hex(0xFFD75E)));
  // Skull and crossbones.
  for (float side : {-1.f, 1.f}) {
    // Flipping side flips the slope, so the two bones cross at (0, 0.059), behind the skull and
    // jaw drawn after them.
    b.Line({side * -0.026f, 0.038f}, {side * 0.026f, 0.08f}, 0.007f, Hex(0xF2EFE6));
    b.Circle({side * -0.028f, 0.036f}, 0.0055f, Hex(0xF2EFE6));
    b.Circle({side * 0.028f, 0.082f}, 0.0055f, Hex(0xF2EFE6));
  }
  b.Circle({0.f, 0.066f}, 0.02f, Fill::Up(Hex(0xDDD8CA), kWhite));
  b.Box({0.f, 0.048f}, {0.02f, 0.014f}, 0.004f, Hex(0xEDE9DD));
  b.Circle({-0.008f, 0.066f}, 0.0058f, Hex(0x15131F));
  b.Circle({0.008f, 0.066f}, 0.0058f, Hex(0x15131F));
  b.Outline({{0.f, 0.058f}, {0.003f, 0.053f}, {-0.003f, 0.053f}}, Hex(0x15131F));
  d.Each([](HatPose& p) {
    p.tilt = -12.f;
    p.hop = 0.02f;
  });
  d.Sparkles({Hex(0xFFD75E), kWhite, Hex(0xFFB627)});
}

void Viking(const HatDress& d) {
  const HatSketch& b = d.body;
  for (float side : {-1.f, 1.f}) {
    // The horn's root lies at x = 0.062, where the helmet is about 0.070 wide to each side. The
    // helmet, drawn later, therefore hides the joint, even while the horn wobbles about it.
    HatSketch horn = b.Part(side < 0.f ? "Left Horn" : "Right Horn", {side * 0.062f, 0.038f});
    horn.Outline(HatPath({0.f, -0.014f})
                     .QuadTo({side * 0.05f, -0.01f}, {side * 0.06f, 0.062f})
                     .QuadTo({side * 0.03f, 0.022f}, {0.f, 0.016f})
                     .points(),
                 Fill::Up(Hex(0xE8D3A8), Hex(0xFFF8E8)));
    horn.Outline(HatPath({side * 0.004f, -0.014f}).QuadTo({side * 0.02f, -0.012f}, {side * 0.024f, 0.0f}).LineTo({side * 0.014f, 0.014f}).QuadTo({side * 0.008f, 0.016f}, {side * 0.002f, 0.016f}).points(),
                 Hex(0xC98B3A));
    // The sign follows the side, so the horns swing as mirror images and not both the same way.
    d.Wobble(horn.node(), side * 10.f, 0.12f);
  }
  b.Outline(Dome({0.074f, 0.082f}, 0.012f), Fill::Across(Hex(0x7D889E), Hex(0xD7DDE8)));
  b.Box({0.f, 0.05f}, {0.016f, 0.08f}, 0.006f, Fill::Across(Hex(0xA86A24), Hex(0xE0A652)));
  b.Box({0.f, 0.016f}, {0.158f, 0.028f}, 0.01f, Fill::Up(Hex(0xA86A24), Hex(0xE0A652)));
  for (float x : {-0.058f, -0.03f, 0.03f, 0.058f}) b.Circle({x, 0.016f}, 0.0045f, Fill::Glow(Hex(0xFFF1C9), Hex(0xC98B3A)));
  b.Arc({0.f, 0.012f}, 0.064f, 0.009f, 158.f, -42.f, Shine(0.55f));
  d.Each([](HatPose& p) {
    p.hop = 0.025f;
    p.tilt = 5.f;
  });
  d.Sparkles({Hex(0xE0A652), kWhite, Hex(0xD7DDE8)});
}

void Halo(const HatDress& d) {
  const HatSketch& b = d.body;
  for (float side : {-1.f, 1.f}) {
    // A little wing at each side of the arch: a fan of three feathers, longest on top.
    HatSketch wing = b.Part(side < 0.f ? "Left Wing" : "Right Wing", {side * 0.08f, 0.008f});
    for (int i = 2; i >= 0; --i) {
      // This is half the feather's length: the ellipse is centred that far out, so its inner end
      // stays on the wing's origin. The first one drawn has 0.018 at 2 degrees, the last 0.03 at
      // 42.
      const float f = static_cast<float>(i), length = 0.03f - 0.006f * f;
      HatSketch feather = wing.Part("Feather", {0.f, 0.f}, side * (42.f - 20.f * f));
      feather.Ellipse({side * length, 0.f}, {length, 0.0095f}, Fill::Up(Hex(0xCFD6EA), kWhite));
    }
    d.Wobble(wing.node(), side * -16.f, 0.05f);
  }
  HatSketch halo = b.Part("Halo", {0.f, 0.07f});
  // Flattens the circle into a ring seen from the side, its outer height cut to about a third. A
  // wobble changes only angles, so this scale survives the animation.
  halo.node().localScale = {1.f, 0.34f, 1.f};
  halo.Ring({0.f, 0.f}, 0.076f, 0.024f, Fill::Up(Hex(0xF0A21A), Hex(0xFFF1A8)));
  halo.Arc({0.f, 0.f}, 0.07f, 0.006f, 150.f, -70.f, Shine(0.8f));
  d.Wobble(halo.node(), 8.f, 0.2f);
  d.Each([](HatPose& p) {
    p.hop = 0.045f;
    // Both numbers are positive, so the halo swells evenly instead of being squashed.
    p.squash = {0.1f, 0.1f, 0.f};
  });
  d.Sparkles({Hex(0xFFF1A8), kWhite, Hex(0xFFD23F)}, 22);
}

void Santa(const HatDress& d) {
  const HatSketch& b = d.body;
  // Drawn before the cone, so that the fold is hidden behind it. The origin lies near the top of
  // the hat, and the tail and its ball swing from there together.
  HatSketch tip = b.Part("Tip", {0.028f, 0.1f});
  tip.Outline(HatPath({-0.03f, 0.008f})
                  .QuadTo({0.02f, 0.03f}, {0.062f, -0.038f})
                  .LineTo({0.05f, -0.044f})
                  .QuadTo({0.022f, 0.004f}, {-0.012f, -0.018f})
                  .points(),
              Fill::Up(Hex(0xB3122E), Hex(0xE8344E)));
  // Covers the cut end of the tail, whose middle is at (0.056, -0.041).
  tip.Circle({0.058f, -0.044f}, 0.017f, Fill::Glow(kWhite, Hex(0xE4E8F2)));
  d.Wobble(tip.node(), -22.f, 0.1f);
  b.Outline(HatPath({-0.07f, 0.02f})
                .QuadTo({-0.052f, 0.09f}, {0.f, 0.112f})
                .QuadTo({0.03f, 0.118f}, {0.05f, 0.098f})
                .QuadTo({0.062f, 0.06f}, {0.07f, 0.02f})
                .points(),
            Fill::Across(Hex(0xC4142F), Hex(0xF04A62)));
  b.Outline(HatPath({-0.05f, 0.03f}).QuadTo({-0.036f, 0.08f}, {-0.004f, 0.1f}).LineTo({-0.012f, 0.09f}).QuadTo({-0.03f, 0.07f}, {-0.04f, 0.03f}).points(),
            Shine(0.22f));
  // The corner radius is half the height, which makes the ends fully round.
  b.Box({0.f, 0.016f}, {0.172f, 0.038f}, 0.019f, Fill::Up(Hex(0xE4E8F2), kWhite));
  // The balls reach y = 0.038, just over the trim's upper edge at 0.035, and give it a bumpy
  // outline.
  for (int i = 0; i < 6; ++i) b.Circle({-0.06f + 0.024f * static_cast<float>(i), 0.03f}, 0.008f, kWhite);
  d.Each([](HatPose& p) {
    p.hop = 0.02f;
    p.tilt = -8.f;
  });
  d.Sparkles({kWhite, Hex(0xF04A62), Hex(0x7CE38B)});
}

// A headband hugging the shackle's arch.
void Headband(const HatSketch& b, Fill fill) {
  // Sweeps from 152 to 28 degrees, evenly about the top. The arch's centre is 0.035 below the
  // seat, so the middle of the band peaks at 0.065. Call it after drawing the ears, so that it
  // covers their roots.
  b.Arc(kArch, 0.1f, 0.02f, 152.f, -124.f, fill);
}

void Bunny(const HatDress& d) {
  const HatSketch& b = d.body;
  for (float side : {-1.f, 1.f}) {
    // The angle's sign is opposite to the side, which leans both ears outwards.
    HatSketch ear = b.Part(side < 0.f ? "Left Ear" : "Right Ear", {side * 0.034f, 0.042f}, side * -12.f);
    ear.Ellipse({0.f, 0.046f}, {0.022f, 0.052f}, Fill::Across(Hex(0xE8E4F0), kWhite));
    ear.Ellipse({0.f, 0.044f}, {0.011f, 0.037f}, Fill::Up(Hex(0xFF8FB1), Hex(0xFFC2D4)));
    // The left ear starts 0.08 seconds before the right one, so they do not flap in step.
    d.Wobble(ear.node(), side * 16.f, side < 0.f ? 0.08f : 0.16f);
  }
  Headband(b, Fill::Up(Hex(0xFF6F9E), Hex(0xFFA3C2)));
  HatSketch bow = b.Part("Bow", {-0.062f, 0.044f}, 20.f);
  // Both loops meet at the part's origin, where the knot then covers their points.
  bow.Outline({{0.f, 0.f}, {-0.022f, 0.014f}, {-0.024f, -0.012f}}, Hex(0xFF4F8B));
  bow.Outline({{0.f, 0.f}, {0.022f, 0.014f}, {0.024f, -0.012f}}, Hex(0xFF4F8B));
  bow.Circle({0.f, 0.f}, 0.007f, Hex(0xFF8FB1));
  d.Each([](HatPose& p) { p.hop = 0.03f; });
  d.Sparkles({Hex(0xFFC2D4), kWhite, Hex(0xFF8FB1)});
}

void Cat(const HatDress& d) {
  const HatSketch& b = d.body;
  for (float side : {-1.f, 1.f}) {
    HatSketch ear = b.Part(side < 0.f ? "Left Ear" : "Right Ear", {side * 0.05f, 0.034f}, side * -14.f);
    // The sides stop at x = -0.004 and 0.004, and the short middle curve between them rounds the
    // ear's point off at a height of 0.067.
    ear.Outline(HatPath({-0.03f, 0.f})
                    .QuadTo({-0.014f, 0.05f}, {-0.004f, 0.064f})
                    .QuadTo({0.f, 0.07f}, {0.004f, 0.064f})
                    .QuadTo({0.014f, 0.05f}, {0.03f, 0.f})
                    .points(),
                Fill::Up(Hex(0xF08A24), Hex(0xFFB85C)));
    ear.Outline(HatPath({-0.016f, 0.004f}).QuadTo({-0.006f, 0.036f}, {0.f, 0.046f}).QuadTo({0.006f, 0.036f}, {0.016f, 0.004f}).points(),
                Fill::Up(Hex(0xFF8FB1), Hex(0xFFC2D4)));
    d.Wobble(ear.node(), side * 12.f, side < 0.f ? 0.1f : 0.18f);
  }
  Headband(b, Fill::Up(Hex(0x3B2D5E), Hex(0x5C4A8A)));
  // The bell hangs on the top of the headband, so it has to be drawn after it.
  b.Circle({0.f, 0.062f}, 0.012f, Fill::Glow(Hex(0xFFF1A8), Hex(0xF2B631)));
  b.Line({-0.009f, 0.058f}, {0.009f, 0.058f}, 0.0025f, Hex(0xA86A24));
  d.Each([](HatPose& p) {
    p.hop = 0.025f;
    p.tilt = 6.f;
  });
  d.Sparkles({Hex(0xFFB85C), kWhite, Hex(0xFFC2D4)});
}

void Frog(const HatDress& d) {
  const HatSketch& b = d.body;
  // The tongue starts behind the head, which is drawn over it. Its tip reaches x = 0.099, past the
  // head's edge at 0.084, so once it has grown it sticks out on the right.
  HatSketch tongue = b.Part("Tongue", {0.f, 0.03f});
  tongue.Line({0.f, 0.f}, {0.085f, -0.012f}, 0.012f, Hex(0xFF6F91));
  tongue.Circle({0.088f, -0.012f}, 0.011f, Fill::Glow(Hex(0xFFB3C6), Hex(0xFF4F7B)));
  d.Reveal(tongue.node(), 0.1f);
  b.Outline(Dome({0.084f, 0.072f}, 0.004f), Fill::Up(Hex(0x2E9E4F), Hex(0x6BD86E)));
  for (float side : {-1.f, 1.f}) {
    b.Circle({side * 0.042f, 0.076f}, 0.03f, Fill::Up(Hex(0x4CBF5B), Hex(0x7FE27F)));
    b.Circle({side * 0.042f, 0.078f}, 0.021f, Fill::Up(Hex(0xE8F0E4), kWhite));
    // The pupils, and even more the glints, are set closer to the middle than the eyes, which
    // gives a slight squint.
    b.Circle({side * 0.04f, 0.076f}, 0.011f, Hex(0x1E1B2E));
    b.Circle({side * 0.036f, 0.081f}, 0.004f, kWhite);
    b.Ellipse({side * 0.058f, 0.03f}, {0.012f, 0.007f}, Hex(0xFF8FB1, 0.75f));
  }
  // From 220 degrees a sweep of 100 passes through the bottom of the circle to 320, which makes a
  // smile.
  b.Arc({0.f, 0.05f}, 0.03f, 0.005f, 220.f, 100.f, Hex(0x1F6E36));
  b.Box({0.f, 0.006f}, {0.17f, 0.014f}, 0.007f, Fill::Up(Hex(0x1F7F3C), Hex(0x2E9E4F)));
  d.Each([](HatPose& p) {
    p.hop = 0.035f;
    p.squash = {0.24f, -0.2f, 0.f};
  });
  d.Sparkles({Hex(0x7FE27F), kWhite, Hex(0xFFE066)});
}

void Graduation(const HatDress& d) {
  const HatSketch& b = d.body;
  b.Outline(HatPath({0.f, 0.05f}).LineTo({0.058f, 0.05f}).LineTo({0.062f, 0.012f}).QuadTo({0.03f, 0.002f}, {0.f, 0.002f}).Mirrored(),
            Fill::Up(Hex(0x1B1A2B), Hex(0x34324F)));
  b.Outline({{-0.125f, 0.064f}, {0.f, 0.04f}, {0.125f, 0.064f}, {0.f, 0.09f}}, Fill::Up(Hex(0x22213A), Hex(0x4A4870)));
  // The front edge of the board: it shares three corners with the top and sinks 0.004 below it in
  // the middle, thinning out to nothing at both sides.
  b.Outline({{-0.125f, 0.064f}, {0.f, 0.04f}, {0.125f, 0.064f}, {0.f, 0.036f}}, Hex(0x15141F));
  b.Line({-0.1f, 0.066f}, {0.f, 0.085f}, 0.004f, Shine(0.2f));
  HatSketch tassel = b.Part("Tassel", {0.f, 0.064f});
  tassel.Line({0.f, 0.f}, {0.082f, 0.002f}, 0.0045f, Hex(0xFFC93C));
  tassel.Line({0.082f, 0.002f}, {0.086f, -0.04f}, 0.0045f, Hex(0xFFC93C));
  tassel.Outline({{0.08f, -0.038f}, {0.092f, -0.038f}, {0.098f, -0.07f}, {0.074f, -0.07f}}, Fill::Up(Hex(0xE09A12), Hex(0xFFE37A)));
  tassel.Circle({0.f, 0.f}, 0.008f, Fill::Glow(Hex(0xFFF1A8), Hex(0xF2B631)));
  // The cord belongs to the part too, so the whole tassel swings about the button on the board.
  d.Wobble(tassel.node(), 14.f, 0.2f);
  d.Each([](HatPose& p) {
    // A high hop with a full turn, as if the cap were tossed into the air.
    p.hop = 0.06f;
    p.tilt = 10.f;
    p.turns = 1.f;
  });
  d.Sparkles({Hex(0xFFE37A), kWhite, Hex(0x7FB8FF)}, 24);
  if (d.sparkle) d.sparkle->particleShape = engine::ParticleSystem::ParticleShape::Confetti;
}

void Sombrero(const HatDress& d) {
  const HatSketch& b = d.body;
  HatSketch tassels = b.Part("Tassels", {0.f, 0.f});
  for (int i = 0; i < 7; ++i) {
    const float x = -0.108f + 0.036f * static_cast<float>(i);
    // Follows the curve of the brim's front: the tassels hang lowest in the middle, with y =
    // -0.006 at x = 0, and rise to nearly 0.006 at x = 0.108.
    const float y = 0.006f - 0.012f * (1.f - (x / 0.11f) * (x / 0.11f));
    tassels.Line({x, y + 0.01f}, {x, y - 0.004f}, 0.003f, Hex(0xE8344E));
    tassels.Circle({x, y - 0.008f}, 0.0065f, i % 2 ? Hex(0x2EC4B6) : Hex(0xFF4F5E));
  }
  d.Wobble(tassels.node(), 6.f, 0.1f);
  // Drawn over the tassels, so that their upper ends disappear behind the brim.
  b.Ellipse({0.f, 0.018f}, {0.13f, 0.028f}, Fill::Up(Hex(0xD9962F), Hex(0xFFD98A)));
  b.Ellipse({0.f, 0.02f}, {0.118f, 0.02f}, Fill::Up(Hex(0xE8A83F), Hex(0xFFE3A3)));
  b.Outline(HatPath({0.f, 0.118f})
                .CubicTo({0.03f, 0.118f}, {0.048f, 0.1f}, {0.05f, 0.066f})
                .LineTo({0.054f, 0.022f})
                .QuadTo({0.03f, 0.016f}, {0.f, 0.016f})
                .Mirrored(),
            Fill::Across(Hex(0xE0A040), Hex(0xFFE2A0)));
  b.Outline(HatPath({0.f, 0.022f}).LineTo({0.054f, 0.026f}).LineTo({0.052f, 0.05f}).LineTo({0.f, 0.046f}).Mirrored(),
            Hex(0xE8344E));
  for (int i = 0; i < 5; ++i) {
    // Triangles 0.016 wide stand 0.02 apart, which leaves a little of the red band between them.
    const float x = -0.04f + 0.02f * static_cast<float>(i);
    b.Outline({{x - 0.008f, 0.03f}, {x + 0.008f, 0.03f}, {x, 0.043f}}, i % 2 ? Hex(0xFFD23F) : Hex(0x2EC4B6));
  }
  b.Line({-0.03f, 0.064f}, {-0.024f, 0.1f}, 0.007f, Shine(0.3f));
  d.Each([](HatPose& p) {
    p.tilt = 10.f;
    p.hop = 0.025f;
  });
  d.Sparkles({Hex(0xFF4F5E), Hex(0x2EC4B6), Hex(0xFFD23F)}, 22);
  if (d.sparkle) d.sparkle->particleShape = engine::ParticleSystem::ParticleShape::Confetti;
}

void Fez(const HatDress& d) {
  const HatSketch& b = d.body;
  b.Outline(HatPath({0.f, 0.096f}).LineTo({0.04f, 0.096f}).LineTo({0.058f, 0.008f}).QuadTo({0.03f, 0.f}, {0.f, 0.f}).Mirrored(),
            Fill::Across(Hex(0xB5172E), Hex(0xF04455)));
  // The flat top has the same half-width, 0.04, as the upper edge of the body, so the two must
  // change together.
  b.Ellipse({0.f, 0.096f}, {0.04f, 0.008f}, Fill::Up(Hex(0x9E1328), Hex(0xD62839)));
  b.Line({-0.032f, 0.02f}, {-0.024f, 0.084f}, 0.008f, Shine(0.22f));
  b.Star({0.008f, 0.048f}, 5, 0.011f, 0.005f, Fill::Glow(Hex(0xFFF1A8), Hex(0xF2B631)));
  HatSketch tassel = b.Part("Tassel", {0.f, 0.098f});
  tassel.Line({0.f, 0.f}, {0.046f, 0.006f}, 0.004f, Hex(0x1E1B2E));
  // The cord bends at x = 0.046, just beyond the top's edge, so the tassel hangs outside the hat.
  tassel.Line({0.046f, 0.006f}, {0.054f, -0.026f}, 0.004f, Hex(0x1E1B2E));
  tassel.Outline({{0.05f, -0.022f}, {0.06f, -0.022f}, {0.068f, -0.058f}, {0.044f, -0.058f}}, Fill::Up(Hex(0x1E1B2E), Hex(0x3A3552)));
  tassel.Circle({0.f, 0.f}, 0.006f, Hex(0x1E1B2E));
  d.Wobble(tassel.node(), 26.f, 0.12f);
  d.Each([](HatPose& p) {
    p.hop = 0.02f;
    p.tilt = -6.f;
  });
  d.Sparkles({Hex(0xF04455), Hex(0xFFD23F), kWhite});
}

void FlowerCrown(const HatDress& d) {
  const HatSketch& b = d.body;
  // Everything is placed around the arch's centre, so the wreath bends with the shackle.
  const vec2 centre = kArch;
  b.Arc(centre, 0.098f, 0.012f, 170.f, -160.f, Fill::Up(Hex(0x3E9B4F), Hex(0x6BD86E)));
  const Color petals[] = {Hex(0xFF8FB1), Hex(0xB8A4FF), Hex(0xFFB38A), Hex(0xB8A4FF), Hex(0xFF8FB1)};
  for (int i = 0; i < 5; ++i) {
    // The places are at 160, 125, 90, 55 and 20 degrees, from left to right.
    const float a = glm::radians(160.f - 35.f * static_cast<float>(i));
    const vec2 at = centre + 0.094f * vec2(std::cos(a), std::sin(a));
    for (float side : {-1.f, 1.f})
      b.Ellipse(at + vec2(side * 0.016f, -0.006f), {0.011f, 0.006f}, Fill::Across(Hex(0x3E9B4F), Hex(0x7FE27F)));
    // The middle place gets only its leaves here. The big flower goes there after the loop, so
    // that it lies over its neighbours.
    if (i == 2) continue;
    HatSketch flower = b.Part("Flower", at);
    // The part already stands at the flower's place, so the flower is drawn about zero and spins
    // around its own heart.
    Flower(flower, {0.f, 0.f}, 0.0105f, petals[i], Hex(0xFFC93C));
    // The two on the left turn one way and the two on the right the other.
    d.Spin(flower.node(), {0.f, 0.f, i < 2 ? 360.f : -360.f}, 1.6f);
  }
  HatSketch big = b.Part("Big Flower", centre + vec2{0.f, 0.1f});
  Flower(big, {0.f, 0.f}, 0.016f, Hex(0xFF5C8A), Hex(0xFFB627));
  d.Spin(big.node(), {0.f, 0.f, -360.f}, 2.2f);
  d.Each([](HatPose& p) {
    p.hop = 0.02f;
    p.tilt = -5.f;
  });
  d.Sparkles({Hex(0xFF8FB1), Hex(0xB8A4FF), Hex(0xFFE066), kWhite}, 20);
}

void Astronaut(const HatDress& d) {
  const HatSketch& b = d.body;
  // The foot of the antenna lies inside the helmet's circle, about 0.068 from its centre against a
  // radius of 0.078, so the helmet drawn later hides it.
  HatSketch antenna = b.Part("Antenna", {0.05f, 0.1f}, -18.f);
  antenna.Line({0.f, -0.01f}, {0.f, 0.022f}, 0.005f, Hex(0xA9B0C0));
  antenna.Circle({0.f, 0.025f}, 0.008f, Fill::Glow(Hex(0xFFB3B3), Hex(0xFF3D5A)));
  d.Wobble(antenna.node(), 20.f, 0.1f);
  for (float side : {-1.f, 1.f}) b.Box({side * 0.08f, 0.05f}, {0.02f, 0.036f}, 0.008f, Fill::Up(Hex(0xE0662A), Hex(0xFF9C5B)));
  b.Circle({0.f, 0.054f}, 0.078f, Fill::Across(Hex(0xC9CFDB), kWhite));
  // The glass on top is 0.006 narrower and 0.005 lower on each side, and what remains visible of
  // this ellipse is the visor's rim.
  b.Ellipse({0.f, 0.056f}, {0.058f, 0.042f}, Hex(0xA9B0C0));
  b.Ellipse({0.f, 0.056f}, {0.052f, 0.037f}, Fill::Glow(Hex(0x6FB7FF), Hex(0x1B2A6B)));
  b.Ellipse({-0.02f, 0.07f}, {0.018f, 0.01f}, Shine(0.55f));
  b.Circle({0.024f, 0.042f}, 0.005f, Shine(0.45f));
  b.Box({0.f, 0.006f}, {0.13f, 0.02f}, 0.008f, Fill::Up(Hex(0x8891A6), Hex(0xD5DAE4)));
  b.Box({-0.03f, 0.006f}, {0.016f, 0.008f}, 0.003f, Hex(0x3EC6FF));
  b.Box({0.03f, 0.006f}, {0.016f, 0.008f}, 0.003f, Hex(0xFF5C8A));
  d.Each([](HatPose& p) {
    p.hop = 0.045f;
    p.tilt = 6.f;
    // HatPose scales most of its timing by the duration, so the hop now takes 0.5 seconds and
    // starts after 0.1, a slower and more floating move.
    p.duration = 0.5f;
  });
  d.Sparkles({kWhite, Hex(0x6FB7FF), Hex(0xFFE066)}, 20);
}

void Dragon(const HatDress& d) {
  const HatSketch& b = d.body;
  for (float side : {-1.f, 1.f}) {
    HatSketch wing = b.Part(side < 0.f ? "Left Wing" : "Right Wing", {side * 0.07f, 0.05f});
    // The outer and lower edge is a row of short curves between points, which gives the scalloped
    // skin of a wing.
    wing.Outline(HatPath({0.f, -0.01f})
                     .QuadTo({side * 0.03f, 0.05f}, {side * 0.062f, 0.06f})
                     .QuadTo({side * 0.056f, 0.03f}, {side * 0.064f, 0.01f})
                     .QuadTo({side * 0.05f, 0.014f}, {side * 0.046f, -0.004f})
                     .QuadTo({side * 0.034f, 0.002f}, {side * 0.026f, -0.016f})
                     .QuadTo({side * 0.014f, -0.006f}, {0.f, -0.01f})
                     .points(),
                 Fill::Up(Hex(0xD94F2B), Hex(0xFF8A4A)));
    wing.Line({0.f, -0.008f}, {side * 0.062f, 0.06f}, 0.005f, Hex(0x2A7F4F));
    // The wings are hidden at rest and grow from their roots at the sides of the head.
    d.Reveal(wing.node(), 0.1f);
  }
  for (float side : {-1.f, 1.f}) {
    b.Outline(HatPath({side * 0.03f, 0.08f}).QuadTo({side * 0.05f, 0.1f}, {side * 0.044f, 0.132f}).QuadTo({side * 0.034f, 0.108f}, {side * 0.014f, 0.09f}).points(),
              Fill::Up(Hex(0xE8D3A8), Hex(0xFFF8E8)));
  }
  for (int i = 0; i < 3; ++i) {
    // The middle spike stands 0.008 higher than the others, following the round head. All three
    // are drawn before the head, which hides their bases.
    const float x = -0.024f + 0.024f * static_cast<float>(i), y = i == 1 ? 0.094f : 0.086f;
    b.Outline({{x - 0.01f, y - 0.012f}, {x + 0.01f, y - 0.012f}, {x, y + 0.014f}}, Fill::Up(Hex(0xE0662A), Hex(0xFFB33B)));
  }
  b.Outline(Dome({0.08f, 0.084f}, 0.004f), Fill::Across(Hex(0x238A55), Hex(0x5ED38A)));
  for (vec2 p : {vec2{-0.05f, 0.062f}, vec2{0.f, 0.07f}, vec2{0.05f, 0.062f}, vec2{-0.024f, 0.078f}, vec2{0.026f, 0.078f}})
    b.Circle(p, 0.0065f, Hex(0x8BEAA8, 0.55f));
  for (float side : {-1.f, 1.f}) {
    b.Ellipse({side * 0.034f, 0.036f}, {0.019f, 0.016f}, Fill::Glow(Hex(0xFFF3B0), Hex(0xFFC93C)));
    // A tall, narrow pupil, 0.009 wide and 0.026 high, makes the eye a slit.
    b.Ellipse({side * 0.034f, 0.036f}, {0.0045f, 0.013f}, Hex(0x1E1B2E));
    b.Circle({side * 0.029f, 0.042f}, 0.0035f, kWhite);
  }
  b.Box({0.f, 0.006f}, {0.166f, 0.014f}, 0.007f, Fill::Up(Hex(0xF2B631), Hex(0xFFE37A)));
  // The teeth start within the band and point down to 0.016 below the seat.
  for (float x : {-0.05f, 0.f, 0.05f}) b.Outline({{x - 0.012f, 0.f}, {x + 0.012f, 0.f}, {x, -0.016f}}, Hex(0xFFF8E8));
  d.Each([](HatPose& p) {
    p.hop = 0.03f;
    p.squash = {0.2f, -0.16f, 0.f};
  });
  d.Sparkles({Hex(0xFF8A4A), Hex(0xFFE37A), kWhite}, 22);
}

void GoldenCrown(const HatDress& d) {
  const HatSketch& b = d.body;
  // The red cap comes first and shows only above the gold front, where the valleys between the
  // points leave it open.
  b.Outline(Dome({0.06f, 0.09f}, 0.02f), Fill::Up(Hex(0x8E1030), Hex(0xD6284F)));
  b.Line({0.f, 0.108f}, {0.f, 0.132f}, 0.008f, Fill::Up(Hex(0xE09A12), Hex(0xFFE37A)));
  b.Line({-0.011f, 0.122f}, {0.011f, 0.122f}, 0.008f, Fill::Up(Hex(0xE09A12), Hex(0xFFE37A)));
  b.Circle({0.f, 0.108f}, 0.012f, Fill::Glow(Hex(0xFFF6D0), Hex(0xF2B631)));
  const Fill gold = Fill::Up(Hex(0xD8900F), Hex(0xFFE37A));
  // The right half, from the middle valley over two points and down to the foot. The last line
  // goes back to x = 0, so the mirror joins there.
  const auto front = HatPath({0.f, 0.07f})
                         .QuadTo({0.012f, 0.1f}, {0.026f, 0.104f})
                         .QuadTo({0.036f, 0.07f}, {0.052f, 0.064f})
                         .QuadTo({0.07f, 0.09f}, {0.084f, 0.094f})
                         .LineTo({0.078f, 0.f})
                         .LineTo({0.f, 0.f})
                         .Mirrored();
  b.Outline(front, gold);
  // A pearl stands 0.002 above each point, and the last one fills the middle valley.
  for (vec2 p : {vec2{-0.084f, 0.096f}, vec2{-0.026f, 0.106f}, vec2{0.026f, 0.106f}, vec2{0.084f, 0.096f}, vec2{0.f, 0.072f}})
    b.Circle(p, 0.0075f, Fill::Glow(kWhite, Hex(0xE6DDF0)));
  b.Box({0.f, 0.018f}, {0.17f, 0.036f}, 0.01f, Fill::Up(Hex(0xC27A0C), Hex(0xFFD75E)));
  b.Ellipse({0.f, 0.05f}, {0.012f, 0.016f}, Fill::Glow(Hex(0xA8FFD8), Hex(0x0F9F6E)));
  b.Ellipse({0.f, 0.018f}, {0.014f, 0.011f}, Fill::Glow(Hex(0xFF8FA3), Hex(0xD1123F)));
  for (float side : {-1.f, 1.f}) {
    b.Ellipse({side * 0.05f, 0.018f}, {0.01f, 0.009f}, Fill::Glow(Hex(0x9FD8FF), Hex(0x2463C9)));
    b.Ellipse({side * 0.05f, 0.054f}, {0.007f, 0.01f}, Fill::Glow(Hex(0xE2B8FF), Hex(0x8A2BE2)));
  }
  // Nine pearls from -0.072 to 0.072, 0.018 apart and less than half that across, so they stay
  // separate.
  for (int i = 0; i < 9; ++i) b.Circle({-0.072f + 0.018f * static_cast<float>(i), 0.004f}, 0.0042f, Fill::Glow(kWhite, Hex(0xE6DDF0)));
  b.Line({-0.07f, 0.03f}, {0.07f, 0.03f}, 0.004f, Shine(0.55f));
  d.Each([](HatPose& p) {
    p.hop = 0.035f;
    p.turns = 1.f;
  });
  d.Sparkles({Hex(0xFFE37A), kWhite, Hex(0xFF8FA3), Hex(0x9FD8FF)}, 26);
}

struct Model {
  std::string_view name;
  HatRecipes::Recipe draw;
};

// A new recipe can be found only once it is entered here. Names lists the models in this order,
// and Find takes the first match, so a repeated name would hide the later entry.
const Model kModels[] = {
    {"", Classic},
    {"rocket", Rocket},
    {"party", Party},
    {"top", TopHat},
    {"crown", Crown},
    {"wizard", Wizard},
    {"propeller", Propeller},
    {"cowboy", Cowboy},
    {"chef", Chef},
    {"beanie", Beanie},
    {"pirate", Pirate},
    {"viking", Viking},
    {"halo", Halo},
    {"santa", Santa},
    {"bunny", Bunny},
    {"cat", Cat},
    {"frog", Frog},
    {"graduation", Graduation},
    {"sombrero", Sombrero},
    {"fez", Fez},
    {"flower", FlowerCrown},
    {"astronaut", Astronaut},
    {"dragon", Dragon},
    {"golden_crown", GoldenCrown},
};

}  // namespace

// Compares the exact name, case included. An unknown model gives null, so check the result before
// calling it.
HatRecipes::Recipe HatRecipes::Find(std::string_view model) {
  for (const Model& m : kModels)
    if (m.name == model) return m.draw;
  return nullptr;
}

// The views point at the string literals in the table, so they remain valid after the vector is
// gone.
std::vector<std::string_view> HatRecipes::Names() {
  std::vector<std::string_view> names;
  for (const Model& m : kModels) names.push_back(m.name);
  return names;
}

}  // namespace SnapOpen
