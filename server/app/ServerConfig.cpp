/*
 * Declares the command-line options and turns the raw settings into the values the server runs
 * with. A 0 or an empty string mostly means "work it out", and the const methods do so at each
 * call without writing the result back. The numbers build on each other: the store URL decides the
 * worker count, workers and network threads decide the store's connections, and Caps() sets aside
 * files for these before it divides the rest between HTTP and rooms. Parsing has to be finished
 * before these methods are called.
 */
#include "app/ServerConfig.h"

#include <sched.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "api/JsonLog.h"

namespace SnapOpen::server {

namespace {

// Tries XDG_DATA_HOME, then HOME, then the current folder; a variable that is set but empty counts
// as unset. HOME=/home/u gives /home/u/.local/share/snapopen-server.
std::filesystem::path DataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "snapopen-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "snapopen-server";
  return std::filesystem::current_path() / "snapopen-server-data";
}

// Midnight UTC of a YYYY-MM-DD day, in milliseconds since the epoch.
std::optional<std::int64_t> ParseDate(const std::string& text) {
  int year = 0;
  unsigned month = 0, day = 0;
  // Catches a character after the day, which makes sscanf return 4 instead of 3. The length test
  // alone would let "2027-4-03x" through, as it also has ten characters.
  char rest = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &rest) != 3)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  // Refuses days the calendar lacks, such as 2027-02-29.
  if (!date.ok()) return std::nullopt;
  // "1970-01-02" gives 86400000.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::sys_days(date).time_since_epoch()).count();
}

}  // namespace

// CLI11 keeps references to the fields of `config`, so it must outlive the parsing. This holds for
// the other Add... methods too.
void ServerConfig::AddStoreOptions(CLI::App& app, ServerConfig& config) {
  app.add_option("--db", config.db, "sqlite:PATH or postgresql://... (default: SQLite in the data folder)")
      ->envname("SNAPOPEN_DB");
  // A CLI11 check returns an empty string to accept a value and the error message to refuse it.
  app.add_option("--log-level", config.logLevel, "trace, debug, info, warn, error or off")
      ->envname("SNAPOPEN_LOG_LEVEL")
      ->check([](const std::string& level) { return JsonLog::IsLevel(level) ? "" : "unknown log level " + level; });
  app.add_option("--assets", config.assetsDir, "folder with title-data/ seed files")->envname("SNAPOPEN_ASSETS");
}

// The two refills may go down to -1 because that value asks for the game's fastest rate. The hours
// start above 0, so a budget with a refill has some room.
void ServerConfig::AddBudgetOptions(CLI::App& app, ServerConfig& config) {
  auto& a = config.api;
  app.add_option("--stars-per-hour", a.starsPerHour,
                 "refill of each player's budget of stars from play (-1: the fastest the game pays; 0: no budget)")
      ->envname("SNAPOPEN_STARS_PER_HOUR")->check(CLI::Range(-1.0, 1e12));
  app.add_option("--gems-per-hour", a.gemsPerHour,
                 "refill of each player's budget of gems from play (-1: the fastest the game pays; 0: no budget)")
      ->envname("SNAPOPEN_GEMS_PER_HOUR")->check(CLI::Range(-1.0, 1e12));
  app.add_option("--play-speed", a.playSpeed,
                 "seconds of play a second may stand for in the stored level counters (0: no check)")
      ->envname("SNAPOPEN_PLAY_SPEED")->check(CLI::Range(0.0, 1e6));
  app.add_option("--allowance-hours", a.allowanceHours, "hours of refill a budget holds")
      ->envname("SNAPOPEN_ALLOWANCE_HOURS")->check(CLI::Range(0.01, 24.0 * 365));
}

