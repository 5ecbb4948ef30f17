/*
 * Runs one WebSocket client connection with Boost.Beast on a dedicated worker thread. The public
 * methods post their work to that thread's io_context, so live connection state needs no lock.
 * Opening passes through resolve, connect and upgrade handshake, each completion handler starting
 * the next step; from then on a read loop and a write chain run side by side. Pending handlers
 * share ownership of their connection and check its dead flag before acting on it, which is how a
 * closed or replaced connection falls silent.
 */
#include "platform/rooms/WebSocketTransport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <stdexcept>
#include <thread>

namespace SnapOpen::engine {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Address {
  std::string host;
  std::string port = "80";
  std::string path = "/";
};

Address ParseWsUrl(const std::string& url) {
  constexpr std::string_view kScheme = "ws://";
  if (!std::string_view(url).starts_with(kScheme))
    throw std::invalid_argument("the room service address \"" + url + "\" does not start with ws://");
  std::string rest = url.substr(kScheme.size());
  Address address;
  const auto slash = rest.find('/');
  if (slash != std::string::npos) {
    address.path = rest.substr(slash);
    rest = rest.substr(0, slash);
  }
  // An IPv6 literal has colons of its own, so its port is looked for only behind the closing
  // bracket: "[::1]:8080" gives host ::1 and port 8080.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string::npos) throw std::invalid_argument("the room service address \"" + url + "\" has an unclosed [");
    address.host = rest.substr(1, close - 1);
    if (close + 1 < rest.size() && rest[close + 1] == ':') address.port = rest.substr(close + 2);
  } else if (const auto colon = rest.rfind(':'); colon != std::string::npos) {
    address.host = rest.substr(0, colon);
    address.port = rest.substr(colon + 1);
  } else {
    address.host = rest;
  }
  if (address.host.empty() || address.port.empty() ||
      address.port.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("the room service address \"" + url + "\" needs ws://HOST[:PORT]/PATH");
  return address;
}

std::string Describe(const beast::error_code& ec) {
  if (ec == beast::error::timeout) return "timeout";
  if (ec == asio::error::connection_refused) return "refused";
  if (ec == websocket::error::closed || ec == asio::error::eof) return "closed";
  if (ec == asio::error::connection_reset) return "reset";
  return ec.message();
}

}  // namespace

struct WebSocketTransport::Impl {
  struct Connection {
    explicit Connection(asio::io_context& io) : resolver(io), ws(io) {}
    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    http::response<http::string_body> refusal;
    // Frames wait here with their write callbacks. The front entry stays until its write
    // completes, because the socket reads straight from its string; appending to a deque leaves
    // that reference valid.
    std::deque<std::pair<std::string, std::function<void(TimePoint)>>> queue;
    Handlers handlers;
    // Set once the handshake succeeds; frames sent earlier stay queued until then.
    bool open = false;
    bool writing = false;
    bool dead = false;
  };

  asio::io_context io;
  // Keeps run() from returning while no operation is pending, such as before the first Open.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  std::shared_ptr<Connection> current;  // worker thread only
  std::thread thread;

  // Ends the connection silently. The flag is set before the socket closes, so the operations this
  // aborts find it and return without reporting.
  void Drop() {
    if (!current) return;
    current->dead = true;
    beast::error_code ec;
    beast::get_lowest_layer(current->ws).socket().close(ec);
    current.reset();
  }

  // A broken connection can fail both its read and its write; the dead flag lets only the first
  // cause reach the closed handler.
  void Fail(const std::shared_ptr<Connection>& c, const std::string& cause) {
    if (c->dead) return;
    c->dead = true;
    beast::error_code ec;
    beast::get_lowest_layer(c->ws).socket().close(ec);
    if (current == c) current.reset();
    if (c->handlers.closed) c->handlers.closed(cause);
  }

  void Read(const std::shared_ptr<Connection>& c) {
    c->ws.async_read(c->buffer, [this, c](beast::error_code ec, std::size_t) {
      if (c->dead) return;
      // A close frame with a code becomes, for example, "closed 4000"; one without a code falls
      // through to plain "closed".
      if (ec == websocket::error::closed && c->ws.reason().code != websocket::close_code::none)
        return Fail(c, "closed " + std::to_string(static_cast<int>(c->ws.reason().code)));
      if (ec) return Fail(c, Describe(ec));
      const auto received = std::chrono::steady_clock::now();
      std::string text = beast::buffers_to_string(c->buffer.cdata());
      // Beast appends each message to the buffer, so without this the next text would begin with
      // the previous one.
      c->buffer.consume(c->buffer.size());
      if (c->handlers.text) c->handlers.text(std::move(text), received);
      if (!c->dead) Read(c);
    });
  }

