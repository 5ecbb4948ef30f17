// Events with listeners that can be removed by the key they were added with.
//
// A listener that is a member function is keyed by its object and method, so
// `onEnd.RemoveListener(this, &Tutorial::StartTutorial)` removes exactly what
// `AddListener(this, &Tutorial::StartTutorial)` added. A lambda listener is keyed by
// the id AddListener returns. Adding or removing listeners while the event is being
// raised is safe: a listener removed mid-raise is not called later in that raise, a
// listener added mid-raise is called from the next raise on. Listeners on an object
// with a lifetime token (every Component, every Node) are dropped once it dies.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace SnapOpen::engine {

struct ListenerKey {
  const void* object = nullptr;
  std::array<unsigned char, 16> method{};
  std::uint64_t id = 0;
  bool operator==(const ListenerKey&) const = default;
};

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerKey AddListener(Listener fn) {
    ListenerKey key;
    key.id = ++nextId_;
    Add(key, std::move(fn), {});
    return key;
  }

  template <class T>
  void AddListener(T* object, void (T::*method)(Args...)) {
    std::weak_ptr<int> token;
    bool tracked = false;
    if constexpr (requires { object->lifetimeToken(); }) {
      token = object->lifetimeToken();
      tracked = true;
    }
    Add(KeyOf(object, method), [object, method](Args... a) { (object->*method)(a...); },
        tracked ? std::optional<std::weak_ptr<int>>(token) : std::nullopt);
  }

  void RemoveListener(const ListenerKey& key) {
    // Dead listeners go first: a new object at a dead one's address shares its key.
    PruneDead();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->key == key) {
        (*it)->removed = true;
        entries_.erase(it);
        return;
      }
    }
  }

  template <class T>
  void RemoveListener(T* object, void (T::*method)(Args...)) {
    RemoveListener(KeyOf(object, method));
  }

  void RemoveAllListeners() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }

  void Invoke(Args... args) {
    PruneDead();
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (!e->removed && !e->Dead()) e->fn(args...);
  }

  std::size_t listenerCount() const {
    auto live = std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->Dead(); });
    return static_cast<std::size_t>(live);
  }

 private:
  struct Entry {
    ListenerKey key;
    Listener fn;
    std::optional<std::weak_ptr<int>> token;
    bool removed = false;
    bool Dead() const { return token && token->expired(); }
  };

  void PruneDead() {
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
      if (!e->Dead()) return false;
      e->removed = true;
      return true;
    });
  }

  template <class T, class M>
  static ListenerKey KeyOf(T* object, M method) {
    static_assert(sizeof(M) <= 16, "member pointer too large for a listener key");
    ListenerKey key;
    key.object = object;
    std::memcpy(key.method.data(), &method, sizeof(M));
    return key;
  }

  void Add(ListenerKey key, Listener fn, std::optional<std::weak_ptr<int>> token) {
    PruneDead();
    auto e = std::make_shared<Entry>();
    e->key = key;
    e->fn = std::move(fn);
    e->token = std::move(token);
    entries_.push_back(std::move(e));
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 0;
};

}  // namespace SnapOpen::engine
