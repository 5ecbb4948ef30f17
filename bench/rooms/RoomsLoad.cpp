// Load generator for the room service. The server runs in a child process (so its
// memory can be read apart from the clients'); the clients run here on their own
// threads. Workloads:
//   rtt      one client alone in a room, sequential remote calls: round-trip p50/p99
//   joins    32 concurrent joiners: join-or-create, create by name, join by name
//   fanout   ROOMS rooms x 10 clients, each sending RATE calls a second: deliveries/s, p99
//   memory   idle sockets at 2,000 and 10,000, each on a fresh server: memory per connection
//   http     10,000 idle HTTP connections (one request each), twice, on a fresh server:
//            its memory before, with them open and after they have closed
//   clock    two game clients: difference of their synchronised clocks, p50/p99
//   rejoin   1,000 players in rooms of ten lose their sockets at once (a node blip) and,
//            after a 2 s outage, reconnect and rejoin: time back to the room, p50/p99
//
//   rooms_load                       # everything
//   rooms_load --only fanout --rooms 300 --rate 20 --seconds 5
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include <spdlog/spdlog.h>

#include "api/JsonLog.h"
#include "app/ServerApp.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/rooms/RoomClient.h"
#include "server/support/TestHttpClient.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Nanoseconds on the steady clock, whose zero point is arbitrary. The fan-out puts this value into
// each call and subtracts it on arrival, which works because the senders and receivers share one
// process and so one clock.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Takes its own copy, since nth_element reorders the values and puts just the wanted one in its
// sorted place. The index is rounded down: for 5,000 values, p = 0.99 gives 0.99 * 4999 = 4949.01,
// so index 4949. An empty list gives 0, which in the printed results looks like a real zero.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

// The server in a child process, over a temporary SQLite file.
class ServerProcess {
 public:
  // Forks the server and returns once it listens. The port is chosen by the system, so the child
  // sends it back through the pipe, and the parent's blocking read doubles as the wait for
  // start-up.
  ServerProcess(int ioThreads, const std::filesystem::path& folder) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      // SIGTERM is blocked before the server starts, so the threads it makes inherit the mask and
      // the signal stays pending until sigwait takes it. Unblocked, its default action would kill
      // the child before app.Stop could run.
      sigset_t signals;
      sigemptyset(&signals);
      sigaddset(&signals, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &signals, nullptr);
      SnapOpen::server::JsonLog::Setup("warn");
      SnapOpen::server::ServerConfig config;
      config.listen = "127.0.0.1:0";
      config.db = "sqlite:" + (folder / "bench.db").string();
      config.assetsDir = SNAPOPEN_SERVER_ASSETS;
      // All logins and sockets of a run come from the one loopback address, so a limit per address
      // would throttle the load instead of letting it be measured.
      config.api.ratePerAddress = config.api.ratePerTicket = 0;
      config.rooms.ioThreads = ioThreads;
      config.rooms.messagesPerSecond = 0;
      // These ceilings lie above the loads made here, such as 10,000 idle sockets or a fan-out of
      // 300 rooms with 3,000 clients.
      config.rooms.maxConnections = 100000;
      config.rooms.maxRooms = 1000000;
      config.rooms.maxQueuedMessages = 100000;
      SnapOpen::server::ServerApp app;
      const std::uint16_t port = app.Start(config);
      if (write(fds[1], &port, sizeof port) != sizeof port) _exit(1);
      int received = 0;
      sigwait(&signals, &received);
      app.Stop();
      // _exit skips the exit handlers and stdio flushing copied from the parent by fork. A normal
      // exit could print the parent's still buffered result lines a second time.
      _exit(0);
    }
    // The parent must drop its copy of the write end before reading. If the child dies without
    // sending a port, the read then sees end of file and throws; with the copy open it would wait
    // forever.
    close(fds[1]);
    if (read(fds[0], &port_, sizeof port_) != sizeof port_) throw std::runtime_error("the server did not start");
    close(fds[0]);
  }
  // Asks for an orderly stop and waits for the child to end, so no zombie stays behind and the
  // database folder can be removed after the destructor.
  ~ServerProcess() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  std::uint16_t port() const { return port_; }
  // Resident memory in bytes.
  std::size_t Rss() const {
    // The kernel gives this figure in kB after the six characters of the label; stoul skips the
    // blanks and stops before the unit. A line with 2048 kB returns 2048 * 1024 = 2097152. If the
    // line can't be found, the result is 0.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
  }

 private:
  pid_t pid_ = 0;
  std::uint16_t port_ = 0;
};

