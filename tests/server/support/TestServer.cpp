/*
 * Starts the backend inside the test process and makes logged-in players for it. The constructor
 * turns the database and the given settings into a ServerConfig and keeps the port Start returns,
 * which Client() then uses. When the database is unavailable nothing is started and the port stays
 * 0, so a test has to check Available() before it logs anyone in.
 */
#include "server/support/TestServer.h"

#include <limits>
#include <stdexcept>

#include "api/JsonLog.h"

namespace SnapOpen::server {

ApiSettings TestServer::NoLimits() {
  ApiSettings settings;
  settings.ratePerAddress = 0;
  settings.ratePerTicket = 0;
  settings.starsPerHour = settings.gemsPerHour = settings.playSpeed = 0;
  settings.owedPointsUntil = std::numeric_limits<std::int64_t>::max();
  return settings;
}

TestServer::TestServer(const std::string& kind, ApiSettings settings, RoomSettings rooms) : database_(kind) {
  if (!database_.Available()) return;
  JsonLog::Setup("off");
  ServerConfig config;
  config.listen = "127.0.0.1:0";
  config.db = database_.Url();
  config.assetsDir = SNAPOPEN_SERVER_ASSETS;
  config.workerThreads = 8;
  config.shutdownGraceSeconds = 2;
  config.api = settings;
  config.rooms = rooms;
  port_ = app_.Start(config);
}

TestServer::~TestServer() { app_.Stop(); }

TestPlayer TestServer::Login(const std::string& deviceId) {
  auto client = Client();
  auto response = client.Post("/api/v1/login/device", {{"deviceId", deviceId}, {"createAccount", true}});
  if (response.status != 200) throw std::runtime_error("login failed: " + response.body);
  auto json = response.Json();
  client.SetTicket(json["sessionTicket"]);
  // The ticket is set before the client is moved out, so the returned player's calls carry it.
  return {json["playerId"], json["sessionTicket"], std::move(client)};
}

TestPlayer TestServer::PlayerWithStars(const std::string& deviceId, int stars) {
  auto player = Login(deviceId);
  while (stars > 0) {
    // At most 5000 per request: 12000 stars go as 5000, 5000 and 2000; zero or less sends nothing.
    const int step = std::min(stars, 5000);
    auto response = player.client.Post("/api/v1/functions/UpdateUserCurrency",
                                       {{"rewardType", "SR"}, {"rewardAmount", step}});
    if (response.status != 200) throw std::runtime_error("granting stars failed: " + response.body);
    stars -= step;
  }
  return player;
}

}  // namespace SnapOpen::server
