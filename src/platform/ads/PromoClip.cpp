/*
 * Draws an animated advert for the game from shapes and text, with no stored animation. The
 * constructor builds the nodes once; Pose then sets them for any clip time, splitting it into a
 * mode and a time within the level for PoseLock and PoseStars. Each pose is computed from the time
 * alone, so frames can be skipped or visited in any order. Needle, goals, counter, shackle and
 * stars stay in step because they all read kHitTimes.
 */
#include "platform/ads/PromoClip.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <string>

#include "platform/core/Node.h"
#include "platform/render/Image.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Ease.h"

namespace SnapOpen::engine {

namespace {

// Layout in canvas units (1080 × 1920, y up, origin at the centre).
constexpr glm::vec2 kLockPosition{0.f, -60.f};
constexpr float kLockScale = 1.12f;
constexpr glm::vec2 kBodySize{560.f, 470.f};
constexpr float kRingRadius = 160.f;
constexpr float kRingThickness = 24.f;
// Half a thickness inside the ring's radius: 160 - 12 = 148.
constexpr float kGoalRadius = kRingRadius - kRingThickness / 2.f;
constexpr float kShackleRadius = 175.f;
constexpr float kShackleThickness = 60.f;
// Half the body's height plus 40, so 235 + 40 = 275 above the lock's centre.
constexpr float kShackleY = kBodySize.y / 2.f + 40.f;
constexpr float kShackleLift = 70.f;

// One level: the lock pops in, the needle sets off from the top, meets three goals
// (reversing at each) and the shackle opens; the lock then shrinks away for the next mode.
constexpr float kPopInSeconds = .35f;
constexpr float kSweepStart = .45f;
constexpr float kDegreesPerSecond = 200.f;
// From the start at 90 the needle travels 120, 160 and 140 degrees. The angles must alternate
// around the needle's position for it to reverse at each goal.
constexpr std::array<float, 3> kGoalAngles{-30.f, 130.f, -10.f};
constexpr float kStartAngle = 90.f;
constexpr float kOpenSeconds = .35f;
// Has to follow the last goal's effects: that goal is met at 2.55, the shackle is up by 2.9 and
// the stars are gone by 3.35.
constexpr float kShrinkStart = 3.7f;
constexpr float kGoalPopSeconds = .25f;
constexpr float kShiftyDrift = 35.f;      // degrees a second the shifting goal slides
constexpr float kMemoryShowSeconds = .45f;  // then the goal fades away
constexpr float kBurstSeconds = .8f;
constexpr int kGoalBurst = 6;
constexpr int kOpenBurst = 10;
constexpr int kEndlessScore = 12;  // the Endless lock counts up from here

struct Palette {
  Color bodyBottom;
  Color bodyTop;
};
// Indexed by mode, as are kModeNames and kCaptions, so all three must keep the order of the Mode
// enum.
const std::array<Palette, PromoClip::kModes> kPalettes{{
    {Color::FromBytes(253, 206, 72), Color::FromBytes(222, 163, 40)},   // Classic: gold
    {Color::FromBytes(92, 222, 204), Color::FromBytes(38, 152, 150)},   // Shifty: teal
    {Color::FromBytes(250, 138, 168), Color::FromBytes(214, 78, 122)},  // Memory: pink
    {Color::FromBytes(122, 176, 255), Color::FromBytes(62, 108, 224)},  // Endless: sky
}};
// The modes in the order the clip tours them.
enum Mode { kClassic, kShifty, kMemory, kEndless };
const std::array<const char*, PromoClip::kModes> kModeNames{"CLASSIC", "SHIFTY", "MEMORY", "ENDLESS"};
const std::array<const char*, PromoClip::kModes> kCaptions{
    "Tap when the needle meets the dot!",
    "Shifty: the goal will not sit still",
    "Memory: remember where it was",
    "Endless: how far can you go?",
};

constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr Color kFace = Color::FromBytes(42, 40, 84);
constexpr Color kFaceEdge = Color::FromBytes(28, 26, 60);
constexpr Color kRing = Color::FromBytes(232, 230, 245);
constexpr Color kGoal = Color::FromBytes(240, 80, 122);
constexpr Color kGoalLight = Color::FromBytes(255, 122, 150);
constexpr Color kStar = Color::FromBytes(255, 214, 74);
constexpr Color kInk = Color::FromBytes(58, 36, 120);

// The times the needle reaches each goal, from the level's start.
std::array<float, 3> HitTimes() {
  std::array<float, 3> times{};
  float t = kSweepStart;
  float angle = kStartAngle;
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Distance over speed: 120 degrees at 200 a second take 0.6 s, so the first goal is met at
    // 0.45 + 0.6 = 1.05. The others follow at 1.85 and 2.55.
    t += std::abs(kGoalAngles[i] - angle) / kDegreesPerSecond;
    angle = kGoalAngles[i];
    times[i] = t;
  }
  return times;
}
const std::array<float, 3> kHitTimes = HitTimes();

// Clamped, so an effect holds its first value before it starts and its last value after it ends. A
// span of 0 seconds would divide by zero.
float Progress(float t, float start, float seconds) { return std::clamp((t - start) / seconds, 0.f, 1.f); }

// 0 degrees points right and angles run counter-clockwise, so 90 gives the top of the ring.
glm::vec2 OnRing(float degrees, float radius) {
  const float r = glm::radians(degrees);
  return {std::cos(r) * radius, std::sin(r) * radius};
}

Node& Child(Node& parent, const char* name, glm::vec2 position = {0.f, 0.f}) {
  Node& node = parent.CreateChild(name);
  node.localPosition = {position, 0.f};
  return node;
}

ShapeRenderer& Shape(Node& node, ShapeRenderer::Shape shape, Color color) {
  auto& s = node.AddComponent<ShapeRenderer>();
  s.shape = std::move(shape);
  s.color = color;
  return s;
}

Text& Label(Node& node, std::string text, float fontSize, glm::vec2 size, Color color) {
  node.rect.sizeDelta = size;
  auto& label = node.AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  label.horizontalAlignment = HorizontalAlignment::Center;
  label.verticalAlignment = VerticalAlignment::Middle;
  return label;
}

// The mode shown at clip time `t`.
int ModeAt(float t) {
  // After the last mode the remainder brings the tour back to the first. Clamping negative times
  // to 0 keeps the result usable as an array index.
  return static_cast<int>(std::floor(std::max(t, 0.f) / PromoClip::kLevelSeconds)) % PromoClip::kModes;
}

// Goals met by `levelTime` seconds into a level (0 to 3).
int GoalsMet(float levelTime) {
  // A goal counts as met at its exact hit time. NeedleAngle uses the matching strict test, so both
  // move on to the next goal at the same instant.
  return static_cast<int>(std::count_if(kHitTimes.begin(), kHitTimes.end(), [&](float h) { return levelTime >= h; }));
}

// The needle's angle, in degrees counter-clockwise from the right: it sets off from the
// top and reverses at each goal.
float NeedleAngle(float levelTime) {
  float from = kStartAngle;
  float start = kSweepStart;
  for (std::size_t i = 0; i < kHitTimes.size(); ++i) {
    // At 1.45 s the needle is halfway through the second leg, from 1.05 to 1.85, and stands at -30
    // + 160 * 0.5 = 50 degrees. Before kSweepStart the progress is 0, which keeps it at the top.
    if (levelTime < kHitTimes[i])
      return from + (kGoalAngles[i] - from) * Progress(levelTime, start, kHitTimes[i] - start);
    from = kGoalAngles[i];
    start = kHitTimes[i];
  }
  // With all goals met, the needle rests on the last one.
  return from;
}

}  // namespace

