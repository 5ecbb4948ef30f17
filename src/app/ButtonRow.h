// Keeps a row of buttons balanced: its active children stand side by side, `spacing`
// apart centre to centre, the row centred on the node, in child order. A button that
// goes (a used daily video) closes the gap at once; one that comes back takes its place.
#pragma once

#include <cstddef>

#include "platform/core/Component.h"

namespace SnapOpen {

class ButtonRow : public engine::Component {
 public:
  float spacing = 200.f;  // canvas units

  // Places the children now; it also runs each frame.
  void Arrange();

 protected:
  void Start() override { Arrange(); }
  void Update(float) override { Arrange(); }
};

}  // namespace SnapOpen
