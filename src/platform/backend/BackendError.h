// Why a backend request failed: the server's own {"error": {"code", "message"}}, or
// what went wrong on the way (no server, no answer in time, a torn or unreadable
// answer). Report() is the full text a player or developer reads.
#pragma once

#include <string>

namespace SnapOpen::engine {

class BackendError {
 public:
  enum class Kind {
    Server,           // the server answered with an error
    Offline,          // no backend is configured (the game runs offline)
    NotLoggedIn,      // a request that needs the session came before the login
    Refused,          // nothing answers at the backend's address
    TimedOut,         // no whole answer within the time-out
    TornAnswer,       // the connection closed or broke before the answer was complete
    MalformedAnswer,  // the answer is not HTTP, not JSON, or not the JSON expected
    BadRequest,       // the game could not make the request of what it was given; nothing was sent
  };

  BackendError(Kind kind, std::string request, std::string code, std::string message, int httpStatus = 0);

  Kind kind() const { return kind_; }
  // "GET /api/v1/title-data", or what the game was doing.
  const std::string& request() const { return request_; }
  // The server's error code, or a client code for transport failures ("timed_out").
  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }
  // The HTTP status of a server error; 0 when there was no answer.
  int httpStatus() const { return httpStatus_; }
  // The backend refused the request itself (400 or 422), or no longer takes it at all (410):
  // sending it again cannot pass.
  bool refusedForGood() const {
    return kind_ == Kind::Server && (httpStatus_ == 400 || httpStatus_ == 410 || httpStatus_ == 422);
  }

  // "POST /api/v1/purchase failed: <message> [insufficient_funds, HTTP 422]"
  std::string Report() const;

 private:
  Kind kind_;
  std::string request_;
  std::string code_;
  std::string message_;
  int httpStatus_;
};

}  // namespace SnapOpen::engine
