// The component on the root of every hat model. The lock animator calls Initialize once
// on each new copy of a model, then Pop when the lock springs open and UnPop when it is
// reset; the model's animator (its bool "isPopped") and pose do the moving.
//
// An event hat holds two animated variants: the first animator of its hierarchy dresses
// a Basic hat, the second a Rare or Gold one, and a Basic event hat plays no burst.
#pragma once

#include "hats/ItemRarity.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace SnapOpen {

namespace engine {
class Animator;
class ParticleSystem;
class ShapeRenderer;
}  // namespace engine

class Hat : public engine::Component {
 public:
  static constexpr const char* kPoppedParameter = "isPopped";

  // Set when the model is built.
  bool eventHat = false;
  bool animated = false;
  engine::MaterialRef goldMat;  // put on every shape of a Gold hat

  // Chosen by Initialize.
  engine::Animator* animator = nullptr;
  engine::ParticleSystem* particle = nullptr;
  engine::ShapeRenderer* render = nullptr;  // a non-animated model's shape, for the lock's tint

  // Picks the animator, burst and shape from the parts of the model active now, and
  // puts the gold material on every shape of a Gold hat.
  void Initialize(ItemRarity rarity);
  // Plays the burst (when there is one) and raises "isPopped".
  void Pop();
  void UnPop();
};

}  // namespace SnapOpen
