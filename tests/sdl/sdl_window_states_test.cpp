// Window states, displays and the close request on a real desktop with a window manager: an
// Application on the SDL backend minimises, maximises to the work area and restores a borderless
// form, and a handler refuses the window manager's close. Openbox runs for each test.
#include <corvana/platform/application.h>
#include <corvana/platform/message_params.h>
#include <corvana/platform/window.h>
#include "sdl/openbox_session.h"
#include "sdl/sdl_fixture.h"

namespace corvana::testing {
namespace {

// Lets RunUntil's hook tell its own ticks from any other WM_TIMER message.
constexpr uintptr_t kWatchTimer = 4712;
// These are the ICCCM WM_STATE values: 3 is iconic and 1 is normal.
constexpr long kIconicState = 3;
constexpr long kNormalState = 1;

class SdlWindowStates : public ::testing::Test {
 protected:
  // Openbox is started before the backend is created. The raw backend pointer is taken before
  // ownership moves into the Application, so tests can still ask for native bounds and handles.
  void SetUp() override {
    ASSERT_TRUE(probe.Ok()) << probe.Problem();
    manager = std::make_unique<OpenboxSession>(probe);
    ASSERT_EQ(manager->Problem(), "");
    auto created = CreateSdlBackend();
    backend = created.get();
    app = std::make_unique<Application>(std::move(created));
    // A hidden window that only carries RunUntil's timer and hook, so polling works when there is
    // no form or after the form is destroyed.
    watch = std::make_unique<Window>(
        *app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 10, 10), .visible = false});
  }
  // Windows go before the Application that owns the backend, and the window manager is stopped
  // last.
  void TearDown() override {
    form.reset();
    watch.reset();
    app.reset();
    manager.reset();
  }

  // A shown borderless form whose handler records WM_SIZE and may refuse WM_CLOSE.
  void MakeForm(Rect bounds) {
    form = std::make_unique<Window>(*app, WindowOptions{.kind = WindowKind::TopLevel,
                                                        .bounds = bounds,
                                                        .title = "States",
                                                        .visible = true,
                                                        .frame = FrameStyle::Borderless});
    // The WM_SIZE wParam is recorded so tests can count SIZE_MINIMIZED. A refused WM_CLOSE returns
    // 0 without reaching Default, which keeps the form alive.
    form->SetHandler([this](Message& msg) -> intptr_t {
      if (msg.number == WM_SIZE) sizes.push_back(msg.wParam);
      if (msg.number == WM_CLOSE) {
        ++close_requests;
        if (refuse_close) return 0;
      }
      return form->Default(msg);
    });
    ASSERT_TRUE(RunUntil([&] { return WmState() == kNormalState; })) << "the window manager did not map the form";
  }
  // Reads the WM_STATE the window manager puts on the native window. It gives -1 for no form, a
  // destroyed form, or an unreadable property.
  long WmState() {
    if (!form || !form->IsAlive()) return -1;
    auto state = probe.CardinalProperty(backend->NativeHandle(form->NativeId()), "WM_STATE");
    return state ? long(*state) : -1;
  }

  // Runs the modal loop and checks the condition on a 10 ms timer inside it, so native events keep
  // being dispatched between checks. EndModal ends the loop once the condition holds or 30 seconds
  // pass. The result is the last check.
  bool RunUntil(const std::function<bool()>& done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool held = false;
    MessageHook hook = watch->AddHook({WM_TIMER}, [&](Message& msg, HookNext& next) -> intptr_t {
      if (msg.TimerId() != kWatchTimer) return next(msg);
      held = done();
      if (held || std::chrono::steady_clock::now() > give_up) app->EndModal(0);
      return 0;
    });
    watch->SetTimer(kWatchTimer, 10);
    app->RunModal();
    watch->KillTimer(kWatchTimer);
    return held;
  }

  XProbe probe;
  std::unique_ptr<OpenboxSession> manager;
  SdlBackend* backend = nullptr;
  std::unique_ptr<Application> app;
  std::unique_ptr<Window> watch;
  std::unique_ptr<Window> form;
  std::vector<intptr_t> sizes;
  int close_requests = 0;
  bool refuse_close = false;
};

TEST_F(SdlWindowStates, TheDisplaysAndTheirWorkAreasComeFromTheDesktop) {
  const auto monitors = app->GetScreen().Monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_TRUE(monitors[0].primary);
  EXPECT_EQ(monitors[0].bounds, app->GetScreen().Bounds());
  EXPECT_FALSE(monitors[0].work_area.IsEmpty());
  EXPECT_EQ(monitors[0].bounds.Intersect(monitors[0].work_area), monitors[0].work_area) << "inside the display";
}

