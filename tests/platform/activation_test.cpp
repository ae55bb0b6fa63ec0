// Which top-level window is active, how activation is announced, and the keyboard of a pop-up
// panel that never becomes active.
#include <gtest/gtest.h>

#include "headless_fixture.h"

using namespace corvana;
using namespace corvana::testing;

namespace {

// Two top-level forms, the first with an edit child, all logged. The first form is activated and
// the edit focused, then the log is cleared so each test sees only its own messages.
class ActivationTest : public HeadlessTest {
 protected:
  ActivationTest() {
    form = MakeForm();
    edit = MakeChild(*form, Rect::FromSize(10, 10, 100, 20));
    other = MakeForm(Rect::FromSize(500, 100, 200, 200));
    log.Attach(*form, "form");
    log.Attach(*edit, "edit");
    log.Attach(*other, "other");
    app.Activate(form.get());
    edit->SetFocus();
    log.Clear();
  }
  // A shown pop-up owned by the form that never takes the activation, with a list inside.
  void OpenPanel() {
    // Popup owned by the form and marked not activatable, so showing it cannot take the activation
    // from the form.
    panel = std::make_unique<Window>(app, WindowOptions{.kind = WindowKind::Popup,
                                                        .owner = form.get(),
                                                        .bounds = Rect::FromSize(110, 140, 100, 80),
                                                        .visible = true,
                                                        .activatable = false});
    list = MakeChild(*panel, Rect::FromSize(0, 0, 100, 80));
    log.Attach(*panel, "panel");
    log.Attach(*list, "list");
    // Makes the panel the target of key presses while the form stays active.
    app.KeyPanel(panel.get());
  }
  // Only activation and focus messages are kept, in the order they arrived.
  std::vector<std::string> Activation() const { return log.Names({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}); }

  std::unique_ptr<Window> form, edit, other, panel, list;
};

}  // namespace

TEST_F(ActivationTest, SwitchingAnnouncesTheTitleLookThenTheActivationThenTheFocus) {
  app.Activate(other.get());
  EXPECT_EQ(app.ActiveWindow(), other.get());
  EXPECT_EQ(Activation(), (std::vector<std::string>{"form:134", "form:ACTIVATE", "edit:KILLFOCUS", "other:134",
                                                    "other:ACTIVATE"}));
  // The first title-look message, which goes to the form losing activation, carries 0. The second,
  // to the form gaining it, carries 1.
  EXPECT_EQ(log.Of(WM_NCACTIVATE)[0].wParam, 0);
  EXPECT_EQ(log.Of(WM_NCACTIVATE)[1].wParam, 1);
  // This is the second ACTIVATE, the one to "other". Its lParam names the form that lost the
  // activation.
  EXPECT_EQ(log.Of(WM_ACTIVATE)[1].lParam, form->Handle()) << "the window that lost the activation";
  EXPECT_EQ(desktop->FocusedNative(), other->NativeId());
}

TEST_F(ActivationTest, RaisingAWindowPutsItOnTopWithoutActivatingIt) {
  // BringToTop changes only the stacking order. The active window stays the form throughout.
  form->BringToTop();
  EXPECT_EQ(app.TopLevelWindows().back(), form.get());
  other->BringToTop();
  EXPECT_EQ(app.TopLevelWindows().back(), other.get());
  EXPECT_EQ(desktop->Stacking().back(), other->NativeId());
  EXPECT_EQ(app.ActiveWindow(), form.get());
}

TEST_F(ActivationTest, KeysGoToAnOpenPanelWhileTheFormStaysActiveAndFocused) {
  OpenPanel();
  EXPECT_EQ(app.ActiveWindow(), form.get());
  // Nothing in the panel has focus yet, so the panel itself receives the key.
  desktop->PressKey(VK_DOWN);
  EXPECT_EQ(log.Names({WM_KEYDOWN, WM_KEYUP}), (std::vector<std::string>{"panel:KEYDOWN", "panel:KEYUP"}));
  log.Clear();
  // Focusing the list inside the panel does not move the form's focus: the edit neither loses it
  // nor hears the key.
  ASSERT_TRUE(list->SetFocus());
  desktop->PressKey(VK_RETURN);
  EXPECT_EQ(log.Names({WM_SETFOCUS, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KILLFOCUS, WM_ACTIVATE}),
            (std::vector<std::string>{"list:SETFOCUS", "list:KEYDOWN", "list:CHAR", "list:KEYUP"}))
      << "the edit keeps its focus: it hears nothing";
  EXPECT_EQ(app.FocusedWindow(), edit.get());
  EXPECT_EQ(desktop->FocusedNative(), form->NativeId());
}

TEST_F(ActivationTest, AHiddenPanelGivesTheKeysBack) {
  OpenPanel();
  ASSERT_TRUE(list->SetFocus());
  // Hiding the panel clears the key panel, so keys go back to the focused edit.
  panel->Hide();
  EXPECT_EQ(app.KeyPanel(), nullptr);
  log.Clear();
  desktop->PressKey('A');
  EXPECT_EQ(log.Names({WM_KEYDOWN}), (std::vector<std::string>{"edit:KEYDOWN"}));
  // Showing the panel again does not restore its hold on the keyboard.
  panel->Show();
  EXPECT_EQ(app.KeyTarget(), edit.get()) << "hiding ended the panel's hold on the keyboard";
}