// Logs in `count` devices and returns their session tickets, where ticket i belongs to device
// prefix + i. Workloads that share a server pass different prefixes so that their players are
// different accounts.
std::vector<std::string> Tickets(std::uint16_t port, int count, const std::string& prefix) {
  std::vector<std::string> tickets(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      SnapOpen::server::TestHttpClient client("127.0.0.1", port);
      // The atomic counter hands each index to one thread, so every thread writes to slots of its
      // own in the presized vector and no lock is needed.
      for (int i; (i = next++) < count;) {
        auto answer = client.Post("/api/v1/login/device",
                                  {{"deviceId", prefix + std::to_string(i)}, {"createAccount", true}});
        tickets[static_cast<std::size_t>(i)] = answer.Json().at("sessionTicket");
      }
    });
  for (auto& t : threads) t.join();
  return tickets;
}

// One room socket: synchronous requests for set-up, then an asynchronous read loop.
class Client : public std::enable_shared_from_this<Client> {
 public:
  // The strand runs this client's handlers one at a time, which is what lets the read loop and the
  // send queue do without a mutex. The client must be owned by a shared_ptr before Start or Send,
  // because both call shared_from_this.
  explicit Client(asio::io_context& io) : ws_(asio::make_strand(io)) {}

  // Connects, upgrades and consumes the greeting, blocking at each step and throwing on failure.
  // Blocking calls don't need the I/O context to be running, so a client can be used this way on
  // any thread, as long as its asynchronous loop has not begun.
  void Open(std::uint16_t port, const std::string& ticket) {
    beast::get_lowest_layer(ws_).connect({asio::ip::make_address("127.0.0.1"), port});
    // Without this the system may hold back a small message until earlier data is acknowledged,
    // and that delay would show up in the latencies.
    beast::get_lowest_layer(ws_).set_option(tcp::no_delay(true));
    // The ticket travels in the upgrade request itself, so the decorator has to be set before the
    // handshake.
    ws_.set_option(websocket::stream_base::decorator(
        [ticket](websocket::request_type& request) { request.set("Authorization", "Bearer " + ticket); }));
    ws_.handshake("127.0.0.1", "/rooms");
    ws_.text(true);
    Read();  // the welcome
  }
  void Write(const std::string& text) { ws_.write(asio::buffer(text)); }
  // The connection dies without a close: what a cut network leaves.
  void Cut() {
    // The error code overload keeps a failed close from throwing; the result is ignored.
    beast::error_code ec;
    beast::get_lowest_layer(ws_).close(ec);
  }
  Json Read() {
    // A read appends to the buffer, so the previous message is dropped first; otherwise the parser
    // would be given two documents in a row.
    buffer_.consume(buffer_.size());
    ws_.read(buffer_);
    return Json::parse(beast::buffers_to_string(buffer_.cdata()));
  }
  // Sends and reads until the answer of this op (or an error).
  Json Request(const Json& message, const std::string& answer) {
    Write(message.dump());
    for (;;) {
      Json reply = Read();
      const std::string op = reply.value("op", "");
      if (op == answer || op == "error") return reply;
    }
  }

