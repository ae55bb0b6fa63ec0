// Messages that carry structures, answers through the hook chain, and registered message numbers.
#include <gtest/gtest.h>

#include <thread>

#include "headless_fixture.h"
#include <corvana/platform/error.h>
#include <corvana/platform/message_params.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// Fixture that gives each test one top-level form at screen 100,100, sized 300 x 200, built before
// the test body runs.
class PayloadTest : public HeadlessTest {
 protected:
  PayloadTest() { form = MakeForm(Rect::FromSize(100, 100, 300, 200)); }
  std::unique_ptr<Window> form;
};

}  // namespace

TEST_F(PayloadTest, SendReturnsTheAnswerAndTheReceiverFillsTheStructure) {
  // The handler fills whatever MinMaxInfo structure MinMaxInfoOf finds in the message and answers
  // 0. It answers 77 to WM_USER and 0 to everything else.
  form->SetHandler([](Message& msg) -> intptr_t {
    if (MinMaxInfo* info = MinMaxInfoOf(msg)) {
      info->minTrackSize = Point{120, 90};
      return 0;
    }
    return msg.number == WM_USER ? 77 : 0;
  });
  // This hook is registered only for WM_USER. It doubles what the rest of the chain answers, so
  // Send returns 77 * 2 = 154, while WM_GETMINMAXINFO goes straight to the handler.
  MessageHook doubler = form->AddHook({WM_USER}, [](Message& m, HookNext& next) { return next(m) * 2; });
  MinMaxInfo info;
  // SendPayload hands info itself to the handler, so the values written there are visible here,
  // and the returned value is the handler's answer.
  EXPECT_EQ(SendPayload(*form, WM_GETMINMAXINFO, 0, info), 0);
  EXPECT_EQ(info.minTrackSize, (Point{120, 90}));
  EXPECT_EQ(Send(*form, WM_USER), 154);
}

TEST_F(PayloadTest, AParameterThatNamesNoLivePayloadReadsAsNothing) {
  MinMaxInfo info;
  intptr_t stale = 0;
  {
    // While this object lives, Param yields a value that MinMaxInfoOf maps back to info, but only
    // for the message number and type it was made for.
    MessagePayload<MinMaxInfo> payload(info);
    stale = payload.Param();
    // A lookup succeeds only when both the message number and the requested structure type match
    // the live payload; the next two lines each break one of them.
    EXPECT_NE(MinMaxInfoOf(Message{WM_GETMINMAXINFO, 0, stale}), nullptr);
    EXPECT_EQ(MinMaxInfoOf(Message{WM_USER, 0, stale}), nullptr) << "another message number";
    EXPECT_EQ(WindowPosOf(Message{WM_WINDOWPOSCHANGING, 0, stale}), nullptr) << "another type";
  }
  // Once the scope has closed the same parameter value finds nothing, and neither does an
  // arbitrary value that was never issued.
  EXPECT_EQ(MinMaxInfoOf(Message{WM_GETMINMAXINFO, 0, stale}), nullptr) << "the payload is gone";
  EXPECT_EQ(MinMaxInfoOf(Message{WM_GETMINMAXINFO, 0, 0x1234}), nullptr) << "a forged number";
}

TEST_F(PayloadTest, MovingATopLevelWindowAnnouncesItAndAHookMayChangeOrRefuseIt) {
  std::vector<std::string> seen;
  // One hook sees both the announcement and the report. WindowPosOf yields a writable structure
  // only while the change is pending, and ChangedWindowPosOf yields a read-only one after it.
  MessageHook hook = form->AddHook({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}, [&](Message& m, HookNext& next) {
    if (WindowPos* pos = WindowPosOf(m)) {
      seen.push_back("changing " + std::to_string(pos->x) + "," + std::to_string(pos->cx));
      // Move(600, ...) arrives as x 600, is cut to 500 here, and the final bounds start at 500.
      if (pos->x > 500) pos->x = 500;  // keeps the form on the left half
      // With cx 450 the size is refused. The next move is already at x 500 so the position does
      // not change either, and the bounds stay as they were.
      if (pos->cx > 400) pos->flags |= SWP_NOSIZE;
    } else if (const WindowPos* done = ChangedWindowPosOf(m)) {
      EXPECT_EQ(WindowPosOf(m), nullptr) << "the change is done: read only";
      seen.push_back("changed " + std::to_string(done->x) + "," + std::to_string(done->cx));
    }
    return next(m);
  });
  form->Move(600, 100, 300, 200);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(500, 100, 300, 200));
  form->Move(500, 100, 450, 200);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(500, 100, 300, 200)) << "the size was refused, nothing changed";
  // Only one changed entry appears, because the second move left the bounds as they were and so
  // produced no report.
  EXPECT_EQ(seen, (std::vector<std::string>{"changing 600,300", "changed 500,300", "changing 500,450"}));
  EXPECT_EQ(desktop->Native(form->NativeId())->desc.bounds, Rect::FromSize(500, 100, 300, 200));
}

