/*
 * Drives EditBox through the headless desktop as a user would, with key presses, typed text,
 * clicks and wheel notches, and checks text, selection, scrolling, notifications and painted
 * pixels. The fixture's form records every WM_COMMAND the box sends as a Notification. Make
 * replaces the box, focuses it and pumps events before clearing those records, so each test sees
 * only what its own actions caused. Pixel checks rely on the fixed cell, line and margin geometry
 * below and on app.DoEvents having painted the backing store.
 */
#include <corvana/platform/widgets/edit_box.h>

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include <corvana/platform/widgets/menu.h>
#include <corvana/platform/message_params.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// Block renderer geometry: 7-pixel cells, 13-pixel lines, ink rows 2..9 of a line, 1-pixel margins.
constexpr int kCell = 7;
constexpr int kLine = 13;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHighlight = 0xFF316AC5u;  // RGB(49, 106, 197)

// One WM_COMMAND as the form received it: control id, EN_ code, and the sender's handle from
// lParam.
struct Notification {
  int id;
  uint16_t code;
  intptr_t handle;
};

class EditBoxTest : public HeadlessTest {
 protected:
  EditBoxTest() {
    form = MakeForm(Rect::FromSize(100, 100, 400, 300));
    form->SetHandler([this](Message& m) {
      if (m.number == WM_COMMAND) notes.push_back(Notification{LoWord(m.wParam), HiWord(m.wParam), m.lParam});
      return form->Default(m);
    });
  }

  // Each call replaces any earlier box and starts it with a blink time of 0; the notes are cleared
  // after focusing and pumping so that the creation's own notifications are not counted. Id 7 is
  // what notifications carry in their low word.
  EditBox& Make(EditBoxStyle style = {}, Rect bounds = Rect::FromSize(10, 10, 100, kLine + 4)) {
    box = std::make_unique<EditBox>(*form, bounds, style, 7);
    box->CaretBlinkTime(0);
    box->GetWindow().SetFocus();
    app.DoEvents();
    notes.clear();
    return *box;
  }
  // Unlike Make's default of kLine + 4, the height is an exact number of lines, so lines is also
  // how many lines are visible.
  EditBox& MakeMulti(int width = 72, int lines = 3, bool wrap = true) {
    EditBoxStyle style;
    style.multiline = true;
    style.word_wrap = wrap;
    return Make(style, Rect::FromSize(10, 10, width, lines * kLine));
  }

  // Modifiers go down before the key and up after it, in the order given.
  void Press(int vk, std::initializer_list<int> modifiers = {}) {
    for (int m : modifiers) desktop->KeyDown(m);
    desktop->PressKey(vk);
    for (int m : modifiers) desktop->KeyUp(m);
  }
  void Type(const std::string& text) { desktop->TypeText(text); }
  std::vector<uint16_t> Codes() const {
    std::vector<uint16_t> out;
    for (const Notification& n : notes) out.push_back(n.code);
    return out;
  }
  uint32_t Pixel(int x, int y) const { return box->GetWindow().BackingStore().At(x, y); }

  std::unique_ptr<Window> form;
  std::unique_ptr<EditBox> box;
  std::vector<Notification> notes;
};

// --- typing ---------------------------------------------------------------------------------

TEST_F(EditBoxTest, TypedTextGoesInAtTheCaretInBothModes) {
  for (bool multiline : {false, true}) {
    SCOPED_TRACE(multiline ? "multi-line" : "single-line");
    EditBoxStyle style;
    style.multiline = multiline;
    EditBox& e = Make(style, Rect::FromSize(10, 10, 200, 40));
    Type("hello");
    Press(VK_HOME);
    Type("X");
    Press(VK_END);
    Type("!");
    EXPECT_EQ(e.Text(), "Xhello!");
    EXPECT_EQ(e.SelStart(), 7u);
    EXPECT_EQ(e.SelLength(), 0u);
    EXPECT_TRUE(e.Modified());
  }
}