// Keeps pointers to the nodes and components that Pose changes later, so the nodes built here must
// outlive the calls to Pose.
PromoClip::PromoClip(Node& parent) {
  // A soft glow behind the lock.
  Node& glow = Child(parent, "Glow", kLockPosition + glm::vec2{0.f, 60.f});
  glow.rect.sizeDelta = {1100.f, 1100.f};
  auto& halo = glow.AddComponent<Image>();
  halo.shape = Image::Shape::Circle;
  halo.gradient = Gradient::Radial;
  halo.color = kWhite.WithAlpha(.2f);
  halo.gradientColor = kWhite.WithAlpha(0.f);

  title_ = &Child(parent, "Title", {0.f, 700.f});
  Label(*title_, "SnapOpen 2", 150.f, {1000.f, 190.f}, kWhite).shadow.enabled = true;
  Label(Child(*title_, "Tagline", {0.f, -115.f}), "One tap. Four modes.", 52.f, {1000.f, 80.f},
        Color::FromBytes(214, 204, 255));

  lock_ = &Child(parent, "Promo Lock", kLockPosition);

  shackle_ = &Child(*lock_, "Shackle", {0.f, kShackleY});
  const Color steel = Color::FromBytes(236, 238, 244);
  const Color steelShade = Color::FromBytes(176, 180, 196);
  // Centre lines at 145 either side put the outer edges of the 60-wide legs at 175, the radius
  // given to the bow.
  const float legX = kShackleRadius - kShackleThickness / 2.f;
  for (float x : {-legX, legX}) {
    auto& leg =
        Shape(Child(*shackle_, "Leg"), ShapeRenderer::Capsule{{x, 0.f}, {x, -110.f}, kShackleThickness}, steel);
    leg.gradient = Gradient::Horizontal;
    leg.gradientColor = steelShade;
  }
  Shape(Child(*shackle_, "Bow"), ShapeRenderer::Arc{kShackleRadius, kShackleThickness, 0.f, 180.f, false}, steel);

  body_ = &Child(*lock_, "Body");
  slab_ = &Shape(*body_, ShapeRenderer::RoundedRect{kBodySize, 70.f}, kPalettes[0].bodyBottom);
  slab_->gradient = Gradient::Vertical;
  Shape(Child(*body_, "Face Edge"), ShapeRenderer::Circle{kRingRadius + 34.f}, kFaceEdge);
  Shape(Child(*body_, "Face"), ShapeRenderer::Circle{kRingRadius + 4.f}, kFace);
  Shape(Child(*body_, "Ring"), ShapeRenderer::Ring{kRingRadius, kRingThickness}, kRing);

  // The goal node sits at the ring's centre with its dot pushed out along x, so turning the node
  // carries the dot round the ring while the pop scales the dot alone. The needle is built the
  // same way.
  goal_ = &Child(*body_, "Goal");
  goalDot_ = &Shape(Child(*goal_, "Goal Dot", {kGoalRadius, 0.f}), ShapeRenderer::Circle{34.f}, kGoal);
  goalDot_->gradient = Gradient::Vertical;
  goalDot_->gradientColor = kGoalLight;

  needle_ = &Child(*body_, "Needle");
  Shape(*needle_, ShapeRenderer::Capsule{{kRingRadius - 78.f, 0.f}, {kRingRadius - 24.f, 0.f}, 24.f}, kWhite);

  counter_ = &Label(Child(*body_, "Counter"), "3", 110.f, {300.f, 150.f}, kWhite);

  // One pool serves every burst, so it is sized for the larger one; a goal's burst uses the first
  // six.
  for (int i = 0; i < kOpenBurst; ++i) {
    Node& node = Child(*lock_, "Star");
    stars_.push_back({&node, &Shape(node, ShapeRenderer::Star{5, 34.f, 15.f}, kStar)});
  }

  caption_ = &Label(Child(parent, "Caption", {0.f, -470.f}), kCaptions[0], 52.f, {1040.f, 90.f}, kWhite);
  caption_->shadow.enabled = true;

  Node& chips = Child(parent, "Modes", {0.f, -600.f});
  for (int i = 0; i < kModes; ++i) {
    // Centres at -345, -115, 115 and 345 keep the row symmetrical, and a step of 230 leaves 20
    // between chips 210 wide.
    Node& chip = Child(chips, kModeNames[i], {-345.f + 230.f * static_cast<float>(i), 0.f});
    chip.rect.sizeDelta = {210.f, 74.f};
    chips_[i] = &chip.AddComponent<Image>();
    // Half the chip's height of 74, which rounds its ends fully.
    chips_[i]->cornerRadius = 37.f;
    chipLabels_[i] = &Label(Child(chip, "Label"), kModeNames[i], 34.f, {210.f, 74.f}, kWhite);
  }
}

