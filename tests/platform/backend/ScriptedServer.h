// An HTTP server on 127.0.0.1 that misbehaves on cue: each request it reads takes the
// next step of a script (answer these bytes, break off mid-answer, close, never
// answer, or pass the request on to a real server and answer with, or lose, what it
// says). It records every request it read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>  // before asio in the .cpp: its awaitable needs std::exchange
#include <vector>

namespace SnapOpen::engine::testing {

class ScriptedServer {
 public:
  enum class Action {
    Answer,      // write `raw` and keep the connection
    Torn,        // write `raw` (a part of an answer), then close
    Close,       // close without a word
    Hang,        // keep the connection and never answer
    Forward,     // pass the request to the real server and its answer back
    LoseAnswer,  // pass the request to the real server, then close instead of answering
  };
  struct Step {
    Action action;
    std::string raw;
  };
  struct Received {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
  };

  // `upstreamPort`: the real server for Forward and LoseAnswer. Past the script's end
  // every request is forwarded (or answered 500 without an upstream).
  explicit ScriptedServer(std::vector<Step> script, std::uint16_t upstreamPort = 0);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const;
  std::vector<Received> received() const;
  int connections() const;

  // A whole HTTP/1.1 answer with a Content-Length.
  static std::string Raw(int status, const std::string& body, const std::string& reason = "OK");
  static Step Answer(int status, const std::string& body) { return {Action::Answer, Raw(status, body)}; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace SnapOpen::engine::testing
