// Event<Args...>: a multicast event whose handlers receive the parameters by reference.
//
//   struct Events { Event<> Click; Event<int16_t, int16_t, float, float> MouseDown; } on;
//   button.on.Click += [] { ... };
//   button.on.MouseDown += [](int16_t& Button, int16_t& Shift, float& X, float& Y) { Button = 0; };
//
// Handlers run in the order they were added. A handler may take the parameters by reference (its
// changes reach the raiser and the handlers after it), by value or by const reference, or take no
// parameters at all. `+=` returns a Connection that disconnects that handler; ScopedConnection does
// so when it goes out of scope (for handlers that capture an object shorter-lived than the sender).
//
// Re-entrancy. While an event is being raised a handler may disconnect itself or any other handler
// (a disconnected handler that has not run yet is skipped), add handlers (they run from the next
// raise on), raise the same event again, or destroy the object that owns the event. Removal is
// deferred until the outermost raise ends, so the handler list never shifts under an iteration, and
// each handler is held by a strong reference while it runs, so its captures outlive its own removal.
//
// Liveness. The handler list lives in a shared block that Raise holds for its duration; destroying
// the Event marks the block dead, the remaining handlers are skipped, and Raise returns false. A
// class that raises events therefore checks the result (or a Liveness guard, for several steps)
// before it touches its own members again:
//
//   void VelaXPButton::OnLeftButtonUp() {
//     Liveness::Guard self = liveness_.Watch();   // liveness_ is a member Liveness
//     on.MouseUp.Raise(button, shift, x, y);
//     if (!self.Alive()) return;                  // a handler closed the form and this button
//     ReDraw(0, true);
//     if (!on.Click.Raise()) return;
//     PlayClickSound();
//   }
//
// Exceptions thrown by a handler propagate out of Raise (the handlers after it do not run); the
// framework's message dispatch is where they are caught. Nothing here locks: one thread per event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvana {

// A flag owned by an object that turns false when the object is destroyed. Copies of the owner get
// their own flag: a copy is a different object with its own life.
class Liveness {
 public:
  class Guard {
   public:
    bool Alive() const noexcept { return *flag_; }
    explicit operator bool() const noexcept { return *flag_; }

   private:
    friend class Liveness;
    explicit Guard(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<const bool> flag_;
  };

  Liveness() : flag_(std::make_shared<bool>(true)) {}
  Liveness(const Liveness&) : Liveness() {}
  Liveness& operator=(const Liveness&) noexcept { return *this; }
  ~Liveness() { *flag_ = false; }

  Guard Watch() const { return Guard(flag_); }

 private:
  std::shared_ptr<bool> flag_;
};

namespace event_detail {

struct StateBase {
  bool alive = true;
  int raising = 0;  // nesting depth of Raise
  bool pendingRemoval = false;
  uint64_t nextId = 1;
  virtual ~StateBase() = default;
  virtual void Disconnect(uint64_t id) = 0;
  virtual bool Connected(uint64_t id) const = 0;
};

// A by-reference argument stays a reference when the raiser passed an lvalue of exactly the
// parameter type; anything else (a literal, a const or converted value) becomes a temporary that
// lives until the raise ends.
template <class A, class U>
decltype(auto) BindArgument(U&& value) {
  if constexpr (std::is_lvalue_reference_v<U> && std::is_same_v<std::remove_reference_t<U>, A>) {
    return static_cast<A&>(value);
  } else {
    return A(std::forward<U>(value));
  }
}

}  // namespace event_detail

class Connection {
 public:
  Connection() = default;

  // Safe on an empty connection, after the event is gone, twice, and from inside a raise.
  void Disconnect() {
    if (auto state = state_.lock()) state->Disconnect(id_);
    state_.reset();
  }
  bool Connected() const {
    auto state = state_.lock();
    return state && state->alive && state->Connected(id_);
  }

 private:
  template <class...>
  friend class Event;
  Connection(std::weak_ptr<event_detail::StateBase> state, uint64_t id) : state_(std::move(state)), id_(id) {}

