// Under a screen-space canvas, where hierarchy order alone decides, makes the subtree of
// its node draw by the graphics' sorting order first (hierarchy order among equals), as
// the world does. So a model built for the world (a lock, a hat) keeps its layering
// when it is shown inside the user interface. The subtree still draws at its node's
// place among the canvas's other nodes.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen::engine {

class SortingGroup : public Component {};

}  // namespace SnapOpen::engine