  // Beast allows one outstanding write per stream. The guard makes this callable at any moment,
  // and each completed write starts the next.
  void Write(const std::shared_ptr<Connection>& c) {
    if (c->writing || c->queue.empty() || !c->open || c->dead) return;
    c->writing = true;
    auto& [text, written] = c->queue.front();
    if (written) written(std::chrono::steady_clock::now());
    c->ws.async_write(asio::buffer(text), [this, c](beast::error_code ec, std::size_t) {
      c->writing = false;
      if (c->dead) return;
      if (ec) return Fail(c, Describe(ec));
      c->queue.pop_front();
      Write(c);
    });
  }
};

WebSocketTransport::WebSocketTransport() : impl_(std::make_shared<Impl>()) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

// Stopping makes run() return even with handlers still queued, and the join waits for one already
// running. A handler must not destroy the transport, since a thread cannot join itself.
WebSocketTransport::~WebSocketTransport() {
  asio::post(impl_->io, [impl = impl_.get()] { impl->Drop(); });
  impl_->work.reset();
  impl_->io.stop();
  impl_->thread.join();
}

void WebSocketTransport::Open(const std::string& url, std::vector<std::pair<std::string, std::string>> headers,
                              Handlers handlers, std::chrono::milliseconds timeout, std::chrono::seconds heartbeat) {
  // Parsed on the caller's thread, so a bad address throws to the caller and leaves the current
  // connection untouched.
  Address address = ParseWsUrl(url);
  asio::post(impl_->io, [impl = impl_.get(), address = std::move(address), headers = std::move(headers),
                         handlers = std::move(handlers), timeout, heartbeat]() mutable {
    impl->Drop();
    auto c = std::make_shared<Impl::Connection>(impl->io);
    c->handlers = std::move(handlers);
    impl->current = c;
    // The deadline counts from here, so time spent resolving shortens what is left for connecting.
    beast::get_lowest_layer(c->ws).expires_after(timeout);
    c->resolver.async_resolve(
        address.host, address.port,
        [impl, c, address, headers = std::move(headers), timeout, heartbeat](beast::error_code ec,
                                                                            tcp::resolver::results_type results) {
          if (c->dead) return;
          if (ec) return impl->Fail(c, "unknown host");
          beast::get_lowest_layer(c->ws).async_connect(
              results, [impl, c, address, headers, timeout, heartbeat](beast::error_code ec, const tcp::endpoint&) {
                if (c->dead) return;
                if (ec) return impl->Fail(c, Describe(ec));
                beast::get_lowest_layer(c->ws).socket().set_option(tcp::no_delay(true), ec);
                // The WebSocket stream keeps its own timeouts from here on; the TCP deadline left
                // running would cut off a healthy connection.
                beast::get_lowest_layer(c->ws).expires_never();
                websocket::stream_base::timeout options{};
                options.handshake_timeout = timeout;
                options.idle_timeout = heartbeat;
                // With pings on, Beast sends one after half the idle time: a 15 s heartbeat pings
                // after 7.5 s of silence and times out at 15 s.
                options.keep_alive_pings = true;
                c->ws.set_option(options);
                c->ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
                  request.set(http::field::user_agent, "snapopen");
                  for (const auto& [name, value] : headers) request.set(name, value);
                }));
                c->ws.text(true);
                c->ws.async_handshake(c->refusal, address.host + ":" + address.port, address.path,
                                      [impl, c](beast::error_code ec) {
                                        if (c->dead) return;
                                        if (ec == websocket::error::upgrade_declined)
                                          return impl->Fail(c, "http " + std::to_string(c->refusal.result_int()));
                                        if (ec) return impl->Fail(c, Describe(ec));
                                        c->open = true;
                                        if (c->handlers.opened) c->handlers.opened();
                                        if (c->dead) return;
                                        impl->Read(c);
                                        // Sends what was queued while connecting.
                                        impl->Write(c);
                                      });
              });
        });
  });
}

void WebSocketTransport::Send(std::string text, std::function<void(TimePoint)> written) {
  asio::post(impl_->io, [impl = impl_.get(), text = std::move(text), written = std::move(written)]() mutable {
    // Without a connection the frame is discarded and its callback never runs.
    if (!impl->current) return;
    impl->current->queue.emplace_back(std::move(text), std::move(written));
    impl->Write(impl->current);
  });
}

void WebSocketTransport::Close() {
  asio::post(impl_->io, [impl = impl_.get()] { impl->Drop(); });
}

}  // namespace SnapOpen::engine
