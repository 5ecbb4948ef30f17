// The header's offline badge, drawn in code: a tile `width` wide with a crossed-out
// signal over its word, at the header's left end, clear of the counters.
#pragma once

namespace SnapOpen {

namespace engine {
class Node;
}

class OfflineBadge;

OfflineBadge& BuildOfflineBadge(engine::Node& header, float width);

}  // namespace SnapOpen
