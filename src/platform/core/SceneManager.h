// Scenes by build index: builders registered once, loaded and unloaded asynchronously,
// alone or on top of the scenes already loaded.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Scene.h"

namespace SnapOpen::engine {

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Engine& engine) : engine_(engine) {}
  ~SceneManager();

  void Register(int buildIndex, std::string name, Builder builder);

  // Finishes on a later frame (the coming one when asked for between frames); a Single
  // load unloads every other scene first.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);
  // A scene made in code at once, for tools and tests; it becomes active if none is.
  Scene& CreateScene(std::string name);

  Scene* GetSceneByBuildIndex(int buildIndex) const;
  Scene* GetActiveScene() const { return active_; }
  bool SetActiveScene(Scene& scene);
  std::size_t sceneCount() const { return scenes_.size(); }
  Scene& GetSceneAt(std::size_t index) const { return *scenes_.at(index); }

  // First active node of that name in any loaded scene.
  Node* FindNode(std::string_view name) const;
  // Every active node of that name in the loaded scenes, in scene and tree order.
  std::vector<Node*> FindNodes(std::string_view name) const;

  // Runs the pending loads and unloads; called once a frame by the engine.
  void ProcessPending();
  void UnloadAll();

 private:
  struct Pending {
    int buildIndex;
    bool load;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> operation;
    long dueFrame;
  };
  struct Entry {
    std::string name;
    Builder builder;
  };

  Engine& engine_;
  std::map<int, Entry> registry_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::vector<Pending> pending_;
  Scene* active_ = nullptr;

  void Unload(Scene& scene);
  long DueFrame() const;
};

}  // namespace SnapOpen::engine
