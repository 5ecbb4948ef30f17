// HTTP through the browser's fetch. Calls still go out one after another, in order; the
// completions run on the page's main thread, between frames. To the page's own host the
// call goes to the page's origin, so a page served over https calls over https.
#include "platform/backend/HttpTransport.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <spdlog/spdlog.h>

namespace SnapOpen::engine {

namespace {

struct Pending {
  HttpCall call;
  std::function<void(HttpAnswer)> done;
};

bool IsPageHost(const std::string& hostAndPort) {
  return hostAndPort == emscripten_run_script_string("location.host");
}

struct State {
  std::string origin;  // "" for the page's own
  std::chrono::milliseconds timeout;
  std::deque<Pending> queue;
  bool sending = false;
  bool stopped = false;
  // Kept for the call in flight: fetch reads them until it completes.
  std::string method;
  std::string body;
  std::vector<std::string> headerText;
  std::vector<const char*> headerList;
  double startedMs = 0;

  void Next(std::shared_ptr<State> self);
  static void Completed(emscripten_fetch_t* fetch);
};

struct InFlight {
  std::shared_ptr<State> state;
};

}  // namespace

// The state is shared with the call in flight, which may complete after the transport is gone.
struct HttpTransport::Impl {
  std::shared_ptr<State> state = std::make_shared<State>();
};

void State::Next(std::shared_ptr<State> self) {
  if (sending || queue.empty() || stopped) return;
  sending = true;
  const HttpCall& call = queue.front().call;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, call.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(timeout.count());
  headerText.clear();
  headerText.push_back("Accept");
  headerText.push_back("application/json");
  if (!call.body.empty()) {
    headerText.push_back("Content-Type");
    headerText.push_back("application/json");
  }
  for (const auto& [name, value] : call.headers) {
    headerText.push_back(name);
    headerText.push_back(value);
  }
  headerList.clear();
  for (const std::string& text : headerText) headerList.push_back(text.c_str());
  headerList.push_back(nullptr);
  attr.requestHeaders = headerList.data();
  body = call.body;
  if (!body.empty()) {
    attr.requestData = body.data();
    attr.requestDataSize = body.size();
  }
  attr.onsuccess = &State::Completed;
  attr.onerror = &State::Completed;
  attr.userData = new InFlight{std::move(self)};
  startedMs = emscripten_get_now();
  const std::string url = origin + call.target;
  emscripten_fetch(&attr, url.c_str());
}

void State::Completed(emscripten_fetch_t* fetch) {
  std::unique_ptr<InFlight> flight(static_cast<InFlight*>(fetch->userData));
  State& impl = *flight->state;
  HttpAnswer answer;
  answer.status = fetch->status;
  if (fetch->status == 0) {
    // The browser says no more than that it failed: a time-out shows only in the time taken.
    const bool late = emscripten_get_now() - impl.startedMs >= static_cast<double>(impl.timeout.count());
    answer.failure = late ? HttpAnswer::Failure::TimedOut : HttpAnswer::Failure::Refused;
    answer.detail = late ? "no whole answer in time" : "the server could not be reached";
  } else if (fetch->data && fetch->numBytes > 0) {
    answer.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  }
  emscripten_fetch_close(fetch);
  impl.sending = false;
  if (impl.stopped || impl.queue.empty()) return;
  Pending done = std::move(impl.queue.front());
  impl.queue.pop_front();
  try {
    done.done(std::move(answer));
  } catch (const std::exception& e) {
    spdlog::error("backend: handling the answer to {} {} failed: {}", done.call.method, done.call.target, e.what());
  }
  impl.Next(flight->state);
}

HttpTransport::HttpTransport(std::string host, std::uint16_t port, std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
  const std::string authority = (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                                (port == 80 ? "" : ":" + std::to_string(port));
  impl_->state->origin = IsPageHost(authority) ? "" : "http://" + authority;
  impl_->state->timeout = timeout;
}

HttpTransport::~HttpTransport() { impl_->state->stopped = true; }

void HttpTransport::Send(HttpCall call, std::function<void(HttpAnswer)> done) {
  impl_->state->queue.push_back(Pending{std::move(call), std::move(done)});
  impl_->state->Next(impl_->state);
}

}  // namespace SnapOpen::engine
