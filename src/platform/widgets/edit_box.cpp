/*
 * Implements a text edit control. Its state is an EditText (text, line layout, snapping of
 * positions), the selection fields anchor_ and caret_, an undo and a redo stack, and the scroll
 * offsets. Public setters send the matching message to the box's own window and HandleMessage does
 * the work, so changes from code and from the keyboard take the same path. Every edit goes through
 * ReplaceRange, which applies the length limit, records or merges an undo step, moves the caret
 * and notifies the parent in a fixed order, stopping once a notification destroys the box.
 * Painting, hit testing and caret placement all use the same measured stops.
 */
#include <corvana/platform/widgets/edit_box.h>

#include <algorithm>

#include <corvana/platform/application.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/widgets/menu.h>
#include <corvana/platform/message_params.h>
#include <corvana/platform/utf8.h>

namespace corvana {

namespace {

// Past this many steps the oldest undo step is dropped.
constexpr size_t kUndoLimit = 10000;
// While a drag rests outside the text area, the selection is extended every 50 ms so the view
// keeps scrolling.
constexpr int kDragScrollMs = 50;
// Lines scrolled per wheel notch.
constexpr int kWheelLines = 3;

enum class CharClass { Space, Word, Punctuation };

// These classes set where word moves and double-click selection stop: a run of one class is one
// word, and spaces are skipped. "foo.bar" is three runs: Word, Punctuation, Word.
CharClass ClassOf(char32_t ch) {
  if (ch == ' ' || ch == '\t' || ch == 0xA0 || ch == 0x3000 || (ch >= 0x2000 && ch <= 0x200A)) return CharClass::Space;
  if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_')
    return CharClass::Word;
  if (ch < 0x80) return CharClass::Punctuation;
  // General and CJK punctuation; every other character of any script is part of a word.
  if ((ch >= 0x2010 && ch <= 0x206F) || (ch >= 0x3001 && ch <= 0x303F) || (ch >= 0xFF01 && ch <= 0xFF0F))
    return CharClass::Punctuation;
  return CharClass::Word;
}

std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  // Gives one entry per character as utf8::Decode walks them, malformed bytes included, so an
  // index counts characters the same way CountChars does.
  for (size_t pos = 0; pos < text.size();) out.push_back(utf8::Decode(text, pos));
  return out;
}

// The first `chars` characters of text, never ending between the "\r" and "\n" of a break.
std::string Truncate(std::string_view text, size_t chars) {
  size_t bytes = utf8::ByteOffset(text, chars);
  // Example: cutting "a\r\nb" to 2 characters would end after "\r", so the break is dropped whole
  // and the result is "a".
  if (bytes > 0 && bytes < text.size() && text[bytes - 1] == '\r' && text[bytes] == '\n') --bytes;
  return std::string(text.substr(0, bytes));
}

WindowOptions BoxOptions(Window& parent, const Rect& bounds) {
  WindowOptions options;
  options.parent = &parent;
  options.bounds = bounds;
  // The window's background is white; Paint covers it with back_color_.
  options.background = RgbToPixel(0xFFFFFF);
  return options;
}

}  // namespace

EditBox::EditBox(Window& parent, const Rect& bounds, const EditBoxStyle& style, int id)
    : window_(parent.App(), BoxOptions(parent, bounds)),
      id_(id),
      style_(style),
      text_(style.multiline),
      font_(BlockTextRenderer::Default()) {
  // A multiline box never masks its text and a single-line box never wraps, whatever the style
  // asked. Later setters follow the same rule: EM_SETPASSWORDCHAR is refused when multiline and
  // WordWrap when single-line.
  if (style_.multiline)
    style_.password_char = 0;
  else
    style_.word_wrap = false;
  window_.SetHandler([this](Message& msg) { return HandleMessage(msg); });
  Relayout();
}

EditBox::~EditBox() = default;

// ---------------------------------------------------------------------------------------------
// Public operations: each travels as its message, so hooks see it.

void EditBox::Text(std::string_view text) { SetWindowText(window_, text); }

void EditBox::SelStart(size_t position) {
  // Setting both ends to position collapses the selection there.
  window_.Send(EM_SETSEL, static_cast<intptr_t>(position), static_cast<intptr_t>(position));
}

void EditBox::SelLength(size_t length) {
  // The selection is set again from its start, so the caret ends at the far end: a backward
  // selection becomes a forward one.
  size_t start = SelStart();
  window_.Send(EM_SETSEL, static_cast<intptr_t>(start), static_cast<intptr_t>(start + length));
}

std::string EditBox::SelText() const { return text_.Substring(SelStart(), SelStart() + SelLength()); }

void EditBox::SelText(std::string_view text) {
  const std::string value(text);
  // The string reaches the handler as a payload pointer in lParam; wParam 1 makes the replacement
  // undoable.
  MessagePayload<const std::string> payload(value);
  window_.Send(EM_REPLACESEL, 1, payload.Param());
}

void EditBox::Select(size_t anchor, size_t caret) {
  window_.Send(EM_SETSEL, static_cast<intptr_t>(anchor), static_cast<intptr_t>(caret));
}

// lParam -1 is taken by EM_SETSEL as the end of the text, so this selects from 0 to the end.
void EditBox::SelectAll() { window_.Send(EM_SETSEL, 0, -1); }
void EditBox::Cut() { window_.Send(WM_CUT); }
void EditBox::Copy() { window_.Send(WM_COPY); }
void EditBox::Paste() { window_.Send(WM_PASTE); }
void EditBox::Clear() { window_.Send(WM_CLEAR); }
bool EditBox::Undo() { return window_.Send(EM_UNDO) != 0; }
bool EditBox::Redo() { return window_.Send(EM_REDO) != 0; }
void EditBox::EmptyUndoBuffer() { window_.Send(EM_EMPTYUNDOBUFFER); }
void EditBox::ReadOnly(bool value) { window_.Send(EM_SETREADONLY, value ? 1 : 0); }
void EditBox::PasswordChar(char32_t value) { window_.Send(EM_SETPASSWORDCHAR, static_cast<intptr_t>(value)); }
void EditBox::MaxLength(size_t value) { window_.Send(EM_LIMITTEXT, static_cast<intptr_t>(value)); }
// EM_LINESCROLL takes characters in wParam and lines in lParam, so the arguments swap order here.
void EditBox::LineScroll(int lines, int chars) { window_.Send(EM_LINESCROLL, chars, lines); }
void EditBox::ScrollCaret() { window_.Send(EM_SCROLLCARET); }

void EditBox::Margins(int left, int right) {
  // Negative margins are raised to 0. EM_SETMARGINS reads the left margin from the low word and
  // the right from the high word.
  window_.Send(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MakeLParam(std::max(left, 0), std::max(right, 0)));
}

