// Whether a service is reachable: Off while that is still being found out.
#pragma once

namespace SnapOpen {

enum class ConnectionStatus { Off = 0, Offline = 1, Connected = 2 };

}  // namespace SnapOpen
