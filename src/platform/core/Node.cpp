/*
 * Keeps the scene tree, where a node is owned by its parent's children_ or, for a root, by its
 * scene's roots_, and leaves that list through Detach. Changes to the active flag, the parent or
 * the pending destruction lead to RefreshLive, which works out again which components below are
 * live. Destruction takes two steps: Destroy marks and queues the node, and the engine later calls
 * RunOnDestroy and frees it.
 */
#include "platform/core/Node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace SnapOpen::engine {

Node::Node(std::string name, Scene& scene) : name_(std::move(name)), scene_(&scene) {}

// Popping one by one fixes the order, which the vector's own destructor does not promise.
Node::~Node() {
  // Children first, then components, each in reverse order of creation.
  while (!children_.empty()) children_.pop_back();
  while (!components_.empty()) components_.pop_back();
}

Node& Node::CreateChild(std::string name) {
  auto child = std::make_unique<Node>(std::move(name), *scene_);
  child->parent_ = this;
  Node& ref = *child;
  children_.push_back(std::move(child));
  return ref;
}

// The node must be in its parent's or scene's list. The caller becomes its owner, and scene_ is
// left as it was, so SetParent(nullptr) puts the node among the roots of the same scene.
std::unique_ptr<Node> Node::Detach() {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void Node::SetScene(Scene& scene) {
  scene_ = &scene;
  for (auto& c : children_) c->SetScene(scene);
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Walks up from the new parent and throws before anything has changed, since a cycle would make
  // the upward loops endless.
  for (Node* n = newParent; n; n = n->parent_)
    if (n == this) throw std::logic_error("a node cannot become its own descendant");
  // Read before Detach clears parent_, as it depends on the old parent. Only the position can be
  // kept; world rotation and scale follow the new parent.
  glm::vec3 world = WorldPosition();
  auto self = Detach();
  if (newParent) {
    parent_ = newParent;
    if (&newParent->scene() != scene_) SetScene(newParent->scene());
    newParent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) SetWorldPosition(world);
  RefreshLive();
}

int Node::GetSiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  int from = GetSiblingIndex();
  // The target is the index after the move. In [A, B, C], moving A to 2 first leaves [B, C], then
  // inserting at 2 gives [B, C, A].
  int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (from == to) return;
  auto self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(self));
}

// The huge index is clamped to the last place.
void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A child's whole subtree is searched before its next sibling, so a match under the first child
// wins over a second child of the same name.
Node* Node::Find(std::string_view name) const {
  for (auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* found = c->Find(name)) return found;
  }
  return nullptr;
}

bool Node::IsChildOf(const Node& ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == &ancestor) return true;
  return false;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  RefreshLive();
}

bool Node::IsLive() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_ || n->destroyPending_) return false;
  return true;
}

void Node::RefreshLive() {
  // By index: OnEnable and OnDisable may add components and children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // The reference stays good if a hook makes the vector grow, because the vector holds pointers,
    // not the components themselves.
    Component& c = *components_[i];
    c.SetLive(c.ShouldBeLive());
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshLive();
}

glm::mat4 Node::LocalMatrix() const {
  glm::vec3 r = glm::radians(localEulerAngles);
  glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor applies first: scale, then rotation, then translation.
  return glm::translate(glm::mat4(1.f), localPosition) * glm::toMat4(q) * glm::scale(glm::mat4(1.f), localScale);
}

glm::mat4 Node::WorldMatrix() const {
  return parent_ ? parent_->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Node::WorldPosition() const {
  // localPosition is measured in the parent's space, so this node's own rotation and scale play no
  // part.
  return parent_ ? glm::vec3(parent_->WorldMatrix() * glm::vec4(localPosition, 1.f)) : localPosition;
}

void Node::SetWorldPosition(const glm::vec3& position) {
  // Takes the point back into the parent's space: under a parent at x 10 with scale 2, world x 16
  // becomes local x 3. The parent's matrix must be invertible, so no scale above may be zero.
  localPosition = parent_ ? glm::vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(position, 1.f)) : position;
}

void Node::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.node_ = this;
  components_.push_back(std::move(component));
  // While the scene is being built, Wake is held back and the component is listed with its token,
  // which shows whether it still exists.
  if (scene_->building_) {
    scene_->sleeping_.emplace_back(&c, c.lifetimeToken());
    return;
  }
  c.Wake();
}

void Node::Destroy() {
  if (destroyPending_) return;
  // Set before queueing, because QueueDestroy refreshes the live state and IsLive reads this flag.
  // It also keeps a second call from queueing the node twice.
  destroyPending_ = true;
  if (Engine::exists()) Engine::current().QueueDestroy(*this);
}

void Node::RunOnDestroy() {
  // By index: the hooks may add components and children while they run.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->RunOnDestroy();
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    // The component goes out of live state and loses its routines and delayed calls before
    // OnDestroy, so none of those can run on it afterwards unless the hook starts new ones.
    c.SetLive(false);
    if (Engine::exists()) {
      Engine::current().routines().StopAll(c);
      Engine::current().delayedCalls().CancelAll(c);
    }
    c.OnDestroy();
  }
}

}  // namespace SnapOpen::engine
