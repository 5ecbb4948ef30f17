// The panels now shown over the game that hold it: while one is up, what lies behind
// it neither runs on nor takes a press (the lock asks `any()` before it turns or
// judges a touch). A panel holds by its component, once however often it asks, and
// lets go when it says so or when the component is destroyed, so a scene unloaded
// under an open panel leaves nothing held.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace SnapOpen::engine {

class Component;

class ModalPanels {
 public:
  void Hold(const Component& panel);
  void Release(const Component& panel);
  // Holds while `held`, else releases.
  void Set(const Component& panel, bool held);

  bool Holds(const Component& panel) const;
  bool any() const { return count() > 0; }
  std::size_t count() const;

 private:
  struct Entry {
    const Component* panel;
    std::weak_ptr<int> alive;
  };
  std::vector<Entry> held_;
};

}  // namespace SnapOpen::engine
