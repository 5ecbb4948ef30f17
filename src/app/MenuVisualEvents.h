// Listens to the menu's lobby events while it lives; both only log.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

class MenuVisualEvents : public engine::Component {
 public:
  void OpenLobby();
  void ExitLobby();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace SnapOpen
