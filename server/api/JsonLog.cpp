/*
 * Builds each log line as one JSON object and passes it to spdlog, whose "%v" pattern adds nothing
 * around it. Setup must run first: it installs the default logger that Enabled and Write then use.
 */
#include "api/JsonLog.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>

namespace SnapOpen::server {

namespace {

std::string UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(millis));
  return out;
}

}  // namespace

bool JsonLog::IsLevel(const std::string& name) {
  // from_str answers `off` for names it does not know, so the real "off" has to be recognised by
  // its text.
  return name == "off" || spdlog::level::from_str(name) != spdlog::level::off;
}

void JsonLog::Setup(const std::string& level) {
  // Reusing the registered logger lets Setup run again to change the level; registering the same
  // name twice would throw.
  auto logger = spdlog::get("snapopen-server");
  if (!logger) {
    logger = spdlog::stderr_logger_mt("snapopen-server");
    logger->set_pattern("%v");
  }
  logger->set_level(spdlog::level::from_str(level));
  logger->flush_on(spdlog::level::info);
  spdlog::set_default_logger(logger);
}

bool JsonLog::Enabled(spdlog::level::level_enum level) { return spdlog::default_logger_raw()->should_log(level); }

void JsonLog::Write(spdlog::level::level_enum level, std::string_view event, nlohmann::json fields) {
  if (!Enabled(level)) return;
  const auto name = spdlog::level::to_string_view(level);
  nlohmann::ordered_json line = {{"time", UtcNow()}, {"level", std::string(name.data(), name.size())}, {"event", event}};
  if (fields.is_object())
    for (auto& [key, value] : fields.items()) line[key] = std::move(value);
  // Invalid UTF-8 is replaced instead of throwing from the log call.
  spdlog::default_logger_raw()->log(level, "{}", line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace SnapOpen::server
