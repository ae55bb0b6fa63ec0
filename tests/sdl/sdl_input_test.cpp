// Real input through the XTEST extension: mouse buttons and wheel in client coordinates, keys as
// virtual-key codes with their text, the cursor, lock keys, and waiting on input and descriptors.
#include <unistd.h>

#include <corvana/platform/keys.h>
#include "sdl/sdl_fixture.h"

namespace corvana::testing {
namespace {

class SdlInput : public SdlDesktop {
 protected:
  // The base SetUp asserts that the probe works. An ASSERT failure there only returns from that
  // helper, so HasFatalFailure stops the rest of this SetUp.
  void SetUp() override {
    SdlDesktop::SetUp();
    if (HasFatalFailure()) return;
    form = MakeWindow(kBounds);
    backend->Present(form, PixelBuffer(kBounds.Width(), kBounds.Height(), 0xFF336699u));
    backend->ActivateNativeWindow(form);
    // The tests wait until the desktop gives the form keyboard focus and shows its fill, so input
    // is not lost to an unmapped window. Clearing events then leaves each test only its own input.
    ASSERT_TRUE(PumpUntil([&] { return probe.FocusWindow() == backend->NativeHandle(form); }));
    ASSERT_TRUE(PumpUntilOnScreen(Rect::FromSize(kBounds.left, kBounds.top, 1, 1), PixelBuffer(1, 1, 0xFF336699u)));
    events.clear();
  }

