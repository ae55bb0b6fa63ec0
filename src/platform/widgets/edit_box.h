// EditBox: the platform's native edit box, single-line or multi-line, as a child window.
//
// It is what the text box, combo box, date picker, grid cell editor, input box and search dialog
// type into. Everything it does goes through its window, so a control can subclass it with a hook:
// keys (WM_KEYDOWN, WM_CHAR) are acted on only when the hook chain passes them to the box, so a hook
// may change wParam or swallow the message; programmatic changes travel as messages too (WM_SETTEXT,
// EM_REPLACESEL, EM_SETSEL, WM_CUT, WM_PASTE, EM_UNDO, ...), and the methods below only send them.
//
// Text and positions. Text is UTF-8; positions (SelStart, EM_SETSEL, line starts) count characters
// (code points), line breaks included ("\r\n" counts two and no position lies inside it). Text
// comes back exactly as it was set or typed. Enter in a multi-line box inserts LineBreak() ("\n"
// unless set otherwise); a single-line box ignores Enter and Tab and pastes only up to the first line
// break. MaxLength limits what the user types and pastes (and EM_REPLACESEL), not WM_SETTEXT.
//
// Notifications go to the parent window as WM_COMMAND with wParam = Id() | code << 16 and lParam =
// the box's handle: EN_UPDATE after the text changed and before it is redrawn, then EN_CHANGE;
// EN_SELCHANGE after the caret or selection moved (typing moves it too, after EN_CHANGE);
// EN_VSCROLL / EN_HSCROLL when the first visible line or the horizontal offset changed; EN_MAXTEXT
// when an insertion was cut at MaxLength; EN_SETFOCUS / EN_KILLFOCUS. A handler may change or destroy
// the box; the box stops touching itself when it is destroyed.
//
// Keyboard (after the hooks): arrows, Home/End (Ctrl: whole text), Page Up/Down, Ctrl+Left/Right by
// word, Shift extends; Delete, Backspace (Ctrl: by word); Ctrl+A select all, Ctrl+C / Ctrl+Insert
// copy, Ctrl+X / Shift+Delete cut, Ctrl+V / Shift+Insert paste, Ctrl+Z undo, Ctrl+Y or Ctrl+Shift+Z
// redo. Mouse: press places the caret and takes the focus, Shift+press extends, dragging selects
// (scrolling when outside), double click selects a word. The wheel scrolls a multi-line box three
// lines a notch and goes on to the parent from a single-line box. A right click, the Menu key or
// Shift+F10 send the box WM_CONTEXTMENU, which (unless a hook takes it) opens the edit menu: Undo,
// Cut, Copy, Paste, Delete, Select All, whose command ids are WM_UNDO, WM_CUT, WM_COPY, WM_PASTE,
// WM_CLEAR and EM_SETSEL.
//
// Undo keeps every edit (typing and deleting in one run merge into one step) until the text is set
// anew or EM_EMPTYUNDOBUFFER; EM_UNDO / WM_UNDO undo one step and select what it restored; redo
// walks forward again until the next new edit.
//
// Password mode (single-line) shows PasswordChar for every character, refuses to copy or cut, and
// moves by the whole text for word moves. Read-only boxes move, select and copy but do not change.
//
// Painting: BackColor fill, text in TextColor through the TextRenderer (BlockTextRenderer when none
// is given), the selection in the selection colours while focused (always when HideSelection is
// off), a one-pixel caret in the text colour that blinks every CaretBlinkTime() ms while focused
// (0 keeps it steady). Disabled boxes draw their text in the grey text colour and no caret. Lines are
// LineHeight() apart from the top; text starts after the left margin.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/widgets/edit_text.h>
#include <corvana/platform/messages.h>
#include <corvana/platform/text_renderer.h>
#include <corvana/platform/window.h>