void EditBox::Alignment(EditAlign value) {
  if (style_.align == value) return;
  style_.align = value;
  // A line's start x depends on the alignment, so the horizontal offset is reset and
  // KeepCaretVisible scrolls back to the caret.
  scroll_x_ = 0;
  KeepCaretVisible();
  Invalidate();
}

void EditBox::WordWrap(bool value) {
  if (!MultiLine() || style_.word_wrap == value) return;
  style_.word_wrap = value;
  scroll_x_ = 0;
  // Wrapping changes where lines break, so the layout is redone.
  Relayout();
}

void EditBox::HideSelection(bool value) {
  style_.hide_selection = value;
  Invalidate();
}

void EditBox::LineBreak(std::string_view value) {
  // Only the three break forms are accepted; anything else keeps the current one. Enter inserts
  // this break.
  if (value == "\n" || value == "\r\n" || value == "\r") line_break_ = std::string(value);
}

void EditBox::Font(TextRendererPtr font) {
  // A null renderer falls back to the shared block renderer, so font_ is never null.
  font_ = font ? std::move(font) : BlockTextRenderer::Default();
  Relayout();
}

void EditBox::TextColor(uint32_t rgb) {
  // Colours are 0x00BBGGRR; the top byte is dropped here, and RgbToPixel makes the pixel opaque
  // when painting.
  text_color_ = rgb & 0xFFFFFF;
  Invalidate();
}

void EditBox::BackColor(uint32_t rgb) {
  back_color_ = rgb & 0xFFFFFF;
  Invalidate();
}

void EditBox::SelectionColors(uint32_t back_rgb, uint32_t text_rgb) {
  sel_back_ = back_rgb & 0xFFFFFF;
  sel_text_ = text_rgb & 0xFFFFFF;
  Invalidate();
}

void EditBox::DisabledTextColor(uint32_t rgb) {
  disabled_text_ = rgb & 0xFFFFFF;
  Invalidate();
}

void EditBox::CaretBlinkTime(int ms) {
  // Zero or less turns blinking off: RestartBlink kills the timer when blink_ms_ is 0.
  blink_ms_ = std::max(ms, 0);
  RestartBlink();
}

// ---------------------------------------------------------------------------------------------
// Messages