  // Set this before Start: the read loop calls it for every message, and calling an empty
  // std::function throws. It runs on the client's I/O thread.
  std::function<void(std::string_view)> onText;
  // Each completed read hands over the text and then starts the next one, so at most one read is
  // pending. The captured pointer keeps the client alive while it waits, and a read error ends the
  // loop without a report. Read and Request must not be used from here on, as they share the
  // buffer.
  void Start() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      // A flat buffer keeps the message in one contiguous piece, so it can be viewed without a
      // copy. The view is valid just until the consume below.
      const auto data = self->buffer_.cdata();
      self->onText(std::string_view(static_cast<const char*>(data.data()), data.size()));
      self->buffer_.consume(self->buffer_.size());
      self->Start();
    });
  }
  // May be called from any thread, because the queue is touched on the strand alone. A size of 1
  // after the push means no write was under way, so one is started; with 2 or more, the running
  // write's handler goes on to the new entry.
  void Send(std::string text) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      self->queue_.push_back(std::move(text));
      if (self->queue_.size() == 1) self->Flush();
    });
  }

 private:
  // Writes the front entry and repeats until the queue is empty, since a WebSocket stream allows
  // one asynchronous write at a time. The entry is erased only on completion because asio::buffer
  // refers to the text without copying it. After a write error it stays in front, so later sends
  // are queued but not written.
  void Flush() {
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->queue_.erase(self->queue_.begin());
      if (!self->queue_.empty()) self->Flush();
    });
  }
  websocket::stream<asio::basic_stream_socket<tcp, asio::strand<asio::io_context::executor_type>>> ws_;
  beast::flat_buffer buffer_;
  std::vector<std::string> queue_;
};

// Client threads, each with an I/O context of its own; clients are dealt out in turn.
struct Pool {
  explicit Pool(int threads) {
    for (int i = 0; i < threads; ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      // The guard keeps run() from returning while a context has nothing to do yet, as is the case
      // before the first Start.
      work.push_back(asio::make_work_guard(*contexts.back()));
    }
    for (auto& context : contexts) runners.emplace_back([io = context.get()] { io->run(); });
  }
  ~Pool() {
    // Releasing the guards would let run() end only after the pending reads finish, and idle
    // sockets may never finish theirs. So the contexts are stopped too, before the joins.
    work.clear();
    for (auto& context : contexts) context->stop();
    for (auto& t : runners) t.join();
  }
  // Not synchronised: clients are dealt out from the thread that set up the pool.
  asio::io_context& Next() { return *contexts[next++ % contexts.size()]; }
  // Declared before the guards and threads so that the contexts are destroyed after them. The
  // pointers keep each context at a fixed address for the thread that runs it.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::thread> runners;
  std::size_t next = 0;
};

