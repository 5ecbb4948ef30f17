// How start-up work that may run beside the main thread is launched: on a thread of its
// own where there are threads, else deferred to whoever first waits for it (the browser
// build has none, and a thread asked for there never starts).
#pragma once

#include <future>

namespace SnapOpen::engine {

std::launch BackgroundLaunch();

}  // namespace SnapOpen::engine
