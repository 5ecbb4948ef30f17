// HTTP/1.1 to one server over one keep-alive connection, on a worker thread of its
// own. Calls go out one after another in the order they were sent; each attempt has
// a time-out covering connect, send and the whole answer. A call that is safe to
// repeat is sent once more after a torn answer, and any call is sent once more when a
// kept-alive connection turns out to have been closed by the server before it read
// the call. Completions run on the worker thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SnapOpen::engine {

struct HttpCall {
  std::string method;
  std::string target;  // path and query
  std::string body;    // JSON; empty for none
  std::vector<std::pair<std::string, std::string>> headers;
  bool repeatable = true;  // sending it twice does no harm
};

struct HttpAnswer {
  enum class Failure { None, Refused, TimedOut, Torn, BadHttp };
  Failure failure = Failure::None;
  std::string detail;  // what the network layer said, for failures
  int status = 0;
  std::string body;
};

class HttpTransport {
 public:
  HttpTransport(std::string host, std::uint16_t port, std::chrono::milliseconds timeout);
  // Stops the worker; calls not yet answered never complete.
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  void Send(HttpCall call, std::function<void(HttpAnswer)> done);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace SnapOpen::engine