// Includes the store and budget options, so a command that calls this must not add those itself:
// CLI11 throws when a name is registered twice.
void ServerConfig::AddServerOptions(CLI::App& app, ServerConfig& config) {
  AddStoreOptions(app, config);
  AddBudgetOptions(app, config);
  auto& a = config.api;
  app.add_option("--listen", config.listen, "HOST:PORT to listen on (port 0 picks one)")->envname("SNAPOPEN_LISTEN");
  app.add_option("--web-root", config.webRoot,
                 "folder of the browser build to serve at / (default: found beside the binary; none: not served)")
      ->envname("SNAPOPEN_WEB_ROOT");
  // The delimiter lets one value hold several origins split by commas, which is how the
  // environment variable can give more than one.
  app.add_option("--cors-origin", config.corsOrigins,
                 "an origin (https://host[:port]) whose pages may call the API; repeat for more")
      ->envname("SNAPOPEN_CORS_ORIGINS")->delimiter(',');
  app.add_option("--io-threads", config.ioThreads, "network threads (0: one per core)")
      ->envname("SNAPOPEN_IO_THREADS")->check(CLI::Range(0, 64));
  app.add_option("--worker-threads", config.workerThreads,
                 "threads for requests that may block (0: 256 on SQLite, 32 on PostgreSQL, one connection each)")
      ->envname("SNAPOPEN_WORKER_THREADS")->check(CLI::Range(0, 1024));
  app.add_option("--max-body-bytes", config.bodyLimit, "largest request body accepted")
      ->envname("SNAPOPEN_MAX_BODY_BYTES")->check(CLI::Range(256, 16 * 1024 * 1024));
  app.add_option("--header-timeout-seconds", config.headerTimeoutSeconds,
                 "time from a request's first byte to its last header before the connection is cut")
      ->envname("SNAPOPEN_HEADER_TIMEOUT_SECONDS")->check(CLI::Range(1, 300));
  app.add_option("--max-connections", config.maxConnections,
                 "open connections before new ones are refused with a 503 (0: from the open-file limit)")
      ->envname("SNAPOPEN_MAX_CONNECTIONS")->check(CLI::Range(0, 1000000));
  app.add_option("--keep-alive-seconds", config.keepAliveSeconds, "idle time before a connection is closed")
      ->envname("SNAPOPEN_KEEP_ALIVE_SECONDS")->check(CLI::Range(1, 3600));
  app.add_option("--session-idle-seconds", a.sessionIdleSeconds, "idle time after which a session ticket expires")
      ->envname("SNAPOPEN_SESSION_IDLE_SECONDS")->check(CLI::Range(60, 90 * 24 * 3600));
  app.add_option("--max-stars-per-call", a.maxStarsPerCall, "most SR one UpdateUserCurrency call may add")
      ->envname("SNAPOPEN_MAX_STARS_PER_CALL")->check(CLI::Range(1, 1000000));
  app.add_option("--max-gems-per-call", a.maxGemsPerCall, "most gems one call may add or spend")
      ->envname("SNAPOPEN_MAX_GEMS_PER_CALL")->check(CLI::Range(1, 1000000));
  app.add_option("--max-points-per-call", a.maxPointsPerCall, "most MultiplayerPoints one call may add")
      ->envname("SNAPOPEN_MAX_POINTS_PER_CALL")->check(CLI::Range(1, 1000000));
  // Takes a function because the date is stored as milliseconds; without the option the default in
  // ApiSettings stands. `a` is a reference to config.api, so the captured name stays valid after
  // this method returns, for as long as config lives.
  app.add_option_function<std::string>(
         "--owed-points-until",
         [&a](const std::string& date) {
           const auto day = ParseDate(date);
           if (!day) throw CLI::ValidationError("--owed-points-until", "\"" + date + "\" is not a date YYYY-MM-DD");
           a.owedPointsUntil = *day;
         },
         "the day (YYYY-MM-DD, UTC) from which UpdateStatistic no longer credits points saves owe "
         "(default 2027-04-03)")
      ->envname("SNAPOPEN_OWED_POINTS_UNTIL");
  app.add_option("--test-clock-file", config.testClockFile,
                 "tests only (needs --testing): move the server's clock by the seconds written in this file")
      ->envname("SNAPOPEN_TEST_CLOCK_FILE");
  app.add_flag("--testing", config.testing, "allow the settings only tests use")->envname("SNAPOPEN_TESTING");
  app.add_option("--rate-per-ticket", a.ratePerTicket, "requests per second per session (0: no limit)")
      ->envname("SNAPOPEN_RATE_PER_TICKET")->check(CLI::Range(0.0, 100000.0));
  app.add_option("--rate-per-address", a.ratePerAddress, "requests per second per address (0: no limit)")
      ->envname("SNAPOPEN_RATE_PER_ADDRESS")->check(CLI::Range(0.0, 100000.0));
  RoomSettings::AddOptions(app, config.rooms);
}

// Each option's own check sees one value only, so rules that join two settings belong here.
// ServerApp::Start calls this before it opens anything.
void ServerConfig::Check() const {
  if (!testClockFile.empty() && !testing)
    throw std::invalid_argument("--test-clock-file moves the server's clock and is for tests only; add --testing");
}

// Creating a folder that exists is no error, so repeated calls are fine. WorkerThreads,
// StoreConnections and Caps may call this too, so merely asking for a count can create the data
// folder.
std::string ServerConfig::StoreUrl() const {
  if (!db.empty()) return db;
  const auto dir = DataDir();
  std::filesystem::create_directories(dir);
  return "sqlite:" + (dir / "snapopen-server.db").string();
}

// The source tree's assets win when they hold title-data; otherwise the installed path is returned
// without looking whether it exists.
std::string ServerConfig::AssetsDir() const {
  if (!assetsDir.empty()) return assetsDir;
  if (std::filesystem::exists(std::filesystem::path(SNAPOPEN_SERVER_SOURCE_ASSETS) / "title-data"))
    return SNAPOPEN_SERVER_SOURCE_ASSETS;
  return SNAPOPEN_SERVER_INSTALLED_ASSETS;
}

