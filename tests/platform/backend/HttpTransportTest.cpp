// The transport's keep-alive, time-out and repeat rules against a misbehaving server.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <atomic>
#include <future>
#include <thread>

#include "platform/backend/HttpTransport.h"
#include "platform/backend/ScriptedServer.h"

namespace SnapOpen::engine {
namespace {

using testing::ScriptedServer;
using Action = ScriptedServer::Action;
using Failure = HttpAnswer::Failure;

// Turns the callback into a blocking call. The promise is shared because a promise cannot be
// copied, while a stored callback may need to be, and because a completion that comes after the
// wait gave up must still find it alive.
HttpAnswer SendAndWait(HttpTransport& transport, HttpCall call) {
  auto promise = std::make_shared<std::promise<HttpAnswer>>();
  auto future = promise->get_future();
  transport.Send(std::move(call), [promise](HttpAnswer answer) { promise->set_value(std::move(answer)); });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "no completion";
    return {};
  }
  return future.get();
}

// The flag says whether the call may be sent again when it is unclear if the server acted on it.
HttpCall Post(bool repeatable) {
  HttpCall call{"POST", "/probe", R"({"n":1})"};
  call.repeatable = repeatable;
  return call;
}

// Announces 40 bytes but stops after a few, so the answer is recognisably cut off.
const std::string kPartial = "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"half\":";

// One script and what must come of it. The status is 0 where no complete answer arrived, and
// probeRequests is how often the server saw the probe, leaving out the warm-up call.
struct RepeatCase {
  const char* name;
  std::vector<ScriptedServer::Step> script;
  bool repeatable;
  bool warmUp;  // one answered call first, so the probe goes out on a kept-alive connection
  Failure failure;
  int status;
  int probeRequests;
};

TEST(HttpTransportTest, RepeatsOnlyWhatIsSafeAndOnlyOnce) {
  // A torn answer is repeated once, and only for a repeatable call. A kept-alive connection that
  // closes without any answer is the exception: there even a call that is not repeatable goes out
  // again, on a new connection. A complete answer is final whatever its status, and so is one that
  // is not HTTP.
  const RepeatCase cases[] = {
      {"torn answer, repeatable",
       {{Action::Torn, kPartial}, ScriptedServer::Answer(200, "{}")},
       true,
       false,
       Failure::None,
       200,
       2},
      {"torn answer, not repeatable",
       {{Action::Torn, kPartial}, ScriptedServer::Answer(200, "{}")},
       false,
       false,
       Failure::Torn,
       0,
       1},
      {"torn twice", {{Action::Torn, kPartial}, {Action::Torn, kPartial}}, true, false, Failure::Torn, 0, 2},
      {"fresh connection closed, not repeatable",
       {{Action::Close, ""}, ScriptedServer::Answer(200, "{}")},
       false,
       false,
       Failure::Torn,
       0,
       1},
      {"kept-alive connection closed, not repeatable",
       {ScriptedServer::Answer(200, "{}"), {Action::Close, ""}, ScriptedServer::Answer(201, "{}")},
       false,
       true,
       Failure::None,
       201,
       2},
      {"server error answers are final",
       {ScriptedServer::Answer(503, "{}"), ScriptedServer::Answer(200, "{}")},
       true,
       false,
       Failure::None,
       503,
       1},
      {"not HTTP", {{Action::Answer, "SMTP ready\r\n\r\n"}}, true, false, Failure::BadHttp, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.script);
    HttpTransport transport("127.0.0.1", server.port(), std::chrono::seconds(5));
    if (c.warmUp) {
      // The complete answer leaves the connection open for the probe. ASSERT stops here if it
      // failed, as the script would then be out of step.
      ASSERT_EQ(SendAndWait(transport, Post(true)).status, 200);
    }
    const HttpAnswer answer = SendAndWait(transport, Post(c.repeatable));
    EXPECT_EQ(answer.failure, c.failure) << answer.detail;
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(static_cast<int>(server.received().size()) - (c.warmUp ? 1 : 0), c.probeRequests);
  }
}

TEST(HttpTransportTest, KeepsOneConnectionAndSendsInOrder) {
  ScriptedServer server(
      {ScriptedServer::Answer(200, "1"), ScriptedServer::Answer(200, "2"), ScriptedServer::Answer(200, "3")});
  HttpTransport transport("127.0.0.1", server.port(), std::chrono::seconds(5));
  std::vector<std::future<HttpAnswer>> answers;
  // Queues all three calls before any answer is read, so the transport has to keep them in order
  // itself. The numbered bodies show that each answer reached its own call.
  for (int i = 0; i < 3; ++i) {
    auto promise = std::make_shared<std::promise<HttpAnswer>>();
    answers.push_back(promise->get_future());
    HttpCall call{"GET", "/n/" + std::to_string(i)};
    transport.Send(std::move(call), [promise](HttpAnswer a) { promise->set_value(std::move(a)); });
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(answers[i].get().body, std::to_string(i + 1));
  const auto received = server.received();
  ASSERT_EQ(received.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(received[i].target, "/n/" + std::to_string(i));
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(received[0].headers.at("host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST(HttpTransportTest, TimesOutWithoutRepeatingAndRefusesWhenNothingListens) {
  {
    ScriptedServer server({{Action::Hang, ""}});
    HttpTransport transport("127.0.0.1", server.port(), std::chrono::milliseconds(150));
    const auto started = std::chrono::steady_clock::now();
    // The call is marked repeatable and still goes out once: a time-out is not repeated.
    EXPECT_EQ(SendAndWait(transport, Post(true)).failure, Failure::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(server.received().size(), 1u);
  }
  std::uint16_t closedPort = 0;
  {
    boost::asio::io_context io;
    // The acceptor goes away with this block, so the port is closed by the time the transport
    // tries it.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  HttpTransport transport("127.0.0.1", closedPort, std::chrono::seconds(5));
  EXPECT_EQ(SendAndWait(transport, Post(true)).failure, Failure::Refused);
}

TEST(HttpTransportTest, DestroyingItWithACallInFlightNeverCompletesTheCall) {
  ScriptedServer server({{Action::Hang, ""}});
  // Shared and atomic, since the callback holds its own copy and could run on another thread.
  auto completed = std::make_shared<std::atomic<bool>>(false);
  {
    HttpTransport transport("127.0.0.1", server.port(), std::chrono::seconds(30));
    transport.Send(Post(true), [completed](HttpAnswer) { *completed = true; });
    // Waits up to about a second for the request to arrive, so that the transport is really
    // destroyed in mid-call. The 30 s time-out is too far off to end the call first.
    for (int i = 0; i < 500 && server.received().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(server.received().size(), 1u);
  }
  EXPECT_FALSE(*completed);
}


// A server on a raw socket that answers its first request with `head` and then, for
// `bodyBytes`, as fast as the socket takes them; it counts what it got out before the
// client stopped reading.
class FloodServer {
 public:
  // The thread starts in the body, when all members it uses are ready.
  FloodServer(std::string head, std::uint64_t bodyBytes) : head_(std::move(head)), bodyBytes_(bodyBytes) {
    thread_ = std::thread([this] { Run(); });
  }
  // The client must have connected: the thread ends once the client closes.
  ~FloodServer() { thread_.join(); }
  std::uint16_t port() const { return port_; }
  std::uint64_t sent() const { return sent_; }

 private:
  // Serves one connection. It reads byte by byte up to the blank line that ends the request's
  // header, sends the head, then 64 KB blocks until bodyBytes is reached or a write fails because
  // the client has closed. With bodyBytes 0 the connection closes right after the head. The count
  // leaves the head out.
  void Run() {
    boost::system::error_code ec;
    boost::asio::ip::tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    if (ec) return;
    std::string request;
    char byte = 0;
    while (request.find("\r\n\r\n") == std::string::npos && boost::asio::read(socket, boost::asio::buffer(&byte, 1), ec))
      request += byte;
    boost::asio::write(socket, boost::asio::buffer(head_), ec);
    const std::string block(64 * 1024, 'x');
    while (!ec && sent_ < bodyBytes_) sent_ += boost::asio::write(socket, boost::asio::buffer(block), ec);
  }

  // The order matters: the acceptor is built on io_, and port_ is read from the acceptor.
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_{io_, {boost::asio::ip::make_address("127.0.0.1"), 0}};
  std::uint16_t port_ = acceptor_.local_endpoint().port();
  std::string head_;
  std::uint64_t bodyBytes_;
  std::atomic<std::uint64_t> sent_{0};
  std::thread thread_;
};

TEST(HttpTransportTest, AnAnswerPastTheSizeCapFailsBeforeItIsReadWhole) {
  constexpr std::uint64_t kGigabyte = 1ull << 30;
  struct Case {
    const char* name;
    std::string head;
    std::uint64_t bodyBytes;
  };
  // 8388609 is one byte more than 8 MiB, and the chunk size 40000000 is hexadecimal for 1 GiB. The
  // first two send no body at all, so the refusal has to come from the announced length; otherwise
  // the early close would count as a torn answer.
  const Case cases[] = {
      {"a length far past memory", "HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\n", 0},
      {"a length past the cap", "HTTP/1.1 200 OK\r\nContent-Length: 8388609\r\n\r\n", 0},
      {"a gigabyte to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", kGigabyte},
      {"a gigabyte in chunks",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40000000\r\n", kGigabyte},
      {"a gigabyte of header", "HTTP/1.1 200 OK\r\nX-Pad: ", kGigabyte},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FloodServer server(c.head, c.bodyBytes);
    // Declared after the server so that it is destroyed first: closing its connection lets the
    // server's thread end and be joined.
    HttpTransport transport("127.0.0.1", server.port(), std::chrono::seconds(20));
    const HttpAnswer answer = SendAndWait(transport, Post(false));
    EXPECT_EQ(answer.failure, Failure::BadHttp) << answer.detail;
    EXPECT_EQ(answer.status, 0);
    EXPECT_TRUE(answer.body.empty());
    // What the kernel buffers hold on both sides comes on top of the cap.
    EXPECT_LT(server.sent(), 64u << 20);
  }
}

}  // namespace
}  // namespace SnapOpen::engine
