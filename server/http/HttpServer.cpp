/*
 * Runs the socket side of the server as Boost.Asio coroutines. Start binds the port and spawns
 * Accept on acceptStrand; Accept gives each new socket its own strand and a Serve coroutine, which
 * reads a request, gets the answer through Respond and Handle, writes it and loops while the
 * connection is kept alive. The mutex guards the set of open connections, which a connection
 * leaves through Forget and which Stop watches until it is empty. Once Serve runs, a connection's
 * socket and busy flag belong to its strand, so Stop posts its closes there.
 */
#include "http/HttpServer.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace SnapOpen::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Connection {
  explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
  beast::tcp_stream stream;
  std::string remoteAddress;
  bool busy = false;  // touched only on the connection's strand
};

// The strings are pasted into the JSON unescaped, so code and message must hold no quotes,
// backslashes or control characters.
HttpResponse TransportError(int status, const char* code, const char* message) {
  HttpResponse response;
  response.status = status;
  response.body = std::string(R"({"error":{"code":")") + code + R"(","message":")" + message + "\"}}";
  return response;
}

// Accept failures that mean the process or the system is out of descriptors or
// memory: retrying at once would only spin.
bool OutOfResources(const beast::error_code& ec) {
  // The first test is the process's own descriptor limit, the last one the system-wide limit.
  return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
         ec == boost::system::errc::too_many_files_open_in_system;
}

// A request announcing a body it sends only after an interim 100 answer; none is
// given for a body the server would refuse anyway.
bool WantsContinue(const bhttp::request_parser<bhttp::string_body>& parser, std::size_t bodyLimit) {
  // With a limit of 65536, an announced length of 70000 gets no interim answer. A chunked body has
  // no length to judge, so it is invited and the parser's own limit stops it while it is read.
  const auto& header = parser.get();
  if (header.version() < 11 || !beast::iequals(header[bhttp::field::expect], "100-continue")) return false;
  const auto length = parser.content_length();
  return !length || *length <= bodyLimit;
}

// Header names are lowered here so that later lookups can use one spelling, such as
// "accept-encoding". Repeated headers stay separate entries in the order they came.
HttpRequest ToRequest(bhttp::request<bhttp::string_body>&& message, const std::string& remoteAddress) {
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.remoteAddress = remoteAddress;
  for (const auto& field : message) {
    std::string name(field.name_string());
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 may be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request.headers.emplace_back(std::move(name), std::string(field.value()));
  }
  request.body = std::move(message.body());
  return request;
}

}  // namespace

// Member order counts: io and workers are sized from options, and the strand, acceptor and timer
// are built on io, so each must be declared after what it uses.
struct HttpServer::Impl {
  Impl(HttpServerOptions o, Handler h, InlineTest i)
      : options(std::move(o)),
        handler(std::move(h)),
        runsInline(std::move(i)),
        io(options.ioThreads),
        workers(options.workerThreads) {}

  asio::awaitable<void> Accept();
  asio::awaitable<void> Serve(std::shared_ptr<Connection> connection, bool pastCap);
  // Where a request is routed: answered here, or handed to the workers.
  asio::awaitable<HttpResponse> Respond(const HttpRequest& request, bool pastCap);
  void Forget(const std::shared_ptr<Connection>& connection);
  void TrimSoon();  // on acceptStrand
  HttpResponse Handle(const HttpRequest& request) noexcept;
  void Log(std::string_view event, std::string_view detail) const {
    if (options.log) options.log(event, detail);
  }

  HttpServerOptions options;
  Handler handler;
  InlineTest runsInline;
  asio::io_context io;
  asio::thread_pool workers;
  asio::strand<asio::io_context::executor_type> acceptStrand{io.get_executor()};
  tcp::acceptor acceptor{acceptStrand};
  asio::steady_timer trimTimer{acceptStrand};
  std::vector<std::thread> threads;
  // Atomic because Stop sets it on the caller's thread while the I/O threads read it between
  // requests.
  std::atomic<bool> stopping{false};
  bool stopped = false;