TEST_F(PayloadTest, TheDesktopSizesWithinTheLimitsTheWindowGivesAndHearsBackWhenOutside) {
  // Limits of 200 x 150 to 600 x 400 are given through MinMaxInfo, and every other message goes to
  // Default.
  form->SetHandler([&](Message& msg) -> intptr_t {
    if (MinMaxInfo* info = MinMaxInfoOf(msg)) {
      info->minTrackSize = Point{200, 150};
      info->maxTrackSize = Point{600, 400};
      return 0;
    }
    return form->Default(msg);
  });
  struct Row {
    int width, height;
    Rect expected;
  };
  // 250 x 180 lies within the limits and is kept, 100 x 100 is raised to the minimum 200 x 150,
  // and 900 x 900 is cut to the maximum 600 x 400.
  const Row rows[] = {
      {250, 180, Rect::FromSize(100, 100, 250, 180)},
      {100, 100, Rect::FromSize(100, 100, 200, 150)},
      {900, 900, Rect::FromSize(100, 100, 600, 400)},
  };
  for (const Row& row : rows) {
    NativeEvent e;
    e.kind = NativeEventKind::Resized;
    e.window = form->NativeId();
    e.bounds = Rect::FromSize(100, 100, row.width, row.height);
    desktop->SendNativeEvent(e);
    EXPECT_EQ(form->Bounds(), row.expected) << row.width;
    // The clamped size is written back to the desktop's record of the native window, not only to
    // the form.
    EXPECT_EQ(desktop->Native(form->NativeId())->desc.bounds, row.expected) << "the desktop follows " << row.width;
  }
}

TEST_F(PayloadTest, AUserMoveEndsWithExitSizeMoveOnceTheButtonIsReleased) {
  log.Attach(*form, "form");
  // The button is pressed inside the form before the desktop reports any move, so the moves that
  // follow happen while it is held.
  desktop->MouseMove(Point{150, 105});
  desktop->MouseDown();
  log.Clear();
  NativeEvent e;
  e.kind = NativeEventKind::Moved;
  e.window = form->NativeId();
  for (int x : {110, 120}) {
    e.bounds = Rect::FromSize(x, 100, 300, 200);
    desktop->SendNativeEvent(e);
  }
  // Two moves give one entry logged by number and two MOVE entries, and no exit entry appears yet.
  EXPECT_EQ(log.Names({WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE}), (std::vector<std::string>{"form:561", "form:MOVE", "form:MOVE"}));
  desktop->MouseUp();
  // The exit entry arrives only on MouseUp.
  EXPECT_EQ(log.Names({WM_EXITSIZEMOVE}), (std::vector<std::string>{"form:532"}));
  log.Clear();
  // With the button up, a single move produces the full sequence at once: the opening entry, one
  // MOVE and the exit entry.
  e.bounds = Rect::FromSize(130, 100, 300, 200);  // the desktop moved it by itself
  desktop->SendNativeEvent(e);
  EXPECT_EQ(log.Names({WM_ENTERSIZEMOVE, WM_MOVE, WM_EXITSIZEMOVE}), (std::vector<std::string>{"form:561", "form:MOVE", "form:532"}));
}

// Each application here has its own headless desktop, yet both get the same number for one name.
TEST(RegisteredMessages, OneNumberPerNameInEveryApplicationAndThread) {
  HeadlessBackend* first_desktop = nullptr;
  HeadlessBackend* second_desktop = nullptr;
  Application first(MakeHeadless(&first_desktop));
  Application second(MakeHeadless(&second_desktop));
  const uint32_t number = first.RegisterMessage("InitMenuMsg");
  EXPECT_GE(number, kFirstRegisteredMessage);
  EXPECT_EQ(second.RegisterMessage("InitMenuMsg"), number);
  uint32_t from_thread = 0;
  // The thread is joined before from_thread is read, so the value it wrote is visible here.
  std::thread([&] { from_thread = RegisterWindowMessage("InitMenuMsg"); }).join();
  EXPECT_EQ(from_thread, number);
  // Names are compared case-sensitively, and an empty name throws Error.
  EXPECT_NE(RegisterWindowMessage("initmenumsg"), number) << "names compare exactly";
  EXPECT_THROW(RegisterWindowMessage(""), Error);
}
