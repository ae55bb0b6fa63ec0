// Modal forms with an owner: what is disabled while one is up, where it stands, nesting, the focus
// afterwards and the result of a close.
#include <gtest/gtest.h>

#include "error_number.h"
#include "test_controls.h"

using namespace corvana;
using namespace corvana::testing_support;

namespace {

// Tests modal forms shown over an owner on a headless desktop: which windows stay enabled, where
// the modal form is placed, how modal loops nest, where the focus lands afterwards and what
// ShowModal returns. Each test body runs inside the modal loop as a task posted through RunModal,
// and ends by hiding or closing the modal form so that the loop can end. Only after that does the
// test check the state that comes back. The fixture's owner form holds two buttons with the second
// one focused. A sibling form is shown and then the owner is made active again, so each test
// starts with the owner active.
int Clicks(const TestButton& b) { return static_cast<int>(std::count(b.journal.begin(), b.journal.end(), "Click")); }

class ModalTest : public FormFixture {
 public:
  void SetUp() override {
    MakeForm();  // 100,100 300 x 200 pixels
    first = &AddButton("cmdFirst", 10, 10);
    second = &AddButton("cmdSecond", 10, 50);
    form->Show();
    sibling = std::make_unique<Form>(app, FormOptions{.Name = "Sibling", .Left = 7500, .Top = 1500});
    sibling->Show();
    // Showing the owner a second time makes it active again after the sibling took activation. The
    // focus tests depend on this.
    form->Show();  // the owner is active again
    // The focus tests check that the focus comes back to this button, which is not the first one
    // in tab order.
    second->SetFocus();
    // The dialog is 1500 x 1200 twips, which is 100 x 80 pixels at 15 twips to the pixel.
    dialog = std::make_unique<Form>(app, FormOptions{.Name = "Dialog", .Width = 1500, .Height = 1200});
    ok = &dialog->Add<TestButton>("cmdOK", Placement{.Left = 150, .Top = 150});
  }
  // Runs `inside` from within the dialog's modal loop and returns what ShowModal returned.
  intptr_t RunModal(Form& modal, Form* owner, std::function<void()> inside) {
    // The task is posted before ShowModal because ShowModal does not return until its loop ends.
    // The loop then runs the task.
    app.PostTask(std::move(inside));
    return modal.ShowModal(owner);
  }

  TestButton* first = nullptr;
  TestButton* second = nullptr;
  TestButton* ok = nullptr;
  std::unique_ptr<Form> sibling, dialog;
};

}  // namespace

TEST_F(ModalTest, TheOwnerAndItsSiblingsTakeNoInputWhileTheModalFormIsUp) {
  const intptr_t result = RunModal(*dialog, form.get(), [&] {
    EXPECT_EQ(app.ActiveWindow(), &dialog->GetWindow());
    EXPECT_EQ(dialog->GetWindow().Owner(), &form->GetWindow());
    EXPECT_FALSE(form->GetWindow().Enabled());
    EXPECT_FALSE(sibling->GetWindow().Enabled());
    EXPECT_TRUE(dialog->GetWindow().Enabled());
    // A real mouse press on a button of the disabled owner must not reach that button.
    desktop->Click(ScreenPoint(*first, 5, 5));
    EXPECT_EQ(Clicks(*first), 0);
    EXPECT_EQ(app.ActiveWindow(), &dialog->GetWindow()) << "a press on the owner brings the modal form forward";
    EXPECT_EQ(app.TopLevelWindows().back(), &dialog->GetWindow());
    // The sibling is activated by a native event, as a desktop would send it, and not by a call on
    // the form.
    desktop->SendNativeEvent(NativeEvent{.kind = NativeEventKind::Activated, .window = sibling->GetWindow().NativeId()});
    EXPECT_EQ(app.ActiveWindow(), &dialog->GetWindow()) << "so does the desktop activating a sibling";
    // The result is set before hiding so that ShowModal returns 1 rather than a default value.
    dialog->ModalResult(1);
    dialog->Hide();
  });
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(form->GetWindow().Enabled());
  EXPECT_TRUE(sibling->GetWindow().Enabled());
  // Depth 0 shows that the loop has unwound completely.
  EXPECT_EQ(app.ModalDepth(), 0);
}