  // Guards connections and crowd, and is the lock that waits on drained use.
  mutable std::mutex mutex;
  std::condition_variable drained;
  std::set<std::shared_ptr<Connection>> connections;
  // The most connections open at once since memory was last handed back; trimming
  // stalls every allocation for a moment, so it is worth it only after a crowd.
  std::size_t crowd = 0;
  static constexpr std::size_t kCrowd = 1000;
};

// An exception from the handler becomes a 500 whose text leaves out the cause. Being noexcept,
// this ends the process if the handler throws something not derived from std::exception.
HttpResponse HttpServer::Impl::Handle(const HttpRequest& request) noexcept {
  try {
    return handler(request);
  } catch (const std::exception&) {
    return TransportError(500, "internal", "the server failed to handle the request; try again later");
  }
}

asio::awaitable<void> HttpServer::Impl::Accept() {
  using namespace std::chrono_literals;
  asio::steady_timer backoff(acceptStrand);
  auto pause = 10ms;
  bool paused = false;
  for (;;) {
    beast::error_code ec;
    // The socket gets a strand of its own, so one connection's steps never run in parallel
    // although several threads run io. redirect_error puts a failure in ec instead of throwing it.
    tcp::socket socket = co_await acceptor.async_accept(asio::make_strand(io), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      // Stop closes the acceptor, which makes the pending accept fail; that is how this loop ends.
      if (!acceptor.is_open() || stopping) co_return;
      if (OutOfResources(ec)) {
        // New connections wait in the listen backlog until descriptors free up.
        if (!paused) Log("accept_paused", ec.message());
        paused = true;
        // The wait doubles with each failure in a row, 10, 20, 40 and so on to 640 ms, then stays
        // at 1 s; a successful accept resets it. The pause is logged once per stretch, not per
        // retry.
        backoff.expires_after(pause);
        co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        pause = std::min<std::chrono::milliseconds>(pause * 2, 1s);
      }
      continue;  // otherwise a connection that failed before it was accepted
    }
    if (paused) Log("accept_resumed", "descriptors are free again");
    paused = false;
    pause = 10ms;
    auto connection = std::make_shared<Connection>(std::move(socket));
    beast::error_code addressError;
    auto remote = connection->stream.socket().remote_endpoint(addressError);
    // The peer may have gone already, in which case the socket no longer has a remote address.
    connection->remoteAddress = addressError ? "unknown" : remote.address().to_string();
    bool pastCap = false;
    {
      std::lock_guard lock(mutex);
      // Tested before the insert: with a cap of 10000, the 10001st connection is the first one
      // past it. Those past the cap are inserted too, so Stop can find and close them.
      pastCap = connections.size() >= options.maxConnections;
      connections.insert(connection);
      crowd = std::max(crowd, connections.size());
    }
    // Taken first because the call below moves connection away, and the order in which its
    // arguments are evaluated is not fixed.
    auto executor = connection->stream.get_executor();
    asio::co_spawn(executor, Serve(std::move(connection), pastCap), asio::detached);
  }
}

asio::awaitable<HttpResponse> HttpServer::Impl::Respond(const HttpRequest& request, bool pastCap) {
  if (pastCap) {
    // The query is cut off before comparing, so "/healthz?x=1" still matches the probe "/healthz".
    const auto path = std::string_view(request.target).substr(0, request.target.find('?'));
    if (std::find(options.probePaths.begin(), options.probePaths.end(), path) == options.probePaths.end()) {
      auto busy = TransportError(503, "too_many_connections", "the server has too many connections; retry shortly");
      busy.headers.emplace_back("Retry-After", "1");
      co_return busy;
    }
  }
  if (runsInline && runsInline(request)) co_return Handle(request);
  // The worker may use request by reference because the caller stays suspended, keeping it alive,
  // until the answer is back. The coroutine then resumes on the connection's strand, not on the
  // worker.
  co_return co_await asio::co_spawn(
      workers, [this, &request]() -> asio::awaitable<HttpResponse> { co_return Handle(request); }, asio::use_awaitable);
}

