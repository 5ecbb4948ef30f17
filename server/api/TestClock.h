// A clock for whole-program tests: the system clock moved by the number of seconds
// written in a file (may be negative, a fraction), re-read when the file changes, so a
// test walks the server through days while it runs. Only for a server started with
// --testing.
#pragma once

#include <string>

#include "api/Clock.h"

namespace SnapOpen::server {

Clock TestClockFromFile(const std::string& path);

}  // namespace SnapOpen::server
