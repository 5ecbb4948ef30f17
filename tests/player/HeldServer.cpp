/*
 * Accepts connections on a loopback port and, depending on the mode, keeps them unanswered, resets
 * them or pumps their bytes to a real server. One thread accepts, and each passed connection gets
 * a pump thread of its own. The mode, the upstream port, the held sockets and the pump list are
 * shared under one mutex, so a switch of mode treats waiting connections just like new ones. All
 * threads also poll a pipe, and one byte written to it at destruction ends them.
 */
#include "player/HeldServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace SnapOpen::testing {

namespace {

// Closes with a reset, as a crashed server's connection ends.
void Reset(int fd) {
  // Lingering switched on with a time of zero makes close send a reset instead of the normal
  // ending.
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
}

// One read's worth from `from` to `to`; false once either side is done.
bool Move(int from, int to) {
  char buffer[16 * 1024];
  const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
  // Zero is the peer's orderly end and a negative value an error; both end the connection.
  if (n <= 0) return false;
  for (ssize_t sent = 0; sent < n;) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error instead of a SIGPIPE that would kill the test process.
    const ssize_t m = ::send(to, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
    if (m <= 0) return false;
    sent += m;
  }
  return true;
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int ConnectTo(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

struct HeldServer::Impl {
  enum class Mode { Hold, Refuse, Pass };

  int listener = -1;
  int stop[2] = {-1, -1};  // written once at the end: every thread's poll wakes and returns
  std::uint16_t port = 0;
  mutable std::mutex mutex;
  Mode mode = Mode::Hold;
  std::uint16_t upstream = 0;
  // Accepted sockets waiting for a switch. They are owned here until Take passes them on or the
  // destructor closes them.
  std::vector<int> held;
  int accepted = 0;
  std::vector<std::thread> pumps;
  std::thread acceptor;

  Impl() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0, so the system picks a free one and getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(stop, O_CLOEXEC) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port = ntohs(address.sin_port);
    acceptor = std::thread([this] { Accept(); });
  }

  ~Impl() {
    [[maybe_unused]] const ssize_t n = ::write(stop[1], "x", 1);
    // The acceptor goes first because it adds to pumps; only after that can the list be walked
    // without the lock. The descriptors are closed last, when no thread polls them any more.
    acceptor.join();
    for (auto& pump : pumps) pump.join();
    for (int fd : held) ::close(fd);
    for (int fd : {listener, stop[0], stop[1]}) ::close(fd);
  }

  // Waits for `fd` (or the stop); false on the stop.
  bool Wait(pollfd* fds, nfds_t count) const {
    for (;;) {
      // The last entry is reserved for the stop pipe, so callers leave it empty and count it. Its
      // byte is not read, so it wakes every thread and not just the first. A stop wins over data
      // that is ready at the same time.
      fds[count - 1] = {stop[0], POLLIN, 0};
      if (::poll(fds, count, -1) >= 0) return fds[count - 1].revents == 0;
      if (errno != EINTR) return false;
    }
  }

  void Accept() {
    pollfd fds[2] = {{listener, POLLIN, 0}, {}};
    while (Wait(fds, 2)) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex);
      ++accepted;
      Take(fd);
    }
  }

  // Under the lock.
  void Take(int fd) {
    switch (mode) {
      case Mode::Hold:
        held.push_back(fd);
        break;
      case Mode::Refuse:
        Reset(fd);
        break;
      case Mode::Pass:
        // The port is copied into the thread, so a later switch does not redirect a connection
        // that is already passed through.
        pumps.emplace_back([this, fd, to = upstream] { Pump(fd, to); });
        break;
    }
  }

  void Pump(int client, std::uint16_t to) {
    const int server = ConnectTo(to);
    // If nothing listens upstream, the client sees a reset, just as in Refuse mode.
    if (server < 0) return Reset(client);
    pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {}};
    while (Wait(fds, 3)) {
      // Any event counts, hang-ups and errors too: Move then fails to read and the loop ends. The
      // end of either side closes both.
      if (fds[0].revents && !Move(client, server)) break;
      if (fds[1].revents && !Move(server, client)) break;
    }
    ::close(client);
    ::close(server);
  }

  void Switch(Mode next, std::uint16_t to) {
    std::lock_guard lock(mutex);
    mode = next;
    upstream = to;
    std::vector<int> waiting;
    // The list is emptied before Take runs, since Take may add to held. The lock spans both steps,
    // so no connection accepted meanwhile can be left behind in the old mode.
    waiting.swap(held);
    for (int fd : waiting) Take(fd);
  }
};

HeldServer::HeldServer() : impl_(std::make_unique<Impl>()) {}
HeldServer::~HeldServer() = default;

std::uint16_t HeldServer::port() const { return impl_->port; }

int HeldServer::connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted;
}

void HeldServer::Refuse() { impl_->Switch(Impl::Mode::Refuse, 0); }
void HeldServer::Release(std::uint16_t upstreamPort) { impl_->Switch(Impl::Mode::Pass, upstreamPort); }

}  // namespace SnapOpen::testing
