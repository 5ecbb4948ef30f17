/*
 * Runs the API inside the test process on a temporary SQLite store that has been migrated and
 * seeded. Requests go straight from Call to BackendApi::Handle, and Login is itself such a
 * request. Migration, seeding and the API all take their time from now_, which moves only when a
 * test advances it.
 */
#include "server/support/ApiHarness.h"

#include "api/JsonLog.h"
#include "app/SeedData.h"

namespace SnapOpen::server {

ApiHarness::ApiHarness(ApiSettings settings) {
  JsonLog::Setup("off");
  store_ = Store::Open(database_.Url(), 2);
  store_->Migrate(now_);
  SeedData::LoadMissing(*store_, SNAPOPEN_SERVER_ASSETS, now_);
  // The clock reads now_ at each call, so Advance takes effect at once.
  api_ = std::make_unique<BackendApi>(*store_, settings, [this] { return now_; });
}

ApiHarness::~ApiHarness() {
  // The API works on the store, so it has to go before the store closes.
  api_.reset();
  store_->Close();
}

HttpResponse ApiHarness::Call(const std::string& method, const std::string& target, const std::string& body,
                              const std::string& ticket, const std::string& idempotencyKey) {
  HttpRequest request;
  request.method = method;
  request.target = target;
  request.body = body;
  request.remoteAddress = "127.0.0.1";
  if (!ticket.empty()) request.headers.emplace_back("authorization", "Bearer " + ticket);
  if (!idempotencyKey.empty()) request.headers.emplace_back("idempotency-key", idempotencyKey);
  return api_->Handle(request);
}

std::pair<std::string, std::string> ApiHarness::Login(const std::string& deviceId) {
  auto response = Call("POST", "/api/v1/login/device",
                       nlohmann::json{{"deviceId", deviceId}, {"createAccount", true}}.dump());
  auto json = nlohmann::json::parse(response.body);
  return {json["playerId"], json["sessionTicket"]};
}

}  // namespace SnapOpen::server
