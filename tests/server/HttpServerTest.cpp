// The transport on its own: keep-alive, limits and a graceful stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "http/HttpServer.h"
#include "server/support/TestHttpClient.h"

namespace SnapOpen::server {
namespace {

TEST(HttpServerTest, StopFinishesTheRequestInFlightAndClosesIdleConnections) {
  std::atomic<int> started{0};
  HttpServerOptions options;
  options.bodyLimit = 1024;
  HttpServer server(options, [&](const HttpRequest& request) {
    ++started;
    if (request.target == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(400));
    HttpResponse response;
    response.body = "{\"target\":\"" + request.target + "\"}";
    return response;
  });
  const auto port = server.Start();

  TestHttpClient idle("127.0.0.1", port);
  ASSERT_EQ(idle.Get("/one").status, 200);
  ASSERT_EQ(idle.Get("/two").status, 200);  // same connection, kept alive
  EXPECT_EQ(server.OpenConnections(), 1u);
  EXPECT_EQ(TestHttpClient("127.0.0.1", port).Send("POST", "/big", std::string(2048, 'x')).status, 413);

  TestResponse slow;
  std::thread inFlight([&] {
    TestHttpClient client("127.0.0.1", port);
    slow = client.Get("/slow");
  });
  while (started < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto before = std::chrono::steady_clock::now();
  server.Stop(std::chrono::seconds(5));
  inFlight.join();
  EXPECT_EQ(slow.status, 200);
  EXPECT_EQ(slow.body, "{\"target\":\"/slow\"}");
  EXPECT_EQ(slow.Header("connection"), "close");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_EQ(server.OpenConnections(), 0u);
  EXPECT_THROW(TestHttpClient("127.0.0.1", port).Get("/after"), std::exception);
}

}  // namespace
}  // namespace SnapOpen::server