asio::awaitable<void> HttpServer::Impl::Serve(std::shared_ptr<Connection> connection, bool pastCap) {
  beast::flat_buffer buffer;
  beast::error_code ec;
  while (!stopping) {
    connection->busy = false;
    // A kept-alive connection may idle; once a request starts, its header must follow
    // soon. Past the cap there is no idling: the one request must come at once.
    if (buffer.size() == 0) {
      connection->stream.expires_after(pastCap ? options.headerTimeout : options.idleTimeout);
      const auto read = co_await connection->stream.async_read_some(buffer.prepare(4096),
                                                                    asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      buffer.commit(read);
    }
    // A parser handles a single message, so each request needs a new one; buffer outlives it and
    // carries over what was read too far.
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(16 * 1024);
    parser.body_limit(options.bodyLimit);
    connection->stream.expires_after(options.headerTimeout);
    co_await bhttp::async_read_header(connection->stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (!ec && WantsContinue(parser, options.bodyLimit)) {
      // The client holds its body back until told to send it.
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      co_await asio::async_write(connection->stream, asio::buffer(kContinue.data(), kContinue.size()),
                                 asio::redirect_error(asio::use_awaitable, ec));
    }
    if (!ec) {
      connection->stream.expires_after(std::chrono::seconds(30));
      co_await bhttp::async_read(connection->stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    }
    // The peer has closed, fallen silent or been cut off, so nobody is left to answer. Other
    // errors fall through and get a response.
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
        ec == asio::error::connection_reset || ec == asio::error::bad_descriptor || ec == asio::error::eof)
      break;
    // From here until the answer is written, Stop's first round of closing spares this connection.
    connection->busy = true;

    HttpResponse response;
    unsigned version = 11;
    // Stays false for the error answers: after a failed parse the start of the next request in the
    // stream is unknown.
    bool keepAlive = false;
    if (ec == bhttp::error::body_limit) {
      response = TransportError(413, "payload_too_large", "the request body is larger than the server accepts");
    } else if (ec == bhttp::error::header_limit) {
      response = TransportError(431, "header_too_large", "the request's header is larger than the server accepts");
    } else if (ec) {
      response = TransportError(400, "bad_http", "the request is not valid HTTP/1.1");
    } else {
      auto message = parser.release();
      version = message.version();
      keepAlive = message.keep_alive() && !pastCap;
      // Asked before ToRequest moves the message's contents out.
      const bool upgrade = options.upgrade && beast::websocket::is_upgrade(message);
      HttpRequest request = ToRequest(std::move(message), connection->remoteAddress);
      if (upgrade) {
        // Detaches the descriptor without closing it, so the handler can own it. Forget follows
        // because Stop must no longer wait for this connection.
        const int handle = connection->stream.release_socket().release(ec);
        Forget(connection);
        if (!ec) options.upgrade(std::move(request), handle);
        co_return;
      }
      response = co_await Respond(request, pastCap);
    }
    if (stopping) keepAlive = false;

    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(response.status), version};
    out.set(bhttp::field::server, "snapopen-server");
    out.set(bhttp::field::content_type, response.contentType);
    // Set after the defaults, so the handler's own headers replace them; of two entries with the
    // same name the last one wins.
    for (const auto& [name, value] : response.headers) out.set(name, value);
    out.body() = std::move(response.body);
    out.keep_alive(keepAlive);
    // Must follow the body, since it derives Content-Length from it.
    out.prepare_payload();
    connection->stream.expires_after(std::chrono::seconds(30));
    co_await bhttp::async_write(connection->stream, out, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !keepAlive) break;
  }
  connection->stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  connection->stream.socket().close(ec);
  // Comes after the close, so Stop does not see the set empty while this socket is still open.
  Forget(connection);
}

void HttpServer::Impl::Forget(const std::shared_ptr<Connection>& connection) {
  bool last = false;
  {
    std::lock_guard lock(mutex);
    // A trim is due when this call removed the last connection and the peak reached kCrowd: after
    // 1200 at once yes, after 999 no.
    last = connections.erase(connection) > 0 && connections.empty() && crowd >= kCrowd;
    drained.notify_all();
  }
  // trimTimer belongs to acceptStrand, while this may run on a connection's strand.
  if (last) asio::post(acceptStrand, [this] { TrimSoon(); });
}

void HttpServer::Impl::TrimSoon() {
  // The memory of a crowd of connections stays with the allocator once they have gone;
  // when none is left a moment later, it goes back to the system.
  trimTimer.expires_after(std::chrono::milliseconds(200));
  // Setting the timer again cancels an earlier wait, whose handler then gets an error and returns.
  trimTimer.async_wait([this](const beast::error_code& ec) {
    if (ec || stopping) return;
    std::unique_lock lock(mutex);
    if (!connections.empty()) return;
    // The next trim needs a new crowd. When connections came back in the meantime, crowd is kept,
    // so the last of them to leave schedules another try.
    crowd = 0;
    // Released before the trim, so that accepting and forgetting connections do not wait on this
    // lock meanwhile.
    lock.unlock();
    ::malloc_trim(0);
  });
}

HttpServer::HttpServer(HttpServerOptions options, Handler handler, InlineTest runsInline)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler), std::move(runsInline))) {}

