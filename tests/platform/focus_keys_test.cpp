/*
 * Checks how the Application moves keyboard focus, activation, mouse capture and key input between
 * a form and its two children on the headless desktop, by reading the messages a MessageLog
 * records. FocusTest builds a form with children a and b and attaches the log to all three. It
 * then runs the loop once and clears the log, so each test starts from an empty record. Tests
 * drive the desktop or the windows and compare message names, parameters and the Application's
 * focus, capture and modifier state. The last two tests use the plain fixture for double-click
 * timing and Screen queries.
 */
#include <gtest/gtest.h>

#include "headless_fixture.h"

using namespace corvana;
using namespace corvana::testing;

namespace {

class FocusTest : public HeadlessTest {
 protected:
  // Attaching before DoEvents means the startup messages are recorded and then dropped by Clear,
  // so tests see only what they cause.
  FocusTest() {
    form = MakeForm();
    a = MakeChild(*form, Rect::FromSize(0, 0, 50, 20));
    b = MakeChild(*form, Rect::FromSize(0, 30, 50, 20));
    log.Attach(*form, "form");
    log.Attach(*a, "a");
    log.Attach(*b, "b");
    app.DoEvents();  // the first paint
    log.Clear();
  }
  // Only focus and activation messages, in arrival order; paint, enable and other traffic is
  // filtered out.
  std::vector<std::string> FocusNames() const { return log.Names({WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE}); }

  // Derived members are destroyed before the base fixture's app and log, so the last messages of
  // these windows still reach a live log.
  std::unique_ptr<Window> form, a, b;
};

}  // namespace

TEST_F(FocusTest, MovingFocusKillsTheOldBeforeSettingTheNew) {
  // The first SetFocus logs a:SETFOCUS; moving to b then sends KILLFOCUS to a before SETFOCUS to
  // b.
  ASSERT_TRUE(a->SetFocus());
  ASSERT_TRUE(b->SetFocus());
  EXPECT_EQ(FocusNames(), (std::vector<std::string>{"a:SETFOCUS", "a:KILLFOCUS", "b:SETFOCUS"}));
  auto kill = log.Of(WM_KILLFOCUS)[0];
  // The second SETFOCUS in arrival order is b's, because a's came first.
  auto set = log.Of(WM_SETFOCUS)[1];
  EXPECT_EQ(kill.wParam, b->Handle());  // the window getting the focus
  EXPECT_EQ(set.wParam, a->Handle());   // the window that lost it
  EXPECT_EQ(app.FocusedWindow(), b.get());
  EXPECT_TRUE(b->HasFocus());
  log.Clear();
  // Focusing the window that already has the focus still returns true but sends no message.
  EXPECT_TRUE(b->SetFocus());
  EXPECT_TRUE(FocusNames().empty());
}

TEST_F(FocusTest, DisablingHidingOrDestroyingTheFocusedWindowTakesTheFocusAway) {
  struct Row {
    const char* name;
    std::function<void(Window&)> act;
    std::vector<std::string> expected;
  };
  // Each row starts with a fresh a: the assignment builds the new child before the old unique_ptr
  // value is destroyed, and the Clear after SetFocus drops the old window's messages.
  const Row rows[] = {
      {"disable", [](Window& w) { w.Enabled(false); }, {"a:KILLFOCUS", "a:ENABLE"}},
      {"hide", [](Window& w) { w.Hide(); }, {"a:KILLFOCUS", "a:SHOWWINDOW"}},
      {"destroy", [](Window& w) { w.Destroy(); }, {"a:KILLFOCUS", "a:DESTROY"}},
  };
  for (const Row& row : rows) {
    a = MakeChild(*form, Rect::FromSize(0, 0, 50, 20));
    log.Attach(*a, "a");
    ASSERT_TRUE(a->SetFocus());
    log.Clear();
    row.act(*a);
    // In every row KILLFOCUS arrives before the message that announces the change itself.
    EXPECT_EQ(log.Names(), row.expected) << row.name;
    EXPECT_EQ(app.FocusedWindow(), nullptr) << row.name;
  }
}

TEST_F(FocusTest, DisabledWindowsCannotTakeTheFocus) {
  b->Enabled(false);
  EXPECT_FALSE(b->SetFocus());
  // Disabling the form also blocks its enabled child a; nothing was focused before, so the focus
  // stays empty.
  form->Enabled(false);
  EXPECT_FALSE(a->SetFocus());
  EXPECT_EQ(app.FocusedWindow(), nullptr);
}