void PromoClip::Pose(float t) {
  t = std::max(t, 0.f);
  const int mode = ModeAt(t);
  // Restarts at 0 for each mode. The title is posed from t instead, so it pops in once and not at
  // every level.
  const float levelTime = std::fmod(t, kLevelSeconds);

  // The title pops in once, then floats gently.
  const float titleScale = EaseValue(Ease::OutBack, Progress(t, 0.f, .5f));
  title_->localScale = {titleScale, titleScale, 1.f};
  title_->localPosition.y = 700.f + 8.f * std::sin(t * 2.f);

  caption_->text = kCaptions[mode];
  for (int i = 0; i < kModes; ++i) {
    const bool active = i == mode;
    chips_[i]->color = active ? kWhite : kWhite.WithAlpha(.14f);
    chipLabels_[i]->color = active ? kInk : kWhite.WithAlpha(.75f);
    // The active chip settles at 1.08 times its size; the others are set back to 1 on each pose,
    // which undoes their own earlier growth.
    const float scale = active ? 1.f + .08f * EaseValue(Ease::OutBack, Progress(levelTime, 0.f, .3f)) : 1.f;
    chips_[i]->node().localScale = {scale, scale, 1.f};
  }
  PoseLock(mode, levelTime);
  PoseStars(levelTime);
}

