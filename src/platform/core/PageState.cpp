/*
 * Discards the state natively, so callers can publish without checking the platform.
 */
#include "platform/core/PageState.h"

namespace SnapOpen::engine {

void PageState::Publish(std::string_view) {}

}  // namespace SnapOpen::engine
