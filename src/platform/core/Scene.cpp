/*
 * Owns a tree of nodes through its roots, searches it by name, and wakes or destroys it as a
 * whole. Waking and destroying both go in two passes, so callbacks run before the next stage
 * starts for any node.
 */
#include "platform/core/Scene.h"

namespace SnapOpen::engine {

Scene::Scene(std::string name, int buildIndex, Engine& engine)
    : name_(std::move(name)), buildIndex_(buildIndex), engine_(&engine) {}

Scene::~Scene() { DestroyAll(); }

Node& Scene::CreateNode(std::string name) {
  roots_.push_back(std::make_unique<Node>(std::move(name), *this));
  return *roots_.back();
}

namespace {
// An inactive node hides its whole subtree, even a descendant that is itself active.
Node* FindActive(Node& node, std::string_view name) {
  if (!node.activeSelf()) return nullptr;
  if (node.name() == name) return &node;
  for (std::size_t i = 0; i < node.childCount(); ++i)
    if (Node* found = FindActive(node.GetChild(i), name)) return found;
  return nullptr;
}
}  // namespace

Node* Scene::Find(std::string_view name) const {
  for (auto& root : roots_)
    if (Node* found = FindActive(*root, name)) return found;
  return nullptr;
}

void Scene::WakeAll() {
  building_ = false;
  // The list is moved out so that Awake can add to sleeping_ without disturbing this loop. The
  // tokens are checked in both passes because an Awake may destroy components still listed.
  auto sleeping = std::move(sleeping_);
  sleeping_.clear();
  for (auto& [component, alive] : sleeping) {
    if (alive.expired()) continue;
    component->awake_ = true;
    component->Awake();
  }
  for (auto& [component, alive] : sleeping)
    if (!alive.expired()) component->SetLive(component->ShouldBeLive());
}

void Scene::DestroyAll() {
  // By index: OnDestroy may create nodes.
  for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->RunOnDestroy();
  while (!roots_.empty()) roots_.pop_back();
}

}  // namespace SnapOpen::engine
