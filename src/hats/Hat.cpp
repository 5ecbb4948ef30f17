/*
 * Picks which parts of a built model take part in a pop, then drives them. Initialize walks the
 * active nodes and stores one animator, one burst and one shape. Pop and UnPop use only those
 * stored pointers, so until Initialize has run they find null and do nothing.
 */
#include "hats/Hat.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Node.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ShapeRenderer.h"

namespace SnapOpen {

namespace {

// Components of type T on the active part of the hierarchy, the root first, depth first.
template <class T>
void CollectActive(const engine::Node& node, std::vector<T*>& out) {
  // Returning here skips the children too, so a variant under an inactive node is not counted.
  if (!node.activeSelf()) return;
  for (const auto& component : node.components())
    if (auto* t = dynamic_cast<T*>(component.get())) out.push_back(t);
  for (std::size_t i = 0; i < node.childCount(); ++i) CollectActive(node.GetChild(i), out);
}

template <class T>
std::vector<T*> ActiveInHierarchy(const engine::Node& root) {
  std::vector<T*> found;
  CollectActive(root, found);
  return found;
}

}  // namespace

void Hat::Initialize(ItemRarity rarity) {
  const auto animators = ActiveInHierarchy<engine::Animator>(node());
  // For a Rare event hat this is 1, the second animator found. With only one active animator the
  // hat gets none, not the first.
  const std::size_t variant = eventHat && rarity != ItemRarity::Basic ? 1 : 0;
  animator = variant < animators.size() ? animators[variant] : nullptr;

  particle = nullptr;
  if (!(eventHat && rarity == ItemRarity::Basic)) {
    const auto bursts = ActiveInHierarchy<engine::ParticleSystem>(node());
    if (!bursts.empty()) particle = bursts.front();
  }

  const auto shapes = ActiveInHierarchy<engine::ShapeRenderer>(node());
  if (rarity == ItemRarity::Gold)
    for (auto* shape : shapes) shape->material = goldMat;

  render = nullptr;
  if (!animated && !shapes.empty()) render = shapes.front();
}

void Hat::Pop() {
  if (particle) particle->Play();
  if (animator) animator->SetBool(kPoppedParameter, true);
}

void Hat::UnPop() {
  if (animator) animator->SetBool(kPoppedParameter, false);
}

}  // namespace SnapOpen
