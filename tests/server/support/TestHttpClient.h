// A small synchronous HTTP/1.1 client on one keep-alive connection, for tests and the
// load generator. Reconnects once when the server has closed the connection.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace SnapOpen::server {

struct TestResponse {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

  nlohmann::json Json() const { return nlohmann::json::parse(body); }
  std::string Header(const std::string& lowerCaseName) const;
  std::string ErrorCode() const;
};

class TestHttpClient {
 public:
  TestHttpClient(std::string host, std::uint16_t port);
  ~TestHttpClient();
  TestHttpClient(TestHttpClient&&) noexcept;

  // The ticket sent as "Authorization: Bearer" with every request (empty: none).
  void SetTicket(std::string ticket) { ticket_ = std::move(ticket); }

  TestResponse Send(const std::string& method, const std::string& target, const std::string& body = "",
                    const std::vector<std::pair<std::string, std::string>>& headers = {});
  TestResponse Get(const std::string& target) { return Send("GET", target); }
  TestResponse Post(const std::string& target, const nlohmann::json& body,
                    const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    return Send("POST", target, body.dump(), headers);
  }

 private:
  struct Connection;
  std::string host_;
  std::uint16_t port_;
  std::string ticket_;
  std::unique_ptr<Connection> connection_;
};

}  // namespace SnapOpen::server
