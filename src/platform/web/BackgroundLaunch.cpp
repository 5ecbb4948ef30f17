/*
 * Picks the deferred policy: such work runs inside the first get() or wait() on its future.
 */
#include "platform/core/BackgroundLaunch.h"

namespace SnapOpen::engine {

std::launch BackgroundLaunch() { return std::launch::deferred; }

}  // namespace SnapOpen::engine
