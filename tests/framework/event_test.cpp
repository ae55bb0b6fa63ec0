/*
 * Exercises Event, the typed multicast that senders expose through a public `on` member, together
 * with Connection, ScopedConnection and Liveness. Adding a handler with += yields a Connection
 * that can later remove just that handler. Raise calls the handlers in the order they were added
 * and passes its arguments by reference, so later handlers and the raiser see any changes. The
 * tests fix what happens when handlers disconnect, add, raise again, throw or destroy the sender
 * during a Raise. They also show how a Liveness guard tells a raiser that its own object has gone.
 */
#include <corvana/framework/event.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvana {
namespace {

// A sender in the shape every control has: a public `on` with its events.
struct Sender {
  struct Events {
    Event<> Click;
    Event<int16_t, int16_t, float, float> MouseDown;
    Event<std::string> Change;
  } on;
};

TEST(EventRaise, HandlersRunInTheOrderTheyWereAdded) {
  Sender s;
  std::vector<int> calls;
  s.on.Click += [&] { calls.push_back(1); };
  s.on.Click += [&] { calls.push_back(2); };
  s.on.Click += [&] { calls.push_back(3); };
  // Raise returns true here because the sender still exists after every handler has run.
  EXPECT_TRUE(s.on.Click.Raise());
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}

TEST(EventRaise, ChangesToReferenceParametersReachLaterHandlersAndTheRaiser) {
  Sender s;
  int16_t seenBySecond = -1;
  // The reference parameters alias the raiser's variables, so the changes reach the second handler
  // and, after Raise, button and x (5 + 10 = 15).
  s.on.MouseDown += [](int16_t& Button, int16_t&, float& X, float&) {
    Button = 2;
    X += 10;
  };
  s.on.MouseDown += [&](int16_t& Button, int16_t&, float&, float&) { seenBySecond = Button; };
  int16_t button = 1, shift = 0;
  float x = 5, y = 6;
  s.on.MouseDown.Raise(button, shift, x, y);
  EXPECT_EQ(seenBySecond, 2);
  EXPECT_EQ(button, 2);
  EXPECT_EQ(x, 15);
}

TEST(EventRaise, HandlersMayTakeValuesConstReferencesOrNothing) {
  Sender s;
  std::string received;
  int bare = 0;
  s.on.Change += [&](const std::string& text) { received += text; };
  // Handlers may take copies or fewer arguments than the event carries; each string handler
  // appends once, giving "abab".
  s.on.Change += [&](std::string text) { received += text; };
  s.on.Change += [&] { ++bare; };
  s.on.Change.Raise("ab");  // a temporary argument is fine when the raiser needs no changes back
  EXPECT_EQ(received, "abab");
  EXPECT_EQ(bare, 1);
}

TEST(EventConnections, DisconnectRemovesOnlyThatHandler) {
  Sender s;
  std::vector<int> calls;
  Connection first = s.on.Click += [&] { calls.push_back(1); };
  s.on.Click += [&] { calls.push_back(2); };
  EXPECT_TRUE(first.Connected());
  first.Disconnect();
  // A second Disconnect does nothing, and only the first handler is gone.
  first.Disconnect();
  EXPECT_FALSE(first.Connected());
  s.on.Click.Raise();
  EXPECT_EQ(calls, (std::vector<int>{2}));
  EXPECT_EQ(s.on.Click.HandlerCount(), 1u);
}

TEST(EventConnections, ScopedConnectionDisconnectsWhenItEnds) {
  Sender s;
  int calls = 0;
  {
    // Destroying the ScopedConnection at the closing brace removes the handler, so only the first
    // of the two raises reaches it.
    ScopedConnection scoped = s.on.Click += [&] { ++calls; };
    s.on.Click.Raise();
  }
  s.on.Click.Raise();
  EXPECT_EQ(calls, 1);
}

TEST(EventConnections, ConnectionsOutliveTheirEventHarmlessly) {
  Connection c;
  {
    Sender s;
    // The sender ends at the brace; afterwards the Connection reports it is unconnected and
    // Disconnect does nothing.
    c = s.on.Click += [] {};
  }
  EXPECT_FALSE(c.Connected());
  c.Disconnect();
}

TEST(EventReentrancy, AHandlerMayDisconnectItselfWhileRunning) {
  Sender s;
  int calls = 0;
  // The handler owns a shared_ptr to its own Connection, so disconnecting through it while it runs
  // must not free the running handler.
  auto token = std::make_shared<Connection>();
  *token = s.on.Click += [&calls, token] {
    ++calls;
    token->Disconnect();  // destroys nothing it still needs: the handler is held while it runs
  };
  s.on.Click.Raise();
  s.on.Click.Raise();
  EXPECT_EQ(calls, 1);
}

TEST(EventReentrancy, AHandlerDisconnectedByAnEarlierOneDoesNotRun) {
  Sender s;
  std::vector<int> calls;
  Connection second;
  // A handler removed during a Raise is skipped if its turn has not yet come, so 2 never runs
  // while 3 still does.
  s.on.Click += [&] {
    calls.push_back(1);
    second.Disconnect();
  };
  second = s.on.Click += [&] { calls.push_back(2); };
  s.on.Click += [&] { calls.push_back(3); };
  s.on.Click.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(EventReentrancy, HandlersAddedDuringARaiseRunFromTheNextOne) {
  Sender s;
  int added = 0;
  // A handler added during a Raise does not run in that same Raise.
  s.on.Click += [&] { s.on.Click += [&] { ++added; }; };
  s.on.Click.Raise();
  EXPECT_EQ(added, 0);
  s.on.Click.Raise();
  EXPECT_EQ(added, 1);
}

TEST(EventReentrancy, NestedRaisesAndDisconnectAllAreSafe) {
  Sender s;
  int depth = 0, calls = 0;
  s.on.Click += [&] {
    ++calls;
    // Raises nest until depth 3. DisconnectAll then runs at each level as it unwinds, so the
    // second handler never gets a turn.
    if (++depth < 3) s.on.Click.Raise();
    s.on.Click.DisconnectAll();
  };
  s.on.Click += [&] { ++calls; };
  s.on.Click.Raise();
  EXPECT_EQ(calls, 3);  // three nested first handlers; the second was disconnected before its turn
  EXPECT_FALSE(s.on.Click.HasHandlers());
}

TEST(EventLiveness, ASenderDestroyedByAHandlerStopsTheRaiseSafely) {
  auto sender = std::make_unique<Sender>();
  int later = 0;
  std::string kept = "captured";
  // The first handler destroys the whole sender. Raise then returns false without touching the
  // freed event, and the second handler never runs.
  sender->on.Click += [&sender, kept] {
    sender.reset();
    EXPECT_EQ(kept, "captured");  // the running handler's captures are still alive
  };
  sender->on.Click += [&] { ++later; };
  EXPECT_FALSE(sender->on.Click.Raise());
  EXPECT_EQ(sender, nullptr);
  EXPECT_EQ(later, 0);
}

TEST(EventLiveness, LivenessGuardTellsTheRaiserItsObjectIsGone) {
  struct Button {
    Sender::Events on;
    Liveness liveness;
    int clicks = 0;
    void PressAndRelease() {
      // The guard is taken before raising, so after MouseDown the raiser can check that its object
      // survived before touching clicks or on.
      const Liveness::Guard self = liveness.Watch();
      int16_t b = 1, sh = 0;
      float x = 0, y = 0;
      on.MouseDown.Raise(b, sh, x, y);
      if (!self.Alive()) return;
      ++clicks;
      on.Click.Raise();
    }
  };
  auto button = std::make_unique<Button>();
  Button* raw = button.get();
  button->on.MouseDown += [&button] { button.reset(); };
  raw->PressAndRelease();  // must return without touching the destroyed button
  EXPECT_EQ(button, nullptr);

  Button kept;
  kept.PressAndRelease();
  EXPECT_EQ(kept.clicks, 1);
}

TEST(EventLiveness, ACopiedLivenessHasItsOwnLife) {
  auto original = std::make_unique<Liveness>();
  // Destroying the original ends only the original's guard; the copy has its own life.
  const Liveness copy = *original;
  const Liveness::Guard watchOriginal = original->Watch();
  original.reset();
  EXPECT_FALSE(watchOriginal.Alive());
  EXPECT_TRUE(copy.Watch().Alive());
}

TEST(EventErrors, AThrowingHandlerLeavesTheEventUsable) {
  Sender s;
  int calls = 0;
  Connection removed;
  s.on.Click += [&] {
    // The first handler removes the second and then throws. The removal stays in effect, so one
    // handler remains and the second never runs.
    removed.Disconnect();
    throw std::runtime_error("handler failed");
  };
  removed = s.on.Click += [&] { ++calls; };
  EXPECT_THROW(s.on.Click.Raise(), std::runtime_error);
  EXPECT_EQ(s.on.Click.HandlerCount(), 1u);
  EXPECT_THROW(s.on.Click.Raise(), std::runtime_error);
  EXPECT_EQ(calls, 0);
}

TEST(EventMove, MovingCarriesHandlersAndConnections) {
  Event<> a;
  int calls = 0;
  Connection c = a += [&] { ++calls; };
  // The handlers move with the event and the Connection follows them, so the moved-from a calls
  // nothing and c still removes the handler from b.
  Event<> b = std::move(a);
  b.Raise();
  a.Raise();
  EXPECT_EQ(calls, 1);
  c.Disconnect();
  b.Raise();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace corvana
