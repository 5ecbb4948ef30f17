/*
 * Writes a debug line for each report and then passes the tutorial's name on to AnalyticsManager
 * as a string of its own.
 */
#include "app/TutorialAnalytics.h"

#include <spdlog/spdlog.h>
#include <string>

#include "services/AnalyticsManager.h"

namespace SnapOpen {

void TutorialAnalytics::Started(std::string_view tutorial) {
  spdlog::debug("tutorial started: {}", tutorial);
  AnalyticsManager::StartTutorial(std::string(tutorial));
}

void TutorialAnalytics::Completed(std::string_view tutorial) {
  spdlog::debug("tutorial completed: {}", tutorial);
  AnalyticsManager::EndTutorial(std::string(tutorial));
}

}  // namespace SnapOpen
