// `snapopen-server admin ...`: title data, catalogue, players, events and the schema, run
// against the same store as the server. With --json each prints JSON for scripts.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ServerConfig.h"

namespace CLI {
class App;
}

namespace SnapOpen::server {

class AdminCommands {
 public:
  // Adds the `admin` subcommand tree to `app`; the chosen command runs in Run().
  AdminCommands(CLI::App& app, ServerConfig& config);
  bool Chosen() const;
  // Exit status: 0 done, 1 failed (the message is on standard error).
  int Run();

 private:
  int TitleDataSet();
  int CatalogLoad();
  int PlayerList();
  int PlayerShow();
  int EventsSummary();
  int EventsList();
  int ClaimsRefused();
  int PlayerGrant();
  int PlayerGrantHats();
  int PlayersSuspect();
  int MigrateStatus();
  int MigrateApply();
  void Print(const std::string& text, const nlohmann::json& json) const;

  ServerConfig& config_;
  CLI::App* admin_ = nullptr;
  std::function<int()> command_;
  bool json_ = false;
  std::string key_;
  std::string file_;
  std::string playerId_;
  std::string since_;
  int limit_ = 100;
  std::string currency_;
  std::string amount_;  // read here, so that only decimal digits count
  std::string reason_;
  std::vector<std::string> hatIds_;
  static constexpr std::int64_t kClaimsShown = 20;
};

}  // namespace SnapOpen::server
