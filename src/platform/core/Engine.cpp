/*
 * Drives the game one frame at a time: Step sets the clock, then runs queued work, services,
 * components, routines and scene changes in a fixed order. Component passes walk a snapshot of raw
 * pointers paired with weak lifetime tokens, so a callback can destroy or disable others without
 * breaking the loop. Nodes to be destroyed wait in two parallel vectors until DestroyPending
 * empties them late in a frame.
 */
#include "platform/core/Engine.h"

#include <stdexcept>

namespace SnapOpen::engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : scenes_(*this) {
  // Engines nest: the one that was current is kept here and put back by the destructor, so they
  // must be destroyed in reverse order of creation.
  previous_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  // Node code looks up Engine::current() during teardown, so the services and g_current have to
  // outlast the scenes.
  scenes_.UnloadAll();
  services_.clear();
  g_current = previous_;
}

Engine& Engine::current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

bool Engine::exists() { return g_current != nullptr; }

void Engine::SetFocus(bool hasFocus) {
  if (focused_ == hasFocus) return;
  focused_ = hasFocus;
  RaiseFocus(hasFocus);
}

void Engine::RaiseFocus(bool hasFocus) {
  // A list of its own: focus may change in the middle of the update pass.
  std::vector<std::pair<Component*, std::weak_ptr<int>>> live;
  CollectLive(live);
  for (auto& [component, alive] : live)
    if (!alive.expired()) component->OnApplicationFocus(hasFocus);
}

void Engine::QueueDestroy(Node& node) {
  // Both vectors grow together: entry i of one belongs to entry i of the other.
  destroyQueue_.push_back(&node);
  destroyTokens_.push_back(node.lifetimeToken());
  node.RefreshLive();
}

void Engine::CollectLive(std::vector<std::pair<Component*, std::weak_ptr<int>>>& out) const {
  out.clear();
  auto visit = [&out](auto& self, Node& node) -> void {
    // Returning here skips the whole subtree, so an active child of an inactive node is not
    // collected.
    if (!node.activeSelf() || node.destroyPending()) return;
    for (auto& c : node.components())
      if (c->enabled()) out.emplace_back(c.get(), c->lifetimeToken());
    for (std::size_t i = 0; i < node.childCount(); ++i) self(self, node.GetChild(i));
  };
  for (std::size_t s = 0; s < scenes_.sceneCount(); ++s) {
    Scene& scene = scenes_.GetSceneAt(s);
    for (std::size_t r = 0; r < scene.rootCount(); ++r) visit(visit, scene.GetRoot(r));
  }
}

void Engine::RunStarts() {
  CollectLive(snapshot_);
  for (auto& [component, alive] : snapshot_) {
    // Those not reached keep started_ false and get their Start in a later frame.
    if (!focused_) return;
    if (alive.expired() || component->started_ || !component->isActiveAndEnabled()) continue;
    component->started_ = true;
    component->Start();
  }
}

void Engine::RunUpdates() {
  // A component added during RunStarts shows up in this new snapshot, but is skipped until it has
  // been started, so its first Update comes a frame later.
  CollectLive(snapshot_);
  for (auto& [component, alive] : snapshot_) {
    if (!focused_) return;  // lost in this pass: the rest wait until it comes back
    if (alive.expired() || !component->started_ || !component->isActiveAndEnabled() ||
        component->node().destroyPending())
      continue;
    component->Update(time_.deltaTime);
  }
}

void Engine::DestroyPending() {
  // OnDestroy hooks may queue more nodes. Moving the vectors out keeps this pass stable, and the
  // outer loop takes the new nodes in the same frame.
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    auto tokens = std::move(destroyTokens_);
    destroyQueue_.clear();
    destroyTokens_.clear();
    for (std::size_t i = 0; i < queue.size(); ++i) {
      if (tokens[i].expired()) continue;  // went with an ancestor
      Node* node = queue[i];
      node->RunOnDestroy();
      // The hooks may already have freed this node, so its token is checked again before the
      // pointer is used.
      if (!tokens[i].expired()) node->Detach().reset();
    }
  }
}

void Engine::Step(float dt) {
  inFrame_ = true;
  if (dt < 0.f) dt = 0.f;
  // With dt 0.02 and timeScale 0.5, unscaledDeltaTime is 0.02 and deltaTime 0.01; without focus
  // both are 0.
  float real = focused_ ? dt : 0.f;
  time_.unscaledDeltaTime = real;
  time_.deltaTime = real * time_.timeScale;
  time_.unscaledTime += real;
  time_.time += time_.deltaTime;

  mainThread_.Drain();
  for (auto& s : services_) s->BeforeUpdate(*this);
  // Focus is read again before each stage because any callback in the stage before may have
  // changed it.
  if (focused_) RunStarts();
  if (focused_) RunUpdates();
  if (focused_) routines_.Resume(time_, false);
  if (focused_) delayed_.Run(time_.time);
  for (auto& s : services_) s->AfterUpdate(*this);
  scenes_.ProcessPending();
  DestroyPending();
  for (auto& s : services_) s->Render(*this);
  if (focused_) routines_.Resume(time_, true);
  ++time_.frameCount;
  inFrame_ = false;
}

void Engine::Advance(float seconds, float dt) {
  // Rounds to the nearest whole frame: 0.02 seconds at 1/60 is 1.2 frames, so one step runs.
  int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int i = 0; i < frames; ++i) Step(dt);
}

}  // namespace SnapOpen::engine