intptr_t EditBox::HandleMessage(Message& msg) {
  Application& app = window_.App();
  switch (msg.number) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_ENABLE:
      Invalidate();
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      RestartBlink();
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      // Losing focus ends any drag, so later mouse moves no longer extend the selection.
      dragging_ = false;
      window_.KillTimer(kBlinkTimer);
      Invalidate();
      Notify(EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      // The menu key and Shift+F10 send WM_CONTEXTMENU with lParam -1, which opens the menu at the
      // caret.
      if (msg.VirtualKey() == VK_APPS) {
        window_.Send(WM_CONTEXTMENU, Handle(), -1);
        return 0;
      }
      // Keys that OnKeyDown does not take go to the default handling.
      return OnKeyDown(msg.VirtualKey()) ? 0 : window_.Default(msg);
    case WM_SYSKEYDOWN:
      if (msg.VirtualKey() == VK_F10 && app.IsKeyDown(VK_SHIFT)) {
        window_.Send(WM_CONTEXTMENU, Handle(), -1);
        return 0;
      }
      return window_.Default(msg);
    case WM_RBUTTONDOWN:
      // A right-click focuses the box but leaves the caret where it is; the menu opens at the
      // pointer on WM_RBUTTONUP.
      if (!window_.HasFocus()) window_.SetFocus();
      return 0;
    case WM_RBUTTONUP:
      window_.Send(WM_CONTEXTMENU, Handle(), PointToLParam(window_.ClientToScreen(msg.MousePosition())));
      return 0;
    case WM_CONTEXTMENU:
      ShowContextMenu(msg.lParam == -1 ? window_.ClientToScreen(PosFromChar(caret_)) : PointFromLParam(msg.lParam));
      return 0;
    case WM_COMMAND:
      // The context menu's commands are the numbers of the messages they stand for.
      if (msg.lParam != 0) return window_.Default(msg);
      switch (LoWord(msg.wParam)) {
        case WM_UNDO: Undo(); return 0;
        case WM_CUT: Cut(); return 0;
        case WM_COPY: Copy(); return 0;
        case WM_PASTE: Paste(); return 0;
        case WM_CLEAR: Clear(); return 0;
        // The Select All item uses EM_SETSEL as its id.
        case EM_SETSEL: SelectAll(); return 0;
        default: return window_.Default(msg);
      }
    case WM_CHAR:
      OnChar(msg.Character());
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Double-clicks also go through OnMouseDown, which then selects the word instead of starting
      // a drag.
      OnMouseDown(msg.MousePosition(), (msg.MouseKeys() & MK_SHIFT) != 0, msg.number == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) OnMouseMove(msg.MousePosition());
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        window_.KillTimer(kDragScrollTimer);
        window_.ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      window_.KillTimer(kDragScrollTimer);
      return 0;
    case WM_MOUSEWHEEL:
      if (!MultiLine()) return window_.Default(msg);
      OnMouseWheel(msg.WheelDelta());
      return 0;
    case WM_TIMER:
      if (msg.TimerId() == kBlinkTimer) {
        caret_on_ = !caret_on_;
        Invalidate();
        return 0;
      }
      if (msg.TimerId() == kDragScrollTimer) {
        // The drag timer acts only while the pointer is outside the text area. There the hit test
        // clamps to the edge and SetSelection scrolls the caret into view, so the view keeps
        // moving without mouse motion.
        if (dragging_ && !TextArea().Contains(drag_point_)) OnMouseMove(drag_point_);
        return 0;
      }
      return window_.Default(msg);

    case WM_SETTEXT: {
      // A missing payload returns 0 and leaves the text as it was. Otherwise the text is replaced
      // with no length limit, and the undo history and the modified flag are cleared.
      const std::string* text = PayloadOf<const std::string>(msg.lParam);
      if (text == nullptr) return 0;
      SetTextNow(*text);
      return 1;
    }
    case WM_GETTEXT:
      // Returns the character length even when no buffer is given.
      if (std::string* out = PayloadOf<std::string>(msg.lParam)) *out = text_.Text();
      return static_cast<intptr_t>(text_.Length());
    case WM_GETTEXTLENGTH:
      return static_cast<intptr_t>(text_.Length());
    case WM_COPY:
      // Masked text is not copied out.
      if (style_.password_char == 0 && SelLength() > 0) app.ClipboardText(SelText());
      return 0;
    case WM_CUT:
      // Cut needs a writable, unmasked box with a selection. It copies, then deletes as a step
      // that never merges with typing.
      if (style_.read_only || style_.password_char != 0 || SelLength() == 0) return 0;
      app.ClipboardText(SelText());
      ReplaceRange(SelStart(), SelStart() + SelLength(), "", EditKind::Other, false, true);
      return 0;
    case WM_PASTE: {
      if (style_.read_only) return 0;
      std::string text = app.ClipboardText();
      // A single-line box pastes only up to the first line break, so a clipboard that starts with
      // a break pastes nothing.
      if (!MultiLine()) text = text.substr(0, text.find_first_of("\r\n"));
      if (text.empty()) return 0;
      // Pasted text is subject to max_length and is cut to fit.
      ReplaceRange(SelStart(), SelStart() + SelLength(), text, EditKind::Other, true, true);
      return 0;
    }
    case WM_CLEAR:
      if (!style_.read_only && SelLength() > 0)
        ReplaceRange(SelStart(), SelStart() + SelLength(), "", EditKind::Other, false, true);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      // Read-only boxes refuse undo and redo; 1 means a step was applied.
      return !style_.read_only && ApplyUndo(false) ? 1 : 0;
    case EM_REDO:
      return !style_.read_only && ApplyUndo(true) ? 1 : 0;
    case EM_CANUNDO:
      return CanUndo() ? 1 : 0;
    case EM_EMPTYUNDOBUFFER:
      undo_.clear();
      redo_.clear();
      coalesce_ = false;
      return 0;

    case EM_GETSEL: {
      uint64_t start = SelStart();
      uint64_t end = start + SelLength();
      // Start in the low 32 bits, end in the high 32 bits: a selection from 3 to 7 returns 3 | (7
      // << 32).
      return static_cast<intptr_t>(start | (end << 32));
    }
    case EM_SETSEL: {
      // Any negative lParam means the end of the text. wParam -1 keeps the current caret and
      // collapses the selection there, ignoring lParam. Other values pass through Snap in
      // SetSelection.
      size_t caret = msg.lParam < 0 ? text_.Length() : static_cast<size_t>(msg.lParam);
      size_t anchor = msg.wParam == -1 ? std::min(caret_, text_.Length())
                                       : static_cast<size_t>(std::max<intptr_t>(msg.wParam, 0));
      if (msg.wParam == -1) caret = anchor;
      // A selection set by message forgets the column kept for vertical moves.
      preferred_x_ = -1;
      SetSelection(anchor, caret);
      return 0;
    }
    case EM_REPLACESEL: {
      const std::string* text = PayloadOf<const std::string>(msg.lParam);
      if (text == nullptr) return 0;
      // wParam chooses whether the replacement can be undone; the length limit always applies.
      ReplaceRange(SelStart(), SelStart() + SelLength(), *text, EditKind::Other, true, msg.wParam != 0);
      return 0;
    }
    case EM_GETMODIFY:
      return modified_ ? 1 : 0;
    case EM_SETMODIFY:
      modified_ = msg.wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<intptr_t>(text_.LineCount());
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<intptr_t>(FirstVisibleLine());
    case EM_LINEINDEX: {
      // A negative wParam means the caret's line, reading upstream_ so a caret at a wrap point
      // counts on the line it shows on. A line past the last gives -1.
      size_t line = msg.wParam < 0 ? text_.LineOf(caret_, upstream_) : static_cast<size_t>(msg.wParam);
      return line < text_.LineCount() ? static_cast<intptr_t>(text_.LineStart(line)) : -1;
    }
    case EM_LINELENGTH: {
      // Unlike EM_LINEINDEX, a non-negative wParam here is a character position, and its line is
      // measured.
      size_t line = msg.wParam < 0 ? text_.LineOf(caret_, upstream_) : text_.LineOf(static_cast<size_t>(msg.wParam));
      return static_cast<intptr_t>(text_.LineLength(line));
    }
    case EM_LINEFROMCHAR:
      return static_cast<intptr_t>(msg.wParam < 0 ? text_.LineOf(caret_, upstream_)
                                                  : text_.LineOf(static_cast<size_t>(msg.wParam)));
    case EM_GETLINE: {
      // Returns 0 for a bad line number or a missing buffer; otherwise copies the line's text and
      // returns its length.
      if (msg.wParam < 0 || static_cast<size_t>(msg.wParam) >= text_.LineCount()) return 0;
      std::string* out = PayloadOf<std::string>(msg.lParam);
      if (out == nullptr) return 0;
      *out = std::string(text_.LineText(static_cast<size_t>(msg.wParam)));
      return static_cast<intptr_t>(text_.LineLength(static_cast<size_t>(msg.wParam)));
    }
    case EM_LINESCROLL: {
      if (!MultiLine()) return 0;
      // lParam lines are added to the first visible line and clamped to the scroll range.
      // SetFirstLine returns false only when a notification destroyed the box; then the horizontal
      // part is skipped.
      long long first = static_cast<long long>(first_line_) + msg.lParam;
      first = std::clamp<long long>(first, 0, static_cast<long long>(MaxFirstLine()));
      if (!SetFirstLine(static_cast<size_t>(first))) return 1;
      if (!style_.word_wrap && msg.wParam != 0)
        SetScrollX(std::max(0, scroll_x_ + static_cast<int>(msg.wParam) * font_->AverageCharWidth()));
      return 1;
    }
    case EM_SCROLL: {
      if (!MultiLine()) return 0;
      long long step = 0;
      long long page = static_cast<long long>(VisibleLineCount());
      switch (msg.wParam) {
        case SB_LINEUP: step = -1; break;
        case SB_LINEDOWN: step = 1; break;
        case SB_PAGEUP: step = -page; break;
        case SB_PAGEDOWN: step = page; break;
        default: return 0;
      }
      long long before = static_cast<long long>(first_line_);
      long long first = std::clamp<long long>(before + step, 0, static_cast<long long>(MaxFirstLine()));
      SetFirstLine(static_cast<size_t>(first));
      // Returns the lines actually moved in the low word and 1 in the high word; clamping at
      // either end can make the count smaller than asked.
      return MakeLParam(static_cast<int>(first - before), 1);
    }
    case EM_SCROLLCARET:
      KeepCaretVisible();
      return 1;
    case EM_LIMITTEXT:
      // Zero or a negative value removes the limit.
      style_.max_length = msg.wParam > 0 ? static_cast<size_t>(msg.wParam) : 0;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<intptr_t>(style_.max_length);
    case EM_SETREADONLY:
      style_.read_only = msg.wParam != 0;
      Invalidate();
      return 1;
    case EM_SETPASSWORDCHAR:
      // Refused when multiline; setting 0 shows the text plainly again.
      if (MultiLine()) return 0;
      style_.password_char = static_cast<char32_t>(msg.wParam);
      scroll_x_ = 0;
      KeepCaretVisible();
      Invalidate();
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<intptr_t>(style_.password_char);
    case EM_SETMARGINS:
      // Each margin changes only when its flag bit is set. The text area moves with the margins,
      // so the layout is redone.
      if (msg.wParam & EC_LEFTMARGIN) margin_left_ = LoWord(msg.lParam);
      if (msg.wParam & EC_RIGHTMARGIN) margin_right_ = HiWord(msg.lParam);
      Relayout();
      return 0;
    case EM_GETMARGINS:
      return MakeLParam(margin_left_, margin_right_);
    case EM_POSFROMCHAR: {
      // A position equal to the length is allowed: it is the point after the last character.
      if (msg.wParam < 0 || static_cast<size_t>(msg.wParam) > text_.Length()) return -1;
      return PointToLParam(PosFromChar(static_cast<size_t>(msg.wParam)));
    }
    case EM_CHARFROMPOS:
      return static_cast<intptr_t>(CharFromPos(PointFromLParam(msg.lParam)));
    default:
      return window_.Default(msg);
  }
}

