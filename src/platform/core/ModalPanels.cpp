/*
 * Tracks holding panels as addresses paired with weak lifetime tokens; an entry whose token has
 * expired counts as gone even while it is still in the list.
 */
#include "platform/core/ModalPanels.h"

#include <algorithm>

#include "platform/core/Component.h"

namespace SnapOpen::engine {

void ModalPanels::Hold(const Component& panel) {
  // Dead entries are dropped when the list is next changed, so it does not grow with destroyed
  // panels.
  std::erase_if(held_, [](const Entry& e) { return e.alive.expired(); });
  if (!Holds(panel)) held_.push_back({&panel, panel.lifetimeToken()});
}

void ModalPanels::Release(const Component& panel) {
  std::erase_if(held_, [&](const Entry& e) { return e.alive.expired() || e.panel == &panel; });
}

void ModalPanels::Set(const Component& panel, bool held) {
  if (held)
    Hold(panel);
  else
    Release(panel);
}

bool ModalPanels::Holds(const Component& panel) const {
  // The address alone is not enough: a new panel may be allocated where a destroyed one stood.
  return std::any_of(held_.begin(), held_.end(),
                     [&](const Entry& e) { return e.panel == &panel && !e.alive.expired(); });
}

std::size_t ModalPanels::count() const {
  return static_cast<std::size_t>(
      std::count_if(held_.begin(), held_.end(), [](const Entry& e) { return !e.alive.expired(); }));
}

}  // namespace SnapOpen::engine
