#include "platform/render/FrontFaceCull.h"

#include "platform/core/Node.h"

namespace SnapOpen::engine {

bool FrontFaceCull::FacesViewer(const Node& node) {
  // The z row of the world matrix's z column: how much local +z points along world +z.
  return node.WorldMatrix()[2][2] >= 0.f;
}

void FrontFaceCull::Update(float) {
  const bool front = FacesViewer(node());
  for (Node* part : frontParts)
    if (part) part->SetActive(front);
}

}  // namespace SnapOpen::engine
