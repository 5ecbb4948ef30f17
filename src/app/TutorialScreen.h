// One step of a guided tour, as assets/tutorials.json describes it. The control to
// highlight is named (the node the player would press), found when the step is shown;
// `actions` name what leaving the step does and become `onNext`'s listeners.
//
// A step in the file:
//   {"text": "...", "yPos": -420, "showNext": false, "isHighlight": true,
//    "control": "Classic Button", "size": [560, 260],
//    "showHand": true, "delay": 0.2, "onNext": ["PressControl"]}
// Only "text" is required; the rest default to off, zero or none.
#pragma once

#include <filesystem>
#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <vector>

#include "app/TutorialType.h"
#include "platform/core/Event.h"

namespace SnapOpen {

namespace engine {
class Node;
}

struct TutorialScreen {
  static constexpr const char* kFileName = "tutorials.json";

  std::string text;
  float yPos = 0.f;
  bool showNext = false;
  bool isHighlight = false;
  std::string control;
  engine::Node* position = nullptr;  // the control, once found
  glm::vec2 size{0.f};
  bool showHand = false;
  float delay = 0.f;
  std::vector<std::string> actions;
  engine::Event<> onNext;

  using Tours = std::map<TutorialType, std::vector<TutorialScreen>>;
  // Both tours from the file's text; throws std::runtime_error naming `origin` for
  // malformed JSON, a missing tour, a step without text or a value of the wrong kind.
  static Tours FromJson(const std::string& text, const std::string& origin = kFileName);
  // Throws as FromJson does, and for a file that cannot be read.
  static Tours Load(const std::filesystem::path& assetsDir);
};

}  // namespace SnapOpen
