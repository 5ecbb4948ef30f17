// Log lines as JSON objects, one a line on standard error, through spdlog:
// {"time", "level", "event", ...fields}. Callers never put a session ticket in them.
#pragma once

#include <nlohmann/json.hpp>
#include <spdlog/common.h>
#include <string>
#include <string_view>

namespace SnapOpen::server {

class JsonLog {
 public:
  // Level names as spdlog reads them: trace, debug, info, warn, error, critical, off.
  static bool IsLevel(const std::string& name);
  static void Setup(const std::string& level);
  static bool Enabled(spdlog::level::level_enum level);
  static void Write(spdlog::level::level_enum level, std::string_view event, nlohmann::json fields = {});
};

}  // namespace SnapOpen::server
