/*
 * Counts requests, latencies, events and refusals in maps that share one mutex, and prints them as
 * a text page. Render holds that mutex while it writes, so the page shows one consistent moment
 * and recording threads wait for it. The session, connection and store figures are not kept here;
 * the caller passes them in.
 */
#include "api/Metrics.h"

#include <sstream>

namespace SnapOpen::server {

void Metrics::Record(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
  Histogram& h = latency_[route];
  // Buckets are cumulative, as the Prometheus format wants: 0.03 s raises the counts for 0.05 and
  // the five larger bounds. Render prints them without summing.
  for (std::size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++h.counts[i];
  // Also counts requests slower than the last bound of 2.5 s, which appear in no bucket but
  // "+Inf".
  ++h.count;
  h.sum += seconds;
}

void Metrics::CountEvent(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = events_.find(name);
  // Names already in the map keep their own counter after the limit is reached. Emplacing "other"
  // again returns the existing entry with its count, so the map holds at most 101 names.
  if (it == events_.end()) it = events_.emplace(events_.size() < kMaxEventNames ? name : "other", 0).first;
  ++it->second;
}

void Metrics::CountRefusal(const std::string& kind) {
  std::lock_guard lock(mutex_);
  ++refusals_[kind];
}

namespace {

// A label value as the text format needs it.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A backslash or quote gets a backslash before it, and a line break becomes the two characters
    // \n, since a raw one would end the sample line.
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::string Metrics::Render(std::int64_t liveSessions, std::size_t openConnections, std::uint64_t storeWrites,
                            std::uint64_t storeFlushes) const {
  std::ostringstream out;
  std::lock_guard lock(mutex_);
  out << "# HELP snapopen_http_requests_total Requests answered, by route and status.\n"
         "# TYPE snapopen_http_requests_total counter\n";
  for (const auto& [key, count] : requests_)
    out << "snapopen_http_requests_total{route=\"" << key.first << "\",status=\"" << key.second << "\"} " << count
        << "\n";
  out << "# HELP snapopen_http_request_duration_seconds Time to answer a request, by route.\n"
         "# TYPE snapopen_http_request_duration_seconds histogram\n";
  for (const auto& [route, h] : latency_) {
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
      out << "snapopen_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\"" << kBuckets[i] << "\"} "
          << h.counts[i] << "\n";
    // The "+Inf" bucket must equal the total count, so both print h.count.
    out << "snapopen_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << h.count << "\n"
        << "snapopen_http_request_duration_seconds_sum{route=\"" << route << "\"} " << h.sum << "\n"
        << "snapopen_http_request_duration_seconds_count{route=\"" << route << "\"} " << h.count << "\n";
  }
  out << "# HELP snapopen_events_total Analytics events stored, by name.\n"
         "# TYPE snapopen_events_total counter\n";
  // Event names come from clients and need escaping; routes and refusal kinds are printed as they
  // are and so must hold no quote, backslash or line break.
  for (const auto& [name, count] : events_) out << "snapopen_events_total{name=\"" << Escaped(name) << "\"} " << count << "\n";
  out << "# HELP snapopen_claim_refusals_total Claims refused and reports paid in part, by kind.\n"
         "# TYPE snapopen_claim_refusals_total counter\n";
  for (const auto& [kind, count] : refusals_) out << "snapopen_claim_refusals_total{kind=\"" << kind << "\"} " << count << "\n";
  out << "# HELP snapopen_live_sessions Session tickets used within the idle time.\n"
         "# TYPE snapopen_live_sessions gauge\n"
         "snapopen_live_sessions "
      << liveSessions << "\n"
      << "# HELP snapopen_open_connections Open HTTP connections.\n"
         "# TYPE snapopen_open_connections gauge\n"
         "snapopen_open_connections "
      << openConnections << "\n"
      << "# HELP snapopen_store_writes_total Write transactions made durable (group commit on SQLite).\n"
         "# TYPE snapopen_store_writes_total counter\n"
         "snapopen_store_writes_total "
      << storeWrites << "\n"
      << "# HELP snapopen_store_flushes_total Commits that made those writes durable.\n"
         "# TYPE snapopen_store_flushes_total counter\n"
         "snapopen_store_flushes_total "
      << storeFlushes << "\n";
  return out.str();
}

}  // namespace SnapOpen::server