TEST_F(EditBoxTest, TextFromTheInputMethodInAnyScriptCountsCharacters) {
  EditBox& e = Make();
  Type("h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x98\x80");  // héllo 世界 😀
  EXPECT_EQ(e.Text(), "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x98\x80");
  // Counts characters, not bytes: the four-byte last character counts once, as do the two- and
  // three-byte ones.
  EXPECT_EQ(e.TextLength(), 10u);
  // Three Shift+Left steps select the last three characters, each whole whatever its byte length.
  Press(VK_LEFT, {VK_SHIFT});
  Press(VK_LEFT, {VK_SHIFT});
  Press(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(e.SelText(), "\xE7\x95\x8C \xF0\x9F\x98\x80");
  Press(VK_BACK);
  EXPECT_EQ(e.Text(), "h\xC3\xA9llo \xE4\xB8\x96");
}

TEST_F(EditBoxTest, EachTypedCharacterNotifiesUpdateChangeAndSelectionToTheParent) {
  EditBox& e = Make();
  Type("a");
  ASSERT_EQ(Codes(), (std::vector<uint16_t>{EN_UPDATE, EN_CHANGE, EN_SELCHANGE}));
  // The low word of wParam carries the id 7 given in Make, and lParam the box's handle.
  EXPECT_EQ(notes[0].id, 7);
  EXPECT_EQ(notes[0].handle, e.Handle());
  notes.clear();
  Press(VK_LEFT);
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{EN_SELCHANGE}));
  notes.clear();
  e.Text("new");  // WM_SETTEXT: caret back to 0, which it already was
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{EN_UPDATE, EN_CHANGE}));
  EXPECT_FALSE(e.Modified());
  EXPECT_FALSE(e.CanUndo());
}

TEST_F(EditBoxTest, EnterAndTabInsertOnlyInAMultiLineBox) {
  EditBox& single = Make();
  Type("a");
  Press(VK_RETURN);
  Press(VK_TAB);
  Type("b");
  EXPECT_EQ(single.Text(), "ab");

  EditBox& multi = MakeMulti(200, 4);
  Type("a");
  Press(VK_RETURN);
  Press(VK_TAB);
  Type("b");
  EXPECT_EQ(multi.Text(), "a\n\tb");
  EXPECT_EQ(multi.LineCount(), 2u);
  // Return now inserts CR LF; the earlier LF stays, and TextLength counts the pair as two: a, LF,
  // Tab, b, CR, LF make 6.
  multi.LineBreak("\r\n");
  Press(VK_RETURN);
  EXPECT_EQ(multi.Text(), "a\n\tb\r\n");
  EXPECT_EQ(multi.TextLength(), 6u);
}

TEST_F(EditBoxTest, ACrLfBreakCountsTwoAndTheCaretNeverStopsInside) {
  EditBox& e = MakeMulti(200, 4);
  e.Text("ab\r\ncd");
  EXPECT_EQ(e.TextLength(), 6u);
  EXPECT_EQ(e.LineCount(), 2u);
  EXPECT_EQ(e.LineIndex(1), 4u);
  e.SelStart(3);  // inside the break
  // Position 3 sits between CR and LF and is moved back to 2, the break's start.
  EXPECT_EQ(e.SelStart(), 2u);
  Press(VK_RIGHT);
  EXPECT_EQ(e.SelStart(), 4u);
  Press(VK_LEFT);
  EXPECT_EQ(e.SelStart(), 2u);
  // Delete at 2 removes both halves of the break; the undo below brings them back selected.
  Press(VK_DELETE);
  EXPECT_EQ(e.Text(), "abcd");
  Press('Z', {VK_CONTROL});
  EXPECT_EQ(e.Text(), "ab\r\ncd");
  EXPECT_EQ(e.SelText(), "\r\n");
}

// --- selection --------------------------------------------------------------------------------

