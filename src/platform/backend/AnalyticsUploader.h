// Carries analytics events to the backend without the game ever waiting: events are
// queued on the main thread and sent in small batches, at most one request in flight
// and one request per interval while events flow. A batch gets its idempotency key when
// it is formed and keeps it, and its events, through every retry, so a batch the server
// has stored is never stored again. While the backend cannot be reached the events wait,
// at most `capacity` of them (the oldest go first, a formed batch as a whole), and are
// sent once it answers again. With a `store` file they also wait there, written at every
// change (at most once a second, and when the game quits; a batch's key as soon as it is
// formed), so events still queued when the game quits are sent by the next run. A batch
// the server refuses as malformed is dropped, since sending it again would be refused
// again.
//
// Held as an engine service after the BackendClient (if any):
// `engine.AddService<AnalyticsUploader>(options)`.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
    std::filesystem::path store;  // the queue between runs; empty keeps it in memory only
  };

  struct Batch {
    std::string idempotencyKey;
    std::vector<AnalyticsEvent> events;
  };

  static constexpr const char* kStoreFileName = "analytics-queue.json";

  AnalyticsUploader() : AnalyticsUploader(Options{}) {}
  // Reads what an earlier run left in `store`; a file that cannot be read is set aside.
  explicit AnalyticsUploader(Options options);
  ~AnalyticsUploader() override;

  // Stamps the event with the current UTC time when it has none.
  void Queue(AnalyticsEvent event);
  void BeforeUpdate(Engine& engine) override;

  // Every event waiting, oldest first, a batch in flight included.
  std::vector<AnalyticsEvent> queued() const;
  // The batches formed so far, oldest (or in flight) first.
  const std::deque<Batch>& batches() const { return batches_; }
  std::size_t pending() const;
  bool sending() const { return inFlight_; }
  std::size_t dropped() const { return dropped_; }

  // "2026-12-24T21:55:36.123Z"
  static std::string UtcNow();

 private:
  void Send(BackendClient& client);
  void Sent();
  void Failed(const BackendError& error);
  void Trim();
  void Load();
  void Save();

  Options options_;
  std::deque<Batch> batches_;        // formed, each with its key; the front one may be in flight
  std::deque<AnalyticsEvent> open_;  // not in a batch yet
  bool inFlight_ = false;
  std::chrono::steady_clock::time_point lastSend_{};
  std::size_t dropped_ = 0;
  bool unsaved_ = false;  // the store lags behind; written within a second
  std::chrono::steady_clock::time_point lastSave_{};
};

}  // namespace SnapOpen::engine
