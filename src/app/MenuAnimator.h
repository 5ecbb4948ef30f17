// Marks the menu's animated root; the menu's motion lives in the tweens of its widgets.
#pragma once

#include "platform/core/Component.h"

namespace SnapOpen {

class MenuAnimator : public engine::Component {};

}  // namespace SnapOpen