void EditBox::ShowContextMenu(Point screen) {
  Application& app = window_.App();
  // Enabling follows the handlers' checks: the editing items need a writable box, Cut, Copy and
  // Delete need a selection, and Cut and Copy also need unmasked text.
  bool selected = SelLength() > 0;
  bool writable = !style_.read_only;
  bool masked = style_.password_char != 0;
  auto menu = Menu::Create();
  // Item ids are message numbers, so a chosen item comes back through WM_COMMAND in HandleMessage.
  auto add = [&](uint32_t id, const char* caption, bool enabled) {
    MenuItem item = MenuItem::Command(id, caption);
    if (!enabled) item.state = MFS_GRAYED;
    menu->Append(std::move(item));
  };
  add(WM_UNDO, "&Undo", writable && CanUndo());
  menu->Append(MenuItem::Separator());
  add(WM_CUT, "Cu&t", writable && selected && !masked);
  add(WM_COPY, "&Copy", selected && !masked);
  add(WM_PASTE, "&Paste", writable && !app.ClipboardText().empty());
  add(WM_CLEAR, "&Delete", writable && selected);
  menu->Append(MenuItem::Separator());
  add(EM_SETSEL, "Select &All", text_.Length() > 0);
  MenuLook look;
  // The menu uses the box's renderer, so its text is measured the same way.
  look.font = font_;
  OpenPopupMenu(menu, 0, screen, window_, look);
}

bool EditBox::OnKeyDown(int vk) {
  Application& app = window_.App();
  bool shift = app.IsKeyDown(VK_SHIFT);
  bool ctrl = app.IsKeyDown(VK_CONTROL);
  switch (vk) {
    case VK_LEFT: MoveCaret(ctrl ? Move::WordLeft : Move::Left, shift); return true;
    case VK_RIGHT: MoveCaret(ctrl ? Move::WordRight : Move::Right, shift); return true;
    // A single-line box treats Up and Down as Left and Right.
    case VK_UP: MoveCaret(MultiLine() ? Move::Up : Move::Left, shift); return true;
    case VK_DOWN: MoveCaret(MultiLine() ? Move::Down : Move::Right, shift); return true;
    case VK_HOME: MoveCaret(ctrl ? Move::DocStart : Move::Home, shift); return true;
    case VK_END: MoveCaret(ctrl ? Move::DocEnd : Move::End, shift); return true;
    case VK_PRIOR:
      // A single-line box leaves the page keys to the default handling.
      if (!MultiLine()) return false;
      MoveCaret(Move::PageUp, shift);
      return true;
    case VK_NEXT:
      if (!MultiLine()) return false;
      MoveCaret(Move::PageDown, shift);
      return true;
    case VK_DELETE:
      // Shift+Delete cuts; Delete removes the selection, or the next character (the next word with
      // Ctrl).
      if (shift) {
        Cut();
      } else if (!style_.read_only) {
        DeleteSelectionOr(ctrl ? Move::WordRight : Move::Right, EditKind::DeleteForward);
      }
      return true;
    case VK_INSERT:
      // Ctrl+Insert copies and Shift+Insert pastes; with both held, both run, copy first. The key
      // counts as handled only when one of the two was held.
      if (ctrl) Copy();
      if (shift) Paste();
      return ctrl || shift;
    default:
      return false;
  }
}

void EditBox::OnChar(char32_t ch) {
  Application& app = window_.App();
  switch (ch) {
    // Control codes from Ctrl+letter: 1 is Ctrl+A, 3 Ctrl+C, 22 Ctrl+V, 24 Ctrl+X, 25 Ctrl+Y, and
    // 26 Ctrl+Z, which redoes when Shift is also held.
    case 1: SelectAll(); return;
    case 3: Copy(); return;
    case 22: Paste(); return;
    case 24: Cut(); return;
    case 25: Redo(); return;
    case 26:
      if (app.IsKeyDown(VK_SHIFT))
        Redo();
      else
        Undo();
      return;
    case 8:
      if (style_.read_only) return;
      DeleteSelectionOr(app.IsKeyDown(VK_CONTROL) ? Move::WordLeft : Move::Left, EditKind::DeleteBack);
      return;
    case 13:
      // Enter inserts the chosen line break as a step of its own (EditKind::Other), ending any
      // typing run.
      if (MultiLine() && !style_.read_only) InsertTyped(line_break_, EditKind::Other);
      return;
    case 9:
      // Tab joins the typing run; a single-line box ignores it.
      if (MultiLine() && !style_.read_only) InsertTyped("\t", EditKind::Typing);
      return;
    default:
      break;
  }
  // Other C0 and C1 control codes, DEL, surrogates and values past U+10FFFF insert nothing.
  if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
    return;
  if (style_.read_only) return;
  std::string text;
  utf8::Append(text, ch);
  InsertTyped(text, EditKind::Typing);
}

void EditBox::OnMouseDown(Point p, bool extend, bool double_click) {
  // SetFocus can run handlers that destroy the box; the WindowRef is then false and nothing more
  // is touched.
  WindowRef self(&window_);
  if (!window_.HasFocus()) {
    window_.SetFocus();
    if (!self) return;
  }
  preferred_x_ = -1;
  if (double_click) {
    // A double-click selects the word at the point and starts no drag.
    auto [start, end] = WordAt(CharFromPos(p));
    SetSelection(start, end);
    return;
  }
  auto [pos, up] = HitTest(p);
  // With Shift, the selection extends from the existing anchor. If SetSelection reports the box
  // gone, no capture or timer is set.
  if (!SetSelection(extend ? anchor_ : pos, pos, up)) return;
  dragging_ = true;
  drag_point_ = p;
  window_.SetCapture();
  // Capture keeps mouse moves arriving outside the window, and the timer keeps scrolling while the
  // pointer rests there.
  window_.SetTimer(kDragScrollTimer, kDragScrollMs);
}

