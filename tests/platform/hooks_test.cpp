/*
 * Checks the chain of message hooks a Window runs before its handler: order, filtering by message
 * number, consuming or changing a message, and removal or installation while a dispatch is
 * running. HookTest gives the child window a handler that records "handler:" plus the wParam and
 * returns 100. Recorder makes hooks that record a name and pass the message on, so each test
 * compares one shared calls list. AddHook returns a MessageHook handle that can remove its hook
 * and report whether it is still attached, and the last tests check handles and chains when the
 * window is deleted.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"

using namespace corvana;
using namespace corvana::testing;

namespace {

class HookTest : public HeadlessTest {
 protected:
  HookTest() {
    form = MakeForm();
    window = MakeChild(*form, Rect{0, 0, 10, 10});
    window->SetHandler([this](Message& m) {
      calls.push_back("handler:" + std::to_string(m.wParam));
      // 100 is what Send returns when every hook passes the message on.
      return intptr_t(100);
    });
  }
  // A hook that records its name and passes the message on.
  HookProc Recorder(const std::string& name) {
    return [this, name](Message& m, HookNext& next) {
      calls.push_back(name);
      return next(m);
    };
  }

  std::unique_ptr<Window> form, window;
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(HookTest, NewestHookSeesTheMessageFirstThenTheHandler) {
  MessageHook h1 = window->AddHook({WM_TIMER}, Recorder("h1"));
  MessageHook h2 = window->AddHook({WM_TIMER}, Recorder("h2"));
  MessageHook h3 = window->AddHook({WM_TIMER}, Recorder("h3"));
  EXPECT_EQ(window->Send(WM_TIMER, 9), 100);
  // Hooks run newest first: h3 was added last, so it calls next into h2, then h1, then the
  // handler.
  EXPECT_EQ(calls, (std::vector<std::string>{"h3", "h2", "h1", "handler:9"}));
  EXPECT_EQ(window->HookCount(), 3u);
}

TEST_F(HookTest, HooksSeeOnlyTheirMessageNumbersOrAllWithAnEmptyList) {
  MessageHook paint_only = window->AddHook({WM_PAINT}, Recorder("paint"));
  MessageHook all = window->AddHook({}, Recorder("all"));
  window->Send(WM_TIMER, 1);
  window->Send(WM_PAINT, 2);
  // "all" was added after paint_only, so it runs first on WM_PAINT; WM_TIMER skips the paint hook.
  EXPECT_EQ(calls, (std::vector<std::string>{"all", "handler:1", "all", "paint", "handler:2"}));
}

TEST_F(HookTest, AHookMayConsumeChangeOrPostProcess) {
  // Returning without calling next ends the dispatch: the handler never runs and 7 becomes Send's
  // result.
  MessageHook consume = window->AddHook({WM_USER}, [](Message&, HookNext&) { return intptr_t(7); });
  MessageHook change = window->AddHook({WM_TIMER}, [](Message& m, HookNext& next) {
    m.wParam = 42;
    return next(m);
  });
  // Post-processing adds 1 to the handler's 100, giving 101.
  MessageHook after = window->AddHook({WM_CLOSE}, [](Message& m, HookNext& next) { return next(m) + 1; });
  EXPECT_EQ(window->Send(WM_USER), 7);
  EXPECT_TRUE(calls.empty());
  window->Send(WM_TIMER, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"handler:42"}));
  EXPECT_EQ(window->Send(WM_CLOSE), 101);
}

TEST_F(HookTest, HooksComeOffInAnyOrder) {
  MessageHook h1 = window->AddHook({WM_TIMER}, Recorder("h1"));
  MessageHook h2 = window->AddHook({WM_TIMER}, Recorder("h2"));
  MessageHook h3 = window->AddHook({WM_TIMER}, Recorder("h3"));
  // Traced: without h2 the chain is h3 then h1; without h1 as well, only h3 is left; after h3
  // goes, only the handler runs.
  h2.Remove();
  window->Send(WM_TIMER, 0);
  h1.Remove();
  window->Send(WM_TIMER, 0);
  h3.Remove();
  h3.Remove();  // twice: harmless
  window->Send(WM_TIMER, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"h3", "h1", "handler:0", "h3", "handler:0", "handler:0"}));
  EXPECT_EQ(window->HookCount(), 0u);
  // A removed handle reports that it is detached.
  EXPECT_FALSE(h1.Attached());
}

TEST_F(HookTest, AHookMayRemoveItselfOrAnOlderHookWhileRunning) {
  MessageHook h1 = window->AddHook({WM_TIMER}, Recorder("h1"));
  // Declared first so the lambda can capture it by reference and remove its own hook.
  MessageHook self;
  self = window->AddHook({WM_TIMER}, [&](Message& m, HookNext& next) {
    calls.push_back("self");
    self.Remove();  // its own function keeps running to the end
    h1.Remove();    // not yet reached in this dispatch: skipped
    return next(m);
  });
  window->Send(WM_TIMER, 1);
  window->Send(WM_TIMER, 2);
  // The first dispatch runs self and the handler only, because h1 was removed before being
  // reached; the second dispatch finds no hooks.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "handler:1", "handler:2"}));
  EXPECT_EQ(window->HookCount(), 0u);
}

TEST_F(HookTest, AHookInstalledDuringADispatchSeesTheNextMessage) {
  MessageHook late;
  MessageHook installer = window->AddHook({WM_TIMER}, [&](Message& m, HookNext& next) {
    // Installs only once; the new hook is newer than installer, so on message 2 it runs first.
    if (!late.Attached()) late = window->AddHook({WM_TIMER}, Recorder("late"));
    return next(m);
  });
  window->Send(WM_TIMER, 1);
  window->Send(WM_TIMER, 2);
  // Message 1 runs without the late hook, which first appears on message 2.
  EXPECT_EQ(calls, (std::vector<std::string>{"handler:1", "late", "handler:2"}));
}

TEST_F(HookTest, AHookThatOutlivesItsWindowIsDetached) {
  MessageHook hook = window->AddHook({WM_TIMER}, Recorder("h"));
  // Moving passes the attachment on and leaves the source handle detached.
  MessageHook moved = std::move(hook);
  EXPECT_FALSE(hook.Attached());
  EXPECT_TRUE(moved.Attached());
  window.reset();
  EXPECT_FALSE(moved.Attached());
  // Removing a handle whose window is gone does nothing.
  moved.Remove();
}

TEST_F(HookTest, HooksOfOthersSeeWM_DESTROYWhenTheOwnerDeletesTheWindow) {
  MessageHook hook = window->AddHook({WM_DESTROY}, Recorder("destroy-hook"));
  // Deleting through the unique_ptr sends WM_DESTROY to the hooks.
  window.reset();
  EXPECT_EQ(calls, (std::vector<std::string>{"destroy-hook"}));  // the owner's handler is not called
}

TEST_F(HookTest, AWindowDeletedInsideAHookStopsTheChainSafely) {
  MessageHook older = window->AddHook({WM_TIMER}, Recorder("older"));
  MessageHook killer = window->AddHook({WM_TIMER}, [&](Message& m, HookNext& next) {
    calls.push_back("killer");
    // The hook deletes the window mid-chain, so older and the handler are skipped and Send returns
    // 0.
    window.reset();
    return next(m);  // nothing left to call
  });
  EXPECT_EQ(form->Children().size(), 1u);
  // raw keeps the window's address for Send, because the hook resets the unique_ptr the test would
  // otherwise use.
  Window* raw = form->Children()[0];
  EXPECT_EQ(raw->Send(WM_TIMER, 1), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer"}));
  // The deleted child is gone from the form's list, and its hook handle reports detached.
  EXPECT_TRUE(form->Children().empty());
  EXPECT_FALSE(killer.Attached());
}

TEST_F(HookTest, AWindowDeletedInsideItsHandlerIsNotTouchedAfterwards) {
  MessageHook after = window->AddHook({WM_USER}, [&](Message& m, HookNext& next) {
    // The handler deletes the window and returns 5; the hook still receives the 5 and finishes its
    // own work.
    intptr_t r = next(m);
    calls.push_back("after:" + std::to_string(r));
    return r;
  });
  window->SetHandler([&](Message&) {
    window.reset();
    return intptr_t(5);
  });
  Window* raw = window.get();
  EXPECT_EQ(raw->Send(WM_USER), 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"after:5"}));
  EXPECT_EQ(window, nullptr);
}
