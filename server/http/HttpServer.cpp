#include "http/HttpServer.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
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

HttpResponse TransportError(int status, const char* code, const char* message) {
  HttpResponse response;
  response.status = status;
  response.body = std::string(R"({"error":{"code":")") + code + R"(","message":")" + message + "\"}}";
  return response;
}

}  // namespace

struct HttpServer::Impl {
  Impl(HttpServerOptions o, Handler h)
      : options(std::move(o)), handler(std::move(h)), io(options.ioThreads), workers(options.workerThreads) {}

  asio::awaitable<void> Accept();
  asio::awaitable<void> Serve(std::shared_ptr<Connection> connection);
  void Forget(const std::shared_ptr<Connection>& connection);
  HttpResponse Handle(const HttpRequest& request) noexcept;

  HttpServerOptions options;
  Handler handler;
  asio::io_context io;
  asio::thread_pool workers;
  asio::strand<asio::io_context::executor_type> acceptStrand{io.get_executor()};
  tcp::acceptor acceptor{acceptStrand};
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  bool stopped = false;

  mutable std::mutex mutex;
  std::condition_variable drained;
  std::set<std::shared_ptr<Connection>> connections;
};

HttpResponse HttpServer::Impl::Handle(const HttpRequest& request) noexcept {
  try {
    return handler(request);
  } catch (const std::exception&) {
    return TransportError(500, "internal", "the server failed to handle the request; try again later");
  }
}

asio::awaitable<void> HttpServer::Impl::Accept() {
  for (;;) {
    beast::error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(asio::make_strand(io), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (!acceptor.is_open() || stopping) co_return;
      continue;  // a connection that failed before it was accepted
    }
    auto connection = std::make_shared<Connection>(std::move(socket));
    beast::error_code addressError;
    auto remote = connection->stream.socket().remote_endpoint(addressError);
    connection->remoteAddress = addressError ? "unknown" : remote.address().to_string();
    {
      std::lock_guard lock(mutex);
      connections.insert(connection);
    }
    auto executor = connection->stream.get_executor();
    asio::co_spawn(executor, Serve(std::move(connection)), asio::detached);
  }
}

asio::awaitable<void> HttpServer::Impl::Serve(std::shared_ptr<Connection> connection) {
  beast::flat_buffer buffer;
  beast::error_code ec;
  while (!stopping) {
    connection->busy = false;
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(16 * 1024);
    parser.body_limit(options.bodyLimit);
    connection->stream.expires_after(options.idleTimeout);
    co_await bhttp::async_read(connection->stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
        ec == asio::error::connection_reset || ec == asio::error::bad_descriptor)
      break;
    connection->busy = true;

    HttpResponse response;
    unsigned version = 11;
    bool keepAlive = false;
    if (ec == bhttp::error::body_limit) {
      response = TransportError(413, "payload_too_large", "the request body is larger than the server accepts");
    } else if (ec) {
      response = TransportError(400, "bad_http", "the request is not valid HTTP/1.1");
    } else {
      auto message = parser.release();
      version = message.version();
      keepAlive = message.keep_alive();
      HttpRequest request;
      request.method = std::string(message.method_string());
      request.target = std::string(message.target());
      request.remoteAddress = connection->remoteAddress;
      for (const auto& field : message) {
        std::string name(field.name_string());
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers.emplace_back(std::move(name), std::string(field.value()));
      }
      request.body = std::move(message.body());
      response = co_await asio::co_spawn(
          workers, [this, &request]() -> asio::awaitable<HttpResponse> { co_return Handle(request); },
          asio::use_awaitable);
    }
    if (stopping) keepAlive = false;

    bhttp::response<bhttp::string_body> out{static_cast<bhttp::status>(response.status), version};
    out.set(bhttp::field::server, "snapopen-server");
    out.set(bhttp::field::content_type, response.contentType);
    for (const auto& [name, value] : response.headers) out.set(name, value);
    out.body() = std::move(response.body);
    out.keep_alive(keepAlive);
    out.prepare_payload();
    connection->stream.expires_after(std::chrono::seconds(30));
    co_await bhttp::async_write(connection->stream, out, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !keepAlive) break;
  }
  connection->stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  connection->stream.socket().close(ec);
  Forget(connection);
}

void HttpServer::Impl::Forget(const std::shared_ptr<Connection>& connection) {
  std::lock_guard lock(mutex);
  connections.erase(connection);
  drained.notify_all();
}

HttpServer::HttpServer(HttpServerOptions options, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

HttpServer::~HttpServer() { Stop(std::chrono::milliseconds(0)); }

std::uint16_t HttpServer::Start() {
  auto& s = *impl_;
  tcp::endpoint endpoint(asio::ip::make_address(s.options.host), s.options.port);
  s.acceptor.open(endpoint.protocol());
  s.acceptor.set_option(asio::socket_base::reuse_address(true));
  s.acceptor.bind(endpoint);
  s.acceptor.listen(asio::socket_base::max_listen_connections);
  const auto port = s.acceptor.local_endpoint().port();
  asio::co_spawn(s.acceptStrand, s.Accept(), asio::detached);
  for (int i = 0; i < s.options.ioThreads; ++i) s.threads.emplace_back([&s] { s.io.run(); });
  return port;
}

void HttpServer::Stop(std::chrono::milliseconds grace) {
  auto& s = *impl_;
  if (s.stopped) return;
  s.stopped = true;
  s.stopping = true;
  if (s.threads.empty()) return;

  asio::post(s.acceptStrand, [&s] {
    beast::error_code ec;
    s.acceptor.close(ec);
  });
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
