// The game's command line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "lock/GameMode.h"
#include "platform/render/Window.h"

namespace SnapOpen {

struct GameOptions {
  std::string dataDir;   // "" = the XDG data folder
  std::string backend;   // "" = the configured one
  bool offline = false;
  bool headless = false;
  int width = 540;
  int height = 960;
  long frames = -1;      // −1 = until quit
  std::string screenshot;
  engine::DrawPath drawPath = engine::DrawPath::Auto;
  bool drawEveryFrame = false;  // headless: draw frames nobody asked a picture of too
  bool autoplay = false;
  int quickMatch = 0;  // players to start a quick match with; 0 = none
  std::vector<std::string> pageProbe;  // buttons the hosting page is told the places of
  std::optional<GameMode> mode;
  std::optional<int> level;
  std::optional<unsigned> seed;
  std::optional<std::chrono::local_days> today;  // the day the daily rewards take for today
  std::string input;
  std::string logLevel = "info";
};

// Parses argv. On --help or a bad argument returns nullopt after printing the help or a
// clear message; `exitCode` then holds what the program should exit with.
std::optional<GameOptions> ParseGameOptions(int argc, const char* const* argv, int& exitCode);

}  // namespace SnapOpen
