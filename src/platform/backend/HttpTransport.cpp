/*
 * Runs queued HTTP calls one at a time over a single reused connection. Send posts each call to
 * the worker's io_context, where Pump takes calls off the queue; Exchange decides whether a call
 * gets a second attempt, and Once performs one attempt. Network failures come back as values in
 * HttpAnswer, not as exceptions. The queue, the stream and the read buffer need no lock because
 * only the worker touches them.
 */
#include "platform/backend/HttpTransport.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <optional>
#include <spdlog/spdlog.h>
#include <thread>

namespace SnapOpen::engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace {

// In bytes. A longer body makes the read fail with an error that IsClosedConnection does not list,
// so the caller gets BadHttp and no repeat.
constexpr std::size_t kAnswerLimit = 8 * 1024 * 1024;

struct Pending {
  HttpCall call;
  std::function<void(HttpAnswer)> done;
};

// One attempt's outcome; `stale` when a kept-alive connection was found closed before
// the server had read anything of the call.
struct Attempt {
  HttpAnswer answer;
  bool stale = false;
};

Attempt Failed(HttpAnswer::Failure failure, std::string detail, bool stale = false) {
  Attempt attempt;
  attempt.answer.failure = failure;
  attempt.answer.detail = std::move(detail);
  attempt.stale = stale;
  return attempt;
}

// Separates a peer that went away from one that sent something unusable. The first becomes Torn,
// which Exchange may repeat; the second becomes BadHttp, which it does not.
bool IsClosedConnection(const beast::error_code& ec) {
  return ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message || ec == asio::error::eof ||
         ec == asio::error::connection_reset || ec == asio::error::broken_pipe || ec == asio::error::connection_aborted;
}

}  // namespace

