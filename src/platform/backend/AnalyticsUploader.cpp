/*
 * Moves events from an open queue into keyed batches, sends the front batch and writes both queues
 * to the store. Queue adds to open_, and the frame hook BeforeUpdate decides when to save and when
 * to send. Send forms a batch only when none is left over, so a batch that failed goes out again
 * before newer events. Sent and Failed end the request that Send began and clear inFlight_, which
 * until then keeps the front batch in place. The queues have no lock, so they belong to the main
 * thread.
 */
#include "platform/backend/AnalyticsUploader.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendError.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"

namespace SnapOpen::engine {

namespace {

using nlohmann::json;

// Refusals that the same batch would meet again; anything else is worth a retry.
bool Permanent(const BackendError& error) {
  if (error.kind() == BackendError::Kind::BadRequest) return true;
  const int status = error.httpStatus();
  // BackendClient reports an answered status outside 2xx as Kind::Server, so 422 drops the batch
  // while 503 keeps it. 401, 408 and 429 concern the session, the timing or the load rather than
  // the batch, so they are retried.
  return error.kind() == BackendError::Kind::Server && status >= 400 && status < 500 && status != 401 &&
         status != 408 && status != 429;
}

json EventsJson(const std::vector<AnalyticsEvent>& events) {
  json list = json::array();
  for (const auto& event : events) list.push_back({{"name", event.name}, {"params", event.params}, {"time", event.time}});
  return list;
}

// Reads back what EventsJson wrote, so the field names in the two must match. A missing or
// mistyped field throws a json::exception, which Load catches.
std::vector<AnalyticsEvent> EventsFrom(const json& list) {
  std::vector<AnalyticsEvent> events;
  for (const auto& entry : list)
    events.push_back({entry.at("name").get<std::string>(), entry.at("params"), entry.at("time").get<std::string>()});
  return events;
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(Options options) : options_(std::move(options)) {
  // A batch size of 0 would form empty batches and never drain open_. Both limits are raised
  // before Load, whose Trim already uses the capacity.
  options_.capacity = std::max<std::size_t>(options_.capacity, 1);
  options_.batchSize = std::max<std::size_t>(options_.batchSize, 1);
  Load();
}

AnalyticsUploader::~AnalyticsUploader() {
  if (unsaved_) Save();
}

std::string AnalyticsUploader::UtcNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // strftime has no milliseconds, so they are appended: 1000123 ms after the epoch gives
  // 1970-01-01T00:16:40 and then .123Z.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[40];
  std::snprintf(out, sizeof out, "%s.%03dZ", text, static_cast<int>(ms));
  return out;
}

void AnalyticsUploader::Queue(AnalyticsEvent event) {
  // Stamped here and not when sending, since the event may wait until a later run.
  if (event.time.empty()) event.time = UtcNow();
  open_.push_back(std::move(event));
  Trim();
  unsaved_ = true;
}

std::vector<AnalyticsEvent> AnalyticsUploader::queued() const {
  std::vector<AnalyticsEvent> all;
  for (const Batch& batch : batches_) all.insert(all.end(), batch.events.begin(), batch.events.end());
  all.insert(all.end(), open_.begin(), open_.end());
  return all;
}

std::size_t AnalyticsUploader::pending() const {
  std::size_t count = open_.size();
  for (const Batch& batch : batches_) count += batch.events.size();
  return count;
}

void AnalyticsUploader::Trim() {
  while (pending() > options_.capacity) {
    // A batch goes whole, so that its key never names other events; one in flight stays.
    const std::size_t oldest = inFlight_ ? 1 : 0;
    // With a capacity of 500, a waiting batch of 20 and 481 open events, the whole batch goes and
    // 481 remain. Were that batch in flight, one open event would go instead and 500 remain.
    if (batches_.size() > oldest) {
      dropped_ += batches_[oldest].events.size();
      batches_.erase(batches_.begin() + static_cast<std::ptrdiff_t>(oldest));
    } else {
      open_.pop_front();
      ++dropped_;
    }
  }
}

void AnalyticsUploader::BeforeUpdate(Engine& engine) {
  // A write a frame is too many while events flow: the store catches up once a second.
  if (unsaved_ && options_.clock() - lastSave_ >= std::chrono::seconds(1)) Save();
  if (inFlight_ || (batches_.empty() && open_.empty())) return;
  BackendClient* client = engine.FindService<BackendClient>();
  if (!client || !client->loggedIn()) return;
  const auto now = options_.clock();
  // The interval runs from the start of the last request: at 1000 ms, an answer after 300 ms
  // leaves 700 ms to wait. A default lastSend_ means nothing was sent yet, so the first batch goes
  // at once.
  if (lastSend_ != std::chrono::steady_clock::time_point{} && now - lastSend_ < options_.interval) return;
  lastSend_ = now;
  Send(*client);
}

void AnalyticsUploader::Send(BackendClient& client) {
  if (batches_.empty()) {
    const auto count = static_cast<std::ptrdiff_t>(std::min(options_.batchSize, open_.size()));
    Batch batch{BackendClient::NewIdempotencyKey(),
                {std::make_move_iterator(open_.begin()), std::make_move_iterator(open_.begin() + count)}};
    open_.erase(open_.begin(), open_.begin() + count);
    batches_.push_back(std::move(batch));
    Save();  // the key is kept from the moment the batch is formed
  }
  inFlight_ = true;
  // Answers arrive on the main thread while the engine, and so this service, lives.
  const Batch& batch = batches_.front();
  client.SendEvents(
      batch.events, [this] { Sent(); }, [this](const BackendError& error) { Failed(error); }, batch.idempotencyKey);
}

void AnalyticsUploader::Sent() {
  inFlight_ = false;
  // The front is still the batch that was sent, because Trim skips it while in flight and Send
  // adds one only to an empty queue.
  if (!batches_.empty()) batches_.pop_front();
  unsaved_ = true;
}

void AnalyticsUploader::Failed(const BackendError& error) {
  inFlight_ = false;
  if (batches_.empty()) return;
  if (Permanent(error)) {
    dropped_ += batches_.front().events.size();
    spdlog::warn("{} analytics event(s) refused and dropped: {}", batches_.front().events.size(), error.Report());
    batches_.pop_front();
    unsaved_ = true;
    return;
  }
  spdlog::debug("analytics events kept for later: {}", error.Report());
  Trim();
  unsaved_ = true;
}

void AnalyticsUploader::Load() {
  if (options_.store.empty()) return;
  const auto text = AtomicFile::Read(options_.store);
  if (!text) return;  // nothing left by an earlier run
  try {
    const json stored = json::parse(*text);
    for (const auto& batch : stored.at("batches"))
      batches_.push_back({batch.at("idempotencyKey").get<std::string>(), EventsFrom(batch.at("events"))});
    for (AnalyticsEvent& event : EventsFrom(stored.at("open"))) open_.push_back(std::move(event));
  } catch (const json::exception& e) {
    // Reading may have stopped halfway, so what was already taken over is discarded too. The
    // rename keeps the next Save from overwriting the unreadable file.
    batches_.clear();
    open_.clear();
    std::error_code ignored;
    std::filesystem::rename(options_.store, options_.store.string() + ".bad", ignored);
    spdlog::warn("the analytics events kept in {} cannot be read and are set aside: {}", options_.store.string(),
                 e.what());
    return;
  }
  Trim();
  spdlog::debug("{} analytics event(s) kept from an earlier run", pending());
}

void AnalyticsUploader::Save() {
  // Cleared even without a store, so a queue held in memory does not come back here on the next
  // frame.
  unsaved_ = false;
  lastSave_ = options_.clock();
  if (options_.store.empty()) return;
  json batches = json::array();
  for (const Batch& batch : batches_)
    batches.push_back({{"idempotencyKey", batch.idempotencyKey}, {"events", EventsJson(batch.events)}});
  const std::vector<AnalyticsEvent> open(open_.begin(), open_.end());
  AtomicFile::Write(options_.store, json{{"batches", std::move(batches)}, {"open", EventsJson(open)}}.dump());
}

}  // namespace SnapOpen::engine
