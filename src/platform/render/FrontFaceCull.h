// Hides the parts drawn on an object's front when that front turns away from the
// viewer, so a flat-drawn object spun about y shows its back instead of a mirrored face.
// Depth is dropped when drawing, so without this the face would stay on top.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace SnapOpen::engine {

class Node;

class FrontFaceCull : public Component {
 public:
  std::vector<Node*> frontParts;  // shown only while the front faces the viewer

  // Whether the node's local +z axis points at the viewer, who looks down −z.
  static bool FacesViewer(const Node& node);

 protected:
  void Update(float deltaTime) override;
};

}  // namespace SnapOpen::engine