  // The form spans 300x200 with its top-left corner at screen (150,100).
  static constexpr Rect kBounds = Rect{150, 100, 450, 300};
  NativeWindowId form = 0;
};

struct ButtonCase {
  int x_button;
  MouseButton button;
};

TEST_F(SdlInput, ButtonsArriveAtClientCoordinatesOfTheirWindow) {
  // X button numbers are 1 for left, 2 for middle and 3 for right, so the order here covers left,
  // right and middle.
  for (ButtonCase c : {ButtonCase{1, MouseButton::Left}, ButtonCase{3, MouseButton::Right},
                       ButtonCase{2, MouseButton::Middle}}) {
    SCOPED_TRACE(c.x_button);
    events.clear();
    // Screen (180,140) minus the form origin must arrive as client (30,40) on both the down and
    // the up event.
    probe.Click(Point{kBounds.left + 30, kBounds.top + 40}, c.x_button);
    ASSERT_TRUE(PumpUntilEvent(NativeEventKind::MouseUp));
    ASSERT_EQ(Of(NativeEventKind::MouseDown).size(), 1u);
    for (const NativeEvent& e : {Of(NativeEventKind::MouseDown)[0], Of(NativeEventKind::MouseUp)[0]}) {
      EXPECT_EQ(e.window, form);
      EXPECT_EQ(e.button, c.button);
      EXPECT_EQ(e.position, (Point{30, 40}));
    }
  }
}

TEST_F(SdlInput, PointerMovesArriveInClientCoordinates) {
  probe.MoveMouse(Point{kBounds.left + 7, kBounds.top + 9});
  ASSERT_TRUE(PumpUntil([&] {
    auto moves = Of(NativeEventKind::MouseMove);
    return !moves.empty() && moves.back().position == Point{7, 9};
  }));
  EXPECT_EQ(Of(NativeEventKind::MouseMove).back().window, form);
  EXPECT_EQ(backend->CursorPosition(), (Point{kBounds.left + 7, kBounds.top + 9}));
}

// X buttons 4 and 5 are the wheel. Each press/release pair must give one wheel event (+120 then
// -120) and no button events.
TEST_F(SdlInput, WheelNotchesAreMultiplesOf120PositiveAwayFromTheUser) {
  probe.MoveMouse(Point{kBounds.left + 50, kBounds.top + 60});
  probe.Button(4, true);
  probe.Button(4, false);
  probe.Button(5, true);
  probe.Button(5, false);
  ASSERT_TRUE(PumpUntil([&] { return Of(NativeEventKind::MouseWheel).size() >= 2; }));
  std::vector<NativeEvent> wheel = Of(NativeEventKind::MouseWheel);
  EXPECT_EQ(wheel[0].wheel_delta, 120);
  EXPECT_EQ(wheel[1].wheel_delta, -120);
  EXPECT_EQ(wheel[0].position, (Point{50, 60}));
  EXPECT_EQ(wheel[0].window, form);
  EXPECT_TRUE(Of(NativeEventKind::MouseDown).empty()) << "wheel buttons are not clicks";
}

struct KeyCase {
  const char* keysym;
  int virtual_key;
  char32_t text;  // 0: the key types nothing
};

TEST_F(SdlInput, KeysArriveAsVirtualKeysWithTheirText) {
  const KeyCase cases[] = {
      {"a", 'A', U'a'},           {"z", 'Z', U'z'},          {"5", '5', U'5'},
      {"space", VK_SPACE, U' '},  {"minus", VK_OEM_MINUS, U'-'}, {"Return", VK_RETURN, 0},
      {"Tab", VK_TAB, 0},         {"BackSpace", VK_BACK, 0},  {"Escape", VK_ESCAPE, 0},
      {"F1", VK_F1, 0},           {"F12", VK_F12, 0},         {"Left", VK_LEFT, 0},
      {"Down", VK_DOWN, 0},       {"Prior", VK_PRIOR, 0},     {"Next", VK_NEXT, 0},
      {"Home", VK_HOME, 0},       {"End", VK_END, 0},         {"Insert", VK_INSERT, 0},
      {"Delete", VK_DELETE, 0},   {"Control_L", VK_CONTROL, 0}, {"Alt_L", VK_MENU, 0},
      {"Shift_R", VK_SHIFT, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keysym);
    events.clear();
    probe.Tap(c.keysym);
    // After KeyUp arrives, one non-blocking Wait drains anything still queued, so a stray or late
    // Char event is counted.
    ASSERT_TRUE(PumpUntilEvent(NativeEventKind::KeyUp));
    backend->Wait({}, 0, events);
    ASSERT_EQ(Of(NativeEventKind::KeyDown).size(), 1u);
    EXPECT_EQ(Of(NativeEventKind::KeyDown)[0].key, c.virtual_key);
    EXPECT_EQ(Of(NativeEventKind::KeyUp)[0].key, c.virtual_key);
    std::vector<NativeEvent> chars = Of(NativeEventKind::Char);
    if (c.text == 0) {
      EXPECT_TRUE(chars.empty());
    } else {
      ASSERT_EQ(chars.size(), 1u);
      EXPECT_EQ(chars[0].character, c.text);
    }
  }
}

TEST_F(SdlInput, ShiftedLetterTypesUpperCaseAndCarriesTheShiftModifier) {
  probe.Key("Shift_L", true);
  probe.Tap("g");
  probe.Key("Shift_L", false);
  // Two KeyUp events means both g and Shift were released. The final one, Shift's own release,
  // must report no modifiers.
  ASSERT_TRUE(PumpUntil([&] { return Of(NativeEventKind::KeyUp).size() >= 2; }));
  std::vector<NativeEvent> downs = Of(NativeEventKind::KeyDown);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].key, VK_SHIFT);
  EXPECT_EQ(downs[1].key, 'G');
  EXPECT_EQ(downs[1].modifiers, uint32_t(kModShift));
  ASSERT_EQ(Of(NativeEventKind::Char).size(), 1u);
  EXPECT_EQ(Of(NativeEventKind::Char)[0].character, U'G');
  EXPECT_EQ(Of(NativeEventKind::KeyUp).back().modifiers, 0u);
}

TEST_F(SdlInput, KeypadFollowsNumLock) {
  // This test starts with Num Lock off; with it off, KP_1 acts as End.
  ASSERT_FALSE(backend->LockKeys().num);
  probe.Tap("KP_1");
  ASSERT_TRUE(PumpUntilEvent(NativeEventKind::KeyUp));
  EXPECT_EQ(Of(NativeEventKind::KeyDown)[0].key, VK_END);

  probe.Tap("Num_Lock");
  // The second KeyUp is Num_Lock's, following KP_1's.
  ASSERT_TRUE(PumpUntil([&] { return Of(NativeEventKind::KeyUp).size() == 2; }));
  ASSERT_TRUE(backend->LockKeys().num);
  events.clear();
  probe.Tap("KP_1");
  ASSERT_TRUE(PumpUntil([&] { return !Of(NativeEventKind::Char).empty(); }));
  EXPECT_EQ(Of(NativeEventKind::KeyDown)[0].key, VK_NUMPAD0 + 1);
  EXPECT_EQ(Of(NativeEventKind::Char)[0].character, U'1');

  // Num Lock is switched back off because the lock state belongs to the display, not to this test.
  probe.Tap("Num_Lock");
  EXPECT_TRUE(PumpUntil([&] { return !backend->LockKeys().num; }));
}

