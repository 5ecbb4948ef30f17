// The game's analytics events, one operation each. Four are the standard level and
// tutorial events (their wire names and own fields below), three are custom events.
// Each builds its parameters and hands the event to the engine's AnalyticsUploader,
// which sends it to the backend later; nothing comes back, and without an uploader
// the event is dropped.
#pragma once

#include <string>
#include <string_view>

namespace SnapOpen {

namespace engine {
struct AnalyticsEvent;
}

class AnalyticsManager {
 public:
  AnalyticsManager() = delete;

  // Standard events: the level name and index, or the tutorial id, travel as these.
  static constexpr std::string_view kLevelComplete = "level_complete";
  static constexpr std::string_view kLevelFailed = "level_failed";
  static constexpr std::string_view kTutorialStarted = "tutorial_start";
  static constexpr std::string_view kTutorialCompleted = "tutorial_complete";
  static constexpr std::string_view kLevelName = "level_name";
  static constexpr std::string_view kLevelIndex = "level_index";
  static constexpr std::string_view kTutorialId = "tutorial_id";

  static void CompleteLevel(const std::string& levelType, int levelNum, int starsCollected);
  static void FailLevel(const std::string& levelType, int levelNum, int starsCollected, float percent,
                        bool continueShow, bool didContinue);
  static void StartTutorial(const std::string& tutorialName);
  static void EndTutorial(const std::string& tutorialName);
  static void UnlockHat();
  static void UnlockLootHat(int tier, int season, int week);
  static void MultiplayerRoundComplete(int position, int globalPosition, int currentLock, int goals);

 private:
  static void Send(engine::AnalyticsEvent event);
};

}  // namespace SnapOpen