namespace corvana {

// --- edit messages (wParam, lParam -> result) ---
inline constexpr uint32_t EM_GETSEL = 176;           // -> start | end << 32 (see SelectionFromResult)
inline constexpr uint32_t EM_SETSEL = 177;           // anchor, caret; anchor -1 removes the selection,
                                                     // caret -1 means the end of the text
inline constexpr uint32_t EM_SCROLL = 181;           // SB_LINEUP/SB_LINEDOWN/SB_PAGEUP/SB_PAGEDOWN -> lines moved
inline constexpr uint32_t EM_LINESCROLL = 182;       // characters, lines (signed) -> 1 (multi-line), 0
inline constexpr uint32_t EM_SCROLLCARET = 183;
inline constexpr uint32_t EM_GETMODIFY = 184;
inline constexpr uint32_t EM_SETMODIFY = 185;        // flag
inline constexpr uint32_t EM_GETLINECOUNT = 186;     // visual lines after wrapping, at least 1
inline constexpr uint32_t EM_LINEINDEX = 187;        // line (-1: the caret's) -> its first position, -1
inline constexpr uint32_t EM_LINELENGTH = 193;       // position -> length of the line holding it
inline constexpr uint32_t EM_REPLACESEL = 194;       // can-undo flag, payload of const std::string
inline constexpr uint32_t EM_GETLINE = 196;          // line, payload of std::string -> characters
inline constexpr uint32_t EM_LIMITTEXT = 197;        // characters (0: no limit)
inline constexpr uint32_t EM_CANUNDO = 198;
inline constexpr uint32_t EM_UNDO = 199;
inline constexpr uint32_t EM_LINEFROMCHAR = 201;     // position (-1: the caret's) -> line
inline constexpr uint32_t EM_SETPASSWORDCHAR = 204;  // code point, 0 for none
inline constexpr uint32_t EM_EMPTYUNDOBUFFER = 205;
inline constexpr uint32_t EM_GETFIRSTVISIBLELINE = 206;  // multi-line: top line; single-line: first
                                                         // visible character
inline constexpr uint32_t EM_SETREADONLY = 207;      // flag
inline constexpr uint32_t EM_GETPASSWORDCHAR = 210;
inline constexpr uint32_t EM_SETMARGINS = 211;       // EC_LEFTMARGIN | EC_RIGHTMARGIN, left | right << 16
inline constexpr uint32_t EM_GETMARGINS = 212;       // -> left | right << 16
inline constexpr uint32_t EM_GETLIMITTEXT = 213;
inline constexpr uint32_t EM_POSFROMCHAR = 214;      // position -> client x | y << 16 (-1 past the end)
inline constexpr uint32_t EM_CHARFROMPOS = 215;      // 0, client x | y << 16 -> position
inline constexpr uint32_t EM_REDO = 0x0454;          // the rich edit number: redo one step

inline constexpr intptr_t EC_LEFTMARGIN = 1;
inline constexpr intptr_t EC_RIGHTMARGIN = 2;
inline constexpr intptr_t SB_LINEUP = 0;
inline constexpr intptr_t SB_LINEDOWN = 1;
inline constexpr intptr_t SB_PAGEUP = 2;
inline constexpr intptr_t SB_PAGEDOWN = 3;

// --- notification codes (high word of WM_COMMAND's wParam) ---
inline constexpr uint16_t EN_SETFOCUS = 0x0100;
inline constexpr uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr uint16_t EN_CHANGE = 0x0300;
inline constexpr uint16_t EN_UPDATE = 0x0400;
inline constexpr uint16_t EN_MAXTEXT = 0x0501;
inline constexpr uint16_t EN_HSCROLL = 0x0601;
inline constexpr uint16_t EN_VSCROLL = 0x0602;
inline constexpr uint16_t EN_SELCHANGE = 0x0702;

struct EditSelection {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const EditSelection&, const EditSelection&) = default;
};
inline EditSelection SelectionFromResult(intptr_t result) {
  auto bits = static_cast<uint64_t>(result);
  return EditSelection{static_cast<size_t>(bits & 0xFFFFFFFFu), static_cast<size_t>(bits >> 32)};
}

// The alignment constants of the host: 0 left, 1 right, 2 centre.
enum class EditAlign { Left = 0, Right = 1, Center = 2 };

struct EditBoxStyle {
  bool multiline = false;
  bool word_wrap = true;  // multi-line only; without it long lines scroll sideways
  EditAlign align = EditAlign::Left;
  bool read_only = false;
  char32_t password_char = 0;  // single-line only
  size_t max_length = 0;       // 0: no limit
  bool hide_selection = true;  // the selection shows only while the box has the focus
};

