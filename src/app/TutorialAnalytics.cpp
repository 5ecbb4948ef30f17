#include "app/TutorialAnalytics.h"

#include <spdlog/spdlog.h>

namespace SnapOpen {

void TutorialAnalytics::Started(std::string_view tutorial) { spdlog::debug("tutorial started: {}", tutorial); }

void TutorialAnalytics::Completed(std::string_view tutorial) { spdlog::debug("tutorial completed: {}", tutorial); }

}  // namespace SnapOpen