// A folder the operator names must hold the page, or start-up fails with a message. The default
// search is milder: when no candidate has the page, nothing is served.
std::optional<std::filesystem::path> ServerConfig::WebRootDir() const {
  namespace fs = std::filesystem;
  const auto hasPage = [](const fs::path& dir) {
    // With an error_code, a folder that cannot be read counts as having no page instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(dir / "snapopen.html", error);
  };
  if (webRoot == "none") return std::nullopt;
  if (!webRoot.empty()) {
    if (!hasPage(webRoot)) throw std::invalid_argument("--web-root " + webRoot + " holds no snapopen.html");
    return fs::path(webRoot);
  }
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  std::vector<fs::path> candidates{SNAPOPEN_SERVER_SOURCE_WEB};
  // The folders beside the binary go in front of the source tree's. For /opt/s/bin/server the
  // order is /opt/s/bin/web, /opt/s/share/snapopen/web, then the source folder. If the link cannot
  // be read, only the last is tried.
  if (!error) candidates.insert(candidates.begin(), {exe.parent_path() / "web", exe.parent_path().parent_path() / "share" / "snapopen" / "web"});
  for (const fs::path& dir : candidates)
    if (hasPage(dir)) return dir;
  return std::nullopt;
}

int ServerConfig::IoThreads() const { return ioThreads > 0 ? ioThreads : UsableCores(); }

// Counts the cores in the process's affinity mask, so a process pinned to 2 cores of 16 gets 2. If
// the mask cannot be read the answer is 2, and the upper bound equals that of --io-threads.
int ServerConfig::UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 2;
  return std::clamp(CPU_COUNT(&cores), 1, 64);
}

int ServerConfig::WorkerThreads() const {
  if (workerThreads > 0) return workerThreads;
  return StoreUrl().starts_with("sqlite:") ? 256 : 32;
}

// With the defaults on 4 cores, SQLite gets 256 + 4 = 260 and PostgreSQL 32.
std::size_t ServerConfig::StoreConnections() const {
  const auto workers = static_cast<std::size_t>(WorkerThreads());
  return StoreUrl().starts_with("sqlite:") ? workers + static_cast<std::size_t>(IoThreads()) : workers;
}

// Example: a limit of 1024 files, SQLite, 4 network threads and 256 workers. The store is allowed
// 3 * (4 + 32) = 108 files and 64 more are set aside, so 172 are reserved and 852 remain. Rooms
// get at most 426 and HTTP what they leave.
ServerConfig::ConnectionCaps ServerConfig::Caps() const {
  ConnectionCaps caps{maxConnections > 0 ? maxConnections : 10000, rooms.maxConnections};
  rlimit files{};
  // Without a usable limit there is nothing to divide, so the configured numbers or the fallback
  // of 10000 stand.
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return caps;
  // An SQLite connection holds three files, and SQLite workers mostly write through the
  // one writer, so few of their readers open; the rest is for logs, probes and slack.
  const auto workers = static_cast<std::size_t>(WorkerThreads());
  const std::size_t storeFiles = StoreUrl().starts_with("sqlite:")
                                     ? 3 * (static_cast<std::size_t>(IoThreads()) + std::min<std::size_t>(workers, 32))
                                     : workers;
  const auto reserved = static_cast<rlim_t>(64 + storeFiles);
  // The comparison comes before the subtraction because rlim_t is unsigned and would wrap round on
  // a small limit. With 172 reserved, a limit of 200 gives the floor of 32.
  const std::size_t budget = files.rlim_cur > reserved + 32 ? static_cast<std::size_t>(files.rlim_cur - reserved) : 32;
  // Idle room sockets are what fills a node; they get at most half, HTTP the rest.
  caps.rooms = std::min(rooms.maxConnections, budget / 2);
  // Only a derived cap takes what the rooms leave; a number the operator set stands.
  if (maxConnections == 0) caps.http = budget - caps.rooms;
  return caps;
}

// Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:7350" gives "::1" and
// 7350. `host` is written before the port is checked, so it may have changed when this throws.
void ServerConfig::SplitListen(const std::string& listen, std::string& host, std::uint16_t& port) {
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size())
    throw std::invalid_argument("--listen must be HOST:PORT, for example 127.0.0.1:7350");
  host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string digits = listen.substr(colon + 1);
  // The order matters: stoi runs only on one to five digits, so it can neither fail nor overflow,
  // and the last test then refuses numbers such as 70000.
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5 || std::stoi(digits) > 65535)
    throw std::invalid_argument("the port in --listen must be a number from 0 to 65535");
  port = static_cast<std::uint16_t>(std::stoi(digits));
}

}  // namespace SnapOpen::server