TEST_F(SdlWindowStates, MinimizeAndRestoreThroughTheWindowManager) {
  MakeForm(Rect::FromSize(150, 120, 240, 160));
  Send(*form, WM_SYSCOMMAND, SC_MINIMIZE);
  // The state changes as soon as the command is handled, before the window manager acts. Its later
  // echo must not add a second SIZE_MINIMIZED.
  EXPECT_EQ(form->State(), WindowState::Minimized);
  EXPECT_TRUE(RunUntil([&] { return WmState() == kIconicState; })) << "the window manager iconified it";
  EXPECT_EQ(form->State(), WindowState::Minimized) << "the desktop's echo changes nothing";
  EXPECT_EQ(std::count(sizes.begin(), sizes.end(), SIZE_MINIMIZED), 1);
  Send(*form, WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_TRUE(RunUntil([&] { return WmState() == kNormalState; }));
  EXPECT_EQ(form->State(), WindowState::Normal);
  EXPECT_EQ(form->Bounds(), Rect::FromSize(150, 120, 240, 160));
}

TEST_F(SdlWindowStates, MaximizeFillsTheWorkAreaAndRestoreGoesBack) {
  const Rect original = Rect::FromSize(150, 120, 240, 160);
  MakeForm(original);
  // Maximise must fill the work area of the monitor holding the form, not the whole display.
  const Rect work = app->GetScreen().MonitorOf(original).work_area;
  Send(*form, WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_EQ(form->State(), WindowState::Maximized);
  EXPECT_EQ(form->Bounds(), work);
  EXPECT_TRUE(RunUntil([&] { return backend->NativeBounds(form->NativeId()) == work; }))
      << "the desktop shows it over the work area";
  EXPECT_EQ(form->Bounds(), work) << "and reports nothing that undoes it";
  Send(*form, WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_TRUE(RunUntil([&] { return backend->NativeBounds(form->NativeId()) == original; }));
  EXPECT_EQ(form->State(), WindowState::Normal);
  EXPECT_EQ(form->Bounds(), original);
}

TEST_F(SdlWindowStates, AHandlerRefusesTheWindowManagersClose) {
  MakeForm(Rect::FromSize(150, 120, 240, 160));
  // The first close is only counted, so the form stays mapped. The second, with refusal off,
  // reaches Default and destroys the form.
  refuse_close = true;
  probe.RequestClose(backend->NativeHandle(form->NativeId()));
  ASSERT_TRUE(RunUntil([&] { return close_requests == 1; }));
  EXPECT_TRUE(form->IsAlive());
  EXPECT_EQ(WmState(), kNormalState);
  refuse_close = false;
  probe.RequestClose(backend->NativeHandle(form->NativeId()));
  EXPECT_TRUE(RunUntil([&] { return !form->IsAlive(); }));
}

TEST_F(SdlWindowStates, AMoveCommandFromAPressDragsTheFormWithThePointer) {
  MakeForm(Rect::FromSize(150, 120, 240, 160));
  int exits = 0;
  bool pressed = false;
  // A press turns into SC_DRAGMOVE and is not passed on. WM_EXITSIZEMOVE is counted and then
  // passed on.
  MessageHook hook = form->AddHook({WM_LBUTTONDOWN, WM_EXITSIZEMOVE}, [&](Message& m, HookNext& next) -> intptr_t {
    if (m.number == WM_EXITSIZEMOVE) {
      ++exits;
      return next(m);
    }
    Send(*form, WM_SYSCOMMAND, SC_DRAGMOVE);  // what a skinned caption does
    pressed = true;
    return 0;
  });
  probe.MoveMouse(Point{200, 130});
  probe.Button(1, true);
  // The pointer moves only after the press has been handled, so the motion arrives during the
  // drag.
  ASSERT_TRUE(RunUntil([&] { return pressed; }));
  probe.MoveMouse(Point{240, 150});
  probe.MoveMouse(Point{260, 170});
  // The pointer moved by (60, 40) from the press at (200, 130), so the form goes from (150, 120)
  // to (210, 160) at the same size.
  EXPECT_TRUE(RunUntil([&] { return form->Bounds() == Rect::FromSize(210, 160, 240, 160); }))
      << "now at " << form->Bounds().left << "," << form->Bounds().top;
  probe.Button(1, false);
  // The desktop may still report a position of its own afterwards, a move of its own with its own end.
  EXPECT_TRUE(RunUntil([&] { return exits >= 1; })) << "the release ends the move";
  // The native window must also end at the bounds the form tracked.
  EXPECT_TRUE(RunUntil([&] { return backend->NativeBounds(form->NativeId()) == Rect::FromSize(210, 160, 240, 160); }));
}

}  // namespace
}  // namespace corvana::testing
