// Where the game's data assets (hats.json, title data, theme) are read from.
#pragma once

#include <filesystem>

namespace SnapOpen {

// $SNAPOPEN_ASSETS when set; else the installed folder beside the program
// (<prefix>/share/snapopen next to <prefix>/bin); else the configured install folder;
// else the source tree's assets/ (a build that was never installed).
std::filesystem::path AssetsDir();

}  // namespace SnapOpen