struct HttpTransport::Impl {
  // hostHeader reads `host` and `port`, so both must stay declared before it. Host "::1" with port
  // 7350 gives "[::1]:7350".
  Impl(std::string h, std::uint16_t p, std::chrono::milliseconds t)
      : host(std::move(h)),
        port(std::to_string(p)),
        hostHeader(p == 80 ? host : (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port),
        timeout(t) {}

  asio::awaitable<void> Pump();
  asio::awaitable<HttpAnswer> Exchange(const HttpCall& call);
  asio::awaitable<Attempt> Once(const HttpCall& call);
  // Does nothing without a connection. Emptying the optional is what makes the next Once connect
  // afresh; errors are ignored because the peer may already have closed.
  void Drop() {
    if (!stream) return;
    beast::error_code ignored;
    stream->socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream->socket().close(ignored);
    stream.reset();
  }

  // Declared first, destroyed last: everything below runs on it.
  asio::io_context io{1};
  // Keeps io.run() from returning, and the worker from ending, while no call is waiting.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  const std::string host;
  const std::string port;
  const std::string hostHeader;
  const std::chrono::milliseconds timeout;
  // Touched on the worker thread only.
  std::deque<Pending> queue;
  // True from the spawning of a Pump until it finds the queue empty, so two coroutines never share
  // the stream and buffer.
  bool pumping = false;
  std::optional<beast::tcp_stream> stream;
  beast::flat_buffer buffer;
  std::thread thread;
};

asio::awaitable<void> HttpTransport::Impl::Pump() {
  while (!queue.empty()) {
    // Moved into the coroutine frame because Exchange holds a reference to the call across
    // suspensions, while new calls may be pushed onto the queue.
    Pending next = std::move(queue.front());
    queue.pop_front();
    HttpAnswer answer = co_await Exchange(next.call);
    // An exception escaping here would end Pump with `pumping` still true, and later calls would
    // stay queued without being sent.
    try {
      next.done(std::move(answer));
    } catch (const std::exception& e) {
      spdlog::error("backend: handling the answer to {} {} failed: {}", next.call.method, next.call.target, e.what());
    }
  }
  pumping = false;
}

// Refused, TimedOut and BadHttp are final. A failed Once leaves no stream behind, so the second
// attempt opens a new connection, and its outcome is returned whatever it is.
asio::awaitable<HttpAnswer> HttpTransport::Impl::Exchange(const HttpCall& call) {
  Attempt first = co_await Once(call);
  const bool again = first.answer.failure != HttpAnswer::Failure::None &&
                     (first.stale || (call.repeatable && first.answer.failure == HttpAnswer::Failure::Torn));
  if (!again) co_return std::move(first.answer);
  Attempt second = co_await Once(call);
  co_return std::move(second.answer);
}

asio::awaitable<Attempt> HttpTransport::Impl::Once(const HttpCall& call) {
  using Failure = HttpAnswer::Failure;
  beast::error_code ec;
  // Makes each awaited operation store its error in `ec` instead of throwing, so `ec` has to be
  // checked before the next one overwrites it.
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  const bool reused = stream.has_value();
  if (!reused) {
    // Bytes left over from an earlier connection must not be parsed as the start of this one's
    // answer.
    buffer.clear();
    tcp::resolver resolver(io);
    auto endpoints = co_await resolver.async_resolve(host, port, token);
    if (ec) co_return Failed(Failure::Refused, "cannot find the host " + host + " (" + ec.message() + ")");
    stream.emplace(io);
    stream->expires_after(timeout);
    co_await stream->async_connect(endpoints, token);
    if (ec) {
      Drop();
      if (ec == beast::error::timeout) co_return Failed(Failure::TimedOut, "connecting took too long");
      co_return Failed(Failure::Refused, ec.message());
    }
    stream->socket().set_option(tcp::no_delay(true), ec);
  }
  // Writing and reading share this one period, separate from the one for connecting. It also
  // replaces the deadline the previous call left on a reused stream.
  stream->expires_after(timeout);

  bhttp::request<bhttp::string_body> request;
  request.method_string(call.method);
  request.target(call.target);
  request.version(11);
  request.set(bhttp::field::host, hostHeader);
  request.set(bhttp::field::user_agent, "snapopen");
  request.set(bhttp::field::accept, "application/json");
  request.keep_alive(true);
  // `set` replaces a field of the same name, so a call can override the defaults above, but not
  // the content type when it has a body.
  for (const auto& [name, value] : call.headers) request.set(name, value);
  if (!call.body.empty()) {
    request.set(bhttp::field::content_type, "application/json");
    request.body() = call.body;
  }
  // Derives the length header from the method and body, so both must be final by now.
  request.prepare_payload();

  co_await bhttp::async_write(*stream, request, token);
  if (ec) {
    Drop();
    if (ec == beast::error::timeout) co_return Failed(Failure::TimedOut, "sending took too long");
    co_return Failed(Failure::Torn, "the connection broke while sending (" + ec.message() + ")", reused);
  }

  bhttp::response_parser<bhttp::string_body> parser;
  parser.body_limit(kAnswerLimit);
  co_await bhttp::async_read(*stream, buffer, parser, token);
  if (ec) {
    const bool nothingRead = !parser.got_some();
    Drop();
    if (ec == beast::error::timeout) co_return Failed(Failure::TimedOut, "no whole answer in time");
    if (IsClosedConnection(ec))
      co_return Failed(Failure::Torn, "the connection closed before the answer was complete (" + ec.message() + ")",
                       reused && nothingRead);
    co_return Failed(Failure::BadHttp, "the answer is not valid HTTP/1.1 (" + ec.message() + ")");
  }
  auto message = parser.release();
  Attempt attempt;
  attempt.answer.status = static_cast<int>(message.result_int());
  attempt.answer.body = std::move(message.body());
  // When the server announces that it will close, dropping the stream now spares the next call a
  // dead connection.
  if (!message.keep_alive()) Drop();
  co_return attempt;
}

HttpTransport::HttpTransport(std::string host, std::uint16_t port, std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>(std::move(host), port, timeout)) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

// The thread is joined before impl_ is freed, since the worker uses the raw pointer. Must not run
// inside a completion, as the worker would then join itself.
HttpTransport::~HttpTransport() {
  impl_->work.reset();
  impl_->io.stop();
  impl_->thread.join();
}

void HttpTransport::Send(HttpCall call, std::function<void(HttpAnswer)> done) {
  asio::post(impl_->io, [impl = impl_.get(), pending = Pending{std::move(call), std::move(done)}]() mutable {
    impl->queue.push_back(std::move(pending));
    if (impl->pumping) return;
    // Set before the coroutine starts, so another posted call that runs first does not spawn a
    // second Pump.
    impl->pumping = true;
    asio::co_spawn(impl->io, impl->Pump(), asio::detached);
  });
}

}  // namespace SnapOpen::engine