// The room sends a call back to its sender too, so a client alone in a room can time the full way
// there and back by waiting for its own call.
void RoundTrip(const ServerProcess& server, int calls) {
  Pool pool(1);
  auto client = std::make_shared<Client>(pool.Next());
  client->Open(server.port(), Tickets(server.port(), 1, "rtt-")[0]);
  client->Request({{"op", "create"}, {"room", "RTT"}}, "joined");
  const std::string call = Json{{"op", "rpc"}, {"view", 1}, {"name", "Ping"}, {"args", {1}}}.dump();
  std::vector<double> micros;
  // The first 200 calls warm up the connection and are not recorded: 5,000 calls make 5,200
  // rounds.
  for (int i = 0; i < calls + 200; ++i) {
    const auto start = Clock::now();
    client->Request(Json::parse(call), "rpc");
    if (i >= 200) micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::printf("rtt       %d sequential calls: p50 %.1f us  p99 %.1f us\n", calls, Percentile(micros, .5),
              Percentile(micros, .99));
}

void Joins(const ServerProcess& server, double seconds) {
  constexpr int kJoiners = 32;
  // Tickets 0 to 31 go to the joiners and 32 to 39 to the eight hosts.
  const auto tickets = Tickets(server.port(), kJoiners + 8, "join-");
  Pool pool(1);
  // Hosts keep rooms for the joins by name.
  std::vector<std::shared_ptr<Client>> hosts;
  for (int h = 0; h < 8; ++h) {
    hosts.push_back(std::make_shared<Client>(pool.Next()));
    hosts.back()->Open(server.port(), tickets[static_cast<std::size_t>(kJoiners + h)]);
    hosts.back()->Request({{"op", "create"}, {"room", "HOST" + std::to_string(h)}, {"maxPlayers", 60}}, "joined");
  }
  struct Kind {
    const char* label;
    std::function<Json(int joiner, int round)> message;
  };
  // Names made of joiner and round, such as C3_17, don't repeat within a run, so a create doesn't
  // meet an existing room. For joins by name, j % 8 sends four of the 32 joiners to each host
  // room.
  const std::vector<Kind> kinds = {
      {"join-or-create", [](int, int) { return Json{{"op", "joinRandom"}}; }},
      {"create by name", [](int j, int r) { return Json{{"op", "create"}, {"room", "C" + std::to_string(j) + "_" + std::to_string(r)}}; }},
      {"join by name", [](int j, int) { return Json{{"op", "join"}, {"room", "HOST" + std::to_string(j % 8)}}; }},
  };
  std::vector<std::shared_ptr<Client>> joiners;
  for (int j = 0; j < kJoiners; ++j) {
    joiners.push_back(std::make_shared<Client>(pool.Next()));
    joiners.back()->Open(server.port(), tickets[static_cast<std::size_t>(j)]);
  }
  for (const Kind& kind : kinds) {
    // For join-or-create the host rooms are full, so a joiner either finds another's room or makes one.
    std::vector<std::vector<double>> latency(kJoiners);
    std::atomic<long> done{0};
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int j = 0; j < kJoiners; ++j)
      threads.emplace_back([&, j] {
        Client& c = *joiners[static_cast<std::size_t>(j)];
        // Each joiner blocks on its own socket, so 32 threads keep up to 32 requests open at the
        // server. The deadline is checked between rounds, and a round already begun is completed.
        for (int round = 0; Clock::now() < until; ++round) {
          const auto start = Clock::now();
          Json answer = c.Request(kind.message(j, round), "joined");
          // No room to join at random: the joiner creates one, and the time of both requests
          // counts as one join.
          if (answer["op"] == "error" && std::string(kind.label) == "join-or-create")
            answer = c.Request({{"op", "create"}, {"room", "R" + std::to_string(j) + "_" + std::to_string(round)}}, "joined");
          // The latency is stored even when the final answer is an error, while the count behind
          // joins/s takes successes alone. Leaving is outside the latency but inside the run, so
          // it lowers the joins per second.
          latency[static_cast<std::size_t>(j)].push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - start).count());
          if (answer["op"] == "joined") {
            ++done;
            c.Request({{"op", "leave"}}, "left");
          }
        }
      });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latency) all.insert(all.end(), l.begin(), l.end());
    std::printf("joins     %-15s %d joiners: %.0f joins/s  p50 %.3f ms  p99 %.3f ms\n", kind.label, kJoiners,
                static_cast<double>(done) / seconds, Percentile(all, .5), Percentile(all, .99));
  }
}

