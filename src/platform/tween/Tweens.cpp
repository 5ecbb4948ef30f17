/*
 * Builds tweens from a pair of functions, one that reads a property and one that writes it, and
 * hands them to the engine's TweenManager. Factories for nodes, components and materials pick the
 * accessors and call a helper, which makes the core and ties it to its target; Start then
 * registers the core and wraps it in a handle. Building a ValueTween reads nothing: the getter
 * first runs in Begin, and the setter on the steps after it. Both run long after the factory has
 * returned, so they capture values by copy and rely on the target's lifetime token for the objects
 * they hold by reference.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Graphic.h"
#include "platform/tween/PunchTween.h"

namespace SnapOpen::engine {

namespace {

using Vec3Tween = ValueTween<glm::vec3>;

// One axis of a vector property, the other axes left as they are.
using CorePtr = std::shared_ptr<TweenCore>;

// The setter reads the whole vector again on each step and replaces one component. So MoveX and
// MoveY can run on the same node together: with the node at (1, 5, 0), an X step to 2 writes (2,
// 5, 0) and keeps whatever Y the other tween has just set.
template <class Vec, class Get, class Set>
CorePtr AxisTween(Node& node, int axis, float end, float duration, Get get, Set set) {
  auto core = std::make_shared<ValueTween<float>>(
      [&node, axis, get] { return get(node)[axis]; },
      [&node, axis, get, set](float v) {
        Vec value = get(node);
        value[axis] = v;
        set(node, value);
      },
      end, duration);
  // The functions above hold the node by reference, so the token is needed to end the tween when
  // the node goes. The address is also the key that Kill and Complete look for.
  core->SetTarget(&node, node.lifetimeToken());
  return core;
}

// Animates a whole property, so each step overwrites every component, unlike AxisTween. An empty
// resolver leaves the start and end as ValueTween::Begin computed them.
template <class T, class Get, class Set>
CorePtr NodeTween(Node& node, T end, float duration, Get get, Set set,
                typename ValueTween<T>::Resolver resolve = {}) {
  auto core = std::make_shared<ValueTween<T>>([&node, get] { return get(node); },
                                              [&node, set](T v) { set(node, v); }, end, duration, std::move(resolve));
  core->SetTarget(&node, node.lifetimeToken());
  return core;
}

glm::vec3 WorldPosition(const Node& n) { return n.WorldPosition(); }
void SetWorldPosition(Node& n, glm::vec3 v) { n.SetWorldPosition(v); }
glm::vec3 LocalPosition(const Node& n) { return n.localPosition; }
void SetLocalPosition(Node& n, glm::vec3 v) { n.localPosition = v; }
glm::vec2 AnchoredPosition(const Node& n) { return n.rect.anchoredPosition; }
void SetAnchoredPosition(Node& n, glm::vec2 v) { n.rect.anchoredPosition = v; }
glm::vec2 SizeDelta(const Node& n) { return n.rect.sizeDelta; }
void SetSizeDelta(Node& n, glm::vec2 v) { n.rect.sizeDelta = v; }
glm::vec3 LocalScale(const Node& n) { return n.localScale; }
void SetLocalScale(Node& n, glm::vec3 v) { n.localScale = v; }
glm::vec3 LocalEuler(const Node& n) { return n.localEulerAngles; }
void SetLocalEuler(Node& n, glm::vec3 v) { n.localEulerAngles = v; }

// Rotation order as in Node::LocalMatrix: about Z, then X, then Y.
glm::quat Rotation(glm::vec3 euler) {
  const glm::vec3 r = glm::radians(euler);
  // A quaternion product applies its rightmost factor first, so the factors stand in the reverse
  // of the turning order. Swapping them would break the match with Euler, which takes the angles
  // apart in the same Y·X·Z order.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Euler(const glm::quat& q) {
  float y = 0.f, x = 0.f, z = 0.f;
  // The angles come out in the order Y, X, Z and are put back as (x, y, z) below. They are wrapped
  // on the way: a turn of 270° about Y comes back as −90°, which is why WorldEuler and
  // SetWorldEuler avoid this path when they can.
  glm::extractEulerAngleYXZ(glm::toMat4(q), y, x, z);
  return glm::degrees(glm::vec3(x, y, z));
}

// Compares with exactly zero, so an ancestor at 360° counts as turned although it leaves the
// orientation unchanged.
bool AncestorsTurned(const Node& node) {
  for (const Node* n = node.parent(); n; n = n->parent())
    if (n->localEulerAngles != glm::vec3(0.f)) return true;
  return false;
}

glm::quat ParentRotation(const Node& node) {
  glm::quat q(1.f, 0.f, 0.f, 0.f);
  // Each step up puts the next ancestor on the left, so for parent P and grandparent G the result
  // is G·P, with the root outermost. A node without a parent gets the identity.
  for (const Node* n = node.parent(); n; n = n->parent()) q = Rotation(n->localEulerAngles) * q;
  return q;
}

// Under unturned ancestors world and local angles are the same numbers, kept as they
// are (so turns beyond 360° stay readable); otherwise they go through quaternions.
glm::vec3 WorldEuler(const Node& n) {
  if (!AncestorsTurned(n)) return n.localEulerAngles;
  return Euler(ParentRotation(n) * Rotation(n.localEulerAngles));
}

void SetWorldEuler(Node& n, glm::vec3 v) {
  // World rotation is parent · local, so the local one is inverse(parent) · world. With a parent
  // at 90° about Y, a world angle of 120° about Y is stored as 30°.
  n.localEulerAngles = AncestorsTurned(n) ? Euler(glm::inverse(ParentRotation(n)) * Rotation(v)) : v;
}

// The returned function runs at the end of ValueTween::Begin, when `from` holds the angles just
// read and `to` the end value, with any relative offset already added.
Vec3Tween::Resolver Resolve(RotateMode mode) {
  // Moves the start rather than the end. From 350 to 10 the difference is −340, which ShortestTurn
  // makes 20, so the tween runs from −10 to 10 and not back through 180.
  if (mode == RotateMode::Fast)
    return [](glm::vec3& from, glm::vec3& to, const glm::vec3&) {
      // Lands exactly on the given angles; the start becomes the same angle nearest them.
      for (int i = 0; i < 3; ++i) from[i] = to[i] - tweenmath::ShortestTurn(from[i], to[i]);
    };
  // Serves both FastBeyond360 and LocalAxisAdd. The end is built again from `given`, not added to
  // `to`, so a relative tween doesn't count the start twice. From 30 with −360 given, it runs to
  // −330.
  return [](glm::vec3& from, glm::vec3& to, const glm::vec3& given) { to = from + given; };
}

// Takes the offset and its oscillation settings instead of an end value, and binds the accessors
// and the target as NodeTween does.
template <class Get, class Set>
CorePtr Punch(Node& node, glm::vec3 punch, float duration, int vibrato, float elasticity, Get get, Set set) {
  auto core = std::make_shared<PunchTween>([&node, get] { return get(node); }, [&node, set](glm::vec3 v) { set(node, v); },
                                           punch, duration, vibrato, elasticity);
  core->SetTarget(&node, node.lifetimeToken());
  return core;
}

// Takes Component& so that the address stored as the target is that of the Component base, the
// same one Tweens::Kill and Tweens::Complete take from their argument.
template <class T>
CorePtr ComponentTween(Component& component, std::function<T()> get, std::function<void(T)> set, T end,
                     float duration) {
  auto core = std::make_shared<ValueTween<T>>(std::move(get), std::move(set), end, duration);
  core->SetTarget(&component, component.lifetimeToken());
  return core;
}

template <class T, class Get, class Set>
CorePtr MaterialTween(const MaterialRef& material, T end, float duration, Get get, Set set) {
  if (!material) return nullptr;
  // The functions hold the material weakly, so they don't keep it alive. If it is gone, the getter
  // gives a default value and the setter does nothing.
  std::weak_ptr<Material> weak = material;
  auto core = std::make_shared<ValueTween<T>>(
      [weak, get] {
        auto m = weak.lock();
        return m ? get(*m) : T{};
      },
      [weak, set](T v) {
        if (auto m = weak.lock()) set(*m, v);
      },
      end, duration);
  core->SetTarget(material.get(), material);
  return core;
}

}  // namespace

// Needs a current engine, so no tween can be started or killed through this struct before one
// exists.
TweenManager& Tweens::Manager() { return Engine::current().Service<TweenManager>(); }

// The manager gets its own shared pointer, so the tween runs on even if the caller drops the
// handle. A null core is accepted: Add ignores it and the handle comes back empty.
Tween Tweens::Start(std::shared_ptr<TweenCore> core) {
  Manager().Add(core);
  return Tween(std::move(core));
}

// Writes all three axes on each step. Use the single-axis versions to leave the other axes to
// another tween.
Tween Tweens::Move(Node& node, glm::vec3 worldEnd, float duration) {
  return Start(NodeTween(node, worldEnd, duration, WorldPosition, SetWorldPosition));
}
Tween Tweens::MoveX(Node& node, float worldEnd, float duration) {
  return Start(AxisTween<glm::vec3>(node, 0, worldEnd, duration, WorldPosition, SetWorldPosition));
}
Tween Tweens::MoveY(Node& node, float worldEnd, float duration) {
  return Start(AxisTween<glm::vec3>(node, 1, worldEnd, duration, WorldPosition, SetWorldPosition));
}
Tween Tweens::MoveZ(Node& node, float worldEnd, float duration) {
  return Start(AxisTween<glm::vec3>(node, 2, worldEnd, duration, WorldPosition, SetWorldPosition));
}

Tween Tweens::LocalMove(Node& node, glm::vec3 end, float duration) {
  return Start(NodeTween(node, end, duration, LocalPosition, SetLocalPosition));
}
Tween Tweens::LocalMoveX(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec3>(node, 0, end, duration, LocalPosition, SetLocalPosition));
}
Tween Tweens::LocalMoveY(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec3>(node, 1, end, duration, LocalPosition, SetLocalPosition));
}
Tween Tweens::LocalMoveZ(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec3>(node, 2, end, duration, LocalPosition, SetLocalPosition));
}

Tween Tweens::AnchorPos(Node& node, glm::vec2 end, float duration) {
  return Start(NodeTween(node, end, duration, AnchoredPosition, SetAnchoredPosition));
}
Tween Tweens::AnchorPosX(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec2>(node, 0, end, duration, AnchoredPosition, SetAnchoredPosition));
}
Tween Tweens::AnchorPosY(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec2>(node, 1, end, duration, AnchoredPosition, SetAnchoredPosition));
}

Tween Tweens::Size(Node& node, glm::vec2 end, float duration) {
  return Start(NodeTween(node, end, duration, SizeDelta, SetSizeDelta));
}

// Uses the one number for all three axes, so a node of uneven scale ends up uniform.
Tween Tweens::Scale(Node& node, float end, float duration) { return Scale(node, glm::vec3(end), duration); }
Tween Tweens::Scale(Node& node, glm::vec3 end, float duration) {
  return Start(NodeTween(node, end, duration, LocalScale, SetLocalScale));
}
Tween Tweens::ScaleX(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec3>(node, 0, end, duration, LocalScale, SetLocalScale));
}
Tween Tweens::ScaleY(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec3>(node, 1, end, duration, LocalScale, SetLocalScale));
}
Tween Tweens::ScaleZ(Node& node, float end, float duration) {
  return Start(AxisTween<glm::vec3>(node, 2, end, duration, LocalScale, SetLocalScale));
}

// The resolver works on world angles here, and on the stored local ones in LocalRotate. The two
// give the same result while no ancestor is turned.
Tween Tweens::Rotate(Node& node, glm::vec3 euler, float duration, RotateMode mode) {
  return Start(NodeTween(node, euler, duration, WorldEuler, SetWorldEuler, Resolve(mode)));
}
Tween Tweens::LocalRotate(Node& node, glm::vec3 euler, float duration, RotateMode mode) {
  return Start(NodeTween(node, euler, duration, LocalEuler, SetLocalEuler, Resolve(mode)));
}

Tween Tweens::PunchScale(Node& node, glm::vec3 punch, float duration, int vibrato, float elasticity) {
  return Start(Punch(node, punch, duration, vibrato, elasticity, LocalScale, SetLocalScale));
}
Tween Tweens::PunchRotation(Node& node, glm::vec3 punch, float duration, int vibrato, float elasticity) {
  return Start(Punch(node, punch, duration, vibrato, elasticity, LocalEuler, SetLocalEuler));
}
Tween Tweens::PunchPosition(Node& node, glm::vec3 punch, float duration, int vibrato, float elasticity) {
  return Start(Punch(node, punch, duration, vibrato, elasticity, LocalPosition, SetLocalPosition));
}

Tween Tweens::Fade(CanvasGroup& group, float alpha, float duration) {
  return Start(ComponentTween<float>(
                   group, [&group] { return group.alpha; }, [&group](float a) { group.alpha = a; }, alpha, duration));
}
// Changes alpha and leaves red, green and blue alone. Tweens::Color writes alpha too, so when both
// run on one graphic, the one added later decides it.
Tween Tweens::Fade(Graphic& graphic, float alpha, float duration) {
  return Start(ComponentTween<float>(
                   graphic, [&graphic] { return graphic.color.a; }, [&graphic](float a) { graphic.color.a = a; },
                   alpha, duration));
}
Tween Tweens::Color(Graphic& graphic, engine::Color end, float duration) {
  return Start(ComponentTween<engine::Color>(
                   graphic, [&graphic] { return graphic.color; }, [&graphic](engine::Color c) { graphic.color = c; },
                   end, duration));
}

// The property name is copied into both functions, since they outlive this call. A null material
// makes the core null, which Start turns into an empty handle.
Tween Tweens::MaterialFloat(const MaterialRef& material, std::string property, float end, float duration) {
  auto tween = MaterialTween(
      material, end, duration, [property](const Material& m) { return m.GetFloat(property); },
      [property](Material& m, float v) { m.SetFloat(property, v); });
  return Start(tween);
}
Tween Tweens::MaterialColor(const MaterialRef& material, std::string property, engine::Color end, float duration) {
  auto tween = MaterialTween(
      material, end, duration, [property](const Material& m) { return m.GetColor(property); },
      [property](Material& m, engine::Color v) { m.SetColor(property, v); });
  return Start(tween);
}

// The getter returns the fixed `from`, so a delay doesn't change the start as it can for a
// property. `onValue` must hold a function, because ValueTween calls it without a check.
Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> onValue) {
  return To<float>([from] { return from; }, std::move(onValue), to, duration);
}
Tween Tweens::Vector3(glm::vec3 from, glm::vec3 to, float duration, std::function<void(glm::vec3)> onValue) {
  return To<glm::vec3>([from] { return from; }, std::move(onValue), to, duration);
}
Tween Tweens::ColorValue(engine::Color from, engine::Color to, float duration,
                         std::function<void(engine::Color)> onValue) {
  return To<engine::Color>([from] { return from; }, std::move(onValue), to, duration);
}

Tween Tweens::Delay(float duration) {
  auto core = std::make_shared<TweenCore>();
  // ValueTween's constructor clamps its own duration, but a bare TweenCore is made without one, so
  // a negative time is brought up to zero here.
  core->duration = std::max(0.f, duration);
  return Start(std::move(core));
}

// Registers the core itself instead of going through Start, which would return a plain Tween. The
// return type is qualified because this method's name hides the class inside the struct.
engine::Sequence Tweens::Sequence() {
  auto core = std::make_shared<SequenceCore>();
  Manager().Add(core);
  return engine::Sequence(std::move(core));
}

// Matches by address, so killing by node leaves the tweens on its components running: those are
// keyed by the component.
void Tweens::Kill(Node& target, bool complete) { Manager().Kill(&target, complete); }
void Tweens::Kill(Component& target, bool complete) { Manager().Kill(&target, complete); }
// Uses the same raw pointer that MaterialTween stored as the target. A null material gives a null
// key, which matches nothing.
void Tweens::Kill(const MaterialRef& target, bool complete) { Manager().Kill(target.get(), complete); }
void Tweens::Complete(Node& target) { Manager().Complete(&target); }
void Tweens::Complete(Component& target) { Manager().Complete(&target); }
void Tweens::Complete(const MaterialRef& target) { Manager().Complete(target.get()); }
void Tweens::KillAll() { Manager().KillAll(); }

}  // namespace SnapOpen::engine
