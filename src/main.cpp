/*
 * Runs the game with the parsed options; without options it exits with the parser's code, and a
 * standard exception from the game gives 1.
 */
#include <iostream>

#include "app/GameApp.h"
#include "app/GameOptions.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = SnapOpen::ParseGameOptions(argc, argv, exitCode);
  if (!options) return exitCode;
  try {
    return SnapOpen::GameApp(std::move(*options)).Run();
  } catch (const std::exception& e) {
    std::cerr << "snapopen: " << e.what() << "\n";
    return 1;
  }
}
