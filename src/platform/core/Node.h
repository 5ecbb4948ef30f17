// A scene object: a name, an active flag, a transform, ordered children and components.
//
// Rotation is Euler angles in degrees, applied about Z, then X, then Y, so a spin
// about y projected orthographically looks like an object turning in space. Nodes
// own their children and components; Destroy disables the subtree at once and removes
// it at the end of the frame.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/RectTransform.h"

namespace SnapOpen::engine {

class Scene;

class Node {
 public:
  Node(std::string name, Scene& scene);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Scene& scene() const { return *scene_; }

  // Hierarchy. Child order matters: it is the drawing and hit-testing order.
  Node* parent() const { return parent_; }
  Node& CreateChild(std::string name);
  void SetParent(Node* newParent, bool worldPositionStays = false);
  std::size_t childCount() const { return children_.size(); }
  Node& GetChild(std::size_t index) const { return *children_.at(index); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  // Depth-first search of the descendants (not this node) by name.
  Node* Find(std::string_view name) const;
  bool IsChildOf(const Node& ancestor) const;

  void SetActive(bool active);
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;

  // Transform.
  glm::vec3 localPosition{0.f};
  glm::vec3 localEulerAngles{0.f};
  glm::vec3 localScale{1.f};
  RectTransform rect;

  glm::mat4 LocalMatrix() const;
  glm::mat4 WorldMatrix() const;
  glm::vec3 WorldPosition() const;
  void SetWorldPosition(const glm::vec3& position);

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }

  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Deferred: the node and its subtree go at the end of the frame.
  void Destroy();
  bool destroyPending() const { return destroyPending_; }

  std::weak_ptr<int> lifetimeToken() const { return alive_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;

  std::string name_;
  Scene* scene_;
  Node* parent_ = nullptr;
  bool active_ = true;
  bool destroyPending_ = false;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  void Attach(std::unique_ptr<Component> component);
  // Active in the hierarchy, with neither itself nor an ancestor waiting to be destroyed.
  bool IsLive() const;
  void RefreshLive();
  void SetScene(Scene& scene);
  std::unique_ptr<Node> Detach();
  void RunOnDestroy();
};

}  // namespace SnapOpen::engine
