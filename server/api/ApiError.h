// An error answer: the HTTP status, a stable machine-readable code and a message a
// person can act on. Thrown by the domain code and turned into
// {"error": {"code", "message"}} at the edge.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace SnapOpen::server {

class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, const std::string& message)
      : std::runtime_error(message), status_(status), code_(std::move(code)) {}

  static ApiError BadRequest(const std::string& message) { return {400, "bad_request", message}; }
  static ApiError Unauthorized(const std::string& message) { return {401, "unauthorized", message}; }
  static ApiError NotFound(std::string code, const std::string& message) { return {404, std::move(code), message}; }
  static ApiError Conflict(std::string code, const std::string& message) { return {409, std::move(code), message}; }
  static ApiError Rule(std::string code, const std::string& message) { return {422, std::move(code), message}; }
  // A claim of a reward that the player's record does not bear out: kept for operators.
  // 422 never passes; 409 may once the record catches up.
  static ApiError Refused(std::string code, const std::string& message, std::string detail, int status = 422) {
    ApiError error(status, std::move(code), message);
    error.refusal_ = std::move(detail);
    return error;
  }
  static ApiError Forbidden(std::string code, const std::string& message) { return {403, std::move(code), message}; }

  int Status() const { return status_; }
  const std::string& Code() const { return code_; }
  const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
  // What was claimed, for a refused claim; empty for any other error.
  const std::string& Refusal() const { return refusal_; }
  ApiError& WithHeader(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
    return *this;
  }

 private:
  int status_;
  std::string code_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string refusal_;
};

}  // namespace SnapOpen::server
