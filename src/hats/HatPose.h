// The motion of a hat model between rest and popped, following its animator's bool
// "isPopped". Popped, the shackle rises and swings about its right leg the way a real
// padlock opens, the hat hops, leans, squashes and may turn about its vertical axis,
// hidden parts grow in, spinners turn and loose parts wobble; back at rest it all
// settles where it was built. Every move is a tween, started from wherever the parts
// are, so a pop cut short by an unpop turns round smoothly.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Animator;
class Node;
}  // namespace engine

class HatPose : public engine::Component {
 public:
  float lift = 0.06f;   // how far the shackle rises
  float swing = -9.f;   // degrees the shackle turns about its right leg
  float hop = 0.f;      // extra rise of the hat on its shackle
  float tilt = 0.f;     // degrees the hat leans while popped
  float turns = 0.f;    // whole turns of the hat about its vertical axis on a pop
  glm::vec3 squash{0.16f, -0.14f, 0.f};  // punch of the hat's scale on a pop
  float duration = 0.35f;

  // Follows `animator`; `shackle` turns about its own origin (the right leg), `hat`
  // leans and hops about its origin (where it sits), `body` (under `hat`) squashes and
  // turns. Rest transforms are taken now.
  void Bind(engine::Animator& animator, engine::Node& shackle, engine::Node& hat, engine::Node& body);
  // A part hidden at rest that grows to its present scale when popped.
  void AddReveal(engine::Node& part, float delay = 0.08f);
  // A part that keeps turning by `turn` degrees (whole turns, to loop seamlessly) every
  // `seconds` while popped.
  void AddSpinner(engine::Node& part, glm::vec3 turn, float seconds);
  // A part that wobbles by `degrees` about z on a pop and settles.
  void AddWobble(engine::Node& part, float degrees, float delay = 0.1f);

  // Puts the parts in their popped pose at once, as a still picture shows an open lock.
  void ShowPopped();
  bool popped() const { return popped_; }

 private:
  struct Rest {
    engine::Node* node = nullptr;
    glm::vec3 position{0.f}, euler{0.f}, scale{1.f};
  };
  struct Reveal {
    Rest rest;
    float delay = 0.f;
  };
  struct Spinner {
    Rest rest;
    glm::vec3 turn{0.f};
    float seconds = 1.f;
  };
  struct Wobble {
    Rest rest;
    float degrees = 0.f;
    float delay = 0.f;
  };

  engine::Animator* animator_ = nullptr;
  Rest shackle_, hat_, body_;
  std::vector<Reveal> reveals_;
  std::vector<Spinner> spinners_;
  std::vector<Wobble> wobbles_;
  bool popped_ = false;

  void OnParameter(const std::string& name);
  void PlayPop();
  void PlayRest();
  void StopAll() const;
  static Rest RestOf(engine::Node& node);
  // A part's angles back to rest over `seconds`, from wherever they are.
  static void Settle(const Rest& part, float seconds);
};

}  // namespace SnapOpen
