// A TCP relay on 127.0.0.1 between the game and the in-process server, to cut the
// connection as a real network does: silently (bytes stop flowing both ways, nothing is
// closed), by closing it, or by refusing every new one for a while (an outage).
#pragma once

#include <boost/asio.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace SnapOpen::testing {

class CutProxy {
 public:
  explicit CutProxy(std::uint16_t target)
      : target_(target), acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    Accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~CutProxy() {
    boost::asio::post(io_, [this] {
      acceptor_.close();
      CloseLinks();
    });
    io_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  // Bytes stop flowing on the connections open now; they stay open.
  void Silence() {
    std::lock_guard lock(mutex_);
    for (auto& link : links_) link->silent = true;
  }
  // Every open connection is closed.
  void CloseAll() {
    boost::asio::post(io_, [this] { CloseLinks(); });
  }
  // While down, a new connection is closed as soon as it is made.
  void SetDown(bool down) { down_ = down; }

 private:
  using Socket = boost::asio::ip::tcp::socket;
  struct Link {
    explicit Link(boost::asio::io_context& io) : client(io), server(io) {}
    Socket client, server;
    std::atomic<bool> silent{false};
  };

  void Accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, Socket socket) {
      if (ec) return;
      auto link = std::make_shared<Link>(io_);
      link->client = std::move(socket);
      if (down_) {
        link->client.close();
      } else {
        link->server.connect({boost::asio::ip::make_address("127.0.0.1"), target_}, ec);
        if (ec) {
          link->client.close();
        } else {
          {
            std::lock_guard lock(mutex_);
            links_.push_back(link);
          }
          Pump(link, link->client, link->server);
          Pump(link, link->server, link->client);
        }
      }
      Accept();
    });
  }
  // Relays from one side to the other until either closes; a silent link reads on and
  // drops what it reads, so neither side sees its bytes nor an end.
  void Pump(const std::shared_ptr<Link>& link, Socket& from, Socket& to) {
    auto buffer = std::make_shared<std::vector<char>>(16384);
    from.async_read_some(boost::asio::buffer(*buffer), [this, link, &from, &to, buffer](auto ec, std::size_t n) {
      if (ec) {
        if (!link->silent) Close(*link);
        return;
      }
      if (link->silent) return Pump(link, from, to);
      boost::asio::async_write(to, boost::asio::buffer(buffer->data(), n), [this, link, &from, &to](auto wec, auto) {
        if (wec) return Close(*link);
        Pump(link, from, to);
      });
    });
  }
  static void Close(Link& link) {
    boost::system::error_code ignored;
    link.client.close(ignored);
    link.server.close(ignored);
  }
  void CloseLinks() {
    std::lock_guard lock(mutex_);
    for (auto& link : links_) Close(*link);
    links_.clear();
  }

  std::uint16_t target_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> down_{false};
  std::mutex mutex_;
  std::vector<std::shared_ptr<Link>> links_;
  std::thread thread_;
};

}  // namespace SnapOpen::testing