TEST_F(ModalTest, TheModalFormStandsCentredOnItsOwnerInsideTheWorkArea) {
  struct Row {
    const char* name;
    Rect owner;
    Rect expected;
  };
  // The dialog is 100 x 80 pixels; the work area ends 40 pixels above the screen's bottom.
  const Row rows[] = {
      {"centred", Rect::FromSize(100, 100, 300, 200), Rect::FromSize(200, 160, 100, 80)},
      {"pushed back from the right and the task bar", Rect::FromSize(700, 500, 300, 200),
       Rect::FromSize(700, 480, 100, 80)},
  };
  // One 800 x 600 monitor whose work area stops at y 560.
  desktop->SetMonitors({MonitorInfo{Rect{0, 0, 800, 600}, Rect{0, 0, 800, 560}, true}});
  for (const Row& row : rows) {
    // Worked example, second row. The owner's centre is (850, 600), so a centred dialog would sit
    // at (800, 560). That puts its right edge past 800 and its bottom past 560. It is pushed back
    // to left 700 (800 - 100) and top 480 (560 - 80).
    form->GetWindow().Bounds(row.owner);
    Rect seen;
    RunModal(*dialog, form.get(), [&] {
      // The bounds are read inside the loop, while the dialog is still shown and placed.
      seen = dialog->GetWindow().Bounds();
      dialog->Hide();
    });
    EXPECT_EQ(seen, row.expected) << row.name;
  }
}

TEST_F(ModalTest, TheFocusReturnsWhereItWas) {
  // With no owner, the focus still returns to the form that was active before the dialog.
  RunModal(*dialog, nullptr, [&] {
    EXPECT_TRUE(ok->HasFocus());
    dialog->Hide();
  });
  EXPECT_EQ(app.ActiveWindow(), &form->GetWindow());
  EXPECT_EQ(form->ActiveControl(), second);
  EXPECT_TRUE(second->HasFocus());
}

TEST_F(ModalTest, AWindowManagerCloseCountsAsCancelAndUnloadMayRefuseIt) {
  int16_t refuse = 1;
  int unloads = 0;
  dialog->on.Unload += [&](int16_t& cancel) {
    ++unloads;
    // The handler's cancel value decides the close. Any nonzero value keeps the dialog up.
    cancel = refuse;
  };
  const auto close = [&] {
    // A close request from the window manager, sent as a native event rather than through
    // Form::Close.
    desktop->SendNativeEvent(NativeEvent{.kind = NativeEventKind::Close, .window = dialog->GetWindow().NativeId()});
  };
  const intptr_t result = RunModal(*dialog, form.get(), [&] {
    close();
    EXPECT_TRUE(dialog->Visible()) << "refused";
    // A refused close leaves the modal loop running.
    EXPECT_EQ(app.ModalDepth(), 1);
    refuse = 0;
    close();
  });
  EXPECT_EQ(unloads, 2);
  // No ModalResult was set, so a window-manager close yields kModalCancel.
  EXPECT_EQ(result, kModalCancel);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_TRUE(form->GetWindow().Enabled());
}

TEST_F(ModalTest, NestedModalFormsEachGiveBackWhatTheyTook) {
  // The inner form is 80 x 60 pixels. Its owner is the dialog, not the main form.
  Form inner(app, FormOptions{.Name = "Inner", .Width = 1200, .Height = 900});
  const intptr_t outer_result = RunModal(*dialog, form.get(), [&] {
    const intptr_t inner_result = RunModal(inner, dialog.get(), [&] {
      EXPECT_FALSE(dialog->GetWindow().Enabled());
      EXPECT_FALSE(form->GetWindow().Enabled());
      EXPECT_EQ(app.ModalDepth(), 2);
      inner.ModalResult(6);
      inner.Hide();
    });
    EXPECT_EQ(inner_result, 6);
    EXPECT_TRUE(dialog->GetWindow().Enabled());
    // The inner loop re-enables only what it disabled. The owner stays disabled for the outer
    // loop.
    EXPECT_FALSE(form->GetWindow().Enabled()) << "still under the outer modal form";
    EXPECT_EQ(app.ActiveWindow(), &dialog->GetWindow());
    EXPECT_TRUE(ok->HasFocus());
    dialog->Close();
  });
  // Close without a ModalResult also gives kModalCancel.
  EXPECT_EQ(outer_result, kModalCancel);
  EXPECT_TRUE(form->GetWindow().Enabled());
  EXPECT_TRUE(second->HasFocus());
}

TEST_F(ModalTest, AFormAlreadyShownCannotBeShownModally) {
  dialog->Show();
  EXPECT_THROW(
      {
        try {
          dialog->ShowModal(form.get());
        } catch (const Error& e) {
          EXPECT_EQ(e.Number(), 400);
          throw;
        }
      },
      Error);
}