class EditBox {
 public:
  EditBox(Window& parent, const Rect& bounds, const EditBoxStyle& style = {}, int id = 0);
  ~EditBox();
  EditBox(const EditBox&) = delete;
  EditBox& operator=(const EditBox&) = delete;

  Window& GetWindow() { return window_; }
  const Window& GetWindow() const { return window_; }
  intptr_t Handle() const { return window_.Handle(); }
  int Id() const { return id_; }
  bool MultiLine() const { return text_.MultiLine(); }

  // --- text (WM_SETTEXT) ---
  std::string Text() const { return text_.Text(); }
  void Text(std::string_view text);
  size_t TextLength() const { return text_.Length(); }

  // --- selection ---
  size_t SelStart() const { return std::min(anchor_, caret_); }
  void SelStart(size_t position);  // caret there, nothing selected
  size_t SelLength() const { return std::max(anchor_, caret_) - SelStart(); }
  void SelLength(size_t length);   // selects from SelStart
  std::string SelText() const;
  void SelText(std::string_view text);  // replaces the selection (EM_REPLACESEL, undoable)
  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  void Select(size_t anchor, size_t caret);  // EM_SETSEL
  void SelectAll();

  // --- editing commands (WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, EM_UNDO, EM_REDO) ---
  void Cut();
  void Copy();
  void Paste();
  void Clear();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  void EmptyUndoBuffer();

  // --- behaviour ---
  bool ReadOnly() const { return style_.read_only; }
  void ReadOnly(bool value);
  char32_t PasswordChar() const { return style_.password_char; }
  void PasswordChar(char32_t value);
  size_t MaxLength() const { return style_.max_length; }
  void MaxLength(size_t value);
  EditAlign Alignment() const { return style_.align; }
  void Alignment(EditAlign value);
  bool WordWrap() const { return style_.word_wrap; }
  void WordWrap(bool value);
  bool HideSelection() const { return style_.hide_selection; }
  void HideSelection(bool value);
  bool Modified() const { return modified_; }
  void Modified(bool value) { modified_ = value; }
  const std::string& LineBreak() const { return line_break_; }
  void LineBreak(std::string_view value);  // "\n", "\r\n" or "\r"

  // --- look (set by the owner) ---
  const TextRendererPtr& Font() const { return font_; }
  void Font(TextRendererPtr font);
  // Colours are 0x00BBGGRR.
  uint32_t TextColor() const { return text_color_; }
  void TextColor(uint32_t rgb);
  uint32_t BackColor() const { return back_color_; }
  void BackColor(uint32_t rgb);
  uint32_t SelectionBackColor() const { return sel_back_; }
  uint32_t SelectionTextColor() const { return sel_text_; }
  void SelectionColors(uint32_t back_rgb, uint32_t text_rgb);
  uint32_t DisabledTextColor() const { return disabled_text_; }
  void DisabledTextColor(uint32_t rgb);
  int LeftMargin() const { return margin_left_; }
  int RightMargin() const { return margin_right_; }
  void Margins(int left, int right);
  int CaretBlinkTime() const { return blink_ms_; }
  void CaretBlinkTime(int ms);
  int LineHeight() const { return font_->LineHeight(); }

  // --- lines and scrolling ---
  size_t LineCount() const { return text_.LineCount(); }
  size_t FirstVisibleLine() const;  // EM_GETFIRSTVISIBLELINE
  size_t VisibleLineCount() const;  // whole lines that fit, at least 1
  void LineScroll(int lines, int chars = 0);  // EM_LINESCROLL
  void ScrollCaret();
  size_t LineFromChar(size_t position) const { return text_.LineOf(position); }
  size_t LineIndex(size_t line) const { return text_.LineStart(line); }
  size_t LineLength(size_t line) const { return text_.LineLength(line); }
  std::string Line(size_t line) const { return std::string(text_.LineText(line)); }
  // Client position of the caret's place before a character (x of its left edge, y of its line top).
  Point PosFromChar(size_t position) const;
  // The position nearest to a client point.
  size_t CharFromPos(Point client) const;
  int ScrollX() const { return scroll_x_; }
  bool CaretShown() const { return focused_ && caret_on_ && window_.IsEnabledForInput(); }

