/*
 * Turns game events into a name plus a flat JSON object and passes them to Send, the single way
 * out to the engine. The level and tutorial events go through two small builders, so both ends of
 * a pair carry the same identifying fields, while the other events write their JSON inline.
 * Nothing is kept between calls, so they need no particular order.
 */
#include "services/AnalyticsManager.h"

#include <spdlog/spdlog.h>

#include "platform/backend/AnalyticsUploader.h"
#include "platform/core/Engine.h"

namespace SnapOpen {

using engine::AnalyticsEvent;
using nlohmann::json;

namespace {

AnalyticsEvent Level(std::string_view name, const std::string& levelType, int levelNum) {
  return {std::string(name),
          json{{AnalyticsManager::kLevelName, levelType}, {AnalyticsManager::kLevelIndex, levelNum}},
          {}};
}

// The inner braces are one key with its value, which makes the JSON an object with a single
// tutorial_id field.
AnalyticsEvent Tutorial(std::string_view name, const std::string& tutorialName) {
  return {std::string(name), json{{AnalyticsManager::kTutorialId, tutorialName}}, {}};
}

}  // namespace

// Logs before the move empties the event, so it reaches the debug log even when no uploader takes
// it. The engine is asked for only once exists() has confirmed it.
void AnalyticsManager::Send(AnalyticsEvent event) {
  spdlog::debug("analytics event {} {}", event.name, event.params.dump());
  engine::AnalyticsUploader* uploader =
      engine::Engine::exists() ? engine::Engine::current().FindService<engine::AnalyticsUploader>() : nullptr;
  if (uploader) uploader->Queue(std::move(event));
}

void AnalyticsManager::CompleteLevel(const std::string& levelType, int levelNum, int starsCollected) {
  // Level supplies the shared fields; indexing with a new key adds to that same object.
  AnalyticsEvent event = Level(kLevelComplete, levelType, levelNum);
  event.params["stars_collected"] = starsCollected;
  Send(std::move(event));
}

void AnalyticsManager::FailLevel(const std::string& levelType, int levelNum, int starsCollected, float percent,
                                 bool continueShow, bool didContinue) {
  AnalyticsEvent event = Level(kLevelFailed, levelType, levelNum);
  event.params["stars_collected"] = starsCollected;
  event.params["percent_complete"] = percent;
  event.params["continue_trigger"] = continueShow;
  event.params["continue_selected"] = didContinue;
  Send(std::move(event));
}

void AnalyticsManager::StartTutorial(const std::string& tutorialName) {
  Send(Tutorial(kTutorialStarted, tutorialName));
}

void AnalyticsManager::EndTutorial(const std::string& tutorialName) {
  Send(Tutorial(kTutorialCompleted, tutorialName));
}

// An explicit empty object, since a default json value would be null.
void AnalyticsManager::UnlockHat() { Send({"random_unlock", json::object(), {}}); }

void AnalyticsManager::UnlockLootHat(int tier, int season, int week) {
  Send({"bp_unlock", json{{"tier", tier}, {"season", season}, {"week", week}}, {}});
}

void AnalyticsManager::MultiplayerRoundComplete(int position, int globalPosition, int currentLock, int goals) {
  Send({"multiplayer_round_end",
        json{{"position", position},
             {"global_leaderboard_position", globalPosition},
             {"reward_lock", currentLock},
             {"goals", goals}},
        {}});
}

}  // namespace SnapOpen
