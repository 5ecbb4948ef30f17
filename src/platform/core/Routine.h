// Resumable routines: C++20 coroutines that wait on game time, real time, a condition,
// the next frame, the end of the frame, an asynchronous operation or another routine.
//
//   Routine Countdown(Engine& e) { co_await WaitForSeconds{1.f}; ... }
//   component.StartRoutine(Countdown());
//
// A routine runs at once up to its first wait, then resumes from the frame loop, never
// in the same frame's routine pass as the one it began waiting in. An awaited routine
// hands back to its parent the moment it ends. A routine belongs to the component
// that started it and stops with it.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace SnapOpen::engine {

struct AsyncOperation;

enum class WaitKind { None, NextFrame, GameTime, RealTime, Condition, EndOfFrame, Child };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0.0;
  std::function<bool()> condition;
  std::uint64_t child = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr exception;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child; the parent resumes when it finishes.
  struct ChildAwaiter;
  ChildAwaiter operator co_await() &&;

 private:
  Handle handle_;
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
};

struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
double CurrentGameTime();
double CurrentRealTime();
std::uint64_t StartChildRoutine(Routine::Handle parent, Routine child);
bool IsRoutineRunning(std::uint64_t id);
}  // namespace detail

// Awaiters that own members with destructors need a constructor: g++ 12 destroys an
// aggregate awaiter made inside a co_await expression twice.
struct Routine::ChildAwaiter {
  explicit ChildAwaiter(Routine r) : child(std::move(r)) {}
  Routine child;
  bool await_ready() const noexcept { return !child.valid(); }
  // A child that finishes without waiting lets the parent go straight on.
  bool await_suspend(Routine::Handle parent) {
    std::uint64_t id = detail::StartChildRoutine(parent, std::move(child));
    parent.promise().wait = {WaitKind::Child, 0.0, {}, id};
    return detail::IsRoutineRunning(id);
  }
  void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this)}; }

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = {WaitKind::GameTime, detail::CurrentGameTime() + seconds, {}, 0};
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = {WaitKind::RealTime, detail::CurrentRealTime() + seconds, {}, 0};
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) { h.promise().wait = {WaitKind::Condition, 0.0, condition, 0}; }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::NextFrame, 0.0, {}, 0}; }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::EndOfFrame, 0.0, {}, 0}; }
  void await_resume() const noexcept {}
};

// Waits until an asynchronous operation (a scene load, say) reports done.
WaitUntil WaitFor(std::shared_ptr<AsyncOperation> operation);

}  // namespace SnapOpen::engine