void PromoClip::PoseLock(int mode, float levelTime) {
  // Pops in, and shrinks away for the next mode's lock.
  const float in = EaseValue(Ease::OutBack, Progress(levelTime, 0.f, kPopInSeconds));
  // Reaches 1 as the level ends, and the next level's pop-in starts from 0, so colours and counter
  // change while the lock has no size.
  const float out = EaseValue(Ease::InCubic, Progress(levelTime, kShrinkStart, kLevelSeconds - kShrinkStart));
  const float scale = kLockScale * in * (1.f - out);
  lock_->localScale = {scale, scale, 1.f};

  const Palette& palette = kPalettes[static_cast<std::size_t>(mode)];
  slab_->color = palette.bodyBottom;
  slab_->gradientColor = palette.bodyTop;

  const int met = GoalsMet(levelTime);
  // Before the first goal, a hit far in the past makes the knock's progress 1, which leaves the
  // body at its normal size.
  const float lastHit = met > 0 ? kHitTimes[static_cast<std::size_t>(met - 1)] : -10.f;
  // Each goal met knocks the lock a little.
  const float knock = Progress(levelTime, lastHit, .3f);
  // A sine swell damped as it goes: halfway through it gives 1 + 0.05 * 1 * 0.5 = 1.025, and it is
  // back at 1 by the end.
  const float punch = 1.f + .05f * std::sin(knock * 3.14159f) * (1.f - knock);
  body_->localScale = {punch, punch, 1.f};

  needle_->localEulerAngles.z = NeedleAngle(levelTime);

  const bool open = met == static_cast<int>(kHitTimes.size());
  const float lift = open ? EaseValue(Ease::OutBack, Progress(levelTime, lastHit, kOpenSeconds)) : 0.f;
  shackle_->localPosition.y = kShackleY + kShackleLift * lift;

  // Endless counts up from 12 to 15; the other modes count the goals left, 3, 2, 1, then show
  // nothing once the lock is open.
  if (mode == kEndless)
    counter_->text = std::to_string(kEndlessScore + met);
  else
    counter_->text = open ? "" : std::to_string(static_cast<int>(kHitTimes.size()) - met);

  goal_->SetActive(!open);
  // With all three goals met, next would be 3, one past the end of kGoalAngles.
  if (open) return;
  const std::size_t next = static_cast<std::size_t>(met);
  // The first goal appears with the level, each later one at the moment the previous one is met.
  const float shown = met > 0 ? lastHit : 0.f;
  float angle = kGoalAngles[next];
  // The offset shrinks to 0 at the hit time. The second goal starts with 0.8 s left, at 130 + 28 =
  // 158 degrees, and is back at 130 when the needle arrives.
  if (mode == kShifty) angle += kShiftyDrift * (kHitTimes[next] - levelTime);  // slides onto the needle's path
  goal_->localEulerAngles.z = angle;
  const float pop = EaseValue(Ease::OutBack, Progress(levelTime, shown, kGoalPopSeconds));
  goalDot_->node().localScale = {pop, pop, 1.f};
  // In Memory the first goal is fully faded by 0.45 + 0.3 = 0.75 s, before the needle reaches it
  // at 1.05.
  const float alpha = mode == kMemory ? 1.f - Progress(levelTime, shown + kMemoryShowSeconds, .3f) : 1.f;
  goalDot_->color = kGoal.WithAlpha(alpha);
  goalDot_->gradientColor = kGoalLight.WithAlpha(alpha);
}