void EditBox::OnMouseMove(Point p) {
  drag_point_ = p;
  auto [pos, up] = HitTest(p);
  SetSelection(anchor_, pos, up);
}

void EditBox::OnMouseWheel(int delta) {
  // Partial wheel deltas add up until they make a full notch, and the remainder keeps its sign. A
  // positive notch moves the first line up by 3, so two half-notch deltas scroll once.
  wheel_rest_ += delta;
  int notches = wheel_rest_ / WHEEL_DELTA;
  if (notches == 0) return;
  wheel_rest_ -= notches * WHEEL_DELTA;
  long long first = static_cast<long long>(first_line_) - static_cast<long long>(notches) * kWheelLines;
  SetFirstLine(static_cast<size_t>(std::clamp<long long>(first, 0, static_cast<long long>(MaxFirstLine()))));
}

// ---------------------------------------------------------------------------------------------
// Editing

bool EditBox::Notify(uint16_t code) {
  Window* parent = window_.Parent();
  // Returns whether the box still exists after the parent handled the notification, and callers
  // stop at false. Without a parent it only reports whether the window is alive.
  if (parent == nullptr) return window_.IsAlive();
  WindowRef self(&window_);
  // wParam carries the id and the notification code; lParam carries the box's handle.
  parent->Send(WM_COMMAND, MakeWParam(id_, code), Handle());
  return static_cast<bool>(self);
}

void EditBox::SetTextNow(std::string_view text) {
  // The caret goes to 0 and undo, redo and the modified flag are cleared. EN_SELCHANGE follows
  // only if the old selection was not already at 0.
  EditSelection before{SelStart(), SelStart() + SelLength()};
  text_.SetText(text);
  anchor_ = caret_ = 0;
  upstream_ = false;
  preferred_x_ = -1;
  undo_.clear();
  redo_.clear();
  coalesce_ = false;
  modified_ = false;
  // Each notification may destroy the box, so every step after one that returns false is skipped.
  if (!Notify(EN_UPDATE)) return;
  scroll_x_ = 0;
  if (!SetFirstLine(0) || !KeepCaretVisible()) return;
  RestartBlink();
  if (!Notify(EN_CHANGE)) return;
  if (before != EditSelection{0, 0}) Notify(EN_SELCHANGE);
}

bool EditBox::ReplaceRange(size_t start, size_t end, std::string_view text, EditKind kind, bool limit,
                           bool undoable) {
  // Positions are snapped and ordered, so callers may pass the range either way round.
  start = text_.Snap(start);
  end = text_.Snap(end);
  if (end < start) std::swap(start, end);
  std::string inserted(text);
  bool truncated = false;
  if (limit && style_.max_length > 0) {
    // Room is what the limit leaves once the replaced range is removed. With max_length 10, length
    // 8 and 2 selected, kept is 6 and room is 4, so a 6-character paste is cut to 4 and EN_MAXTEXT
    // follows EN_CHANGE.
    size_t kept = text_.Length() - (end - start);
    size_t room = kept >= style_.max_length ? 0 : style_.max_length - kept;
    if (utf8::CountChars(inserted) > room) {
      inserted = Truncate(inserted, room);
      truncated = true;
    }
  }
  // An empty insert into an empty range changes nothing, but if the limit emptied the insert,
  // EN_MAXTEXT is still sent.
  if (start == end && inserted.empty()) return !truncated || Notify(EN_MAXTEXT);

  EditSelection before{SelStart(), SelStart() + SelLength()};
  std::string removed = text_.Substring(start, end);
  size_t removed_chars = end - start;
  // Replace returns the position just after the inserted text, so the inserted character count is
  // derived from it rather than counted again.
  size_t after = text_.Replace(start, end, inserted);
  size_t inserted_chars = after - start;

  if (undoable) {
    bool merged = false;
    // Merging needs coalesce_ and the same kind as the last step. Typing at 5 then at 6 extends
    // one step; backspaces from 7 then 6 grow its removed text at the front; forward deletes at
    // one position grow it at the back.
    if (coalesce_ && !undo_.empty() && undo_.back().kind == kind) {
      UndoStep& last = undo_.back();
      if (kind == EditKind::Typing && removed_chars == 0 && start == last.pos + last.inserted_chars) {
        last.inserted += inserted;
        last.inserted_chars += inserted_chars;
        merged = true;
      } else if (kind == EditKind::DeleteBack && inserted_chars == 0 && end == last.pos) {
        last.pos = start;
        last.removed.insert(0, removed);
        last.removed_chars += removed_chars;
        merged = true;
      } else if (kind == EditKind::DeleteForward && inserted_chars == 0 && start == last.pos) {
        last.removed += removed;
        last.removed_chars += removed_chars;
        merged = true;
      }
    }
    if (!merged) {
      undo_.push_back(UndoStep{start, std::move(removed), removed_chars, inserted, inserted_chars, kind});
      // Past the limit the oldest step is dropped, and undo cannot go back beyond it.
      if (undo_.size() > kUndoLimit) undo_.pop_front();
    }
    // A recorded edit empties the redo stack.
    redo_.clear();
    // After an Other edit (paste, cut, Enter, a replacement) the next edit starts a new step.
    coalesce_ = kind != EditKind::Other;
  } else {
    coalesce_ = false;
  }

  // The caret ends after the inserted text, with no selection.
  anchor_ = caret_ = after;
  upstream_ = false;
  preferred_x_ = -1;
  modified_ = true;
  if (!Notify(EN_UPDATE)) return false;
  if (!KeepCaretVisible()) return false;
  RestartBlink();
  if (!Notify(EN_CHANGE)) return false;
  if (truncated && !Notify(EN_MAXTEXT)) return false;
  if (before != EditSelection{SelStart(), SelStart() + SelLength()}) return Notify(EN_SELCHANGE);
  return true;
}

bool EditBox::InsertTyped(std::string_view text, EditKind kind) {
  return ReplaceRange(SelStart(), SelStart() + SelLength(), text, kind, true, true);
}

bool EditBox::DeleteSelectionOr(Move move, EditKind kind) {
  // A selection is deleted as an Other step, so it does not merge with single-character deletes.
  if (SelLength() > 0) return ReplaceRange(SelStart(), SelStart() + SelLength(), "", EditKind::Other, false, true);
  bool up = false;
  size_t target = MoveTarget(move, caret_, &up);
  // At either end of the text the move goes nowhere and nothing is deleted; true means the box is
  // still there.
  if (target == caret_) return true;
  return ReplaceRange(std::min(target, caret_), std::max(target, caret_), "", kind, false, true);
}

