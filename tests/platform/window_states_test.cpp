// Minimised, maximised and restored top-level windows, the system commands of borderless forms,
// and closing that a handler may refuse.
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include <corvana/platform/message_params.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// The desktop's only display has a 40-pixel task bar at the bottom.
constexpr Rect kWorkArea{0, 0, 800, 560};

// Every test starts with two top-level forms on a single 800 x 600 display; form is made second
// and is expected to be the active window, as the minimise test asserts before acting, and it is
// borderless, so the system commands below are what maximise, minimise and move it.
class WindowStateTest : public HeadlessTest {
 protected:
  WindowStateTest() {
    desktop->SetMonitors({MonitorInfo{Rect{0, 0, 800, 600}, kWorkArea, true}});
    other = MakeForm(Rect::FromSize(500, 300, 200, 100));
    form = MakeForm(Rect::FromSize(100, 100, 300, 200));
    form->Frame(FrameStyle::Borderless);
    // The handler records every message before deciding on it; while refuse_close is set it
    // swallows WM_CLOSE by returning 0 without calling Default, which is what keeps the window
    // alive in the close test.
    form->SetHandler([this](Message& msg) -> intptr_t {
      log_entries.push_back(msg);
      if (msg.number == WM_CLOSE && refuse_close) return 0;
      return form->Default(msg);
    });
  }
  // Returns copies of the logged messages with the given number, in arrival order, so a test can
  // count and index them.
  std::vector<Message> Of(uint32_t number) const {
    std::vector<Message> out;
    for (const Message& m : log_entries)
      if (m.number == number) out.push_back(m);
    return out;
  }

  std::unique_ptr<Window> other, form;
  std::vector<Message> log_entries;
  bool refuse_close = false;
};

}  // namespace

