// Where the game backend is and how long the game waits for it. The address comes
// from --backend, else the SNAPOPEN_BACKEND environment variable, else the local
// server that scripts/play starts on loopback.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace SnapOpen::engine {

struct BackendSettings {
  static constexpr std::string_view kDefaultUrl = "http://127.0.0.1:7350";

  std::string url = std::string(kDefaultUrl);
  // For one attempt of one request: connecting, sending and the whole answer.
  std::chrono::milliseconds timeout{10000};

  // `commandLineUrl` is the --backend value ("" when not given).
  static BackendSettings FromCommandLine(std::string_view commandLineUrl);

  // The parts of `url`: "http://host[:port][/base]".
  struct Address {
    std::string host;
    std::uint16_t port = 80;
    std::string basePath;  // "" or "/base", never ending in '/'
  };
  // Throws std::invalid_argument with a message naming the problem.
  Address ParseUrl() const;
};

}  // namespace SnapOpen::engine
