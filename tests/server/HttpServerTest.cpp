// The transport on its own: keep-alive, limits and a graceful stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <boost/asio.hpp>

#include "http/HttpServer.h"
#include "server/support/TestHttpClient.h"

namespace SnapOpen::server {
namespace {

// Each test runs its own HttpServer over loopback with one option lowered, so its limit is reached
// quickly. Start comes before any client because it returns the port they connect to. The handlers
// copy the request's target or body into the reply, which shows which request was served.
// TestHttpClient sends whole requests, while RawClient leaves them half sent or reads the bare
// bytes of the answer.
TEST(HttpServerTest, StopFinishesTheRequestInFlightAndClosesIdleConnections) {
  std::atomic<int> started{0};
  HttpServerOptions options;
  options.bodyLimit = 1024;
  HttpServer server(options, [&](const HttpRequest& request) {
    // Counted before the sleep, so the test thread can see that /slow is in the handler while its
    // answer is still pending.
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
  // This body must be refused before the handler runs: /one and /two bring the count to 2, and the
  // wait below takes 3 to mean that /slow has begun.
  EXPECT_EQ(TestHttpClient("127.0.0.1", port).Send("POST", "/big", std::string(2048, 'x')).status, 413);

  TestResponse slow;
  std::thread inFlight([&] {
    TestHttpClient client("127.0.0.1", port);
    slow = client.Get("/slow");
  });
  while (started < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto before = std::chrono::steady_clock::now();
  // The idle client is still connected here. Waiting for it would use up the 5 seconds and break
  // the 3 second bound below, while /slow needs only about 400 ms.
  server.Stop(std::chrono::seconds(5));
  // The other thread writes slow, so it is read only after the join.
  inFlight.join();
  EXPECT_EQ(slow.status, 200);
  EXPECT_EQ(slow.body, "{\"target\":\"/slow\"}");
  EXPECT_EQ(slow.Header("connection"), "close");
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_EQ(server.OpenConnections(), 0u);
  EXPECT_THROW(TestHttpClient("127.0.0.1", port).Get("/after"), std::exception);
}

HttpResponse Echo(const HttpRequest& request) {
  HttpResponse response;
  response.body = "{\"target\":\"" + request.target + "\"}";
  return response;
}

// A raw connection, to send requests byte by byte.
struct RawClient {
  explicit RawClient(std::uint16_t port) { socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}); }
  void Send(const std::string& bytes) { boost::asio::write(socket, boost::asio::buffer(bytes)); }
  // Everything the server sends until it closes the connection.
  std::string ReadToClose() {
    // A close sets ec and returns 0 bytes, which ends the loop with the text intact. Until then
    // the read blocks, so the server must be made to close, by a Connection: close header or by a
    // refusal.
    std::string out;
    boost::system::error_code ec;
    char chunk[1024];
    while (!ec) out.append(chunk, socket.read_some(boost::asio::buffer(chunk), ec));
    return out;
  }
  // Declared before the socket, which is built on it and must be destroyed first.
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket{io};
};

TEST(HttpServerTest, AClientThatDribblesItsHeaderIsCutButAnIdleOneMayWait) {
  HttpServerOptions options;
  options.headerTimeout = std::chrono::seconds(1);
  HttpServer server(options, Echo);
  const auto port = server.Start();

  RawClient idle(port);  // opened, silent for longer than the header time-out
  RawClient dribbler(port);
  // The header stops inside a field name and its closing blank line never comes, so only the
  // time-out can end this connection.
  dribbler.Send("GET /slow HTTP/1.1\r\nHo");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(dribbler.ReadToClose(), "");
  const auto took = std::chrono::steady_clock::now() - before;
  // The clock starts after the send, so slightly under the full second is allowed.
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(5));

  idle.Send("GET /late HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_NE(idle.ReadToClose().find("{\"target\":\"/late\"}"), std::string::npos);
}

TEST(HttpServerTest, AnExpectedBodyIsAskedForAndAnOversizedHeaderIsA431) {
  HttpServerOptions options;
  options.bodyLimit = 64;
  HttpServer server(options, [](const HttpRequest& request) {
    HttpResponse response;
    response.body = "{\"body\":\"" + request.body + "\"}";
    return response;
  });
  const auto port = server.Start();

  RawClient waiting(port);
  waiting.Send("POST /x HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
  // The interim answer is exactly 25 bytes, and the body is held back until it has arrived.
  char interim[25] = {};
  boost::asio::read(waiting.socket, boost::asio::buffer(interim, 25));
  EXPECT_EQ(std::string(interim, 25), "HTTP/1.1 100 Continue\r\n\r\n");
  waiting.Send("abcd");
  EXPECT_NE(waiting.ReadToClose().find("{\"body\":\"abcd\"}"), std::string::npos);

  // A body past the limit gets no invitation, only the refusal.
  RawClient tooBig(port);
  // 65 is one byte over the limit of 64. An interim 100 sent first would fail the prefix check.
  tooBig.Send("POST /x HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 65\r\n\r\n");
  const auto refused = tooBig.ReadToClose();
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 413")) << refused;

  RawClient huge(port);
  huge.Send("GET /x HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n");
  const auto answer = huge.ReadToClose();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 431")) << answer.substr(0, 80);
  EXPECT_NE(answer.find("header_too_large"), std::string::npos);
}

TEST(HttpServerTest, PastTheConnectionCapOnlyProbesAreServedAndTheRestGetA503) {
  HttpServerOptions options;
  options.maxConnections = 2;
  HttpServer server(options, Echo);
  const auto port = server.Start();
  TestHttpClient first("127.0.0.1", port), second("127.0.0.1", port);
  // A completed request on each client shows that both places are taken before the third connects.
  ASSERT_EQ(first.Get("/a").status, 200);
  ASSERT_EQ(second.Get("/b").status, 200);

  TestHttpClient third("127.0.0.1", port);
  auto refused = third.Get("/c");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.ErrorCode(), "too_many_connections");
  EXPECT_EQ(refused.Header("connection"), "close");
  EXPECT_EQ(refused.Header("retry-after"), "1");
  // The refusal closed the third client's connection, so this probe needs a new one, again over
  // the cap.
  EXPECT_EQ(third.Get("/healthz").status, 200);
  // the connections inside the cap carry on
  EXPECT_EQ(first.Get("/d").status, 200);
  EXPECT_EQ(second.Get("/e").status, 200);
}

}  // namespace
}  // namespace SnapOpen::server