// The form starts at 100,100 with size 300 x 200; maximising must fill the 800 x 560 work area
// rather than the whole display, keep the old rectangle for restoring, ask WM_GETMINMAXINFO
// exactly once, and report SIZE_MAXIMIZED with the work area's width and height packed into
// lParam.
TEST_F(WindowStateTest, MaximizeFillsTheWorkAreaAndRestoreBringsTheBoundsBack) {
  Send(*form, WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_EQ(form->State(), WindowState::Maximized);
  EXPECT_EQ(form->Bounds(), kWorkArea);
  EXPECT_EQ(form->RestoreBounds(), Rect::FromSize(100, 100, 300, 200));
  EXPECT_EQ(desktop->Native(form->NativeId())->state, WindowState::Maximized);
  EXPECT_EQ(desktop->Native(form->NativeId())->desc.bounds, kWorkArea);
  ASSERT_EQ(Of(WM_GETMINMAXINFO).size(), 1u);
  ASSERT_FALSE(Of(WM_SIZE).empty());
  EXPECT_EQ(Of(WM_SIZE).back().wParam, SIZE_MAXIMIZED);
  EXPECT_EQ(Of(WM_SIZE).back().lParam, MakeLParam(800, 560));
  // Cleared so the WM_SIZE checked next comes from the restore and not from the maximise.
  log_entries.clear();
  Send(*form, WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_EQ(form->State(), WindowState::Normal);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(100, 100, 300, 200));
  ASSERT_FALSE(Of(WM_SIZE).empty());
  EXPECT_EQ(Of(WM_SIZE).back().wParam, SIZE_RESTORED);
  EXPECT_EQ(desktop->Native(form->NativeId())->state, WindowState::Normal);
}

TEST_F(WindowStateTest, TheWindowMayChooseWhereMaximizingPutsIt) {
  // The hook first confirms the default MinMaxInfo is the work area at its origin, then moves it
  // to 10,20 and shrinks it to 700 x 500 before passing on, so the maximised bounds come out as
  // exactly those numbers.
  MessageHook hook = form->AddHook({WM_GETMINMAXINFO}, [](Message& m, HookNext& next) {
    MinMaxInfo* info = MinMaxInfoOf(m);
    EXPECT_EQ(info->maxSize, (Point{800, 560})) << "the default is the work area";
    EXPECT_EQ(info->maxPosition, (Point{0, 0}));
    info->maxPosition = Point{10, 20};
    info->maxSize = Point{700, 500};
    return next(m);
  });
  Send(*form, WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(10, 20, 700, 500));
}

// Minimising from maximised must hand activation to the other form, send a single SIZE_MINIMIZED,
// and keep the rectangle from before the maximise; restoring then returns to Maximized at the work
// area, not to Normal, and reactivates the form.
TEST_F(WindowStateTest, MinimizeDeactivatesAndRestoreReturnsToTheStateBefore) {
  ASSERT_EQ(app.ActiveWindow(), form.get());
  Send(*form, WM_SYSCOMMAND, SC_MAXIMIZE);
  log_entries.clear();
  Send(*form, WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_EQ(form->State(), WindowState::Minimized);
  EXPECT_EQ(app.ActiveWindow(), other.get());
  EXPECT_EQ(desktop->Native(form->NativeId())->state, WindowState::Minimized);
  ASSERT_EQ(Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(Of(WM_SIZE)[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(form->RestoreBounds(), Rect::FromSize(100, 100, 300, 200));
  log_entries.clear();
  Send(*form, WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_EQ(form->State(), WindowState::Maximized);
  EXPECT_EQ(form->Bounds(), kWorkArea);
  EXPECT_EQ(app.ActiveWindow(), form.get());
  ASSERT_EQ(Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(Of(WM_SIZE)[0].wParam, SIZE_MAXIMIZED);
}

// A Minimized event from the desktop must act like SC_MINIMIZE; sending it again while already
// minimised adds no WM_SIZE, so the Restored event brings the count to exactly two.
TEST_F(WindowStateTest, TheDesktopMinimizingAndRestoringIsHeardLikeTheCommands) {
  NativeEvent e;
  e.window = form->NativeId();
  e.kind = NativeEventKind::Minimized;
  desktop->SendNativeEvent(e);
  EXPECT_EQ(form->State(), WindowState::Minimized);
  EXPECT_EQ(app.ActiveWindow(), other.get());
  desktop->SendNativeEvent(e);  // said twice: heard once
  EXPECT_EQ(Of(WM_SIZE).size(), 1u);
  e.kind = NativeEventKind::Restored;
  desktop->SendNativeEvent(e);
  EXPECT_EQ(form->State(), WindowState::Normal);
  EXPECT_EQ(app.ActiveWindow(), form.get());
  ASSERT_EQ(Of(WM_SIZE).size(), 2u);
  EXPECT_EQ(Of(WM_SIZE)[1].wParam, SIZE_RESTORED);
}

// Three ways of asking to close are each tried twice on a fresh form: first with the handler
// refusing, where the form must survive after exactly one WM_SYSCOMMAND and one WM_CLOSE, then
// with refusal off, where the same request must destroy it.
TEST_F(WindowStateTest, CloseRequestsReachTheHandlerWhichMayRefuseThem) {
  struct Row {
    const char* name;
    std::function<void()> request;
  };
  const Row rows[] = {
      {"window manager", [this] {
         NativeEvent e;
         e.kind = NativeEventKind::Close;
         e.window = form->NativeId();
         desktop->SendNativeEvent(e);
       }},
      {"Alt+F4", [this] {
         desktop->KeyDown(VK_MENU);
         desktop->PressKey(VK_F4);
         desktop->KeyUp(VK_MENU);
       }},
      {"SC_CLOSE as a 16-bit value", [this] { Send(*form, WM_SYSCOMMAND, -4000); }},
  };
  for (const Row& row : rows) {
    // A new form per row because the previous row's second request destroyed the old one;
    // assigning releases the old object. The handler captures raw rather than reading the member,
    // so Default is always called on the window it was installed on.
    form = MakeForm(Rect::FromSize(100, 100, 300, 200));
    Window* raw = form.get();
    form->SetHandler([this, raw](Message& msg) -> intptr_t {
      log_entries.push_back(msg);
      if (msg.number == WM_CLOSE && refuse_close) return 0;
      return raw->Default(msg);
    });
    app.Activate(form.get());
    log_entries.clear();
    refuse_close = true;
    row.request();
    EXPECT_TRUE(form->IsAlive()) << row.name;
    ASSERT_EQ(Of(WM_SYSCOMMAND).size(), 1u) << row.name;
    // SysCommand() must yield SC_CLOSE for every row, including the one that sends -4000, which
    // the row name gives as SC_CLOSE in 16 bits.
    EXPECT_EQ(Of(WM_SYSCOMMAND)[0].SysCommand(), SC_CLOSE) << row.name;
    EXPECT_EQ(Of(WM_CLOSE).size(), 1u) << row.name;
    refuse_close = false;
    row.request();
    EXPECT_FALSE(form->IsAlive()) << row.name;
  }
}

// The handler must see WM_DESTROY and then WM_NCDESTROY as its last two messages.
TEST_F(WindowStateTest, DestroyingATopLevelWindowEndsWithNcDestroy) {
  form->Destroy();
  ASSERT_GE(log_entries.size(), 2u);
  EXPECT_EQ(log_entries[log_entries.size() - 2].number, WM_DESTROY);
  EXPECT_EQ(log_entries.back().number, WM_NCDESTROY);
}

// The hook imitates a skinned caption: on the press it takes capture and starts SC_DRAGMOVE. The
// press at 150,110 is 50,10 inside the form and that offset is kept, so the pointer at 900,700
// puts the form at 850,690 and the release at 250,160 leaves it at 200,150.
TEST_F(WindowStateTest, AMoveCommandFromAPressMakesTheFormFollowThePointerUntilTheRelease) {
  MessageHook caption = form->AddHook({WM_LBUTTONDOWN}, [this](Message&, HookNext&) -> intptr_t {
    form->SetCapture();
    Send(*form, WM_SYSCOMMAND, SC_DRAGMOVE);  // what a skinned caption does
    return 0;
  });
  desktop->MouseMove(Point{150, 110});
  desktop->MouseDown();
  EXPECT_EQ(Of(WM_ENTERSIZEMOVE).size(), 1u);
  EXPECT_EQ(app.CaptureWindow(), form.get()) << "the move loop holds the pointer";
  const size_t moves_before = Of(WM_MOUSEMOVE).size();
  desktop->MouseMove(Point{170, 140});
  desktop->MouseMove(Point{900, 700});  // the pointer may leave every window
  EXPECT_EQ(form->Bounds(), Rect::FromSize(850, 690, 300, 200));
  EXPECT_TRUE(Of(WM_EXITSIZEMOVE).empty());
  desktop->MouseMove(Point{250, 160});
  desktop->MouseUp();
  EXPECT_EQ(form->Bounds(), Rect::FromSize(200, 150, 300, 200));
  EXPECT_EQ(desktop->Native(form->NativeId())->desc.bounds, Rect::FromSize(200, 150, 300, 200));
  EXPECT_EQ(Of(WM_EXITSIZEMOVE).size(), 1u);
  EXPECT_EQ(app.CaptureWindow(), nullptr);
  // Pointer moves during the drag belong to the move loop, so the handler's WM_MOUSEMOVE count
  // stays where it was at the press.
  EXPECT_EQ(Of(WM_MOUSEMOVE).size(), moves_before) << "the moves belonged to the drag";
  desktop->MouseMove(Point{300, 300});
  EXPECT_EQ(form->Bounds(), Rect::FromSize(200, 150, 300, 200)) << "over";
}

// SC_MOVE with no button held must not enter the move loop, and a maximised form must stay on the
// work area even with the button down, so no WM_ENTERSIZEMOVE is ever logged.
TEST_F(WindowStateTest, AMaximizedFormOrOneWithoutAPressDoesNotMove) {
  Send(*form, WM_SYSCOMMAND, SC_MOVE);
  EXPECT_TRUE(Of(WM_ENTERSIZEMOVE).empty()) << "no button held";
  Send(*form, WM_SYSCOMMAND, SC_MAXIMIZE);
  desktop->MouseMove(Point{150, 110});
  desktop->MouseDown();
  Send(*form, WM_SYSCOMMAND, SC_MOVE);
  desktop->MouseMove(Point{170, 140});
  desktop->MouseUp();
  EXPECT_EQ(form->Bounds(), kWorkArea);
  EXPECT_TRUE(Of(WM_ENTERSIZEMOVE).empty());
}

// SC_MAXIMIZE sent to a child must maximise its top-level form, while setting a state on the child
// itself leaves it reporting Normal.
TEST_F(WindowStateTest, ChildWindowsAskTheirTopLevelWindow) {
  auto child = MakeChild(*form, Rect::FromSize(0, 0, 20, 20));
  Send(*child, WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_EQ(form->State(), WindowState::Maximized);
  child->State(WindowState::Minimized);
  EXPECT_EQ(child->State(), WindowState::Normal) << "children have no state of their own";
}