// Returns at once after an earlier Stop. Otherwise requests get no grace, but the forced close is
// still given up to two seconds.
HttpServer::~HttpServer() { Stop(std::chrono::milliseconds(0)); }

// The setup calls throw on failure, before a thread exists, and Stop then has nothing to join. The
// host must be a numeric address, since make_address resolves no names.
std::uint16_t HttpServer::Start() {
  auto& s = *impl_;
  tcp::endpoint endpoint(asio::ip::make_address(s.options.host), s.options.port);
  s.acceptor.open(endpoint.protocol());
  // Takes effect only if set before bind.
  s.acceptor.set_option(asio::socket_base::reuse_address(true));
  s.acceptor.bind(endpoint);
  s.acceptor.listen(asio::socket_base::max_listen_connections);
  const auto port = s.acceptor.local_endpoint().port();
  // Spawned before the threads start, because run() returns at once when the context has no work.
  asio::co_spawn(s.acceptStrand, s.Accept(), asio::detached);
  for (int i = 0; i < s.options.ioThreads; ++i) s.threads.emplace_back([&s] { s.io.run(); });
  return port;
}

void HttpServer::Stop(std::chrono::milliseconds grace) {
  auto& s = *impl_;
  if (s.stopped) return;
  s.stopped = true;
  s.stopping = true;
  // No threads means that Start did not get as far as serving.
  if (s.threads.empty()) return;

  asio::post(s.acceptStrand, [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
  });
  // Posts to each connection's strand, where busy may be read; the captured pointer keeps the
  // connection alive until then.
  auto closeIdle = [&s](bool all) {
    std::lock_guard lock(s.mutex);
    for (const auto& connection : s.connections)
      asio::post(connection->stream.get_executor(), [connection, all] {
        if (all || !connection->busy) connection->stream.socket().close();
      });
  };
  closeIdle(false);
  {
    std::unique_lock lock(s.mutex);
    s.drained.wait_for(lock, grace, [&s] { return s.connections.empty(); });
  }
  closeIdle(true);
  {
    std::unique_lock lock(s.mutex);
    s.drained.wait_for(lock, std::chrono::seconds(2), [&s] { return s.connections.empty(); });
  }
  // The workers finish first, as their results are delivered through io; stopping io then drops
  // whatever is still queued, and its threads can be joined.
  s.workers.join();
  s.io.stop();
  for (auto& t : s.threads) t.join();
  s.threads.clear();
}

std::size_t HttpServer::OpenConnections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->connections.size();
}

}  // namespace SnapOpen::server