bool EditBox::ApplyUndo(bool redo) {
  if (redo ? redo_.empty() : undo_.empty()) return false;
  // Steps move between the stacks: undo applies a step backwards and pushes it onto redo, and redo
  // applies it forwards and pushes it back onto undo.
  UndoStep step = redo ? std::move(redo_.back()) : std::move(undo_.back());
  if (redo)
    redo_.pop_back();
  else
    undo_.pop_back();
  EditSelection before{SelStart(), SelStart() + SelLength()};
  if (redo) {
    // Redo leaves the caret after the reinserted text, with no selection.
    caret_ = anchor_ = text_.Replace(step.pos, step.pos + step.removed_chars, step.inserted);
  } else {
    // What the step removed comes back selected, as the user last saw it.
    text_.Replace(step.pos, step.pos + step.inserted_chars, step.removed);
    anchor_ = step.pos;
    caret_ = step.pos + step.removed_chars;
  }
  if (redo)
    undo_.push_back(std::move(step));
  else
    redo_.push_back(std::move(step));
  upstream_ = false;
  preferred_x_ = -1;
  // Typing after an undo or redo starts a new step.
  coalesce_ = false;
  modified_ = true;
  // The result reports that a step was applied, so it stays true even when a notification ends the
  // sequence early.
  if (!Notify(EN_UPDATE)) return true;
  if (!KeepCaretVisible()) return true;
  RestartBlink();
  if (!Notify(EN_CHANGE)) return true;
  if (before != EditSelection{SelStart(), SelStart() + SelLength()}) Notify(EN_SELCHANGE);
  return true;
}

bool EditBox::SetSelection(size_t anchor, size_t caret, bool upstream) {
  anchor = text_.Snap(anchor);
  caret = text_.Snap(caret);
  bool changed = anchor != anchor_ || caret != caret_;
  EditSelection before{SelStart(), SelStart() + SelLength()};
  anchor_ = anchor;
  caret_ = caret;
  // Upstream placement shows a caret at a wrap point at the end of the upper line; only multiline
  // boxes keep it.
  upstream_ = upstream && MultiLine();
  // Moving the anchor or the caret ends the current merge run, so typing elsewhere starts a new
  // undo step; a selection that does not move keeps the run.
  coalesce_ = coalesce_ && !changed;
  RestartBlink();
  if (!KeepCaretVisible()) return false;
  if (before != EditSelection{SelStart(), SelStart() + SelLength()}) return Notify(EN_SELCHANGE);
  return true;
}

bool EditBox::MoveCaret(Move move, bool extend) {
  bool vertical = move == Move::Up || move == Move::Down || move == Move::PageUp || move == Move::PageDown;
  // Vertical moves keep preferred_x_, so a run of Up and Down presses returns to the starting
  // column after crossing short lines.
  if (!vertical) preferred_x_ = -1;
  // Without Shift, Left and Right on a selection collapse it to its start or end instead of
  // moving.
  if (!extend && SelLength() > 0 && (move == Move::Left || move == Move::Right)) {
    size_t to = move == Move::Left ? SelStart() : SelStart() + SelLength();
    return SetSelection(to, to);
  }
  bool up = false;
  size_t target = MoveTarget(move, caret_, &up);
  return SetSelection(extend ? anchor_ : target, target, up);
}

// The step back goes through Snap, so it lands on a position Snap allows.
size_t EditBox::PrevChar(size_t pos) const { return pos == 0 ? 0 : text_.Snap(pos - 1); }

size_t EditBox::NextChar(size_t pos) const {
  if (pos >= text_.Length()) return text_.Length();
  size_t next = pos + 1;
  // When Snap would move pos + 1, the caret steps one further, so it moves forward instead of
  // snapping back to where it was.
  return text_.Snap(next) == next ? next : next + 1;
}

size_t EditBox::MoveTarget(Move move, size_t from, bool* upstream) {
  *upstream = false;
  switch (move) {
    case Move::Left: return PrevChar(from);
    case Move::Right: return NextChar(from);
    case Move::WordLeft: return WordStart(from);
    case Move::WordRight: return WordEnd(from);
    case Move::DocStart: return 0;
    case Move::DocEnd: return text_.Length();
    // Home and End use the line the caret is shown on (upstream_), which matters at a wrap point.
    case Move::Home: return text_.LineStart(text_.LineOf(from, upstream_));
    case Move::End: {
      size_t line = text_.LineOf(from, upstream_);
      *upstream = !text_.LineEndsParagraph(line);
      return text_.LineStart(line) + text_.LineLength(line);
    }
    case Move::Up:
    case Move::Down:
    case Move::PageUp:
    case Move::PageDown: {
      size_t line = text_.LineOf(from, upstream_);
      // The first vertical move of a run records the caret's x; later moves reuse it.
      if (preferred_x_ < 0) preferred_x_ = CaretX(from, upstream_);
      long long step = move == Move::Up ? -1 : move == Move::Down ? 1 : 0;
      if (move == Move::PageUp) step = -static_cast<long long>(VisibleLineCount());
      if (move == Move::PageDown) step = static_cast<long long>(VisibleLineCount());
      long long target_line = static_cast<long long>(line) + step;
      long long last = static_cast<long long>(text_.LineCount()) - 1;
      // Up from the first line stays put, but Page Up goes to the start of the text. Past the last
      // line Page Down goes to the end, while Down keeps the caret and its upstream flag.
      if (target_line < 0) return move == Move::PageUp ? 0 : from;
      if (target_line > last) {
        if (move == Move::PageDown) return text_.Length();
        *upstream = upstream_;
        return from;
      }
      size_t tl = static_cast<size_t>(target_line);
      size_t pos = PositionInLine(tl, preferred_x_);
      *upstream = pos == text_.LineStart(tl) + text_.LineLength(tl) && !text_.LineEndsParagraph(tl);
      return pos;
    }
  }
  return from;
}

size_t EditBox::WordStart(size_t pos) const {
  // In a masked box word moves jump to the ends of the text, so they show nothing about word
  // boundaries.
  if (style_.password_char != 0) return 0;
  EditText::ParagraphView p = text_.ParagraphAt(pos);
  size_t off = std::min(pos - p.start, p.chars);
  // At a paragraph start the move steps back over the break into the previous paragraph.
  if (off == 0) return PrevChar(pos);
  std::vector<char32_t> cps = Decode(p.text);
  size_t i = off;
  while (i > 0 && ClassOf(cps[i - 1]) == CharClass::Space) --i;
  if (i > 0) {
    CharClass c = ClassOf(cps[i - 1]);
    while (i > 0 && ClassOf(cps[i - 1]) == c) --i;
  }
  return p.start + i;
}

