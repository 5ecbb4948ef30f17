// Event types the lock raises: one int, one bool, or a bool and an int.
#pragma once

#include "platform/core/Event.h"

namespace SnapOpen {

using IntEvent = engine::Event<int>;
using BoolEvent = engine::Event<bool>;
using BoolIntEvent = engine::Event<bool, int>;

}  // namespace SnapOpen