// Every call carries its send time and the room passes it to all ten members, sender included, so
// each receiver can work out the latency by itself. Setup is blocking and complete before the read
// loops start; then the senders run through a warm-up and the measured span.
void FanOut(const ServerProcess& server, int rooms, int rate, double seconds, int clientThreads) {
  constexpr int kPerRoom = 10;
  const int count = rooms * kPerRoom;
  const auto tickets = Tickets(server.port(), count, "fan-" + std::to_string(rooms) + "-");
  Pool pool(clientThreads);
  std::vector<std::shared_ptr<Client>> clients;
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_shared<Client>(pool.Next()));
    clients.back()->Open(server.port(), tickets[static_cast<std::size_t>(i)]);
    // Ten consecutive clients share a room: 0 to 9 are in FAN0, 10 to 19 in FAN1. The first of
    // each ten creates it, and as they are set up in order the room exists before the others join.
    const std::string room = "FAN" + std::to_string(i / kPerRoom);
    if (i % kPerRoom == 0) clients.back()->Request({{"op", "create"}, {"room", room}}, "joined");
    else clients.back()->Request({{"op", "join"}, {"room", room}}, "joined");
  }
  std::atomic<bool> measuring{false};
  std::atomic<long> delivered{0};
  std::atomic<long> sent{0};
  std::vector<std::vector<float>> latency(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    clients[static_cast<std::size_t>(i)]->onText = [&, i](std::string_view text) {
      // The number begins 8 characters on, the length of the searched text, and strtoll stops at
      // the closing bracket. Messages without arguments, and those arriving outside the measured
      // span, are ignored.
      const auto at = text.find("\"args\":[");
      if (at == std::string_view::npos || !measuring) return;
      const std::int64_t sent = std::strtoll(text.data() + at + 8, nullptr, 10);
      delivered.fetch_add(1, std::memory_order_relaxed);
      latency[static_cast<std::size_t>(i)].push_back(static_cast<float>((NowNs() - sent) / 1000.0));
    };
  for (auto& c : clients) c->Start();
  // Senders pace every client at `rate` calls a second, spread over the second.
  const auto start = Clock::now();
  const auto warmup = std::chrono::milliseconds(500);
  const auto until = start + warmup + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> senders;
  constexpr int kSenders = 2;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([&, s] {
      const auto period = std::chrono::duration<double>(1.0 / rate);
      std::vector<Clock::time_point> due;
      // Sender 0 takes the even clients and sender 1 the odd ones. First calls are staggered over
      // one period: with 1,000 clients at 20 calls a second the period is 50 ms, and client 500
      // starts at 25 ms.
      for (int i = s; i < count; i += kSenders)
        due.push_back(start + std::chrono::duration_cast<Clock::duration>(period * (static_cast<double>(i) / count)));
      while (Clock::now() < until) {
        const auto now = Clock::now();
        for (std::size_t k = 0; k < due.size(); ++k) {
          if (due[k] > now) continue;
          // Undoes the dealing above: for sender 1, entry 3 is client 1 + 3 * 2 = 7.
          const int i = s + static_cast<int>(k) * kSenders;
          clients[static_cast<std::size_t>(i)]->Send(R"({"op":"rpc","view":1,"name":"F","args":[)" +
                                                     std::to_string(NowNs()) + "]}");
          // Counts on from the planned time, not from now, so a late pass is caught up and the
          // average rate holds.
          due[k] += std::chrono::duration_cast<Clock::duration>(period);
          if (measuring) sent.fetch_add(1, std::memory_order_relaxed);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  std::this_thread::sleep_until(start + warmup);
  measuring = true;
  const auto measuredFrom = Clock::now();
  for (auto& t : senders) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - measuredFrom).count();
  measuring = false;
  // Lets callbacks that passed the check before the flag fell finish, since the latency lists are
  // read next without a lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<double> all;
  for (auto& l : latency) all.insert(all.end(), l.begin(), l.end());
  // Offered is the number of deliveries if nothing falls behind: 100 rooms make 1,000 clients,
  // times 20 calls, times 10 receivers, or 200,000 a second.
  std::printf("fanout    %d rooms x %d clients x %d calls/s: %.0f deliveries/s (offered %d, calls sent %.0f/s)  "
              "p50 %.2f ms  p99 %.2f ms\n",
              rooms, kPerRoom, rate, static_cast<double>(delivered) / elapsed, count * rate * kPerRoom,
              static_cast<double>(sent) / elapsed,
              Percentile(all, .5) / 1000, Percentile(all, .99) / 1000);
}

// The logins come before the first reading, so what they leave in the server's memory is not
// charged to the sockets. The clients stay in the vector until the second reading, which keeps
// every connection open.
void Memory(const ServerProcess& server, int connections) {
  const auto tickets = Tickets(server.port(), connections, "idle-" + std::to_string(connections) + "-");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::size_t before = server.Rss();
  Pool pool(1);
  std::vector<std::shared_ptr<Client>> clients;
  for (int i = 0; i < connections; ++i) {
    clients.push_back(std::make_shared<Client>(pool.Next()));
    clients.back()->Open(server.port(), tickets[static_cast<std::size_t>(i)]);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::size_t after = server.Rss();
  // Both readings become doubles before the subtraction, because an unsigned difference would wrap
  // if memory had shrunk. Growth of 40 MB over 2,000 sockets prints as 20.48 KB each.
  std::printf("memory    %d idle sockets: %.2f KB each (server RSS %.1f -> %.1f MB)\n", connections,
              (static_cast<double>(after) - static_cast<double>(before)) / connections / 1024, before / 1048576.0,
              after / 1048576.0);
}

// HTTP/1.1 connections persist by default, so each socket stays open after its single request.
// Comparing the second round with the first shows whether memory kept after closing is used again
// or grows further.
void IdleHttp(const ServerProcess& server, int connections, int rounds) {
  namespace asio = boost::asio;
  asio::io_context io;
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.port());
  std::printf("http      %d idle connections: server RSS %.1f MB before\n", connections, server.Rss() / 1048576.0);
  for (int round = 1; round <= rounds; ++round) {
    std::vector<asio::ip::tcp::socket> sockets;
    static constexpr std::string_view kRequest = "GET /healthz HTTP/1.1\r\nHost: bench\r\n\r\n";
    for (int i = 0; i < connections; ++i) {
      sockets.emplace_back(io).connect(endpoint);
      asio::write(sockets.back(), asio::buffer(kRequest.data(), kRequest.size()));
    }
    std::array<char, 1024> answer{};
    // Waiting for the start of each answer makes sure the server has handled every connection
    // before its memory is read. The content is not checked.
    for (auto& socket : sockets) socket.read_some(asio::buffer(answer));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::size_t open = server.Rss();
    sockets.clear();
    // Gives the server time to notice the closed sockets and release what they held.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::printf("http      round %d: %.1f MB with them open, %.1f MB after they closed\n", round, open / 1048576.0,
                server.Rss() / 1048576.0);
  }
}

// Runs two room clients side by side without a game loop: about every 5 ms their queues are
// drained and BeforeUpdate is called by hand. Both clocks are read one right after the other, so
// that small gap is part of the difference.
void ClockError(const ServerProcess& server, double seconds) {
  SnapOpen::engine::Engine engine;
  const auto tickets = Tickets(server.port(), 2, "clock-");
  SnapOpen::engine::MainThreadQueue queues[2];
  std::vector<std::unique_ptr<SnapOpen::engine::RoomClient>> clients;
  for (int i = 0; i < 2; ++i) {
    SnapOpen::engine::RoomClientSettings settings{"ws://127.0.0.1:" + std::to_string(server.port()) + "/rooms"};
    clients.push_back(std::make_unique<SnapOpen::engine::RoomClient>(settings, queues[i]));
    clients.back()->ticket = [t = tickets[static_cast<std::size_t>(i)]] { return t; };
    clients.back()->Connect();
  }
  std::vector<double> errors;
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::duration<double>(seconds + 1)) {
    for (int i = 0; i < 2; ++i) {
      queues[i].Drain();
      clients[static_cast<std::size_t>(i)]->BeforeUpdate(engine);
    }
    // The first second is left for the clocks to settle, which is why the loop runs one second
    // longer than asked. Both clients must also have a round trip measured before a reading
    // counts.
    if (Clock::now() - start > std::chrono::seconds(1) && clients[0]->RoundTrip() && clients[1]->RoundTrip())
      errors.push_back(std::abs(clients[0]->ServerTime() - clients[1]->ServerTime()) * 1e6);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::printf("clock     two clients, %zu readings: difference p50 %.1f us  p99 %.1f us\n", errors.size(),
              Percentile(errors, .5), Percentile(errors, .99));
}

// Seats all players, cuts every socket, waits out the outage and brings everyone back on new
// sockets. Nothing runs the I/O context, as only the blocking calls of Client are used.
void Rejoin(const ServerProcess& server, int players, double outage) {
  const auto tickets = Tickets(server.port(), players, "rejoin-");
  asio::io_context io;
  struct Seat {
    std::shared_ptr<Client> socket;
    std::string room;
    int actor = 0;
  };
  std::vector<Seat> seats(static_cast<std::size_t>(players));
  constexpr int kThreads = 50;
  // Spreads the seats over 50 threads through a shared counter and returns when all are done. Each
  // index goes to one thread, so the callback may write to its own seat and result without a lock.
  auto inParallel = [&](const std::function<void(std::size_t)>& each) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        for (std::size_t i; (i = next++) < seats.size();) each(i);
      });
    for (auto& t : threads) t.join();
  };
  inParallel([&](std::size_t i) {
    seats[i].socket = std::make_shared<Client>(io);
    seats[i].socket->Open(server.port(), tickets[i]);
    const Json joined = seats[i].socket->Request({{"op", "joinOrCreate"}, {"maxPlayers", 10}}, "joined");
    seats[i].room = joined.at("room").at("name");
    seats[i].actor = joined.at("actor");
  });
  for (auto& seat : seats) seat.socket->Cut();
  std::this_thread::sleep_for(std::chrono::duration<double>(outage));
  std::vector<double> millis(seats.size());
  std::atomic<int> sameActor{0};
  const auto back = Clock::now();
  inParallel([&](std::size_t i) {
    // A player's time starts when a thread takes up the seat, so waiting for one of the 50 threads
    // is not in the percentiles. The overall time does include it.
    const auto start = Clock::now();
    auto socket = std::make_shared<Client>(io);
    socket->Open(server.port(), tickets[i]);
    const Json joined = socket->Request({{"op", "join"}, {"room", seats[i].room}, {"rejoin", true}}, "joined");
    millis[i] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A place counts as kept only if the server both reports a rejoin and gives back the same
    // actor number.
    if (joined.value("actor", 0) == seats[i].actor && joined.value("rejoined", false)) ++sameActor;
    // Storing the new socket keeps the player connected while the others are still coming back.
    seats[i].socket = socket;
  });
  const double all = std::chrono::duration<double>(Clock::now() - back).count();
  std::printf("rejoin    %d players after a %.1f s cut: all back in %.2f s; each p50 %.1f ms  p99 %.1f ms; "
              "%d kept their place\n",
              players, outage, all, Percentile(millis, .5), Percentile(millis, .99), sameActor.load());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"rooms_load: load on the room service"};
  std::string only;
  int serverThreads = 0;
  int clientThreads = 6;
  int rooms = 100;
  int rate = 20;
  double seconds = 5;
  app.add_option("--only", only, "rtt, joins, fanout, memory, http, clock or rejoin");
  app.add_option("--server-threads", serverThreads, "the room service's I/O threads (0: its default, one per core)");
  app.add_option("--client-threads", clientThreads, "the fan-out clients' threads");
  app.add_option("--rooms", rooms, "rooms of the fan-out (default: 100, then 300)");
  app.add_option("--rate", rate, "calls a second per fan-out client");
  app.add_option("--seconds", seconds, "length of each timed run");
  CLI11_PARSE(app, argc, argv);

  // Each connection needs a file descriptor here and another in the server, so the soft limit is
  // raised to the hard one. This has to come before the first ServerProcess, as the child inherits
  // the limit at the fork.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  spdlog::set_level(spdlog::level::warn);
  const auto folder = std::filesystem::temp_directory_path() / ("rooms-load-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const bool all = only.empty();
  {
    // The block ends this server's life before the memory and HTTP runs start their own and before
    // the folder is deleted.
    ServerProcess server(serverThreads, folder);
    if (all || only == "rtt") RoundTrip(server, 5000);
    // Each of the three kinds of join runs for this long, so the default of 5 seconds gives 3 *
    // 2.5 = 7.5 seconds in all.
    if (all || only == "joins") Joins(server, seconds / 2);
    if (all || only == "fanout") {
      FanOut(server, rooms, rate, seconds, clientThreads);
      if (all) FanOut(server, 300, rate, seconds, clientThreads);
    }
    if (all || only == "clock") ClockError(server, seconds);
    if (all || only == "rejoin") Rejoin(server, 1000, 2.0);
  }
  if (all || only == "memory")
    for (int connections : {2000, 10000}) {
      // A server of its own each time: on a heap the other runs grew, new sockets would
      // fit in memory already counted.
      const auto own = folder / ("memory-" + std::to_string(connections));
      std::filesystem::create_directories(own);
      ServerProcess server(serverThreads, own);
      Memory(server, connections);
    }
  if (all || only == "http") {
    const auto own = folder / "http";
    std::filesystem::create_directories(own);
    ServerProcess server(serverThreads, own);
    IdleHttp(server, 10000, 2);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