  // Timer ids the box uses on its own window.
  static constexpr uintptr_t kBlinkTimer = 1;
  static constexpr uintptr_t kDragScrollTimer = 2;

 private:
  enum class EditKind { Typing, DeleteBack, DeleteForward, Other };
  // Replacing `removed` at `pos` by `inserted` (character counts kept so that merging a long run of
  // typing stays cheap per key).
  struct UndoStep {
    size_t pos = 0;
    std::string removed;
    size_t removed_chars = 0;
    std::string inserted;
    size_t inserted_chars = 0;
    EditKind kind = EditKind::Other;
  };
  enum class Move { Left, Right, Up, Down, Home, End, PageUp, PageDown, WordLeft, WordRight, DocStart, DocEnd };

  intptr_t HandleMessage(Message& msg);
  bool OnKeyDown(int vk);
  void OnChar(char32_t ch);
  void OnMouseDown(Point p, bool extend, bool double_click);
  void OnMouseMove(Point p);
  void OnMouseWheel(int delta);
  void ShowContextMenu(Point screen);
  void Paint();

  // Edits. Each returns false when the box was destroyed by a notification handler.
  bool ReplaceRange(size_t start, size_t end, std::string_view text, EditKind kind, bool limit, bool undoable);
  bool InsertTyped(std::string_view text, EditKind kind);
  bool DeleteSelectionOr(Move move, EditKind kind);
  bool SetSelection(size_t anchor, size_t caret, bool upstream = false);
  bool MoveCaret(Move move, bool extend);
  bool ApplyUndo(bool redo);
  void SetTextNow(std::string_view text);

  size_t MoveTarget(Move move, size_t from, bool* upstream);
  size_t WordStart(size_t pos) const;
  size_t WordEnd(size_t pos) const;
  std::pair<size_t, size_t> WordAt(size_t pos) const;
  size_t PrevChar(size_t pos) const;
  size_t NextChar(size_t pos) const;

  // Layout.
  void Relayout();
  Rect TextArea() const;
  int TabWidth() const;
  std::string DisplayText(std::string_view text) const;  // password mask applied
  void MeasureLine(size_t line, std::string& display, std::vector<int>& stops) const;
  int LineX(int width) const;  // x where a line of this width starts: alignment and scroll applied
  int CaretX(size_t pos, bool upstream) const;
  size_t PositionInLine(size_t line, int x) const;
  // The position under a client point and whether it is the end of a soft-wrapped line.
  std::pair<size_t, bool> HitTest(Point client) const;
  bool KeepCaretVisible();  // false when a notification destroyed the box
  bool SetFirstLine(size_t first);
  bool SetScrollX(int x);
  size_t MaxFirstLine() const;
  bool Notify(uint16_t code);
  void RestartBlink();
  void Invalidate() { window_.Invalidate(); }

  Window window_;
  int id_;
  EditBoxStyle style_;
  EditText text_;
  TextRendererPtr font_;
  uint32_t text_color_ = 0x000000;
  uint32_t back_color_ = 0xFFFFFF;
  uint32_t sel_back_ = 0xC56A31;   // RGB(49, 106, 197)
  uint32_t sel_text_ = 0xFFFFFF;
  uint32_t disabled_text_ = 0x99A8AC;  // RGB(172, 168, 153)
  int margin_left_ = 1;
  int margin_right_ = 1;
  int blink_ms_ = 530;
  std::string line_break_ = "\n";

  size_t anchor_ = 0;
  size_t caret_ = 0;
  bool upstream_ = false;      // a caret at a soft line end shows at the end of the upper line
  int preferred_x_ = -1;       // kept across Up/Down moves
  size_t first_line_ = 0;
  int scroll_x_ = 0;
  bool focused_ = false;
  bool caret_on_ = true;
  bool dragging_ = false;
  Point drag_point_{};
  bool modified_ = false;
  int wheel_rest_ = 0;

  std::deque<UndoStep> undo_;  // oldest first; the oldest goes when the limit is reached
  std::vector<UndoStep> redo_;
  bool coalesce_ = false;  // the next edit of the same kind may merge into the last step
};

}  // namespace corvana