TEST_F(FocusTest, EachTopLevelWindowKeepsItsFocusAcrossActivation) {
  // A second top-level form with child x; focusing x makes other the active form, so form starts
  // inactive.
  auto other = MakeForm(Rect::FromSize(500, 100, 100, 100));
  auto x = MakeChild(*other, Rect{0, 0, 10, 10});
  log.Attach(*other, "other");
  log.Attach(*x, "x");
  ASSERT_TRUE(a->SetFocus());
  ASSERT_TRUE(x->SetFocus());
  log.Clear();
  // Activating form first deactivates other and takes the focus from x, then activates form and
  // gives the focus back to a, the child it held before.
  app.Activate(form.get());
  EXPECT_EQ(FocusNames(), (std::vector<std::string>{"other:ACTIVATE", "x:KILLFOCUS", "form:ACTIVATE", "a:SETFOCUS"}));
  EXPECT_EQ(log.Of(WM_ACTIVATE)[0].wParam, WA_INACTIVE);
  EXPECT_EQ(log.Of(WM_ACTIVATE)[1].wParam, WA_ACTIVE);
  // The desktop sees the native focus on the form itself, while the Application tracks a as the
  // focused child.
  EXPECT_EQ(desktop->FocusedNative(), form->NativeId());
  EXPECT_EQ(app.FocusedWindow(), a.get());
  log.Clear();
  desktop->Click(*x, {1, 1});  // a press activates the window's form
  // Clicking x reverses the sequence, and x gets back the focus its form kept.
  EXPECT_EQ(FocusNames(), (std::vector<std::string>{"form:ACTIVATE", "a:KILLFOCUS", "other:ACTIVATE", "x:SETFOCUS"}));
}

TEST_F(FocusTest, CaptureChangesAreAnnouncedToTheWindowLosingIt) {
  // a takes the capture; b taking it sends a a CAPTURECHANGED carrying b's handle, and b releasing
  // it sends b one with lParam 0.
  a->SetCapture();
  b->SetCapture();
  b->ReleaseCapture();
  a->ReleaseCapture();  // does not hold it: nothing happens
  auto changes = log.Of(WM_CAPTURECHANGED);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].window, "a");
  EXPECT_EQ(changes[0].lParam, b->Handle());
  EXPECT_EQ(changes[1].window, "b");
  EXPECT_EQ(changes[1].lParam, 0);
  EXPECT_EQ(app.CaptureWindow(), nullptr);
  // Releasing the last capture also frees the mouse at the backend.
  EXPECT_FALSE(desktop->MouseCaptured());
}

TEST_F(FocusTest, HidingTheCapturingWindowReleasesTheCapture) {
  a->SetCapture();
  // Hiding the window drops the capture, and a is told through CAPTURECHANGED.
  a->Hide();
  EXPECT_EQ(app.CaptureWindow(), nullptr);
  EXPECT_EQ(log.Names({WM_CAPTURECHANGED}), (std::vector<std::string>{"a:CAPTURECHANGED"}));
}

TEST_F(FocusTest, KeysGoToTheFocusedWindowWithTranslatedControlCharacters) {
  ASSERT_TRUE(b->SetFocus());
  log.Clear();
  // Return gives KEYDOWN, CHAR 13, KEYUP; the 'A' press gives only KEYDOWN and KEYUP; TypeText
  // gives only CHAR messages, one per character, so its three bytes arrive as two characters, the
  // second with value 0xE9.
  desktop->PressKey(VK_RETURN);
  desktop->PressKey('A');
  desktop->TypeText("a\xC3\xA9");  // "aé"
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"b:KEYDOWN", "b:CHAR", "b:KEYUP", "b:KEYDOWN", "b:KEYUP",
                                                   "b:CHAR", "b:CHAR"}));
  auto chars = log.Of(WM_CHAR);
  EXPECT_EQ(chars[0].wParam, 13);
  EXPECT_EQ(chars[1].wParam, 'a');
  EXPECT_EQ(chars[2].wParam, 0xE9);
  auto ups = log.Of(WM_KEYUP);
  // Bit 31 of a key message's lParam is the transition flag, which is set on key-up.
  EXPECT_NE(ups[0].lParam & (intptr_t(1) << 31), 0);
}

TEST_F(FocusTest, ModifiersAreTrackedAndChangeTheMessages) {
  ASSERT_TRUE(a->SetFocus());
  // Holding Ctrl shows both in the key table and in the modifier bitmask.
  desktop->KeyDown(VK_CONTROL);
  EXPECT_TRUE(app.IsKeyDown(VK_CONTROL));
  EXPECT_EQ(app.ModifierState(), uint32_t(kModCtrl));
  log.Clear();
  desktop->PressKey('C');
  desktop->KeyUp(VK_CONTROL);
  // With Ctrl held, the 'C' press yields one WM_CHAR carrying control code 3 instead of a letter;
  // releasing Ctrl clears the mask again.
  auto chars = log.Of(WM_CHAR);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].wParam, 3);  // Ctrl+C
  EXPECT_EQ(app.ModifierState(), 0u);
  log.Clear();
  // With Alt held, key messages turn into SYSKEYDOWN and SYSKEYUP (Alt down, F down, F up, Alt
  // up), and the unfiltered log shows no character message.
  desktop->KeyDown(VK_MENU);
  desktop->PressKey('F');
  desktop->KeyUp(VK_MENU);
  EXPECT_EQ(log.Names(), (std::vector<std::string>{"a:SYSKEYDOWN", "a:SYSKEYDOWN", "a:SYSKEYUP", "a:SYSKEYUP"}));
}

