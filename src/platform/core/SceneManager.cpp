/*
 * Load and unload requests go into one queue, each marked with the frame it falls due in, and
 * ProcessPending carries out the due ones in request order, finishing each operation once its
 * scene is built or gone. The manager owns its scenes through scenes_, and active_ is a bare
 * pointer into that list, so Unload moves it on before the scene is destroyed. Lookups see only
 * scenes in that list, not those still queued.
 */
#include "platform/core/SceneManager.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/core/Engine.h"

namespace SnapOpen::engine {

SceneManager::~SceneManager() { UnloadAll(); }

void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  // Registering an index again replaces its entry; a load already queued uses the new one, since
  // the entry is looked up when the load runs.
  registry_[buildIndex] = Entry{std::move(name), std::move(builder)};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  // Checked at the request, so the caller gets the error and the later lookup in ProcessPending
  // finds its entry.
  if (!registry_.count(buildIndex))
    throw std::out_of_range("no scene is registered at build index " + std::to_string(buildIndex));
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back({buildIndex, true, mode, op, DueFrame()});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  pending_.push_back({buildIndex, false, LoadSceneMode::Additive, op, DueFrame()});
  return op;
}

Scene& SceneManager::CreateScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name), -1, engine_));
  if (!active_) active_ = scenes_.back().get();
  return *scenes_.back();
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  for (auto& s : scenes_)
    if (s->buildIndex() == buildIndex) return s.get();
  return nullptr;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  for (auto& s : scenes_)
    if (s.get() == &scene) {
      active_ = &scene;
      return true;
    }
  return false;
}

Node* SceneManager::FindNode(std::string_view name) const {
  for (auto& s : scenes_)
    if (Node* n = s->Find(name)) return n;
  return nullptr;
}

std::vector<Node*> SceneManager::FindNodes(std::string_view name) const {
  std::vector<Node*> found;
  auto visit = [&](auto& self, Node& node) -> void {
    // An inactive node hides its whole subtree from the search.
    if (!node.activeSelf()) return;
    if (node.name() == name) found.push_back(&node);
    for (std::size_t i = 0; i < node.childCount(); ++i) self(self, node.GetChild(i));
  };
  for (auto& s : scenes_)
    for (std::size_t r = 0; r < s->rootCount(); ++r) visit(visit, s->GetRoot(r));
  return found;
}

void SceneManager::Unload(Scene& scene) {
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &scene; });
  if (it == scenes_.end()) return;
  // Taken out of the list first, so lookups made while the scene is being destroyed no longer find
  // it.
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes_.erase(it);
  if (active_ == &scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
  owned.reset();
}

long SceneManager::DueFrame() const {
  // Asked for during a frame: done in the next one. Between frames: in the coming one.
  return engine_.time().frameCount + (engine_.inFrame() ? 1 : 0);
}

void SceneManager::ProcessPending() {
  const long frame = engine_.time().frameCount;
  auto firstLater =
      std::find_if(pending_.begin(), pending_.end(), [frame](const Pending& p) { return p.dueFrame > frame; });
  // Moved out of the queue before any of it runs: a builder may ask for another load, and that
  // push_back would invalidate iterators into pending_.
  std::vector<Pending> batch(std::make_move_iterator(pending_.begin()), std::make_move_iterator(firstLater));
  pending_.erase(pending_.begin(), firstLater);
  for (auto& p : batch) {
    if (p.load) {
      if (p.mode == LoadSceneMode::Single) UnloadAll();
      const Entry& entry = registry_.at(p.buildIndex);
      scenes_.push_back(std::make_unique<Scene>(entry.name, p.buildIndex, engine_));
      Scene& scene = *scenes_.back();
      if (!active_) active_ = &scene;
      scene.building_ = true;
      entry.builder(scene);
      scene.WakeAll();
    } else if (Scene* scene = GetSceneByBuildIndex(p.buildIndex)) {
      Unload(*scene);
    }
    // Also reached when there was no such scene to unload, so a routine waiting on the operation
    // still goes on.
    p.operation->Finish();
  }
}

void SceneManager::UnloadAll() {
  while (!scenes_.empty()) Unload(*scenes_.back());
  active_ = nullptr;
}

}  // namespace SnapOpen::engine
