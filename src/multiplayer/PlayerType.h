// Who plays an opponent lock of a match: another player of the room, or the computer.
#pragma once

namespace SnapOpen {

enum class PlayerType { Human = 0, AI = 1 };

}  // namespace SnapOpen