size_t EditBox::WordEnd(size_t pos) const {
  if (style_.password_char != 0) return text_.Length();
  EditText::ParagraphView p = text_.ParagraphAt(pos);
  size_t off = pos - p.start;
  // At or past a paragraph's end the move steps over the break.
  if (off >= p.chars) return NextChar(pos);
  std::vector<char32_t> cps = Decode(p.text);
  size_t i = off;
  CharClass c = ClassOf(cps[i]);
  // The run under the position is skipped, then any following spaces, so the caret lands at the
  // next word's start. In "ab, cd", offset 0 goes to 2 and offset 2 goes to 4.
  if (c != CharClass::Space)
    while (i < cps.size() && ClassOf(cps[i]) == c) ++i;
  while (i < cps.size() && ClassOf(cps[i]) == CharClass::Space) ++i;
  return p.start + i;
}

std::pair<size_t, size_t> EditBox::WordAt(size_t pos) const {
  if (style_.password_char != 0) return {0, text_.Length()};
  EditText::ParagraphView p = text_.ParagraphAt(pos);
  // An empty paragraph selects nothing.
  if (p.chars == 0) return {p.start, p.start};
  std::vector<char32_t> cps = Decode(p.text);
  size_t off = std::min(pos - p.start, p.chars);
  // At a word's end the word before the pointer is meant.
  if (off == cps.size() || (off > 0 && ClassOf(cps[off]) == CharClass::Space &&
                            ClassOf(cps[off - 1]) != CharClass::Space))
    --off;
  // Example: in "ab cd", a double-click at offset 2, just after "ab", moves off to 1 and selects 0
  // to 2.
  CharClass c = ClassOf(cps[off]);
  size_t a = off;
  size_t b = off;
  while (a > 0 && ClassOf(cps[a - 1]) == c) --a;
  while (b < cps.size() && ClassOf(cps[b]) == c) ++b;
  return {p.start + a, p.start + b};
}

// ---------------------------------------------------------------------------------------------
// Layout and scrolling

Rect EditBox::TextArea() const {
  Rect client = window_.ClientRect();
  // Margins are limited so the area is empty, not inverted, when they add up to more than the
  // client width.
  return Rect{std::min(margin_left_, client.right), 0, std::max(client.right - margin_right_, margin_left_),
              client.bottom};
}

// Tab stops fall every 8 average characters; the max keeps the width positive for a renderer that
// reports 0.
int EditBox::TabWidth() const { return 8 * std::max(font_->AverageCharWidth(), 1); }

// Masked text shows one mask character per character of the text, so its stops index the same
// positions as the real text.
std::string EditBox::DisplayText(std::string_view text) const {
  if (style_.password_char == 0) return std::string(text);
  std::string mask;
  utf8::Append(mask, style_.password_char);
  std::string out;
  size_t n = utf8::CountChars(text);
  out.reserve(n * mask.size());
  for (size_t i = 0; i < n; ++i) out += mask;
  return out;
}

void EditBox::MeasureLine(size_t line, std::string& display, std::vector<int>& stops) const {
  display = DisplayText(text_.LineText(line));
  font_->Measure(display, TabWidth(), stops);
  // A renderer that returns no stops still leaves one here, so stops.back() and stops[0] always
  // exist.
  if (stops.empty()) stops.push_back(0);
}

void EditBox::Relayout() {
  EditText::WrapSettings wrap;
  wrap.renderer = font_.get();
  // Width 0 means no wrapping, which applies to single-line boxes and unwrapped multiline ones.
  wrap.width = MultiLine() && style_.word_wrap ? TextArea().Width() : 0;
  wrap.tab_width = TabWidth();
  text_.Wrap(wrap);
  caret_ = text_.Snap(caret_);
  anchor_ = text_.Snap(anchor_);
  Invalidate();
  // If the text now has fewer lines, the first visible line moves back to the largest allowed
  // value.
  if (!SetFirstLine(std::min(first_line_, MaxFirstLine()))) return;
  KeepCaretVisible();
}

int EditBox::LineX(int width) const {
  Rect area = TextArea();
  int room = area.Width();
  int offset = 0;
  if (width < room) {
    // Right alignment keeps one pixel at the right for the caret: in a 100-pixel area a 40-pixel
    // line starts at offset 59, and centred it starts at 30.
    if (style_.align == EditAlign::Right) offset = room - width - 1;
    if (style_.align == EditAlign::Center) offset = (room - width) / 2;
  }
  // Lines wider than the area are left-aligned, then everything shifts by the horizontal scroll.
  return area.left + std::max(offset, 0) - scroll_x_;
}

int EditBox::CaretX(size_t pos, bool upstream) const {
  size_t line = text_.LineOf(pos, upstream);
  std::string display;
  std::vector<int> stops;
  MeasureLine(line, display, stops);
  // The index is clamped to the last stop, so a position past the measured characters sits at the
  // line's end.
  size_t index = std::min(pos - std::min(pos, text_.LineStart(line)), stops.size() - 1);
  return LineX(stops.back()) + stops[index];
}

size_t EditBox::PositionInLine(size_t line, int x) const {
  std::string display;
  std::vector<int> stops;
  MeasureLine(line, display, stops);
  int rel = x - LineX(stops.back());
  size_t length = text_.LineLength(line);
  size_t index = 0;
  while (index < length && index + 1 < stops.size() && rel > (stops[index] + stops[index + 1]) / 2) ++index;
  return text_.LineStart(line) + index;
}

Point EditBox::PosFromChar(size_t position) const {
  position = text_.Snap(position);
  size_t line = text_.LineOf(position);
  // Single-line boxes put every position on row 0; lines above the first visible one give a
  // negative y.
  int y = MultiLine() ? (static_cast<int>(line) - static_cast<int>(first_line_)) * LineHeight() : 0;
  return Point{CaretX(position, false), y};
}

std::pair<size_t, bool> EditBox::HitTest(Point client) const {
  size_t line = 0;
  if (MultiLine()) {
    const int lh = std::max(LineHeight(), 1);
    // The division rounds down, so points above the box fall on rows above the first visible line:
    // with 13-pixel lines, y -1 is row -1, not 0, before the line is clamped.
    long long row = client.y >= 0 ? client.y / lh : -1 - (-client.y - 1) / lh;
    long long l = static_cast<long long>(first_line_) + row;
    line = static_cast<size_t>(std::clamp<long long>(l, 0, static_cast<long long>(text_.LineCount()) - 1));
  }
  size_t pos = PositionInLine(line, client.x);
  // A hit at the end of a wrapped line that does not end a paragraph is upstream, so the caret
  // stays on the line that was clicked.
  bool upstream = pos == text_.LineStart(line) + text_.LineLength(line) && !text_.LineEndsParagraph(line);
  return {pos, upstream};
}

