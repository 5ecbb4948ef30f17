/*
 * Picks the std::launch policy that runs a task on its own thread.
 */
#include "platform/core/BackgroundLaunch.h"

namespace SnapOpen::engine {

std::launch BackgroundLaunch() { return std::launch::async; }

}  // namespace SnapOpen::engine
