/*
 * Turns argv into a GameOptions with CLI11. Options that need no further work are bound to the
 * result's fields and filled during the parse. Size, mode, level, seed and today go into locals
 * first, and are checked or converted only once the parse has succeeded. A refusal, whether
 * CLI11's or one thrown here, ends in one of the two catch blocks, which set the exit code and
 * return nothing, so a half-filled result never leaves.
 */
#include "app/GameOptions.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>

#include "player/LocalDate.h"

namespace SnapOpen {

std::optional<GameOptions> ParseGameOptions(int argc, const char* const* argv, int& exitCode) {
  GameOptions o;
  CLI::App app{"SnapOpen 2: tap when the needle is over the goal."};
  std::string size, mode;
  long level = 0;
  unsigned seed = 0;
  app.add_option("--data-dir", o.dataDir, "folder for saves and settings (default: the XDG data folder)");
  auto* backend = app.add_option("--backend", o.backend, "URL of snapopen-server, e.g. http://127.0.0.1:7350");
  // Giving both --offline and --backend is a parse error; neither quietly wins over the other.
  app.add_flag("--offline", o.offline, "play without the backend")->excludes(backend);
  app.add_flag("--headless", o.headless, "no window or sound; the clock advances 1/60 s a frame");
  app.add_option("--size", size, "window or render size WxH (default 540x960)");
  app.add_option("--frames", o.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--screenshot", o.screenshot, "write the last frame as PNG");
  const std::map<std::string, engine::DrawPath> drawPaths{
      {"auto", engine::DrawPath::Auto}, {"gl", engine::DrawPath::Gl}, {"software", engine::DrawPath::Software}};
  // The name is swapped for its enum value before it is stored, in any letter case: "GL" gives
  // DrawPath::Gl.
  app.add_option("--renderer", o.drawPath, "auto, gl or software (auto: OpenGL where it can be had)")
      ->transform(CLI::CheckedTransformer(drawPaths, CLI::ignore_case));
  app.add_flag("--draw-every-frame", o.drawEveryFrame,
               "headless: draw every frame, not only those whose picture is saved");
  app.add_flag("--autoplay", o.autoplay, "tap each goal inside its window");
  app.add_option("--quick-match", o.quickMatch,
                 "join a quick match once online; as its master, start it with this many players")
      ->check(CLI::Range(1, 60));
  // The comma splits one argument into several names, so "a,b" adds two entries.
  app.add_option("--page-probe", o.pageProbe,
                 "in a browser: tell the page the lock's state and where these buttons are (for its tests)")
      ->delimiter(',');
  // The option pointers are kept because they tell after the parse whether an option was given.
  // The value can't: --seed 0 is a real seed, not a missing one.
  auto* modeOpt = app.add_option("--mode", mode, "Classic, Shifty, Memory or Endless");
  // The range is checked while the value is still a long, so the later cast to int loses nothing.
  auto* levelOpt = app.add_option("--level", level, "level to start at")->check(CLI::Range(1L, 100000L));
  auto* seedOpt = app.add_option("--seed", seed, "seed of the random generator");
  std::string today;
  auto* todayOpt = app.add_option("--today", today, "the local day taken for today by the daily rewards, YYYY-MM-DD");
  app.add_option("--input", o.input, "replay script: lines like '2.5 tap X Y', '4 click NAME', '9 quit'")
      ->check(CLI::ExistingFile);
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
  try {
    app.parse(argc, argv);
    if (!size.empty()) {
      auto x = size.find('x');
      std::size_t wEnd = 0, hEnd = 0;
      if (x == std::string::npos) throw CLI::ValidationError("--size", "expected WxH, e.g. 540x960");
      o.width = std::stoi(size.substr(0, x), &wEnd);
      o.height = std::stoi(size.substr(x + 1), &hEnd);
      // stoi stops quietly at the first odd character, so both halves must be used up. "540x960"
      // has x = 3, wEnd = 3 and hEnd = 7 - 3 - 1 = 3; "540x960px" still gives hEnd = 3 where 5 is
      // needed, and is refused.
      if (wEnd != x || hEnd != size.size() - x - 1 || o.width < 16 || o.height < 16 || o.width > 8192 ||
          o.height > 8192)
        throw CLI::ValidationError("--size", "expected WxH between 16 and 8192, e.g. 540x960");
    }
    if (*modeOpt) {
      o.mode = ParseGameMode(mode);
      // An unknown name must be refused first, since the check below reads the mode's value.
      if (!o.mode)
        throw CLI::ValidationError("--mode", "unknown mode \"" + mode + "\" (Classic, Shifty, Memory, Endless)");
      if (!IsPlayable(*o.mode))
        throw CLI::ValidationError("--mode", std::string(GameModeName(*o.mode)) +
                                                 " cannot be played yet (Classic, Shifty, Memory, Endless)");
    }
    if (*levelOpt) o.level = static_cast<int>(level);
    if (*seedOpt) o.seed = seed;
    if (*todayOpt) {
      o.today = LocalDate::FromText(today);
      if (!o.today) throw CLI::ValidationError("--today", "expected a date YYYY-MM-DD, e.g. 2026-12-24");
    }
  } catch (const CLI::ParseError& e) {
    // --help arrives here too, as CLI11 throws for it; exit prints the help or the error and
    // returns the matching status, 0 for help.
    exitCode = app.exit(e);
    return std::nullopt;
  } catch (const std::exception&) {
    // Reached when stoi throws, for "axb" or a number too big for int. ParseError is a
    // std::exception as well, so its handler has to stay above this one.
    std::cerr << "--size: expected WxH, e.g. 540x960\n";
    exitCode = 2;
    return std::nullopt;
  }
  exitCode = 0;
  return o;
}

}  // namespace SnapOpen
