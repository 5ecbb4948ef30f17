// The real backend started in-process on 127.0.0.1, port 0, over a TestDatabase,
// with helpers that log a device in and hand back a client carrying its ticket.
#pragma once

#include <memory>
#include <string>

#include "app/ServerApp.h"
#include "server/support/TestDatabase.h"
#include "server/support/TestHttpClient.h"

namespace SnapOpen::server {

struct TestPlayer {
  std::string playerId;
  std::string ticket;
  TestHttpClient client;
};

class TestServer {
 public:
  // Rate limits are off unless `settings` turns them on.
  explicit TestServer(const std::string& kind = "sqlite", ApiSettings settings = NoLimits(), RoomSettings rooms = {});
  ~TestServer();

  static ApiSettings NoLimits();
  bool Available() const { return database_.Available(); }
  std::uint16_t Port() const { return port_; }
  const TestDatabase& Database() const { return database_; }
  Store& GetStore() { return app_.GetStore(); }

  TestHttpClient Client() const { return TestHttpClient("127.0.0.1", port_); }
  TestPlayer Login(const std::string& deviceId);
  // A player holding `stars` SR, granted through the currency function.
  TestPlayer PlayerWithStars(const std::string& deviceId, int stars);

 private:
  TestDatabase database_;
  ServerApp app_;
  std::uint16_t port_ = 0;
};

}  // namespace SnapOpen::server