void PromoClip::PoseStars(float levelTime) {
  // The last goal met bursts from where it was; the opening from the shackle.
  const int met = GoalsMet(levelTime);
  // With no goal met yet, the burst counts as already over, so every star is switched off below.
  const float since = met > 0 ? levelTime - kHitTimes[static_cast<std::size_t>(met - 1)] : kBurstSeconds;
  const bool opening = met == static_cast<int>(kHitTimes.size());
  const int count = opening ? kOpenBurst : kGoalBurst;
  // Stars and body share the lock as parent and the body sits at its origin, so ring positions can
  // be used directly. The max only keeps the index valid when no goal has been met.
  const glm::vec2 origin = opening ? glm::vec2{0.f, kShackleY + kShackleLift}
                                   : OnRing(kGoalAngles[static_cast<std::size_t>(std::max(met - 1, 0))], kGoalRadius);
  const float p = since / kBurstSeconds;
  for (int i = 0; i < static_cast<int>(stars_.size()); ++i) {
    Burst& star = stars_[static_cast<std::size_t>(i)];
    // Stars past this burst's count, or past its time, are hidden; this also clears the extra four
    // when a six-star burst follows an opening.
    const bool flying = i < count && p < 1.f;
    star.node->SetActive(flying);
    if (!flying) continue;
    // Spreads the stars evenly, 60 degrees apart for six and 36 for ten. The 17 degrees per goal
    // turn each burst so that they do not look alike.
    const float direction =
        90.f + 360.f * static_cast<float>(i) / static_cast<float>(count) + 17.f * static_cast<float>(met);
    // In the opening burst, stars with even and odd numbers fly 290 and 210 out, forming two
    // rings; a goal's stars all fly 170.
    const float reach = (opening ? (i % 2 ? 210.f : 290.f) : 170.f) * EaseValue(Ease::OutCubic, p);
    // The last term pulls the stars down as if by gravity: 15 units halfway through, 60 at the
    // end.
    const glm::vec2 at = origin + OnRing(direction, reach) + glm::vec2{0.f, -60.f * p * p};
    star.node->localPosition = {at, 0.f};
    star.node->localEulerAngles.z = 200.f * p + 30.f * static_cast<float>(i);
    // Pops to full size in the first quarter of the flight, 0.2 s, while the last factor shrinks
    // the star steadily to 40 percent.
    const float size = (opening ? 1.3f : 1.f) * EaseValue(Ease::OutBack, std::min(p * 4.f, 1.f)) * (1.f - .6f * p);
    star.node->localScale = {size, size, 1.f};
    // The quadratic ease keeps the star bright early on: halfway through, its alpha is still 0.75.
    star.star->color = kStar.WithAlpha(1.f - EaseValue(Ease::InQuad, p));
  }
}

}  // namespace SnapOpen::engine
