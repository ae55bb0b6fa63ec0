/*
 * Checks the Application's message loop on the headless backend: synchronous Send against queued
 * Post and tasks, dropped messages for destroyed windows, and registered message numbers. It also
 * covers timers on the virtual clock, nested modal loops, Quit, descriptor watches that post a
 * message when a file descriptor is ready, and the sound and clipboard services. LoopTest gives
 * each test a form and a logged child window, flushes the startup messages, and offers RecordTicks
 * to swap the window's handler for one that records each tick with the clock time. On the virtual
 * clock, time moves only through AdvanceClock or a modal loop waiting for its next timer, so tick
 * times are exact; the RealClockLoop tests block on the real clock instead.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "headless_fixture.h"
#include <corvana/platform/error.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// Used only as the message a descriptor watch posts; MessageName has no entry for it.
constexpr uint32_t WM_SOCKET = 4026;

class LoopTest : public HeadlessTest {
 protected:
  LoopTest() {
    form = MakeForm();
    window = MakeChild(*form, Rect{0, 0, 10, 10});
    // Logged as "w" until a test's SetHandler or RecordTicks replaces this recorder.
    log.Attach(*window, "w");
    app.DoEvents();
    log.Clear();
  }
  // Records (timer id, clock) for every WM_TIMER the window gets, then runs `on_tick`.
  void RecordTicks(std::function<void(uintptr_t)> on_tick = {}) {
    // Replaces the logging handler and returns 0 for every message, without default processing.
    window->SetHandler([this, on_tick](Message& m) {
      if (m.number == WM_TIMER) {
        // app.Now() is the clock at delivery, which on the virtual clock is the timer's due time.
        ticks.emplace_back(m.TimerId(), app.Now());
        if (on_tick) on_tick(m.TimerId());
      }
      return intptr_t(0);
    });
  }

  std::unique_ptr<Window> form, window;
  std::vector<std::pair<uintptr_t, int64_t>> ticks;
};

using Ticks = std::vector<std::pair<uintptr_t, int64_t>>;

struct Pipe {
  int fds[2] = {-1, -1};
  // A failed pipe is reported but leaves both fds at -1, which the destructor skips.
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
  int Read() const { return fds[0]; }
  int Write() const { return fds[1]; }
};

}  // namespace

// --- Send and Post ---

TEST_F(LoopTest, SendRunsAtOnceWhilePostWaitsForTheLoopInOrder) {
  std::vector<std::string> order;
  window->SetHandler([&](Message& m) {
    order.push_back(std::to_string(m.number) + "/" + std::to_string(m.wParam));
    // The result is twice wParam, so Send(WM_USER, 21) returns 42; the order strings use decimal
    // numbers, with WM_USER as 1024.
    return m.wParam * 2;
  });
  EXPECT_EQ(window->Send(WM_USER, 21), 42);
  EXPECT_EQ(order, (std::vector<std::string>{"1024/21"}));
  EXPECT_TRUE(window->Post(WM_USER + 1, 1));
  app.PostTask([&] { order.push_back("task"); });
  EXPECT_TRUE(app.Post(*window, WM_USER + 2, 2));
  EXPECT_EQ(order.size(), 1u);
  // Two posted messages and one task are queued, and none of them has run.
  EXPECT_EQ(app.PendingCount(), 3u);
  app.DoEvents();
  // DoEvents runs messages and tasks in the order they were queued.
  EXPECT_EQ(order, (std::vector<std::string>{"1024/21", "1025/1", "task", "1026/2"}));
  EXPECT_EQ(app.PendingCount(), 0u);
}

TEST_F(LoopTest, DoEventsAlsoRunsWhatIsPostedWhileItRuns) {
  int depth = 0;
  window->SetHandler([&](Message& m) {
    // Each delivery posts the next one until depth reaches 3: deliveries 1 and 2 post, delivery 3
    // does not, and a single DoEvents runs all three.
    if (m.number == WM_USER && ++depth < 3) window->Post(WM_USER);
    return intptr_t(0);
  });
  window->Post(WM_USER);
  app.DoEvents();
  EXPECT_EQ(depth, 3);
}

TEST_F(LoopTest, MessagesForAWindowDestroyedWhileQueuedAreDropped) {
  auto other = MakeChild(*form, Rect{0, 0, 5, 5});
  log.Attach(*other, "other");
  window->Post(WM_USER, 1);
  other->Post(WM_USER, 2);
  window->Post(WM_USER, 3);
  // Messages 1 and 3 are still queued for window when it is destroyed; only other's message 2 is
  // delivered.
  window.reset();
  app.DoEvents();
  EXPECT_EQ(log.Names({WM_USER}), (std::vector<std::string>{"other:1024"}));
}

TEST_F(LoopTest, AWindowDeletedByItsOwnPostedMessageLosesTheRest) {
  int seen = 0;
  window->SetHandler([&](Message&) {
    ++seen;
    window.reset();
    return intptr_t(0);
  });
  // raw keeps the address for posting after the handler resets the unique_ptr; the second queued
  // message is dropped along with the window.
  Window* raw = window.get();
  raw->Post(WM_USER);
  raw->Post(WM_USER);
  app.DoEvents();
  EXPECT_EQ(seen, 1);
}

TEST_F(LoopTest, RegisteredMessageNumbersAreStablePerName) {
  uint32_t first = app.RegisterMessage("InitMenuMsg");
  // Registered numbers start at kFirstRegisteredMessage and stay the same for the same name.
  EXPECT_GE(first, kFirstRegisteredMessage);
  EXPECT_EQ(app.RegisterMessage("InitMenuMsg"), first);
  EXPECT_NE(app.RegisterMessage("Other"), first);
}

// --- Timers on the virtual clock ---

TEST_F(LoopTest, AFiveMillisecondTimerFiresAtEachMultipleTheClockPasses) {
  // Traced: advancing 12 ms fires at 5 and 10; 3 more reach 15 and fire again, and the clock stops
  // exactly at the target.
  RecordTicks();
  window->SetTimer(9, 5);
  app.AdvanceClock(12);
  EXPECT_EQ(ticks, (Ticks{{9, 5}, {9, 10}}));
  app.AdvanceClock(3);
  EXPECT_EQ(ticks, (Ticks{{9, 5}, {9, 10}, {9, 15}}));
  EXPECT_EQ(app.Now(), 15);
}

TEST_F(LoopTest, TimersFireInOrderOfDueTime) {
  RecordTicks();
  window->SetTimer(2, 5);
  window->SetTimer(1, 3);
  app.AdvanceClock(10);
  // Due times merge: timer 1 at 3, 6, 9 and timer 2 at 5, 10 give 3, 5, 6, 9, 10; timer 1's next
  // tick at 12 lies past 10.
  EXPECT_EQ(ticks, (Ticks{{1, 3}, {2, 5}, {1, 6}, {1, 9}, {2, 10}}));
}

TEST_F(LoopTest, SettingATimerAgainReplacesIt) {
  RecordTicks();
  window->SetTimer(1, 5);
  app.AdvanceClock(3);
  window->SetTimer(1, 10);  // counts from now (3)
  app.AdvanceClock(20);
  // The new due times are 13 and 23, both within the 20 ms advanced from 3; the old 5 ms schedule
  // never fires, and only one timer exists.
  EXPECT_EQ(ticks, (Ticks{{1, 13}, {1, 23}}));
  EXPECT_EQ(app.TimerCount(), 1u);
}

TEST_F(LoopTest, ATimerKilledInItsOwnTickStaysDead) {
  RecordTicks([this](uintptr_t id) { window->KillTimer(id); });
  window->SetTimer(9, 5);
  app.AdvanceClock(100);
  EXPECT_EQ(ticks, (Ticks{{9, 5}}));
  // Killed inside its tick, the timer does not fire again in the remaining 95 ms.
  EXPECT_FALSE(app.HasTimer(*window, 9));
}

TEST_F(LoopTest, ATimerResetInItsOwnTickTakesTheNewInterval) {
  RecordTicks([this](uintptr_t id) { window->SetTimer(id, 100); });
  window->SetTimer(1, 200);
  app.AdvanceClock(450);
  // The first tick at 200 switches to 100 ms, so the next ticks are at 300 and 400; 500 lies past
  // 450.
  EXPECT_EQ(ticks, (Ticks{{1, 200}, {1, 300}, {1, 400}}));
}

TEST_F(LoopTest, KillingAnUnknownTimerIsHarmless) {
  // Unknown ids, including 0 on the form, return false.
  EXPECT_FALSE(window->KillTimer(77));
  EXPECT_FALSE(app.KillTimer(*form, 0));
}

TEST_F(LoopTest, TimerTicksPassThroughTheWindowsHooks) {
  RecordTicks();
  std::vector<uintptr_t> hooked;
  MessageHook hook = window->AddHook({WM_TIMER}, [&](Message& m, HookNext& next) {
    hooked.push_back(m.TimerId());
    return m.TimerId() == 2 ? 0 : next(m);  // swallows timer 2
  });
  window->SetTimer(1, 5);
  window->SetTimer(2, 5);
  app.AdvanceClock(5);
  // Both timers are due at 5 and both reach the hook, timer 1 first; only timer 1 reaches the
  // handler.
  EXPECT_EQ(hooked, (std::vector<uintptr_t>{1, 2}));
  EXPECT_EQ(ticks, (Ticks{{1, 5}}));
}

TEST_F(LoopTest, TimersAndTheClockNeedALiveWindowAndAVirtualClock) {
  window->SetTimer(1, 5);
  // Destroying the window removes its timers.
  window.reset();
  EXPECT_EQ(app.TimerCount(), 0u);
  // Time cannot move backwards.
  EXPECT_THROW(app.AdvanceClock(-1), Error);
  HeadlessBackend* real = nullptr;
  Application real_app(MakeHeadless(&real, ClockKind::Real));
  // A real-clock Application refuses AdvanceClock.
  EXPECT_THROW(real_app.AdvanceClock(5), Error);
}

TEST_F(LoopTest, WorkPostedByATickRunsBeforeTheNextTick) {
  std::vector<std::string> order;
  window->SetHandler([&](Message& m) {
    if (m.number == WM_TIMER) {
      order.push_back("tick@" + std::to_string(app.Now()));
      window->Post(WM_USER);
    } else if (m.number == WM_USER) {
      order.push_back("posted@" + std::to_string(app.Now()));
    }
    return intptr_t(0);
  });
  window->SetTimer(1, 5);
  app.AdvanceClock(10);
  // The message posted by each tick runs at the same clock time, before the clock moves on to the
  // next tick.
  EXPECT_EQ(order, (std::vector<std::string>{"tick@5", "posted@5", "tick@10", "posted@10"}));
}

// --- Modal loops ---

TEST_F(LoopTest, AModalLoopWaitsOnTheVirtualClockUntilEndModal) {
  RecordTicks([this](uintptr_t) { app.EndModal(42); });
  window->SetTimer(1, 50);
  // With nothing queued, the modal loop moves the virtual clock to the timer's due time 50, where
  // the tick calls EndModal(42).
  EXPECT_EQ(app.RunModal(), 42);
  EXPECT_EQ(app.Now(), 50);
  EXPECT_EQ(app.ModalDepth(), 0);
}

TEST_F(LoopTest, ModalLoopsNest) {
  std::vector<std::string> order;
  // Traced: the outer RunModal waits; at 10 timer 1 starts an inner loop at depth 2; at 30 timer 2
  // ends the inner loop with 2; at 40 timer 3 ends the outer one with 1. Each tick kills its own
  // timer first.
  RecordTicks([&](uintptr_t id) {
    if (id == 1) {
      window->KillTimer(1);
      order.push_back("inner starts");
      intptr_t r = app.RunModal();
      order.push_back("inner returned " + std::to_string(r) + " at " + std::to_string(app.Now()));
    } else if (id == 2) {
      window->KillTimer(2);
      EXPECT_EQ(app.ModalDepth(), 2);
      app.EndModal(2);  // the innermost loop
    } else if (id == 3) {
      window->KillTimer(3);
      app.EndModal(1);
    }
  });
  window->SetTimer(1, 10);
  window->SetTimer(2, 30);
  window->SetTimer(3, 40);
  intptr_t outer = app.RunModal();
  order.push_back("outer returned " + std::to_string(outer) + " at " + std::to_string(app.Now()));
  EXPECT_EQ(order, (std::vector<std::string>{"inner starts", "inner returned 2 at 30", "outer returned 1 at 40"}));
}

TEST_F(LoopTest, AModalLoopWithNothingToWaitForRaisesAnError) {
  try {
    // This fixture has no timer, watch or posted work, so RunModal throws instead of waiting.
    app.RunModal();
    FAIL() << "the loop returned";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrInvalidArgument);
    EXPECT_NE(e.Description().find("nothing to wait for"), std::string::npos);
  }
  EXPECT_EQ(app.ModalDepth(), 0);
  // The failed loop leaves no depth behind, and EndModal with no loop running returns false.
  EXPECT_FALSE(app.EndModal(0));
}

TEST_F(LoopTest, QuitEndsEveryLoop) {
  // Traced: timer 1 at 5 starts a modal loop; timer 2 fires inside it at 10 and calls Quit(3),
  // which ends the modal loop with 0 and then Run with 3.
  RecordTicks([&](uintptr_t id) {
    window->KillTimer(id);
    if (id == 1) {
      EXPECT_EQ(app.RunModal(), 0);  // ended by Quit below
    } else {
      app.Quit(3);
    }
  });
  window->SetTimer(1, 5);
  window->SetTimer(2, 10);
  EXPECT_EQ(app.Run(), 3);
  // The quit request is cleared once Run returns.
  EXPECT_FALSE(app.QuitRequested());
}

// --- Descriptor watches ---

TEST_F(LoopTest, AReadableDescriptorPostsItsMessageOncePerDelivery) {
  Pipe p;
  // Nothing has been written yet, so DoEvents posts nothing.
  app.WatchDescriptor(p.Read(), kFdReadable, *window, WM_SOCKET);
  app.DoEvents();
  EXPECT_TRUE(log.Of(WM_SOCKET).empty());
  ASSERT_EQ(write(p.Write(), "x", 1), 1);
  app.DoEvents();
  auto got = log.Of(WM_SOCKET);
  ASSERT_EQ(got.size(), 1u);
  // wParam carries the descriptor and lParam the ready flags.
  EXPECT_EQ(got[0].wParam, p.Read());
  EXPECT_EQ(got[0].lParam, intptr_t(kFdReadable));
  app.DoEvents();  // still unread: one more notice, not a flood
  EXPECT_EQ(log.Of(WM_SOCKET).size(), 2u);
}

TEST_F(LoopTest, WatchesReportWritableAndHangupAndEndWithUnwatch) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // A fresh socket is writable at once.
  int id = app.WatchDescriptor(sv[0], kFdWritable, *window, WM_SOCKET);
  app.DoEvents();
  ASSERT_EQ(log.Of(WM_SOCKET).size(), 1u);
  EXPECT_EQ(log.Of(WM_SOCKET)[0].lParam, intptr_t(kFdWritable));
  EXPECT_TRUE(app.UnwatchDescriptor(id));
  // An id that is already unwatched returns false.
  EXPECT_FALSE(app.UnwatchDescriptor(id));
  log.Clear();
  app.WatchDescriptor(sv[0], kFdReadable, *window, WM_SOCKET);
  // Closing the peer makes sv[0] report hangup, possibly together with other flags, hence the
  // mask.
  close(sv[1]);
  app.DoEvents();
  ASSERT_EQ(log.Of(WM_SOCKET).size(), 1u);
  EXPECT_NE(log.Of(WM_SOCKET)[0].lParam & kFdHangup, 0);
  window.reset();  // the watch dies with its window
  app.DoEvents();
  close(sv[0]);
}

TEST_F(LoopTest, AModalLoopEndsFromADescriptorMessage) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  std::string received;
  window->SetHandler([&](Message& m) {
    if (m.number == WM_SOCKET) {
      char buf[16];
      ssize_t n = read(int(m.wParam), buf, sizeof buf);
      // A failed or empty read leaves received empty instead of using a negative length.
      received.assign(buf, n > 0 ? size_t(n) : 0);
      app.EndModal(1);
    }
    return intptr_t(0);
  });
  app.WatchDescriptor(sv[0], kFdReadable, *window, WM_SOCKET);
  ASSERT_EQ(write(sv[1], "ping", 4), 4);
  // The modal loop waits for the descriptor, delivers WM_SOCKET, and returns the 1 passed to
  // EndModal.
  EXPECT_EQ(app.RunModal(), 1);
  EXPECT_EQ(received, "ping");
  close(sv[0]);
  close(sv[1]);
}

TEST_F(LoopTest, AVirtualLoopWatchingSilentDescriptorsGivesUpAfterTheIdleWait) {
  Pipe p;
  app.WatchDescriptor(p.Read(), kFdReadable, *window, WM_SOCKET);
  // With the idle wait set to 0, a virtual-clock loop whose only source is a silent descriptor
  // throws instead of waiting.
  app.IdleDescriptorWait(0);
  EXPECT_THROW(app.RunModal(), Error);
}

TEST_F(LoopTest, WatchesNeedAnInterestADescriptorAndALiveWindow) {
  EXPECT_THROW(app.WatchDescriptor(-1, kFdReadable, *window, WM_SOCKET), Error);
  // kFdHangup alone is not an accepted interest.
  EXPECT_THROW(app.WatchDescriptor(0, kFdHangup, *window, WM_SOCKET), Error);
  window->Destroy();
  // A destroyed window refuses new watches, even though its object still exists.
  EXPECT_THROW(app.WatchDescriptor(0, kFdReadable, *window, WM_SOCKET), Error);
}

TEST(RealClockLoop, WaitsOnDescriptorsUntilTheyAreReady) {
  HeadlessBackend* desktop = nullptr;
  Application app(MakeHeadless(&desktop, ClockKind::Real));
  Window form(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = {0, 0, 10, 10}});
  Pipe p;
  form.SetHandler([&](Message& m) {
    // EndModal gets the ready flags, so RunModal yields kFdReadable.
    if (m.number == WM_SOCKET) app.EndModal(m.lParam);
    return intptr_t(0);
  });
  app.WatchDescriptor(p.Read(), kFdReadable, form, WM_SOCKET);
  ASSERT_EQ(write(p.Write(), "x", 1), 1);
  EXPECT_EQ(app.RunModal(), intptr_t(kFdReadable));
}

// --- Application per thread, services ---

TEST(ApplicationPerThread, TwoApplicationsLiveSideBySide) {
  HeadlessBackend* d1 = nullptr;
  HeadlessBackend* d2 = nullptr;
  auto first = std::make_unique<Application>(MakeHeadless(&d1));
  auto second = std::make_unique<Application>(MakeHeadless(&d2));
  // Current is the most recently created Application.
  EXPECT_EQ(Application::Current(), second.get());
  Window on_first(*first, WindowOptions{.kind = WindowKind::TopLevel, .bounds = {0, 0, 10, 10}, .visible = true});
  // Built without an Application, a window joins Current, which here is second.
  Window on_second(WindowOptions{.kind = WindowKind::TopLevel, .bounds = {0, 0, 10, 10}, .visible = true});
  EXPECT_EQ(&on_second.App(), second.get());
  EXPECT_EQ(first->ActiveWindow(), &on_first);
  EXPECT_EQ(second->ActiveWindow(), &on_second);
  // Destroying first kills its windows and leaves Current on second.
  first.reset();  // out of order
  EXPECT_FALSE(on_first.IsAlive());
  EXPECT_EQ(Application::Current(), second.get());
  second.reset();
  EXPECT_EQ(Application::Current(), nullptr);
  // With no Application left, building a window without one throws.
  EXPECT_THROW(Window(WindowOptions{.kind = WindowKind::TopLevel}), Error);
}

TEST_F(HeadlessTest, SoundsAreRecordedAndANewOneCutsTheOld) {
  // One directory per process id keeps concurrent runs from sharing files.
  auto dir = std::filesystem::temp_directory_path() / ("corvana_sound_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string click = (dir / "click.wav").string();
  std::string hover = (dir / "hover.wav").string();
  std::ofstream(click) << "RIFF";
  std::ofstream(hover) << "RIFF";
  app.PlaySound("");
  app.PlaySound((dir / "missing.wav").string());
  app.PlaySound(click);
  app.PlaySound(hover);
  EXPECT_EQ(desktop->SoundRequests().size(), 3u);  // the empty path never reaches the backend
  // The missing file is requested but not played, so two of the three requests play, and the later
  // sound replaces the earlier one as current.
  EXPECT_EQ(desktop->SoundsPlayed(), (std::vector<std::string>{click, hover}));
  EXPECT_EQ(desktop->CurrentSound(), hover);
  std::filesystem::remove_all(dir);
}

TEST_F(HeadlessTest, ClipboardKeepsText) {
  app.ClipboardText("Zürich\tline");
  // Non-ASCII text and tabs come back unchanged.
  EXPECT_EQ(app.ClipboardText(), "Zürich\tline");
}

TEST(RealClockLoop, WaitsForTheNextTimerAndFiresIt) {
  HeadlessBackend* desktop = nullptr;
  Application app(MakeHeadless(&desktop, ClockKind::Real));
  Window form(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = {0, 0, 10, 10}});
  // On the real clock the tick comes at least the 2 ms interval after the start.
  int64_t started = app.Now();
  int64_t fired_at = -1;
  form.SetHandler([&](Message& m) {
    if (m.number == WM_TIMER) {
      fired_at = app.Now();
      form.KillTimer(m.TimerId());
      app.EndModal(7);
    }
    return intptr_t(0);
  });
  form.SetTimer(1, 2);
  EXPECT_EQ(app.RunModal(), 7);
  EXPECT_GE(fired_at - started, 2);
}

// The way controls detect the leave: a 5 ms poll of the cursor-over test, started on the first move.
TEST_F(LoopTest, AHoverPollNoticesTheLeaveWithinOneTick) {
  std::vector<std::string> events;
  bool hovering = false;
  // The hook starts a 5 ms poll on the first move over the window and stops it at the first tick
  // that finds the cursor gone.
  MessageHook poll = window->AddHook({WM_TIMER, WM_MOUSEMOVE}, [&](Message& m, HookNext& next) {
    if (m.number == WM_MOUSEMOVE && !hovering && window->IsCursorOver()) {
      hovering = true;
      window->SetTimer(9, 5);
      events.push_back("over@" + std::to_string(app.Now()));
    } else if (m.number == WM_TIMER && !window->IsCursorOver()) {
      hovering = false;
      window->KillTimer(9);
      events.push_back("out@" + std::to_string(app.Now()));
    }
    return next(m);
  });
  desktop->MouseMove(*window, {2, 2});
  // The second move is ignored because hovering is already set.
  desktop->MouseMove(*window, {3, 3});
  app.AdvanceClock(20);
  desktop->MouseMove(*form, {200, 150});  // the form gets this move, the window hears nothing
  // Traced: the poll started at 0 ticks at 5, 10, 15 and 20 with the cursor still over; at 23 no
  // tick is due, and the tick at 25 finds the cursor gone.
  app.AdvanceClock(3);
  EXPECT_EQ(events, (std::vector<std::string>{"over@0"}));
  app.AdvanceClock(2);
  EXPECT_EQ(events, (std::vector<std::string>{"over@0", "out@25"}));
  EXPECT_FALSE(app.HasTimer(*window, 9));
}
