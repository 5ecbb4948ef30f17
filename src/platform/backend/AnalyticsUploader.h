// Carries analytics events to the backend without the game ever waiting: events are
// queued on the main thread and sent in small batches, at most one request in flight
// and one request per interval while events flow. While the backend cannot be reached
// they wait in memory, at most `capacity` of them (the oldest go first), and are sent
// once it answers again. A batch the server refuses as malformed is dropped, since
// sending it again would be refused again.
//
// Held as an engine service after the BackendClient: `engine.AddService<AnalyticsUploader>()`.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "platform/backend/BackendRecords.h"
#include "platform/core/EngineService.h"

namespace SnapOpen::engine {

class BackendClient;
class BackendError;

class AnalyticsUploader : public EngineService {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Options {
    std::size_t capacity = 500;
    std::size_t batchSize = 20;
    std::chrono::milliseconds interval{1000};
    Clock clock = std::chrono::steady_clock::now;
  };

  AnalyticsUploader() : AnalyticsUploader(Options{}) {}
  explicit AnalyticsUploader(Options options);

  // Stamps the event with the current UTC time when it has none.
  void Queue(AnalyticsEvent event);
  void BeforeUpdate(Engine& engine) override;

  // Waiting to be sent, oldest first, not counting a batch in flight.
  const std::deque<AnalyticsEvent>& queued() const { return queue_; }
  std::size_t pending() const { return queue_.size(); }
  bool sending() const { return inFlight_; }
  std::size_t dropped() const { return dropped_; }

  // "2026-12-24T21:55:36.123Z"
  static std::string UtcNow();

 private:
  void Send(BackendClient& client);
  void Failed(std::vector<AnalyticsEvent> batch, const BackendError& error);
  void Trim();

  Options options_;
  std::deque<AnalyticsEvent> queue_;
  bool inFlight_ = false;
  std::chrono::steady_clock::time_point lastSend_{};
  std::size_t dropped_ = 0;
};

}  // namespace SnapOpen::engine
