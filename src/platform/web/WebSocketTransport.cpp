// The room socket through the browser's WebSocket, on the page's main thread. The
// browser sends no upgrade headers of ours: the login ticket goes as the
// "bearer.<ticket>" subprotocol beside the room protocol. To the page's own host the
// socket goes to the page's origin, so a page served over https gets wss.
#include "platform/rooms/WebSocketTransport.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <cstdlib>
#include <deque>
#include <stdexcept>

namespace SnapOpen::engine {

namespace {

struct Connection {
  EMSCRIPTEN_WEBSOCKET_T socket = 0;
  WebSocketTransport::Handlers handlers;
  std::deque<std::pair<std::string, std::function<void(WebSocketTransport::TimePoint)>>> waiting;  // sent before it opened
  bool open = false;
  bool dead = false;
  long timer = 0;

  void Write(const std::string& text, const std::function<void(WebSocketTransport::TimePoint)>& written) {
    if (written) written(std::chrono::steady_clock::now());
    emscripten_websocket_send_utf8_text(socket, text.c_str());
  }
};

std::string PageUrl(const std::string& url) {
  constexpr std::string_view kScheme = "ws://";
  if (!std::string_view(url).starts_with(kScheme))
    throw std::invalid_argument("the room service address \"" + url + "\" does not start with ws://");
  const std::string rest = url.substr(kScheme.size());
  const auto slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
  if (authority.empty()) throw std::invalid_argument("the room service address \"" + url + "\" has no host");
  if (authority == emscripten_run_script_string("location.host"))
    return emscripten_run_script_string("location.protocol === 'https:' ? 'wss://' : 'ws://'") + authority + path;
  return url;
}

// A subprotocol token may hold no blanks or separators: the ticket is opaque text.
bool IsToken(const std::string& text) {
  return !text.empty() && text.find_first_of(" \t,;\"()<>@:/[]?={}\\") == std::string::npos;
}

}  // namespace

struct WebSocketTransport::Impl {
  // What each of a socket's callbacks is given.
  struct Tag {
    Impl* impl;
    Connection* connection;
  };
  Connection* current = nullptr;

  void Drop() {
    if (!current) return;
    Connection* c = std::exchange(current, nullptr);
    Forget(c);
  }

  static void Forget(Connection* c) {
    c->dead = true;
    if (c->timer) emscripten_clear_timeout(c->timer);
    emscripten_websocket_close(c->socket, 1000, "");
    emscripten_websocket_delete(c->socket);
    delete c;
  }

  // Ends `c` with its closed handler; the handler may open the next connection.
  void Fail(Connection* c, const std::string& cause) {
    auto closed = std::move(c->handlers.closed);
    if (current == c) current = nullptr;
    Forget(c);
    if (closed) closed(cause);
  }
};


WebSocketTransport::WebSocketTransport() : impl_(std::make_shared<Impl>()) {}

WebSocketTransport::~WebSocketTransport() { impl_->Drop(); }

void WebSocketTransport::Open(const std::string& url, std::vector<std::pair<std::string, std::string>> headers,
                              Handlers handlers, std::chrono::milliseconds timeout, std::chrono::seconds) {
  const std::string target = PageUrl(url);
  std::string protocols;
  for (const auto& [name, value] : headers) {
    std::string protocol;
    if (name == "Sec-WebSocket-Protocol") protocol = value;
    if (name == "Authorization" && value.starts_with("Bearer ")) protocol = "bearer." + value.substr(7);
    if (!IsToken(protocol)) continue;
    protocols += (protocols.empty() ? "" : ",") + protocol;
  }
  impl_->Drop();
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = target.c_str();
  attributes.protocols = protocols.empty() ? nullptr : protocols.c_str();
  const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
  if (socket <= 0) throw std::invalid_argument("the room service address \"" + url + "\" is not one the browser takes");
  auto* c = new Connection{socket, std::move(handlers)};
  impl_->current = c;
  // Each callback finds its connection through the impl: a dropped one is no longer current.
  auto* tag = new Impl::Tag{impl_.get(), c};
  static auto live = [](void* data) -> Connection* {
    auto* t = static_cast<Impl::Tag*>(data);
    return t->impl->current == t->connection ? t->connection : nullptr;
  };
  emscripten_websocket_set_onopen_callback(socket, tag, [](int, const EmscriptenWebSocketOpenEvent*, void* data) {
    Connection* c = live(data);
    if (!c) return EM_TRUE;
    if (c->timer) emscripten_clear_timeout(std::exchange(c->timer, 0));
    c->open = true;
    if (c->handlers.opened) c->handlers.opened();
    if (!live(data)) return EM_TRUE;
    for (auto waiting = std::move(c->waiting); const auto& [text, written] : waiting) c->Write(text, written);
    return EM_TRUE;
  });
  emscripten_websocket_set_onmessage_callback(
      socket, tag, [](int, const EmscriptenWebSocketMessageEvent* event, void* data) {
        Connection* c = live(data);
        if (!c || !event->isText) return EM_TRUE;
        const auto received = std::chrono::steady_clock::now();
        // The browser counts the text's closing zero among its bytes.
        std::string text(reinterpret_cast<const char*>(event->data), event->numBytes ? event->numBytes - 1 : 0);
        if (c->handlers.text) c->handlers.text(std::move(text), received);
        return EM_TRUE;
      });
  emscripten_websocket_set_onclose_callback(socket, tag, [](int, const EmscriptenWebSocketCloseEvent*, void* data) {
    auto* t = static_cast<Impl::Tag*>(data);
    Connection* c = live(data);
    if (c) t->impl->Fail(c, c->open ? "closed" : "refused");
    delete t;
    return EM_TRUE;
  });
  c->timer = emscripten_set_timeout(
      [](void* data) {
        auto* t = static_cast<Impl::Tag*>(data);
        Connection* c = live(data);
        if (!c) return;
        c->timer = 0;
        if (!c->open) t->impl->Fail(c, "timeout");
      },
      static_cast<double>(timeout.count()), tag);
}

void WebSocketTransport::Send(std::string text, std::function<void(TimePoint)> written) {
  Connection* c = impl_->current;
  if (!c) return;
  if (c->open)
    c->Write(text, written);
  else
    c->waiting.emplace_back(std::move(text), std::move(written));
}

void WebSocketTransport::Close() { impl_->Drop(); }

}  // namespace SnapOpen::engine
