/*
 * Holds analytics events in a bounded queue and sends them in batches, one at a time, from
 * BeforeUpdate once a client is logged in and the interval has passed. A batch leaves the queue
 * while it is under way; success forgets it, and failure either drops it or puts it back at the
 * front. `inFlight_` ties these steps together and is cleared by both answers.
 */
#include "platform/backend/AnalyticsUploader.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <ctime>

#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"
#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace {

// Refusals that the same batch would meet again; anything else is worth a retry.
bool Permanent(const BackendError& error) {
  // Among 4xx server answers, 401, 408 and 429 can pass later and are retried; a 404 drops the
  // batch, a 503 keeps it.
  if (error.kind() == BackendError::Kind::BadRequest) return true;
  const int status = error.httpStatus();
  return error.kind() == BackendError::Kind::Server && status >= 400 && status < 500 && status != 401 &&
         status != 408 && status != 429;
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(Options options) : options_(std::move(options)) {
  // A capacity of 0 would discard each event as it is queued, and a batch size of 0 would send
  // empty batches without end.
  options_.capacity = std::max<std::size_t>(options_.capacity, 1);
  options_.batchSize = std::max<std::size_t>(options_.batchSize, 1);
}

std::string AnalyticsUploader::UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[40];
  // Milliseconds are padded to three digits, so 7 ms reads ".007Z".
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(ms));
  return out;
}

void AnalyticsUploader::Queue(AnalyticsEvent event) {
  // Stamped on queueing, so waiting for a login or a retry does not shift the event's time.
  if (event.time.empty()) event.time = UtcNow();
  queue_.push_back(std::move(event));
  Trim();
}

void AnalyticsUploader::Trim() {
  while (queue_.size() > options_.capacity) {
    queue_.pop_front();
    ++dropped_;
  }
}

void AnalyticsUploader::BeforeUpdate(Engine& engine) {
  if (inFlight_ || queue_.empty()) return;
  BackendClient* client = engine.FindService<BackendClient>();
  if (!client || !client->loggedIn()) return;
  const auto now = options_.clock();
  // A `lastSend_` still at its default means nothing was sent yet, so the first batch need not
  // wait. The interval runs from the start of a send and so also spaces out retries.
  if (lastSend_ != std::chrono::steady_clock::time_point{} && now - lastSend_ < options_.interval) return;
  lastSend_ = now;
  Send(*client);
}

void AnalyticsUploader::Send(BackendClient& client) {
  const auto count = std::min(options_.batchSize, queue_.size());
  std::vector<AnalyticsEvent> batch(std::make_move_iterator(queue_.begin()),
                                    std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(count)));
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
  // Set before the call, so an answer given during SendEvents is not overwritten afterwards.
  inFlight_ = true;
  // Answers arrive on the main thread while the engine, and so this service, lives.
  auto shared = std::make_shared<std::vector<AnalyticsEvent>>(batch);
  client.SendEvents(
      batch, [this] { inFlight_ = false; },
      [this, shared](const BackendError& error) { Failed(std::move(*shared), error); });
}

void AnalyticsUploader::Failed(std::vector<AnalyticsEvent> batch, const BackendError& error) {
  inFlight_ = false;
  if (Permanent(error)) {
    dropped_ += batch.size();
    spdlog::warn("{} analytics event(s) refused and dropped: {}", batch.size(), error.Report());
    return;
  }
  spdlog::debug("analytics events kept for later: {}", error.Report());
  // Back at the front to keep the oldest first, which also makes these the first that Trim drops:
  // 20 returned to 90 waiting with a capacity of 100 loses the 10 oldest of the 20.
  queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  Trim();
}

}  // namespace SnapOpen::engine
