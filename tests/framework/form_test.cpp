// The form host: extender, tab order, dialog keys, access keys, containers, key strokes.
#include <gtest/gtest.h>

#include "error_number.h"
#include <corvana/framework/send_keys.h>
#include "test_controls.h"

using namespace corvana;
using namespace corvana::testing_support;

namespace {

using Strings = std::vector<std::string>;

// Tests the form host with three buttons stacked at y 10, 50 and 90 pixels. The captions give
// access key S to cmdA and X to cmdB, because "&&" is a literal ampersand. cmdC has no access key.
// The tests cover tab order and arrow keys, default and cancel buttons, access keys, key preview,
// extender geometry in twips, containers, control names, Unload, handlers that destroy the form,
// ambient properties and the key-stroke syntax. SendKeys only queues its strokes, so DoEvents
// follows each call. Desktop PressKey calls take effect at once. Focused() reports the form's
// active control.
int Clicks(const TestButton& b) { return static_cast<int>(std::count(b.journal.begin(), b.journal.end(), "Click")); }

class FormTest : public FormFixture {
 public:
  void SetUp() override {
    MakeForm();
    a = &AddButton("cmdA", 10, 10);
    b = &AddButton("cmdB", 10, 50);
    c = &AddButton("cmdC", 10, 90);
    a->Caption("&Save");
    b->Caption("Save && E&xit");
    c->Caption("Cancel");
    form->Show();
  }
  Control* Focused() const { return form->ActiveControl(); }