TEST_F(SdlInput, LockKeysFollowTheKeyboard) {
  LockKeyState before = backend->LockKeys();
  EXPECT_FALSE(before.caps);
  // Caps Lock is tapped twice so the keyboard is left as found.
  probe.Tap("Caps_Lock");
  EXPECT_TRUE(PumpUntil([&] { return backend->LockKeys().caps; }));
  probe.Tap("Caps_Lock");
  EXPECT_TRUE(PumpUntil([&] { return !backend->LockKeys().caps; }));
}

TEST_F(SdlInput, CursorWarpsInScreenCoordinates) {
  backend->SetCursorPosition(Point{321, 234});
  // probe.Pointer reads the pointer from the display, which confirms the warp beyond the backend's
  // own report.
  EXPECT_TRUE(PumpUntil([&] { return probe.Pointer() == Point{321, 234}; }));
  EXPECT_EQ(backend->CursorPosition(), (Point{321, 234}));
}

TEST_F(SdlInput, CapturedMouseKeepsReportingOutsideTheWindow) {
  // The pointer is first moved into the form so the capture starts from a window under the
  // pointer.
  probe.MoveMouse(Point{kBounds.left + 10, kBounds.top + 10});
  ASSERT_TRUE(PumpUntilEvent(NativeEventKind::MouseMove));
  backend->CaptureMouse(true);
  events.clear();
  probe.MoveMouse(Point{kBounds.right + 40, kBounds.bottom + 20});
  EXPECT_TRUE(PumpUntil([&] {
    auto moves = Of(NativeEventKind::MouseMove);
    // The point 40 right and 20 below the bottom-right corner is reported as client (300+40,
    // 200+20), past the window's size.
    return !moves.empty() && moves.back().position == Point{kBounds.Width() + 40, kBounds.Height() + 20};
  }));
  backend->CaptureMouse(false);
}

TEST_F(SdlInput, ScreenBoundsAreTheDisplay) { EXPECT_EQ(backend->ScreenBounds(), (Rect{0, 0, 1024, 768})); }

// A 10-second timeout must still return as soon as the mouse move arrives; the 2-second bound
// allows for a slow machine.
TEST_F(SdlInput, WaitWakesForInputLongBeforeItsTimeout) {
  probe.MoveMouse(Point{kBounds.left + 80, kBounds.top + 80});
  auto start = std::chrono::steady_clock::now();
  while (Of(NativeEventKind::MouseMove).empty()) backend->Wait({}, 10000, events);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(SdlInput, WaitReportsReadyDescriptorsLikePoll) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pollfd watched[] = {{pipe_fds[0], POLLIN, 0}, {pipe_fds[1], POLLOUT, 0}};
  // Only the read end is watched, with a 0 timeout. Nothing has been written, so revents must stay
  // 0.
  backend->Wait(std::span<pollfd>(watched, 1), 0, events);
  EXPECT_EQ(watched[0].revents, 0);

  ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
  auto start = std::chrono::steady_clock::now();
  // With data in the pipe, both descriptors are ready and Wait must return well before its
  // 10-second timeout.
  backend->Wait(watched, 10000, events);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(watched[0].revents, POLLIN);
  EXPECT_EQ(watched[1].revents, POLLOUT);

  // The writer is closed and the one byte drained, so the read end reports hangup. That lets the
  // -1 (no timeout) Wait return.
  close(pipe_fds[1]);
  char byte;
  ASSERT_EQ(read(pipe_fds[0], &byte, 1), 1);
  backend->Wait(std::span<pollfd>(watched, 1), -1, events);
  EXPECT_TRUE(watched[0].revents & POLLHUP);
  close(pipe_fds[0]);
}

}  // namespace
}  // namespace corvana::testing