TEST_F(EditBoxTest, ShiftExtendsAndPlainArrowsCollapseTheSelection) {
  EditBox& e = Make(EditBoxStyle{}, Rect::FromSize(10, 10, 200, 17));
  Type("hello world");
  Press(VK_LEFT, {VK_SHIFT});
  Press(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(e.SelStart(), 9u);
  EXPECT_EQ(e.SelLength(), 2u);
  EXPECT_EQ(e.SelText(), "ld");
  Press(VK_HOME, {VK_SHIFT});
  EXPECT_EQ(e.SelText(), "hello world");
  EXPECT_EQ(e.Caret(), 0u);
  EXPECT_EQ(e.Anchor(), 11u);
  // A plain Right collapses to the selection's end, 11, instead of stepping from the caret at 0.
  Press(VK_RIGHT);
  EXPECT_EQ(e.SelStart(), 11u);
  EXPECT_EQ(e.SelLength(), 0u);
}

// One Ctrl+arrow case: starting at from in text and moving right or left, the caret must end at
// to.
struct WordMove {
  const char* text;
  size_t from;
  bool right;
  size_t to;
};

TEST_F(EditBoxTest, CtrlArrowsMoveByWords) {
  // From 0 the caret jumps to 4, the start of 'two'; the double space is skipped, 4 to 9; 14 is
  // the end. From 6, inside 'two', Left goes back to that word's start. In 'a.b c' the dot is a
  // word of its own, so 0 goes to 1 and 1 to 2. The last row counts characters: the
  // three-character word after 'x ' plus its space takes the caret from 2 to 6.
  const WordMove table[] = {
      {"one two  three", 0, true, 4},    {"one two  three", 4, true, 9},  {"one two  three", 9, true, 14},
      {"one two  three", 14, false, 9},  {"one two  three", 9, false, 4}, {"one two  three", 6, false, 4},
      {"a.b c", 0, true, 1},             {"a.b c", 1, true, 2},           {"x \xC3\xA9t\xC3\xA9 y", 2, true, 6},
  };
  EditBox& e = Make(EditBoxStyle{}, Rect::FromSize(10, 10, 200, 17));
  for (const WordMove& row : table) {
    SCOPED_TRACE(std::string(row.text) + " from " + std::to_string(row.from));
    e.Text(row.text);
    e.SelStart(row.from);
    Press(row.right ? VK_RIGHT : VK_LEFT, {VK_CONTROL});
    EXPECT_EQ(e.SelStart(), row.to);
  }
}

TEST_F(EditBoxTest, MouseClickPlacesTheCaretShiftClickAndDragExtendDoubleClickSelectsAWord) {
  EditBox& e = Make(EditBoxStyle{}, Rect::FromSize(10, 10, 200, 17));
  e.Text("alpha beta gamma");
  // The first click, x = 1 + 42 + 2 = 45, is 2 pixels into character 6's 7-pixel cell, so the
  // caret goes to 6.
  Window& w = e.GetWindow();
  // Character i starts at x = 1 + 7 i; a click nearer its left edge lands before it.
  desktop->Click(w, Point{1 + 7 * 6 + 2, 5});
  EXPECT_EQ(e.SelStart(), 6u);
  EXPECT_EQ(e.SelLength(), 0u);
  app.AdvanceClock(1000);  // no double click with the next press
  desktop->KeyDown(VK_SHIFT);
  // x = 72 is 1 pixel into character 10, so Shift extends the selection from 6 to 10: 'beta'.
  desktop->Click(w, Point{1 + 7 * 10 + 1, 5});
  desktop->KeyUp(VK_SHIFT);
  EXPECT_EQ(e.SelText(), "beta");
  app.AdvanceClock(1000);
  desktop->MouseMove(w, Point{1 + 7 * 11, 5});
  desktop->MouseDown();
  // The drag starts at position 11 and ends 3 pixels into cell 16, still its left half, at 16, the
  // end of the text.
  desktop->MouseMove(w, Point{1 + 7 * 16 + 3, 5});
  desktop->MouseUp();
  EXPECT_EQ(e.SelText(), "gamma");
  EXPECT_EQ(e.Caret(), 16u);
  app.AdvanceClock(1000);
  // Two clicks inside 'alpha' with no clock advance between them count as a double click.
  desktop->Click(w, Point{1 + 7 * 2, 5});
  desktop->Click(w, Point{1 + 7 * 2, 5});
  EXPECT_EQ(e.SelText(), "alpha");
}

TEST_F(EditBoxTest, EmSetSelFollowsThePlatformConventions) {
  EditBox& e = Make();
  e.Text("abcdef");
  Window& w = e.GetWindow();
  w.Send(EM_SETSEL, 0, -1);
  EXPECT_EQ(SelectionFromResult(w.Send(EM_GETSEL)), (EditSelection{0, 6}));
  // Anchor 4, caret 1: EM_GETSEL reports the range in ascending order.
  w.Send(EM_SETSEL, 4, 1);
  EXPECT_EQ(e.Anchor(), 4u);
  EXPECT_EQ(e.Caret(), 1u);
  EXPECT_EQ(SelectionFromResult(w.Send(EM_GETSEL)), (EditSelection{1, 4}));
  // A start of -1 drops the selection and leaves the caret where it was, at 1.
  w.Send(EM_SETSEL, -1, 0);
  EXPECT_EQ(SelectionFromResult(w.Send(EM_GETSEL)), (EditSelection{1, 1}));
  w.Send(EM_SETSEL, 2, 99);
  EXPECT_EQ(SelectionFromResult(w.Send(EM_GETSEL)), (EditSelection{2, 6}));
  e.SelStart(1);
  e.SelLength(3);
  EXPECT_EQ(e.SelText(), "bcd");
  // Replacing 'bcd' puts the caret after the inserted 'XY', at 3.
  e.SelText("XY");
  EXPECT_EQ(e.Text(), "aXYef");
  EXPECT_EQ(e.SelStart(), 3u);
}

// --- clipboard and undo ------------------------------------------------------------------------

TEST_F(EditBoxTest, CutCopyAndPasteWorkInBothModes) {
  for (bool multiline : {false, true}) {
    SCOPED_TRACE(multiline ? "multi-line" : "single-line");
    EditBoxStyle style;
    style.multiline = multiline;
    EditBox& e = Make(style, Rect::FromSize(10, 10, 200, 40));
    Type("copy me");
    Press(VK_LEFT, {VK_SHIFT});
    Press(VK_LEFT, {VK_SHIFT});
    Press('C', {VK_CONTROL});
    EXPECT_EQ(app.ClipboardText(), "me");
    Press(VK_HOME);
    // Pasting at Home puts 'me' in front and leaves the caret at 2, so Shift+End then selects
    // 'copy me'.
    Press('V', {VK_CONTROL});
    EXPECT_EQ(e.Text(), "mecopy me");
    Press(VK_END, {VK_SHIFT});
    Press('X', {VK_CONTROL});
    EXPECT_EQ(e.Text(), "me");
    EXPECT_EQ(app.ClipboardText(), "copy me");
    Press(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(e.Text(), "mecopy me");
  }
}

TEST_F(EditBoxTest, ASingleLineBoxPastesUpToTheFirstLineBreak) {
  EditBox& e = Make();
  // The single-line box keeps only 'first'; the multi-line box below takes the whole clipboard
  // text, CR LF included.
  app.ClipboardText("first\r\nsecond");
  e.Paste();
  EXPECT_EQ(e.Text(), "first");
  EditBox& m = MakeMulti(200, 4);
  m.Paste();
  EXPECT_EQ(m.Text(), "first\r\nsecond");
  EXPECT_EQ(m.LineCount(), 2u);
}

TEST_F(EditBoxTest, UndoTakesBackARunOfTypingAtOnceAndRedoPutsItBack) {
  for (bool multiline : {false, true}) {
    SCOPED_TRACE(multiline ? "multi-line" : "single-line");
    EditBoxStyle style;
    style.multiline = multiline;
    EditBox& e = Make(style, Rect::FromSize(10, 10, 200, 40));
    Type("abc");
    // Home ends the run of typing 'abc', so '12' becomes a separate undo step; the two Backspaces
    // make a third.
    Press(VK_HOME);
    Type("12");
    Press(VK_BACK);
    Press(VK_BACK);
    EXPECT_EQ(e.Text(), "abc");
    // The first undo takes back both Backspaces together, the second the '12', the third 'abc'.
    Press('Z', {VK_CONTROL});
    EXPECT_EQ(e.Text(), "12abc");
    EXPECT_EQ(e.SelText(), "12");  // what came back is selected
    Press('Z', {VK_CONTROL});
    EXPECT_EQ(e.Text(), "abc");
    Press('Z', {VK_CONTROL});
    EXPECT_EQ(e.Text(), "");
    EXPECT_FALSE(e.CanUndo());
    // Ctrl+Y and Ctrl+Shift+Z both redo one step each; EM_UNDO returns 1 and takes the last redone
    // step back.
    Press('Y', {VK_CONTROL});
    EXPECT_EQ(e.Text(), "abc");
    Press('Z', {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(e.Text(), "12abc");
    EXPECT_EQ(e.GetWindow().Send(EM_UNDO), 1);
    EXPECT_EQ(e.Text(), "abc");
    Type("z");  // a new edit forgets what could be redone
    EXPECT_FALSE(e.Redo());
  }
}

TEST_F(EditBoxTest, UndoOfACutSelectsTheRestoredText) {
  EditBox& e = Make();
  e.Text("one two");
  // Select(4, 7) covers 'two', which the undo brings back selected.
  e.Select(4, 7);
  e.Cut();
  EXPECT_EQ(e.Text(), "one ");
  EXPECT_TRUE(e.Undo());
  EXPECT_EQ(e.Text(), "one two");
  EXPECT_EQ(e.SelText(), "two");
}

// --- limits and modes ----------------------------------------------------------------------------

TEST_F(EditBoxTest, MaxLengthStopsTypingAndCutsPastesWithANotification) {
  EditBoxStyle style;
  style.max_length = 5;
  EditBox& e = Make(style);
  Type("abcd");
  notes.clear();
  // 'e' fills the box to 5 and sends the usual three codes; 'f' is refused, adding only
  // EN_MAXTEXT.
  Type("ef");
  EXPECT_EQ(e.Text(), "abcde");
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{EN_UPDATE, EN_CHANGE, EN_SELCHANGE, EN_MAXTEXT}));
  app.ClipboardText("XYZ");
  // Replacing 'bc' leaves 3 characters and room for 2, so only 'XY' of 'XYZ' goes in.
  e.Select(1, 3);
  e.Paste();
  EXPECT_EQ(e.Text(), "aXYde");
  e.Text("longer than five");  // a program's text is not limited
  EXPECT_EQ(e.Text(), "longer than five");
  EXPECT_EQ(e.GetWindow().Send(EM_GETLIMITTEXT), 5);
}

TEST_F(EditBoxTest, AReadOnlyBoxMovesAndCopiesButDoesNotChange) {
  EditBoxStyle style;
  style.read_only = true;
  EditBox& e = Make(style);
  e.Text("fixed");
  Type("x");
  Press(VK_BACK);
  Press(VK_DELETE);
  // Moving and selecting still work: Shift+End selects all of 'fixed' from the caret at 0.
  Press(VK_END, {VK_SHIFT});
  Press('X', {VK_CONTROL});
  Press('V', {VK_CONTROL});
  EXPECT_EQ(e.Text(), "fixed");
  EXPECT_EQ(e.SelText(), "fixed");
  Press('C', {VK_CONTROL});
  EXPECT_EQ(app.ClipboardText(), "fixed");
  e.ReadOnly(false);
  // Writable again, the typed 'x' replaces the selection still covering 'fixed'.
  Type("x");
  EXPECT_EQ(e.Text(), "x");
}

TEST_F(EditBoxTest, APasswordBoxShowsMaskCharactersAndRefusesToCopy) {
  EditBoxStyle style;
  style.password_char = '*';
  EditBox& e = Make(style);
  Type("secret");
  EXPECT_EQ(e.Text(), "secret");
  app.ClipboardText("untouched");
  // Copy and Cut with everything selected leave both the clipboard and the text as they were.
  e.SelectAll();
  e.Copy();
  e.Cut();
  EXPECT_EQ(app.ClipboardText(), "untouched");
  EXPECT_EQ(e.Text(), "secret");
  EXPECT_EQ(e.GetWindow().Send(EM_GETPASSWORDCHAR), '*');
  e.SelStart(3);
  Press(VK_LEFT, {VK_CONTROL});  // no words to find in a password
  EXPECT_EQ(e.SelStart(), 0u);
}

// --- hooks ------------------------------------------------------------------------------------

TEST_F(EditBoxTest, AHookMayChangeOrSwallowKeysBeforeTheBoxActs) {
  EditBox& e = Make();
  MessageHook chars = e.GetWindow().AddHook({WM_CHAR}, [](Message& m, HookNext& next) -> intptr_t {
    // Returning without calling next swallows the message; changing wParam before next changes
    // what the box receives: 'a' - 32 is 'A'.
    if (m.Character() == 'x') return 0;  // swallowed
    if (m.Character() >= 'a' && m.Character() <= 'z') m.wParam -= 32;  // upper-cased
    return next(m);
  });
  MessageHook keys = e.GetWindow().AddHook({WM_KEYDOWN}, [](Message& m, HookNext& next) -> intptr_t {
    return m.VirtualKey() == VK_HOME ? 0 : next(m);
  });
  // 'x' is swallowed and Home never reaches the box, so 'c' is typed at the end: 'ABC'.
  Type("axb");
  Press(VK_HOME);
  Type("c");
  EXPECT_EQ(e.Text(), "ABC");
  chars.Remove();
  Type("x");
  EXPECT_EQ(e.Text(), "ABCx");
}

TEST_F(EditBoxTest, AHandlerMayDestroyTheBoxFromItsChangeNotification) {
  Make();
  form->SetHandler([this](Message& m) {
    // box.reset() runs while the box is still sending its notifications for the typed 'a',
    // EN_SELCHANGE coming after EN_CHANGE.
    if (m.number == WM_COMMAND && HiWord(m.wParam) == EN_CHANGE) box.reset();
    return form->Default(m);
  });
  Type("a");
  EXPECT_EQ(box, nullptr);
  Type("b");  // nothing focused in the form any more
}

TEST_F(EditBoxTest, TextPayloadsAreTypedAndForgedParametersAreIgnored) {
  EditBox& e = Make();
  EXPECT_TRUE(SetWindowText(e.GetWindow(), "via message"));
  EXPECT_EQ(GetWindowText(e.GetWindow()), "via message");
  EXPECT_EQ(GetWindowTextLength(e.GetWindow()), 11u);
  std::string forged = "forged";
  // A WM_SETTEXT whose lParam is a raw pointer or a bare number is answered with 0 and leaves the
  // text set by SetWindowText alone.
  EXPECT_EQ(e.GetWindow().Send(WM_SETTEXT, 0, reinterpret_cast<intptr_t>(&forged)), 0);
  EXPECT_EQ(e.GetWindow().Send(WM_SETTEXT, 0, 12345), 0);
  EXPECT_EQ(e.Text(), "via message");
}

// --- lines and scrolling ----------------------------------------------------------------------

TEST_F(EditBoxTest, LineQueriesDescribeTheWrappedLines) {
  // 72 pixels less the margins leave 70: ten cells a line.
  EditBox& e = MakeMulti(72, 2);
  // Ten cells a line give 'aaaa bbbb ', then 'cccc ' because the fourteen d's do not fit after it,
  // ten d's cut, 'dddd' with the LF, then 'end'; line starts are 0, 10, 15, 25 and 30.
  e.Text("aaaa bbbb cccc dddddddddddddd\nend");
  Window& w = e.GetWindow();
  EXPECT_EQ(w.Send(EM_GETLINECOUNT), 5);
  EXPECT_EQ(e.Line(0), "aaaa bbbb ");
  EXPECT_EQ(e.Line(1), "cccc ");
  EXPECT_EQ(e.Line(2), "dddddddddd");  // a word wider than the box is cut
  EXPECT_EQ(e.Line(3), "dddd");
  EXPECT_EQ(e.Line(4), "end");
  EXPECT_EQ(w.Send(EM_LINEINDEX, 1), 10);
  EXPECT_EQ(w.Send(EM_LINEINDEX, 4), 30);
  EXPECT_EQ(w.Send(EM_LINEINDEX, 5), -1);
  EXPECT_EQ(w.Send(EM_LINEFROMCHAR, 12), 1);
  EXPECT_EQ(w.Send(EM_LINELENGTH, 26), 4);
  EXPECT_EQ(w.Send(EM_GETFIRSTVISIBLELINE), 0);
  // Two lines are visible; scrolling by 2 returns 1, and asking for more stops at 5 - 2 = 3.
  EXPECT_EQ(w.Send(EM_LINESCROLL, 0, 2), 1);
  EXPECT_EQ(w.Send(EM_GETFIRSTVISIBLELINE), 2);
  w.Send(EM_LINESCROLL, 0, 100);  // stops where the last line is at the bottom
  EXPECT_EQ(w.Send(EM_GETFIRSTVISIBLELINE), 3);
  w.Send(EM_LINESCROLL, 0, -100);
  EXPECT_EQ(w.Send(EM_GETFIRSTVISIBLELINE), 0);
  // 140 pixels inside give twenty cells: 'aaaa bbbb cccc ' (15), the fourteen d's with the LF,
  // then 'end'.
  e.GetWindow().Move(10, 10, 142, 2 * kLine);  // twenty cells: fewer lines
  EXPECT_EQ(e.LineCount(), 3u);
  EXPECT_EQ(e.Line(0), "aaaa bbbb cccc ");
}

TEST_F(EditBoxTest, TypingRewrapsAndKeepsTheCaretLineInView) {
  EditBox& e = MakeMulti(72, 2);
  Type("aaaa bbbb cccc dddd eeee");
  EXPECT_EQ(e.LineCount(), 3u);
  EXPECT_EQ(e.FirstVisibleLine(), 1u);
  notes.clear();
  Press(VK_HOME, {VK_CONTROL});
  EXPECT_EQ(e.FirstVisibleLine(), 0u);
  EXPECT_EQ(Codes(), (std::vector<uint16_t>{EN_VSCROLL, EN_SELCHANGE}));
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(e.LineFromChar(e.SelStart()), 2u);
  EXPECT_EQ(e.FirstVisibleLine(), 1u);
  // Up and Down keep the column.
  e.SelStart(3);
  Press(VK_DOWN);
  EXPECT_EQ(e.SelStart(), 13u);
}

TEST_F(EditBoxTest, EndOfAWrappedLineStaysOnThatLine) {
  EditBox& e = MakeMulti(72, 3);
  e.Text("aaaa bbbb cccc");
  Press(VK_END);
  // End stops at 10, where 'cccc' begins, after the wrapped line's trailing space.
  EXPECT_EQ(e.SelStart(), 10u);
  EXPECT_EQ(e.PosFromChar(10).y, kLine);  // position 10 begins line 1 ...
  // ... but the caret drawn after End sits at the end of line 0.
  app.DoEvents();
  EXPECT_EQ(Pixel(1 + 70, 0), kBlack);
  Type("X");
  EXPECT_EQ(e.Text(), "aaaa bbbb Xcccc");
}

TEST_F(EditBoxTest, TheWheelScrollsAMultiLineBoxThreeLinesANotch) {
  EditBox& e = MakeMulti(72, 2);
  // Seven lines, two visible: the first visible line can go no further than 5, so a second notch
  // gives 5, not 6.
  e.Text("1\n2\n3\n4\n5\n6\n7");
  desktop->MouseMove(e.GetWindow(), Point{5, 5});
  desktop->MouseWheel(-WHEEL_DELTA);
  EXPECT_EQ(e.FirstVisibleLine(), 3u);
  desktop->MouseWheel(-WHEEL_DELTA);
  EXPECT_EQ(e.FirstVisibleLine(), 5u);
  desktop->MouseWheel(WHEEL_DELTA);
  EXPECT_EQ(e.FirstVisibleLine(), 2u);
}

TEST_F(EditBoxTest, ASingleLineBoxScrollsSidewaysToKeepTheCaretInView) {
  EditBox& e = Make(EditBoxStyle{}, Rect::FromSize(10, 10, 72, 17));  // ten cells
  Type("0123456789AB");
  EXPECT_GT(e.ScrollX(), 0);
  // Twelve cells plus one pixel after the last make 85 pixels, 15 more than the 70 inside, so
  // ScrollX is 15.
  EXPECT_EQ(e.ScrollX(), 12 * kCell + 1 - 70);  // no room is wasted past the end
  // In a single-line box this query gives a character index, 3 after this scroll.
  EXPECT_EQ(e.GetWindow().Send(EM_GETFIRSTVISIBLELINE), 3);
  Press(VK_HOME);
  EXPECT_EQ(e.ScrollX(), 0);
  EXPECT_EQ(e.GetWindow().Send(EM_GETFIRSTVISIBLELINE), 0);
}

// --- painting ---------------------------------------------------------------------------------

TEST_F(EditBoxTest, PaintsTextSelectionAndCaretAtExactPixels) {
  EditBox& e = Make();
  Type("ab");
  app.DoEvents();
  EXPECT_EQ(Pixel(0, 5), kWhite);                  // margin
  EXPECT_EQ(Pixel(1, 5), kWhite);                  // cell edge
  EXPECT_EQ(Pixel(2, 5), kBlack);                  // ink of 'a'
  EXPECT_EQ(Pixel(2, 1), kWhite);                  // above the ink
  EXPECT_EQ(Pixel(1 + 2 * kCell, 0), kBlack);      // caret after 'b', full line height
  EXPECT_EQ(Pixel(1 + 2 * kCell, kLine - 1), kBlack);
  EXPECT_EQ(Pixel(1 + 2 * kCell, kLine), kWhite);
  Press(VK_LEFT, {VK_SHIFT});
  app.DoEvents();
  EXPECT_EQ(Pixel(1 + kCell, 0), kBlack);          // the caret, now before 'b'
  EXPECT_EQ(Pixel(1 + kCell + 1, 0), kHighlight);  // selection box of 'b'
  EXPECT_EQ(Pixel(1 + 2 * kCell - 1, 12), kHighlight);
  EXPECT_EQ(Pixel(1 + kCell + 2, 5), kWhite);      // its ink in the highlight text colour
  EXPECT_EQ(Pixel(1 + 2 * kCell, 5), kWhite);      // nothing after it
  EXPECT_EQ(Pixel(2, 5), kBlack);
  // The owner's colours have red in the low byte: 0x0000FF comes out as pixel 0xFFFF0000, while
  // green 0x00FF00 reads the same either way.
  e.BackColor(0x00FF00);  // green, set by the owner
  e.TextColor(0x0000FF);  // red
  form->SetFocus();
  app.DoEvents();
  EXPECT_EQ(Pixel(1 + kCell + 1, 0), 0xFF00FF00u);  // no selection (and no caret) without the focus
  EXPECT_EQ(Pixel(1 + kCell, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(1 + kCell + 2, 5), 0xFFFF0000u);
  e.GetWindow().Enabled(false);
  app.DoEvents();
  EXPECT_EQ(Pixel(2, 5), 0xFFACA899u);             // grey text when disabled
}

TEST_F(EditBoxTest, AlignmentPlacesTheTextOfASingleLineBox) {
  struct Row {
    EditAlign align;
    // Right: the text ends 1 pixel short of the inner edge, cell at 1 + 98 - 21 - 1 = 77, ink at
    // 78; Center: 1 + 77 / 2 = 39 with integer division, ink at 40. PosFromChar(0) gives the cell
    // edge one pixel left of the ink.
    int first_ink;
  };
  // 100 wide, 98 between the margins; "abc" is 21 pixels wide.
  for (Row row : {Row{EditAlign::Left, 1 + 1}, Row{EditAlign::Right, 1 + 98 - 21 - 1 + 1},
                  Row{EditAlign::Center, 1 + (98 - 21) / 2 + 1}}) {
    EditBoxStyle style;
    style.align = row.align;
    EditBox& e = Make(style);
    e.Text("abc");
    form->SetFocus();
    app.DoEvents();
    EXPECT_EQ(Pixel(row.first_ink - 1, 5), kWhite);
    EXPECT_EQ(Pixel(row.first_ink, 5), kBlack);
    EXPECT_EQ(e.PosFromChar(0).x, row.first_ink - 1);
  }
}

TEST_F(EditBoxTest, TheCaretBlinksOnTheClockOnlyWhileFocused) {
  EditBox& e = Make();
  e.CaretBlinkTime(500);
  EXPECT_TRUE(e.CaretShown());
  app.AdvanceClock(500);
  EXPECT_FALSE(e.CaretShown());
  app.AdvanceClock(500);
  EXPECT_TRUE(e.CaretShown());
  // Typing 'a' at 1000 ms shows the caret and restarts the phase, so it is still on 499 ms later.
  Type("a");  // typing shows it at once and restarts the phase
  app.AdvanceClock(499);
  EXPECT_TRUE(e.CaretShown());
  form->SetFocus();
  EXPECT_FALSE(e.CaretShown());
  EXPECT_FALSE(app.HasTimer(e.GetWindow(), EditBox::kBlinkTimer));
}

// --- context menu and sideways scrolling of a multi-line box ----------------------------------

TEST_F(EditBoxTest, ARightClickOpensTheEditMenuWithTheCommandsThatApply) {
  EditBox& e = Make(EditBoxStyle{}, Rect::FromSize(10, 10, 200, 17));
  e.Text("some words");
  app.ClipboardText("");
  std::vector<bool> enabled;
  // Records the enabled state of each non-separator item while the popup is being initialised.
  MessageHook init = e.GetWindow().AddHook({WM_INITMENUPOPUP}, [&](Message& m, HookNext& next) {
    enabled.clear();
    for (const MenuItem& item : MenuOf(m.wParam)->Items())
      if (!item.IsSeparator()) enabled.push_back(item.Enabled());
    return next(m);
  });
  desktop->Click(e.GetWindow(), Point{20, 5}, MouseButton::Right);
  ASSERT_TRUE(MenuLoopActive());
  ASSERT_EQ(OpenMenuWindows().size(), 1u);
  // Nothing to undo, nothing selected, nothing to paste: only Select All applies.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, true}));
  desktop->Char('a');  // Select All
  app.DoEvents();
  EXPECT_FALSE(MenuLoopActive());
  EXPECT_EQ(e.SelText(), "some words");
  // Sent directly with lParam -1 instead of a click; with all text selected and the clipboard
  // still empty, the second, third and fifth items are enabled as well.
  e.GetWindow().Send(WM_CONTEXTMENU, e.Handle(), -1);
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, false, true, true}));
  desktop->Char('c');
  app.DoEvents();
  EXPECT_EQ(app.ClipboardText(), "some words");
  // A hook may replace the menu.
  MessageHook none = e.GetWindow().AddHook({WM_CONTEXTMENU}, [](Message&, HookNext&) { return intptr_t(0); });
  desktop->Click(e.GetWindow(), Point{20, 5}, MouseButton::Right);
  EXPECT_FALSE(MenuLoopActive());
}

TEST_F(EditBoxTest, WithoutWordWrapAMultiLineBoxScrollsSideways) {
  EditBox& e = MakeMulti(72, 3, false);
  e.Text("short\n0123456789ABCDEF\nend");
  EXPECT_EQ(e.LineCount(), 3u);
  e.SelStart(6 + 16);  // end of the long line
  EXPECT_GT(e.ScrollX(), 0);
  Press(VK_DOWN);
  EXPECT_EQ(e.SelStart(), 6 + 17 + 3);  // the column is kept as far as the short line allows
  Press(VK_HOME);
  EXPECT_EQ(e.ScrollX(), 0);
  e.WordWrap(true);
  // Wrapping splits the 16-character line into 10 and 6, giving four lines.
  EXPECT_EQ(e.LineCount(), 4u);
}

}  // namespace
