// Making tweens. Each factory starts a tween on the current engine's TweenManager and
// returns its handle; the tween begins moving on the next AfterUpdate and reads its
// start value when its delay is over.
//
// Node tweens target the node, graphic tweens the component, material tweens the
// material, and die with them. Positions, rotations and scales are the node's local ones
// unless the name says otherwise (Move*, Rotate: world space). Value tweens (Float,
// Vector3, ColorValue, To) have no target: tie them to an object with SetTarget or SetLink.
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/render/Color.h"
#include "platform/render/Material.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTween.h"

namespace SnapOpen::engine {

class Node;
class Component;
class Graphic;
class CanvasGroup;

// How a rotation tween gets from the start angles to the given ones, per axis.
enum class RotateMode {
  Fast,           // to the given angles the short way round (never more than 180°)
  FastBeyond360,  // turns by exactly the given degrees: −360 is one full turn, from any start
  LocalAxisAdd,   // adds the given angles to the start ones
};

struct Tweens {
  static TweenManager& Manager();

  static Tween Move(Node& node, glm::vec3 worldEnd, float duration);
  static Tween MoveX(Node& node, float worldEnd, float duration);
  static Tween MoveY(Node& node, float worldEnd, float duration);
  static Tween MoveZ(Node& node, float worldEnd, float duration);
  static Tween LocalMove(Node& node, glm::vec3 end, float duration);
  static Tween LocalMoveX(Node& node, float end, float duration);
  static Tween LocalMoveY(Node& node, float end, float duration);
  static Tween LocalMoveZ(Node& node, float end, float duration);
  static Tween AnchorPos(Node& node, glm::vec2 end, float duration);
  static Tween AnchorPosX(Node& node, float end, float duration);
  static Tween AnchorPosY(Node& node, float end, float duration);
  static Tween Size(Node& node, glm::vec2 end, float duration);
  static Tween Scale(Node& node, float end, float duration);
  static Tween Scale(Node& node, glm::vec3 end, float duration);
  static Tween ScaleX(Node& node, float end, float duration);
  static Tween ScaleY(Node& node, float end, float duration);
  static Tween ScaleZ(Node& node, float end, float duration);
  // World angles: the node's own when no ancestor is turned (exact, never wrapped);
  // otherwise through the parents' rotation.
  static Tween Rotate(Node& node, glm::vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Node& node, glm::vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
  // Punches of the local scale, angles and position (see PunchTween); they end exactly
  // on the start value.
  static Tween PunchScale(Node& node, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
  static Tween PunchRotation(Node& node, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
  static Tween PunchPosition(Node& node, glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);

  static Tween Fade(CanvasGroup& group, float alpha, float duration);
  static Tween Fade(Graphic& graphic, float alpha, float duration);  // the colour's alpha
  static Tween Color(Graphic& graphic, engine::Color end, float duration);
  // Empty handles for a null material.
  static Tween MaterialFloat(const MaterialRef& material, std::string property, float end, float duration);
  static Tween MaterialColor(const MaterialRef& material, std::string property, engine::Color end, float duration);

  static Tween Float(float from, float to, float duration, std::function<void(float)> onValue);
  static Tween Vector3(glm::vec3 from, glm::vec3 to, float duration, std::function<void(glm::vec3)> onValue);
  static Tween ColorValue(engine::Color from, engine::Color to, float duration,
                          std::function<void(engine::Color)> onValue);
  // Any value with interpolation (float, glm vectors, Color), read and written through
  // the given functions.
  template <class T>
  static Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
                  T end, float duration) {
    return Start(std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration));
  }
  // A tween of nothing: a timer for OnComplete.
  static Tween Delay(float duration);
  static engine::Sequence Sequence();

  // Every running tween targeting the object; complete = true jumps them to their end first.
  static void Kill(Node& target, bool complete = false);
  static void Kill(Component& target, bool complete = false);
  static void Kill(const MaterialRef& target, bool complete = false);
  static void Complete(Node& target);
  static void Complete(Component& target);
  static void Complete(const MaterialRef& target);
  static void KillAll();

 private:
  static Tween Start(std::shared_ptr<TweenCore> core);
};

}  // namespace SnapOpen::engine
