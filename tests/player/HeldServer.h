// A port on 127.0.0.1 that accepts connections and never answers them: a backend that
// has hung. Refuse() turns it into one that is down (every connection, held or new, is
// reset); Release() brings the real server behind it back (every connection, held or
// new, is passed through to it byte for byte, so a request held until then is answered
// late).
#pragma once

#include <cstdint>
#include <memory>

namespace SnapOpen::testing {

class HeldServer {
 public:
  HeldServer();
  ~HeldServer();
  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

  std::uint16_t port() const;
  // Connections accepted so far.
  int connections() const;

  void Refuse();
  void Release(std::uint16_t upstreamPort);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace SnapOpen::testing
