// snapopen-server: the game backend. Without a subcommand it serves until SIGINT or
// SIGTERM; `admin ...` manages the store.
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

#include "api/JsonLog.h"
#include "app/AdminCommands.h"
#include "app/ServerApp.h"

int main(int argc, char** argv) {
  using namespace SnapOpen::server;
  ServerConfig config;
  CLI::App app{"snapopen-server: the SnapOpen game backend"};
  ServerConfig::AddServerOptions(app, config);
  AdminCommands admin(app, config);
  CLI11_PARSE(app, argc, argv);

  JsonLog::Setup(config.logLevel);
  if (admin.Chosen()) return admin.Run();

  // Signals are taken by this thread alone, so the server's threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  ServerApp server;
  try {
    server.Start(config);
  } catch (const std::exception& e) {
    JsonLog::Write(spdlog::level::critical, "start_failed", {{"message", e.what()}});
    std::cerr << "snapopen-server: " << e.what() << "\n";
    return 1;
  }
  int received = 0;
  sigwait(&signals, &received);
  JsonLog::Write(spdlog::level::info, "stopping", {{"signal", received == SIGINT ? "SIGINT" : "SIGTERM"}});
  server.Stop();
  return 0;
}
