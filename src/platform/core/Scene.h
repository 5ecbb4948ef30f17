// A loaded scene: a name, a build index (−1 for scenes made in code) and root nodes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Node.h"

namespace SnapOpen::engine {

class Engine;

class Scene {
 public:
  Scene(std::string name, int buildIndex, Engine& engine);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  Engine& engine() const { return *engine_; }

  Node& CreateNode(std::string name);
  std::size_t rootCount() const { return roots_.size(); }
  Node& GetRoot(std::size_t index) const { return *roots_.at(index); }
  // First active node of that name, depth-first.
  Node* Find(std::string_view name) const;

 private:
  friend class Node;
  friend class SceneManager;
  friend class Engine;

  std::string name_;
  int buildIndex_;
  Engine* engine_;
  std::vector<std::unique_ptr<Node>> roots_;
  // While a builder runs, components wait to wake until the whole scene is wired,
  // so that Awake sees every reference the builder sets.
  bool building_ = false;
  std::vector<std::pair<Component*, std::weak_ptr<int>>> sleeping_;

  void DestroyAll();
  void WakeAll();
};

}  // namespace SnapOpen::engine
