/*
 * Sends blocking HTTP requests over one connection that is opened on first use and kept for later
 * calls. Send builds the request, writes it, reads the whole answer and copies it into a
 * TestResponse. A connection that fails or that the server wants closed is dropped, and the next
 * attempt opens another.
 */
#include "server/support/TestHttpClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace SnapOpen::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;

// The buffer lives as long as the connection, because a read may take in bytes beyond the current
// message. The stream uses io, so io is declared first and destroyed last.
struct TestHttpClient::Connection {
  asio::io_context io;
  beast::tcp_stream stream{io};
  beast::flat_buffer buffer;
};

std::string TestResponse::Header(const std::string& lowerCaseName) const {
  for (const auto& [name, value] : headers)
    if (name == lowerCaseName) return value;
  return {};
}

std::string TestResponse::ErrorCode() const {
  // With exceptions off, a body that isn't JSON parses to a discarded value, which is no object,
  // so the result is an empty code.
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_object() && json.contains("error")) return json["error"].value("code", "");
  return {};
}

TestHttpClient::TestHttpClient(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}
// Defaulted here because the unique_ptr needs the complete Connection type to delete it.
TestHttpClient::~TestHttpClient() = default;
TestHttpClient::TestHttpClient(TestHttpClient&&) noexcept = default;

TestResponse TestHttpClient::Send(const std::string& method, const std::string& target, const std::string& body,
                                  const std::vector<std::pair<std::string, std::string>>& headers) {
  bhttp::request<bhttp::string_body> request{bhttp::string_to_verb(method), target, 11};
  request.set(bhttp::field::host, host_);
  request.keep_alive(true);
  if (!ticket_.empty()) request.set(bhttp::field::authorization, "Bearer " + ticket_);
  // Set after the ticket, so a caller's own authorization header replaces it.
  for (const auto& [name, value] : headers) request.set(name, value);
  if (!body.empty()) {
    request.set(bhttp::field::content_type, "application/json");
    request.body() = body;
  }
  // Fills in Content-Length from the body, so it must follow the last change to it.
  request.prepare_payload();

  for (int attempt = 0;; ++attempt) {
    try {
      if (!connection_) {
        connection_ = std::make_unique<Connection>();
        asio::ip::tcp::resolver resolver(connection_->io);
        connection_->stream.connect(resolver.resolve(host_, std::to_string(port_)));
      }
      bhttp::write(connection_->stream, request);
      bhttp::response_parser<bhttp::string_body> parser;
      // 64 MiB, well above the parser's default limit.
      parser.body_limit(64 * 1024 * 1024);
      bhttp::read(connection_->stream, connection_->buffer, parser);
      auto message = parser.release();
      TestResponse response;
      response.status = static_cast<int>(message.result_int());
      response.body = std::move(message.body());
      for (const auto& field : message) {
        std::string name(field.name_string());
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        response.headers.emplace_back(std::move(name), std::string(field.value()));
      }
      if (!message.keep_alive()) connection_.reset();
      return response;
    } catch (const boost::system::system_error&) {
      connection_.reset();
      // The first failure leads to one more try on a new connection; the second reaches the
      // caller.
      if (attempt == 1) throw;
    }
  }
}

}  // namespace SnapOpen::server