size_t EditBox::CharFromPos(Point client) const { return HitTest(client).first; }

size_t EditBox::VisibleLineCount() const {
  // At least 1 even when the area is shorter than one line, so paging always moves.
  return static_cast<size_t>(std::max(1, TextArea().Height() / std::max(LineHeight(), 1)));
}

size_t EditBox::MaxFirstLine() const {
  size_t visible = VisibleLineCount();
  return text_.LineCount() > visible ? text_.LineCount() - visible : 0;
}

size_t EditBox::FirstVisibleLine() const {
  // For a single-line box the result is the first character at or right of the text area's left
  // edge, after the horizontal scroll.
  if (MultiLine()) return first_line_;
  std::string display;
  std::vector<int> stops;
  MeasureLine(0, display, stops);
  int rel = TextArea().left - LineX(stops.back());
  size_t index = 0;
  while (index + 1 < stops.size() && stops[index] < rel) ++index;
  return index;
}

bool EditBox::SetFirstLine(size_t first) {
  // Single-line boxes and unchanged values notify nothing and report the box alive.
  if (!MultiLine() || first == first_line_) return true;
  first_line_ = first;
  Invalidate();
  return Notify(EN_VSCROLL);
}

bool EditBox::SetScrollX(int x) {
  x = std::max(x, 0);
  if (x == scroll_x_) return true;
  scroll_x_ = x;
  Invalidate();
  return Notify(EN_HSCROLL);
}

bool EditBox::KeepCaretVisible() {
  Invalidate();
  if (MultiLine()) {
    size_t line = text_.LineOf(caret_, upstream_);
    size_t visible = VisibleLineCount();
    size_t first = first_line_;
    // The view moves by the least amount that brings the caret's line inside it.
    if (line < first)
      first = line;
    else if (line >= first + visible)
      first = line - visible + 1;
    if (!SetFirstLine(std::min(first, MaxFirstLine()))) return false;
    // A wrapped box does not scroll horizontally.
    if (style_.word_wrap) return true;
  }
  Rect area = TextArea();
  int room = area.Width();
  // A zero-width area has nowhere to scroll to.
  if (room <= 0) return true;
  size_t line = text_.LineOf(caret_, upstream_);
  std::string display;
  std::vector<int> stops;
  MeasureLine(line, display, stops);
  int width = stops.back();
  size_t index = std::min(caret_ - std::min(caret_, text_.LineStart(line)), stops.size() - 1);
  // Caret x within the unscrolled line, relative to the text area.
  int rel = LineX(width) + scroll_x_ - area.left + stops[index];
  int x = scroll_x_;
  // A caret that leaves the view is placed a third of the width inside it. A caret at 250 in a
  // 90-pixel area scrolled to 0 moves the scroll to 250 + 1 - 90 + 30 = 191.
  if (rel < x)
    x = std::max(0, rel - room / 3);
  else if (rel + 1 > x + room)
    x = rel + 1 - room + room / 3;
  // A single-line box scrolls only far enough to show the line's end plus the caret's pixel, so no
  // empty space is left past the text.
  if (!MultiLine()) {
    int offset = LineX(width) + scroll_x_ - area.left;
    x = std::min(x, std::max(0, offset + width + 1 - room));
  }
  return SetScrollX(x);
}

void EditBox::RestartBlink() {
  // Any caret move shows the caret at once and restarts the blink period.
  caret_on_ = true;
  Invalidate();
  if (focused_ && blink_ms_ > 0)
    window_.SetTimer(kBlinkTimer, blink_ms_);
  else
    window_.KillTimer(kBlinkTimer);
}

// ---------------------------------------------------------------------------------------------
// Painting

void EditBox::Paint() {
  PixelBuffer& buffer = window_.BackingStore();
  Rect client = window_.ClientRect();
  // The whole client is filled first, margins included; the text is clipped to the area between
  // the margins.
  FillPixels(buffer, client, client, RgbToPixel(back_color_));
  Rect area = TextArea();
  Rect clip{area.left, 0, area.right, client.bottom};
  bool enabled = window_.IsEnabledForInput();
  // The selection shows only in an enabled box that is focused or has hide_selection off.
  bool show_selection = enabled && (focused_ || !style_.hide_selection) && SelLength() > 0;
  uint32_t ink = RgbToPixel(enabled ? text_color_ : disabled_text_);
  const int lh = std::max(LineHeight(), 1);
  const int tab = TabWidth();
  size_t first = MultiLine() ? first_line_ : 0;
  // One line more than fits is painted, so a partly shown bottom line is drawn too.
  size_t last = MultiLine() ? std::min(text_.LineCount(), first + static_cast<size_t>(client.Height() / lh) + 1) : 1;
  size_t sel_start = SelStart();
  size_t sel_end = sel_start + SelLength();
  std::string display;
  std::vector<int> stops;
  for (size_t line = first; line < last; ++line) {
    int y = static_cast<int>(line - first) * lh;
    MeasureLine(line, display, stops);
    int x0 = LineX(stops.back());
    font_->Draw(buffer, clip, x0, y, display, tab, ink);
    if (!show_selection) continue;
    size_t ls = text_.LineStart(line);
    size_t le = ls + text_.LineLength(line);
    size_t a = std::max(sel_start, ls);
    size_t b = std::min(sel_end, le);
    if (a >= b) continue;
    // The selected columns come from the same stops Draw uses. The whole line is then drawn again
    // in the selection colour, clipped to the selected rectangle, over the fill.
    Rect r{x0 + stops[std::min(a - ls, stops.size() - 1)], y, x0 + stops[std::min(b - ls, stops.size() - 1)], y + lh};
    r = r.Intersect(clip);
    if (r.IsEmpty()) continue;
    FillPixels(buffer, clip, r, RgbToPixel(sel_back_));
    font_->Draw(buffer, r, x0, y, display, tab, RgbToPixel(sel_text_));
  }
  if (CaretShown()) {
    size_t line = text_.LineOf(caret_, upstream_);
    if (line >= first && line < last) {
      int y = static_cast<int>(line - first) * lh;
      int x = CaretX(caret_, upstream_);
      // The caret is one pixel wide and a full line tall, and uses the text colour even when the
      // box is disabled.
      FillPixels(buffer, client, Rect{x, y, x + 1, y + lh}, RgbToPixel(text_color_));
    }
  }
}

}  // namespace corvana