TEST_F(FocusTest, KeyRepeatIsMarkedAndNoFocusMeansTheActiveWindow) {
  // No window has the focus, so keys go to the active form; the second KeyDown without a KeyUp in
  // between is a repeat.
  desktop->KeyDown(VK_DOWN);
  desktop->KeyDown(VK_DOWN);
  desktop->KeyUp(VK_DOWN);
  auto downs = log.Of(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].window, "form");
  // Rebuilding Messages from the logged fields lets the test use Message's own decoding of wParam
  // and lParam.
  Message first{WM_KEYDOWN, downs[0].wParam, downs[0].lParam};
  Message second{WM_KEYDOWN, downs[1].wParam, downs[1].lParam};
  EXPECT_FALSE(first.IsKeyRepeat());
  EXPECT_TRUE(second.IsKeyRepeat());
  EXPECT_EQ(first.VirtualKey(), VK_DOWN);
}

TEST_F(FocusTest, KeysForADisabledFocusGoNowhere) {
  ASSERT_TRUE(a->SetFocus());
  form->Enabled(false);  // a keeps no focus once its form is disabled
  log.Clear();
  desktop->PressKey(VK_SPACE);
  // The form is logged too, so an empty result shows the key reached no window at all.
  EXPECT_TRUE(log.Of(WM_KEYDOWN).empty());
}

TEST_F(HeadlessTest, DoubleClickNeedsSameWindowButtonTimeAndPlace) {
  auto form = MakeForm();
  // plain sits on the form with double_clicks off, so it never gets LBUTTONDBLCLK.
  auto plain = std::make_unique<Window>(
      app, WindowOptions{.parent = form.get(), .bounds = Rect::FromSize(150, 0, 50, 50), .double_clicks = false});
  log.Attach(*form, "form");
  log.Attach(*plain, "plain");
  auto presses = [&] { return log.Names({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}); };
  struct Row {
    const char* name;
    Point second;      // form coordinates of the second click (the first is at 10,10)
    int64_t pause_ms;  // between the clicks
    std::vector<std::string> expected;
  };
  // Thresholds traced: 500 ms between clicks still pairs and 501 does not; (12,8) is 2 pixels off
  // on each axis and pairs, while (13,10) is 3 off and does not.
  const Row rows[] = {
      {"quick, same place", {10, 10}, 100, {"form:LBUTTONDOWN", "form:LBUTTONDBLCLK"}},
      {"at the time limit", {10, 10}, 500, {"form:LBUTTONDOWN", "form:LBUTTONDBLCLK"}},
      {"too slow", {10, 10}, 501, {"form:LBUTTONDOWN", "form:LBUTTONDOWN"}},
      {"within two pixels", {12, 8}, 100, {"form:LBUTTONDOWN", "form:LBUTTONDBLCLK"}},
      {"three pixels away", {13, 10}, 100, {"form:LBUTTONDOWN", "form:LBUTTONDOWN"}},
  };
  for (const Row& row : rows) {
    log.Clear();
    // A 1000 ms gap before each row keeps its first click from pairing with the previous row's
    // last click.
    app.AdvanceClock(1000);
    desktop->Click(*form, {10, 10});
    app.AdvanceClock(row.pause_ms);
    desktop->Click(*form, row.second);
    EXPECT_EQ(presses(), row.expected) << row.name;
  }
  log.Clear();
  app.AdvanceClock(1000);
  // Three quick clicks give down, double, down: a double click ends the pair, so the third click
  // starts a new one.
  for (int i = 0; i < 3; ++i) desktop->Click(*form, {10, 10});
  EXPECT_EQ(presses(), (std::vector<std::string>{"form:LBUTTONDOWN", "form:LBUTTONDBLCLK", "form:LBUTTONDOWN"}));
  log.Clear();
  desktop->Click(*plain, {1, 1});
  desktop->Click(*plain, {1, 1});
  EXPECT_EQ(presses(), (std::vector<std::string>{"plain:LBUTTONDOWN", "plain:LBUTTONDOWN"}));
}

TEST_F(HeadlessTest, ScreenReportsTwipsSizeCursorAndLockKeys) {
  // The default headless screen from MakeHeadless is 800 by 600.
  Screen& screen = app.GetScreen();
  EXPECT_EQ(screen.TwipsPerPixelX(), 15);
  EXPECT_EQ(screen.TwipsPerPixelY(), 15);
  EXPECT_EQ(screen.Width(), 800);
  EXPECT_EQ(screen.Height(), 600);
  desktop->MouseMove({12, 34});
  EXPECT_EQ(screen.CursorPosition(), (Point{12, 34}));
  EXPECT_FALSE(screen.CapsLock());
  // Each Caps Lock press toggles the lock state.
  desktop->PressKey(VK_CAPITAL);
  EXPECT_TRUE(screen.CapsLock());
  desktop->PressKey(VK_CAPITAL);
  EXPECT_FALSE(screen.CapsLock());
  // SetLockKeys sets the state directly; scroll is left unset here and reads false.
  desktop->SetLockKeys(LockKeyState{.num = true});
  EXPECT_TRUE(screen.NumLock());
  EXPECT_FALSE(screen.ScrollLock());
}
