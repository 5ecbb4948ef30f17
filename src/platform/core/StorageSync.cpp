/*
 * The native version needs no step after a write, so the hook is empty.
 */
#include "platform/core/StorageSync.h"

namespace SnapOpen::engine {

void StorageSync::AfterWrite() {}

}  // namespace SnapOpen::engine
