// On the node that holds an inventory tab's cells: tells each cell where the equip
// card is.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

namespace engine {
class Node;
}

class EquipHatHolder : public engine::Component {
 public:
  engine::Node* equipHatHolder = nullptr;  // carries the EquipHatMenu
};

}  // namespace SnapOpen
