// One WM_MOUSELEAVE per tracked leave, and key preview: a form's hooks see its controls' keys
// first.
#include <gtest/gtest.h>

#include "headless_fixture.h"

using namespace corvana;
using namespace corvana::testing;

namespace {

// inner is a child of button; only button and form are logged, so leaves sent to other windows do
// not appear.
class LeaveTest : public HeadlessTest {
 protected:
  LeaveTest() {
    form = MakeForm(Rect::FromSize(100, 100, 300, 200));
    button = MakeChild(*form, Rect::FromSize(10, 10, 80, 30));
    inner = MakeChild(*button, Rect::FromSize(60, 5, 10, 10));
    log.Attach(*button, "button");
    log.Attach(*form, "form");
  }
  // WM_MOUSELEAVE has no entry in MessageName, so it is logged by number, which is why
  // expectations read "button:675".
  std::vector<std::string> Leaves() const { return log.Names({WM_MOUSELEAVE}); }

  std::unique_ptr<Window> form, button, inner;
};

}  // namespace

TEST_F(LeaveTest, OneLeavePerTrackingWhenThePointerGoesElsewhere) {
  desktop->MouseMove(*button, Point{5, 5});
  // The pointer is over button before arming, and asking again while armed adds nothing.
  button->TrackMouseLeave();
  button->TrackMouseLeave();  // asked twice: still one
  EXPECT_TRUE(button->TrackingMouseLeave());
  // Moving within button does not count as leaving.
  desktop->MouseMove(*button, Point{20, 20});
  EXPECT_TRUE(Leaves().empty());
  desktop->MouseMove(*form, Point{200, 150});
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"button:675"}));
  // The leave ends the tracking, so another leave needs another TrackMouseLeave.
  EXPECT_FALSE(button->TrackingMouseLeave());
  desktop->MouseMove(*button, Point{5, 5});
  desktop->MouseMove(*form, Point{200, 150});
  EXPECT_EQ(Leaves().size(), 1u) << "no tracking, no leave";
}

TEST_F(LeaveTest, TheWaysOutAreAnotherWindowAChildOrTheDesktopOrNotBeingThereAtAll) {
  struct Row {
    const char* name;
    std::function<void()> leave;
  };
  // Each row is one way out: moving into button's child, moving to a desktop point outside every
  // window, or a native MouseLeft event for the form with the cursor already moved off it.
  const Row rows[] = {
      {"into a child", [this] { desktop->MouseMove(*inner, Point{2, 2}); }},
      {"off every window", [this] { desktop->MouseMove(Point{5, 5}); }},
      {"the desktop says so", [this] {
         NativeEvent e;
         e.kind = NativeEventKind::MouseLeft;
         e.window = form->NativeId();
         desktop->SetCursorPosition(Point{700, 500});
         desktop->SendNativeEvent(e);
       }},
  };
  for (const Row& row : rows) {
    // Each row first puts the pointer back over button and clears the log, so exactly one leave
    // per row is expected.
    desktop->MouseMove(*button, Point{5, 5});
    log.Clear();
    button->TrackMouseLeave();
    row.leave();
    EXPECT_EQ(Leaves(), (std::vector<std::string>{"button:675"})) << row.name;
  }
  // Arming while the pointer is away from button gives the leave without any move; the check
  // follows DoEvents.
  desktop->MouseMove(Point{5, 5});
  log.Clear();
  button->TrackMouseLeave();
  app.DoEvents();
  EXPECT_EQ(Leaves(), (std::vector<std::string>{"button:675"})) << "not over it when asked: at once";
}

namespace {

// edit holds the focus. The form's hook records each key message it sees, keeps F1 and the
// system-key F4 by returning 0 without next, and rewrites 'A' to 'B' before passing it on.
class PreviewTest : public HeadlessTest {
 protected:
  PreviewTest() {
    form = MakeForm();
    edit = MakeChild(*form, Rect::FromSize(10, 10, 100, 20));
    log.Attach(*form, "form");
    log.Attach(*edit, "edit");
    edit->SetFocus();
    hook = form->AddHook({WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR}, [this](Message& m, HookNext& next) -> intptr_t {
      seen.push_back(MessageName(m.number) + " " + std::to_string(m.wParam));
      if (m.number == WM_KEYDOWN && m.wParam == VK_F1) return 0;  // the form's own key
      if (m.number == WM_SYSKEYDOWN && m.wParam == VK_F4) return 0;
      if (m.number == WM_KEYDOWN && m.wParam == 'A') m.wParam = 'B';
      return next(m);
    });
  }
  std::unique_ptr<Window> form, edit;
  MessageHook hook;
  std::vector<std::string> seen;
};

}  // namespace

TEST_F(PreviewTest, TheFormsHooksSeeTheControlsKeysFirstAndMayKeepOrChangeThem) {
  // With preview on, edit's key messages pass through the form's hooks first.
  form->KeyPreview(true);
  desktop->PressKey(VK_F1);
  desktop->PressKey('A');
  desktop->PressKey(VK_RETURN);
  // Decimal key codes: F1 is 112 in the Win32 table, 'A' is 65 and Return 13. The hook sees 'A'
  // before rewriting it, and only Return produces a CHAR.
  EXPECT_EQ(seen, (std::vector<std::string>{"KEYDOWN 112", "KEYDOWN 65", "KEYDOWN 13", "CHAR 13"}));
  EXPECT_EQ(log.Names({WM_KEYDOWN, WM_CHAR}), (std::vector<std::string>{"edit:KEYDOWN", "edit:KEYDOWN", "edit:CHAR"}))
      << "F1 kept by the form; the form's handler hears none of its controls' keys";
  // edit's first KEYDOWN is the rewritten 'B'; F1 never reached edit.
  EXPECT_EQ(log.Of(WM_KEYDOWN)[0].wParam, 'B');
}

TEST_F(PreviewTest, APreviewHookThatKeepsAltF4KeepsTheFormOpen) {
  form->KeyPreview(true);
  desktop->KeyDown(VK_MENU);
  // The F4 press with Alt held arrives as SYSKEYDOWN, which the hook keeps, so no WM_CLOSE reaches
  // the form and it stays alive.
  desktop->PressKey(VK_F4);
  desktop->KeyUp(VK_MENU);
  EXPECT_TRUE(form->IsAlive());
  EXPECT_TRUE(log.Of(WM_CLOSE).empty());
}

TEST_F(PreviewTest, WithoutPreviewTheFormsHooksSeeOnlyTheFormsOwnKeys) {
  desktop->PressKey(VK_F1);
  // With preview off, edit's F1 bypasses the form's hooks.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(log.Names({WM_KEYDOWN}), (std::vector<std::string>{"edit:KEYDOWN"}));
  // With no focus, keys go to the active form itself, so its own hook sees F1 and keeps it.
  app.SetFocus(nullptr);
  desktop->PressKey(VK_F1);
  EXPECT_EQ(seen, (std::vector<std::string>{"KEYDOWN 112"})) << "the form's own key";
}