  TestButton* a = nullptr;
  TestButton* b = nullptr;
  TestButton* c = nullptr;
};

TEST_F(FormTest, ShowingFocusesTheFirstControlInTabOrder) {
  EXPECT_EQ(Focused(), a);
  EXPECT_TRUE(a->HasFocus());
}

TEST_F(FormTest, TabAndShiftTabWalkTheTabOrderAndWrap) {
  // SendKeys queues the key, and the DoEvents that follows delivers it.
  SendKeys(app, "{Tab}");
  app.DoEvents();
  EXPECT_EQ(Focused(), b);
  desktop->PressKey(VK_TAB);
  EXPECT_EQ(Focused(), c);
  SendKeys(app, "{TAB}");
  app.DoEvents();
  EXPECT_EQ(Focused(), a);  // wrapped
  SendKeys(app, "+{Tab}");
  app.DoEvents();
  // Shift+Tab from a wraps backwards to c.
  EXPECT_EQ(Focused(), c);
  desktop->KeyDown(VK_SHIFT);
  desktop->PressKey(VK_TAB);
  desktop->KeyUp(VK_SHIFT);
  EXPECT_EQ(Focused(), b);
}

TEST_F(FormTest, TabSkipsWhatCannotTakeTheFocus) {
  struct Row {
    const char* name;
    std::function<void(FormTest&)> make;
    std::function<void(FormTest&)> undo;
  };
  const Row rows[] = {
      {"TabStop off", [](FormTest& t) { t.form->ExtenderOf(*t.b).TabStop(false); },
       [](FormTest& t) { t.form->ExtenderOf(*t.b).TabStop(true); }},
      {"disabled", [](FormTest& t) { t.b->Enabled(false); }, [](FormTest& t) { t.b->Enabled(true); }},
      {"invisible", [](FormTest& t) { t.form->ExtenderOf(*t.b).Visible(false); },
       [](FormTest& t) { t.form->ExtenderOf(*t.b).Visible(true); }},
  };
  // Every row starts from a focused. The row makes b unable to take the focus and then undoes
  // that, so the next row starts clean.
  for (const Row& row : rows) {
    a->SetFocus();
    row.make(*this);
    desktop->PressKey(VK_TAB);
    EXPECT_EQ(Focused(), c) << row.name;
    row.undo(*this);
  }
}

TEST_F(FormTest, TabIndexReordersAndStaysWithoutGaps) {
  // Moving c to index 0 shifts the others up: c, a, b. The indexes are renumbered without gaps, so
  // a becomes 1.
  form->ExtenderOf(*c).TabIndex(0);
  EXPECT_EQ(form->TabOrder(), (std::vector<Control*>{c, a, b}));
  EXPECT_EQ(form->ExtenderOf(*a).TabIndex(), 1);
  // An index beyond the end is clamped, so c becomes last.
  form->ExtenderOf(*c).TabIndex(99);  // beyond the end: last
  EXPECT_EQ(form->TabOrder(), (std::vector<Control*>{a, b, c}));
  a->SetFocus();
  // With b at index 2 the order is a, c, b, so Tab from a reaches c.
  form->ExtenderOf(*b).TabIndex(2);
  desktop->PressKey(VK_TAB);
  EXPECT_EQ(Focused(), c);
  EXPECT_EQ(ErrorNumberOf([&] { form->ExtenderOf(*c).TabIndex(-1); }), 380);
}

TEST_F(FormTest, ArrowKeysOnAButtonMoveTheFocusToItsNeighbours) {
  b->SetFocus();
  // Right and Down move to the next control in tab order. Left and Up move to the previous one.
  desktop->PressKey(VK_RIGHT);
  EXPECT_EQ(Focused(), c);
  desktop->PressKey(VK_UP);
  EXPECT_EQ(Focused(), b);
  desktop->PressKey(VK_LEFT);
  EXPECT_EQ(Focused(), a);
  desktop->PressKey(VK_DOWN);
  EXPECT_EQ(Focused(), b);
}

TEST_F(FormTest, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  TestEdit& edit = form->Add<TestEdit>("txtName", Placement{.Left = 1500, .Top = 150});
  form->ExtenderOf(*a).Default(true);
  form->ExtenderOf(*c).Cancel(true);
  edit.SetFocus();
  std::vector<int16_t> keys;
  edit.on.KeyDown += [&](int16_t& k, int16_t&) { keys.push_back(k); };
  // KeyPress codes are stored negated so that they can be told apart from KeyDown codes in the
  // same list.
  edit.on.KeyPress += [&](int16_t& k) { keys.push_back(-k); };

  desktop->PressKey(VK_RETURN);
  EXPECT_EQ(Clicks(*a), 1);
  desktop->PressKey(VK_ESCAPE);
  EXPECT_EQ(Clicks(*c), 1);
  EXPECT_TRUE(keys.empty());  // neither the keys nor their characters reach the text field
  EXPECT_EQ(Focused(), &edit);

  b->SetFocus();  // a focused button takes Enter itself
  desktop->PressKey(VK_RETURN);
  EXPECT_EQ(Clicks(*b), 1);
  EXPECT_EQ(Clicks(*a), 1);

  form->ExtenderOf(*a).Default(false);
  edit.SetFocus();
  desktop->PressKey(VK_RETURN);  // no default button: the field sees the key
  // The field gets KeyDown 13 and then KeyPress 13, stored as -13.
  EXPECT_EQ(keys, (std::vector<int16_t>{13, -13}));
}

TEST_F(FormTest, OnlyButtonsCanBeDefaultOrCancel) {
  TestEdit& edit = form->Add<TestEdit>("txtName");
  // A text field cannot be a default button and gives error 438.
  EXPECT_EQ(ErrorNumberOf([&] { form->ExtenderOf(edit).Default(true); }), 438);
  form->ExtenderOf(*a).Default(true);
  // Making b default clears a, because a form has only one default button.
  form->ExtenderOf(*b).Default(true);  // one default per form
  EXPECT_FALSE(form->ExtenderOf(*a).Default());
  EXPECT_EQ(form->DefaultButton(), b);
}

TEST_F(FormTest, TheDefaultButtonShowsAsDefaultUnlessAnotherButtonHasTheFocus) {
  TestEdit& edit = form->Add<TestEdit>("txtName", Placement{.Left = 1500, .Top = 150});
  form->ExtenderOf(*c).Default(true);
  edit.SetFocus();
  EXPECT_TRUE(c->AmbientDisplayAsDefault());
  // paints.back() is the control's latest paint, so this also checks that the control was
  // repainted.
  EXPECT_TRUE(c->paints.back().as_default);
  a->SetFocus();
  EXPECT_FALSE(c->AmbientDisplayAsDefault());
  EXPECT_FALSE(c->paints.back().as_default);  // repainted when the look changed
  c->SetFocus();
  EXPECT_TRUE(c->paints.back().as_default);
  // The focused default button c shows as default, and the button a that lost the focus does not.
  EXPECT_FALSE(a->AmbientDisplayAsDefault());
}

TEST_F(FormTest, AltWithALetterClicksTheButtonWhoseCaptionOwnsIt) {
  desktop->KeyDown(VK_MENU);
  desktop->PressKey('X');
  // Alt with X picks cmdB, the button whose caption marks X with "&".
  desktop->KeyUp(VK_MENU);
  EXPECT_EQ(Clicks(*b), 1);
  EXPECT_EQ(Focused(), b);
  EXPECT_EQ(Clicks(*a), 0);
}

TEST_F(FormTest, APlainLetterActsAsAnAccessKeyUnlessTheFocusTakesCharacters) {
  c->SetFocus();
  // With a button focused, a plain S acts as an access key and clicks a.
  desktop->PressKey('S');
  EXPECT_EQ(Clicks(*a), 1);
  TestEdit& edit = form->Add<TestEdit>("txtName", Placement{.Left = 1500, .Top = 150});
  edit.SetFocus();
  desktop->PressKey('S');
  // With a text field focused, the key and its character go to the field, so a is not clicked
  // again.
  desktop->Char('s');
  EXPECT_EQ(Clicks(*a), 1);
  EXPECT_EQ(Focused(), &edit);
}

TEST_F(FormTest, TheCharacterOfAUsedAccessKeyIsSwallowed) {
  c->SetFocus();
  int presses = 0;
  a->on.KeyPress += [&] { ++presses; };
  desktop->PressKey('S');
  desktop->Char('s');  // what a desktop sends after the key
  EXPECT_EQ(Clicks(*a), 1);
  // The character that follows the used access key is not delivered as a KeyPress to a.
  EXPECT_EQ(presses, 0);
}

TEST_F(FormTest, AnAccessKeyOwnedTwiceGoesToTheNextOwnerAfterTheFocus) {
  // Now both a and c own the access key S.
  c->Caption("&Stop");
  a->SetFocus();
  desktop->KeyDown(VK_MENU);
  desktop->PressKey('S');
  // The search starts after the focused control a in tab order, so c is clicked first.
  EXPECT_EQ(Clicks(*c), 1);
  desktop->PressKey('S');
  desktop->KeyUp(VK_MENU);
  // The second Alt+S starts after c and wraps around to a.
  EXPECT_EQ(Clicks(*a), 1);
}

TEST_F(FormTest, AFramesAccessKeyForwardsTheFocus) {
  TestFrame& frame = form->Add<TestFrame>("fraOptions", Placement{.Left = 1500, .Top = 0, .Width = 1500, .Height = 1500});
  frame.Caption("&Options");
  TestButton& inner = AddButton("cmdInner", 5, 20, &frame);
  // Tab order before this call is a, b, c, fraOptions, cmdInner. After it, the order is
  // fraOptions, a, b, c, cmdInner. The control after the frame is therefore a, not the button
  // inside the frame.
  form->ExtenderOf(frame).TabIndex(0);
  c->SetFocus();
  // "%o" is Alt+O. Wait mode delivers the strokes before returning, so no DoEvents is needed.
  SendKeys(app, "%o", SendKeysMode::Wait);
  EXPECT_EQ(Focused(), a);  // the control after the frame in tab order
  EXPECT_EQ(inner.GetWindow()->Parent(), frame.GetWindow());
}

TEST_F(FormTest, AHiddenOwnerDoesNotTakeItsAccessKey) {
  form->ExtenderOf(*a).Visible(false);
  c->SetFocus();
  // The key is not given to a hidden owner, so no click happens.
  desktop->PressKey('S');
  EXPECT_EQ(Clicks(*a), 0);
}

TEST_F(FormTest, KeyPreviewSeesKeysFirstAndMayCancelThem) {
  form->KeyPreview(true);
  Strings seen;
  form->on.KeyDown += [&](int16_t& key, int16_t&) {
    seen.push_back("form " + std::to_string(key));
    // Setting the key to 0 in the form's handler stops it from reaching the focused control.
    if (key == VK_F5) key = 0;
  };
  a->SetFocus();
  a->journal.clear();
  desktop->PressKey(VK_F5);
  desktop->PressKey(VK_F6);
  // 116 and 117 are the F5 and F6 virtual-key codes.
  EXPECT_EQ(seen, (Strings{"form 116", "form 117"}));
  EXPECT_EQ(std::count(a->journal.begin(), a->journal.end(), "KeyDown 116"), 0);
  EXPECT_EQ(std::count(a->journal.begin(), a->journal.end(), "KeyDown 117"), 1);
}

TEST_F(FormTest, ExtenderPositionsAreTwipsInTheContainer) {
  TestFrame& frame = form->Add<TestFrame>("fraBox", Placement{.Left = 1500, .Top = 300, .Width = 1500, .Height = 1500});
  TestButton& inner = form->Add<TestButton>("cmdIn", Placement{.Left = 150, .Top = 150, .Width = 900, .Height = 450,
                                                                .Container = &frame});
  Extender& ext = form->ExtenderOf(inner);
  EXPECT_EQ(ext.Container(), &frame);
  // At 15 twips per pixel, Left 150 and Top 150 become 10,10 inside the frame, and 900 x 450
  // becomes 60 x 30.
  EXPECT_EQ(inner.GetWindow()->Bounds(), Rect::FromSize(10, 10, 60, 30));
  // 307 twips is 20.47 pixels. That rounds to 20 pixels, which reads back as 300 twips.
  ext.Left(307);  // rounds to the nearest pixel
  EXPECT_EQ(ext.Left(), 300);
  EXPECT_EQ(inner.GetWindow()->ClientToScreen(Point{0, 0}),
            (Point{100 + 100 + 20, 100 + 20 + 10}));
  EXPECT_EQ(ErrorNumberOf([&] { ext.Width(-15); }), 380);
}

TEST_F(FormTest, RemovingAContainerRemovesWhatItHolds) {
  TestFrame& frame = form->Add<TestFrame>("fraBox", Placement{.Left = 1500, .Top = 300, .Width = 1500, .Height = 1500});
  AddButton("cmdIn", 5, 5, &frame);
  form->ExtenderOf(*a).Default(true);
  // a is the default button, so removing it must clear DefaultButton.
  form->Remove(*a);
  form->Remove(frame);
  // Removing the frame also removed cmdIn, leaving only b and c.
  EXPECT_EQ(form->ControlCount(), 2u);
  EXPECT_EQ(form->Controls("cmdIn"), nullptr);
  EXPECT_EQ(form->DefaultButton(), nullptr);
  EXPECT_EQ(form->TabOrder(), (std::vector<Control*>{b, c}));
}

TEST_F(FormTest, ControlNamesAreCheckedWhenAdded) {
  struct Row {
    const char* name;
    std::function<void()> act;
    int error;
  };
  // A button that belongs to no form, used as a foreign container.
  TestButton other;
  const Row rows[] = {
      {"duplicate ignoring case", [&] { form->Add<TestButton>("CMDA"); }, 727},
      {"not an identifier", [&] { form->Add<TestButton>("2nd button"); }, 380},
      {"empty", [&] { form->Add<TestButton>(""); }, 380},
      {"unknown type", [&] { form->Add("NoSuchControl", "x1", Placement{}, TestRegistry()); }, 429},
      {"container of another form", [&] { form->Add<TestButton>("x2", Placement{.Container = &other}); }, 5},
      {"container that holds nothing", [&] { form->Add<TestButton>("x3", Placement{.Container = a}); }, 5},
  };
  // ErrorNumberOf reports the error number raised by each act.
  for (const Row& row : rows) EXPECT_EQ(ErrorNumberOf(row.act), row.error) << row.name;
  // None of the failed adds left a control behind, so there are still only the three fixture
  // buttons.
  EXPECT_EQ(form->ControlCount(), 3u);
  Control& made = form->Add("TestEdit", "txt1", Placement{}, TestRegistry());
  // Control names are looked up ignoring case.
  EXPECT_EQ(form->Controls("TXT1"), &made);
}

TEST_F(FormTest, CloseRaisesUnloadWhichMayCancel) {
  int16_t answer = 1;
  form->on.Unload += [&](int16_t& cancel) { cancel = answer; };
  EXPECT_FALSE(form->Close());
  EXPECT_TRUE(form->Visible());
  // A close from the window manager also raises Unload and is refused the same way.
  desktop->SendNativeEvent(NativeEvent{.kind = NativeEventKind::Close, .window = form->GetWindow().NativeId()});
  EXPECT_TRUE(form->Visible());
  answer = 0;
  EXPECT_TRUE(form->Close());
  EXPECT_FALSE(form->Visible());
  // A close that succeeds only hides the form. Its window stays alive.
  EXPECT_TRUE(form->GetWindow().IsAlive());
}

TEST_F(FormTest, AModalFormReturnsWhenClosed) {
  Form dialog(app, FormOptions{.Name = "dlg"});
  TestButton& ok = dialog.Add<TestButton>("cmdOK");
  ok.on.Click += [&] { dialog.Close(); };
  // Access-key press 13 is queued to run inside the modal loop. The Click handler then closes the
  // dialog, which ends the loop.
  app.PostTask([&] { ok.AccessKeyPress(13); });
  dialog.ShowModal();
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(app.ModalDepth(), 0);
}

TEST_F(FormTest, AClickHandlerMayDestroyTheWholeForm) {
  struct Row {
    const char* name;
    std::function<void(FormTest&)> act;
  };
  const Row rows[] = {
      {"mouse", [](FormTest& t) { t.desktop->Click(*t.a->GetWindow(), Point{5, 5}); }},
      {"Enter on the default button", [](FormTest& t) {
         t.form->ExtenderOf(*t.a).Default(true);
         t.form->Add<TestEdit>("txtName").SetFocus();
         t.desktop->PressKey(VK_RETURN);
       }},
      {"access key", [](FormTest& t) { t.desktop->PressKey('S'); }},
  };
  for (const Row& row : rows) {
    // A previous row destroyed the form, so SetUp builds a fresh form and buttons. The handler
    // below is then attached to the new a.
    if (!form) SetUp();
    // The handler destroys the form from inside its own click dispatch. That is the case this test
    // exercises.
    a->on.Click += [this] { form.reset(); };
    EXPECT_NO_THROW(row.act(*this)) << row.name;
    EXPECT_EQ(form, nullptr) << row.name;
    // Anything still queued for the destroyed form is run here, before the next row.
    app.DoEvents();
  }
}

TEST_F(FormTest, AmbientChangesReachTheControls) {
  EXPECT_EQ(a->AmbientDisplayName(), "cmdA");
  form->BackColor(RGB(1, 2, 3));
  EXPECT_EQ(a->AmbientBackColor(), RGB(1, 2, 3));
  // The new back colour also reaches the form's pixels, not just the ambient property.
  EXPECT_EQ(form->GetWindow().BackingStore().At(0, 0), PixelFromColor(RGB(1, 2, 3)));
  form->ColorScheme(xpSilver);
  EXPECT_EQ(a->ColorScheme(), xpSilver);
  b->ColorSchemeAllowed(false);
  form->ColorScheme(xpOliveGreen);
  // b refused scheme changes, so it keeps the scheme from before the refusal.
  EXPECT_EQ(b->ColorScheme(), xpSilver);
  EXPECT_EQ(c->ColorScheme(), xpOliveGreen);
}

TEST(KeyStrokes, ParseTheHostsSyntax) {
  auto stroke = [](int vk, char32_t ch, uint32_t mods = 0) { return KeyStroke{vk, ch, mods}; };
  struct Row {
    const char* keys;
    std::vector<KeyStroke> strokes;
  };
  const Row rows[] = {
      {"{Tab}", {stroke(VK_TAB, 9)}},
      {"+{TAB}", {stroke(VK_TAB, 9, kModShift)}},
      {"ab", {stroke('A', 'a'), stroke('B', 'b')}},
      {"~", {stroke(VK_RETURN, 13)}},
      {"{F5}{left 2}", {stroke(VK_F5, 0), stroke(VK_LEFT, 0), stroke(VK_LEFT, 0)}},
      {"^(ac)", {stroke('A', 'a', kModCtrl), stroke('C', 'c', kModCtrl)}},
      {"%x", {stroke('X', 'x', kModAlt)}},
      {"{+}{{}{}}", {stroke(0, '+'), stroke(0, '{'), stroke(0, '}')}},
      {"\xC3\xA9", {stroke(0, U'\u00E9')}},
      {"{a 3}", {stroke('A', 'a'), stroke('A', 'a'), stroke('A', 'a')}},
  };
  for (const Row& row : rows) EXPECT_EQ(ParseKeyStrokes(row.keys), row.strokes) << row.keys;
  // Unclosed or unknown braces, a lone modifier, unbalanced parentheses, a bad count and empty
  // braces each raise error 5.
  for (const char* bad : {"{Tab", "{Nope}", "+", "(ab", "ab)", "}", "{Tab x}", "{}"})
    EXPECT_EQ(ErrorNumberOf([&] { ParseKeyStrokes(bad); }), 5) << bad;
}

TEST_F(FormTest, SentKeysTypeCharactersIntoTheFocusedControl) {
  TestEdit& edit = form->Add<TestEdit>("txtName", Placement{.Left = 1500, .Top = 150});
  edit.SetFocus();
  std::string typed;
  edit.on.KeyPress += [&](int16_t& k) { typed += static_cast<char>(k); };
  SendKeys(app, "Hi+a");
  // The characters are only queued at this point. Shift+a arrives as "A".
  EXPECT_TRUE(typed.empty());  // queued: delivered when the loop runs
  app.DoEvents();
  EXPECT_EQ(typed, "HiA");
}

}  // namespace
