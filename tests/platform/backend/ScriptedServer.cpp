/*
 * Runs a small HTTP server on a loopback port and a thread of its own, so that a test can drive a
 * client against chosen failures. An accept loop starts one coroutine per connection, and each
 * request read there goes through Next, which records it and hands back the step to play. The
 * script position is shared by all connections, so steps are used up in the order requests arrive,
 * whichever connection carries them. One mutex guards what the test thread reads while the server
 * runs: the recorded requests and the connection count.
 */
#include "platform/backend/ScriptedServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <mutex>
#include <thread>

namespace SnapOpen::engine::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

struct ScriptedServer::Impl {
  Impl(std::vector<Step> s, std::uint16_t upstream) : script(std::move(s)), upstreamPort(upstream) {}

  asio::awaitable<void> Accept();
  asio::awaitable<void> Serve(tcp::socket socket);
  Step Next(const bhttp::request<bhttp::string_body>& request);

  asio::io_context io;
  // Port 0 lets the system pick a free port. The acceptor listens from construction on, so a
  // client may connect before the thread has begun to run.
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::vector<Step> script;
  std::uint16_t upstreamPort;
  mutable std::mutex mutex;
  std::size_t nextStep = 0;
  std::vector<Received> received;
  int connections = 0;
  std::thread thread;
};

ScriptedServer::Step ScriptedServer::Impl::Next(const bhttp::request<bhttp::string_body>& request) {
  Received entry{std::string(request.method_string()), std::string(request.target()), {}, request.body()};
  for (const auto& field : request) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A header sent twice keeps only its last value.
    entry.headers[name] = std::string(field.value());
  }
  // Recording and choosing share one lock, so the n-th recorded request is the one that got the
  // n-th step. With a script of two steps, the third request is forwarded if there is an upstream
  // port and gets the 500 otherwise.
  std::lock_guard lock(mutex);
  received.push_back(std::move(entry));
  if (nextStep < script.size()) return script[nextStep++];
  if (upstreamPort) return {Action::Forward, {}};
  return {Action::Answer, Raw(500, R"({"error":{"code":"script_ended","message":"the script has no more steps"}})")};
}

asio::awaitable<void> ScriptedServer::Impl::Accept() {
  for (;;) {
    tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
    {
      std::lock_guard lock(mutex);
      ++connections;
    }
    // Detached, so a connection that hangs does not keep others from being accepted.
    asio::co_spawn(io, Serve(std::move(socket)), asio::detached);
  }
}

asio::awaitable<void> ScriptedServer::Impl::Serve(tcp::socket socket) {
  // With use_awaitable a failed operation throws, and so does a client's ordinary close. Either
  // ends this connection only, as does a failure to reach the upstream.
  try {
    // Outlives the single request: a read may take in bytes of the next one, which must still be
    // there on the next round.
    beast::flat_buffer buffer;
    for (;;) {
      bhttp::request<bhttp::string_body> request;
      co_await bhttp::async_read(socket, buffer, request, asio::use_awaitable);
      // A copy held in the coroutine frame, because asio::buffer does not own the bytes it points
      // to while the write is pending.
      const Step step = Next(request);
      switch (step.action) {
        case Action::Answer:
          co_await asio::async_write(socket, asio::buffer(step.raw), asio::use_awaitable);
          continue;
        case Action::Torn:
          co_await asio::async_write(socket, asio::buffer(step.raw), asio::use_awaitable);
          co_return;
        case Action::Close:
          co_return;
        case Action::Hang: {
          // The destructor stops the io_context, so teardown does not wait for this timer.
          asio::steady_timer never(io, std::chrono::hours(1));
          co_await never.async_wait(asio::use_awaitable);
          co_return;
        }
        case Action::Forward:
        case Action::LoseAnswer: {
          tcp::socket upstream(io);
          co_await upstream.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), upstreamPort),
                                          asio::use_awaitable);
          co_await bhttp::async_write(upstream, request, asio::use_awaitable);
          beast::flat_buffer upstreamBuffer;
          bhttp::response<bhttp::string_body> response;
          co_await bhttp::async_read(upstream, upstreamBuffer, response, asio::use_awaitable);
          // The upstream's answer has been read in full by now, so the client loses the reply to a
          // request that was really handled.
          if (step.action == Action::LoseAnswer) co_return;
          co_await bhttp::async_write(socket, response, asio::use_awaitable);
          continue;
        }
      }
    }
  } catch (const std::exception&) {
    // the client went away; nothing to answer
  }
}

ScriptedServer::ScriptedServer(std::vector<Step> script, std::uint16_t upstreamPort)
    : impl_(std::make_unique<Impl>(std::move(script), upstreamPort)) {
  // Queued before the thread starts, since run() returns at once when it finds no work.
  asio::co_spawn(impl_->io, impl_->Accept(), asio::detached);
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

ScriptedServer::~ScriptedServer() {
  // The thread uses a bare pointer to the Impl, so it must be joined before impl_ is released.
  impl_->io.stop();
  impl_->thread.join();
}

std::uint16_t ScriptedServer::port() const { return impl_->acceptor.local_endpoint().port(); }

std::vector<ScriptedServer::Received> ScriptedServer::received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

int ScriptedServer::connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

std::string ScriptedServer::Raw(int status, const std::string& body, const std::string& reason) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace SnapOpen::engine::testing