  std::weak_ptr<event_detail::StateBase> state_;
  uint64_t id_ = 0;
};

// Disconnects its handler when destroyed or reassigned.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
  ScopedConnection(ScopedConnection&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      connection_.Disconnect();
      connection_ = std::exchange(other.connection_, {});
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { connection_.Disconnect(); }

  void Disconnect() { connection_.Disconnect(); }
  bool Connected() const { return connection_.Connected(); }
  // Gives up ownership: the handler stays connected.
  Connection Release() { return std::exchange(connection_, {}); }

 private:
  Connection connection_;
};

template <class... Args>
class Event {
  static_assert((!std::is_reference_v<Args> && ...),
                "list event parameters as plain types: handlers receive them by reference anyway");

 public:
  using Handler = std::function<void(Args&...)>;

  Event() : state_(std::make_shared<State>()) {}
  ~Event() { Retire(); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // Moving carries the handlers (and their connections) to the new event.
  Event(Event&& other) noexcept : state_(std::exchange(other.state_, std::make_shared<State>())) {}
  Event& operator=(Event&& other) noexcept {
    if (this != &other) {
      Retire();
      state_ = std::exchange(other.state_, std::make_shared<State>());
    }
    return *this;
  }

  template <class F>
  Connection Connect(F&& handler) {
    auto slot = std::make_shared<Slot>();
    slot->id = state_->nextId++;
    if constexpr (std::is_invocable_v<F&, Args&...>) {
      slot->handler = Handler(std::forward<F>(handler));
    } else {
      static_assert(std::is_invocable_v<F&>,
                    "an event handler takes the event's parameters (by reference, value or const "
                    "reference) or no parameters");
      slot->handler = [f = std::forward<F>(handler)](Args&...) mutable { f(); };
    }
    state_->slots.push_back(slot);
    return Connection(state_, slot->id);
  }
  template <class F>
  Connection operator+=(F&& handler) {
    return Connect(std::forward<F>(handler));
  }
  void operator-=(Connection connection) { connection.Disconnect(); }

  // Calls every connected handler in order. Pass lvalues to see the handlers' changes. Returns
  // false when a handler destroyed this event (and so, normally, its owner).
  template <class... U>
    requires(sizeof...(U) == sizeof...(Args))
  bool Raise(U&&... args) {
    if (state_->slots.empty()) return true;
    return Dispatch(event_detail::BindArgument<Args>(std::forward<U>(args))...);
  }
  template <class... U>
    requires(sizeof...(U) == sizeof...(Args))
  bool operator()(U&&... args) {
    return Raise(std::forward<U>(args)...);
  }

  void DisconnectAll() {
    for (auto& slot : state_->slots) slot->connected = false;
    state_->Compact();
  }
  size_t HandlerCount() const {
    size_t n = 0;
    for (const auto& slot : state_->slots) n += slot->connected ? 1 : 0;
    return n;
  }
  bool HasHandlers() const { return HandlerCount() != 0; }

 private:
  struct Slot {
    uint64_t id = 0;
    bool connected = true;
    Handler handler;
  };

  struct State : event_detail::StateBase {
    std::vector<std::shared_ptr<Slot>> slots;

    void Disconnect(uint64_t id) override {
      for (auto& slot : slots) {
        if (slot->id == id) slot->connected = false;
      }
      Compact();
    }
    bool Connected(uint64_t id) const override {
      for (const auto& slot : slots) {
        if (slot->id == id) return slot->connected;
      }
      return false;
    }
    // Removes disconnected handlers, but never while a raise walks the list.
    void Compact() {
      if (raising > 0) {
        pendingRemoval = true;
        return;
      }
      pendingRemoval = false;
      std::erase_if(slots, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
    }
  };

  // Keeps the depth count right however the raise ends.
  struct RaiseScope {
    explicit RaiseScope(State& s) : state(s) { ++state.raising; }
    ~RaiseScope() {
      if (--state.raising > 0) return;
      if (!state.alive) {
        state.slots.clear();
      } else if (state.pendingRemoval) {
        state.Compact();
      }
    }
    State& state;
  };

  template <class... T>
  bool Dispatch(T&&... args) {
    const std::shared_ptr<State> state = state_;  // survives the Event's destruction by a handler
    RaiseScope scope(*state);
    const size_t count = state->slots.size();  // handlers added now run from the next raise on
    for (size_t i = 0; i < count && state->alive; ++i) {
      const std::shared_ptr<Slot> slot = state->slots[i];
      if (slot->connected) slot->handler(args...);
    }
    return state->alive;
  }

  void Retire() {
    if (!state_) return;
    state_->alive = false;
    if (state_->raising == 0) state_->slots.clear();
  }

  std::shared_ptr<State> state_;
};

}  // namespace corvana
