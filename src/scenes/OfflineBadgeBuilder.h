// The header's offline badge, drawn in code: a pill with a crossed-out signal before
// its word, its right end `rightEnd` from the header's right end, clear of the counters.
#pragma once

namespace SnapOpen {

namespace engine {
class Node;
}

class OfflineBadge;

OfflineBadge& BuildOfflineBadge(engine::Node& header, float rightEnd);

}  // namespace SnapOpen
