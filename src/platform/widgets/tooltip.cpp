/*
 * Implements a hover note for one tool window as a small state machine. It is driven by an input
 * filter of the Application and by timers on the note's own hidden pop-up window. Filter turns
 * mouse moves into Enter or Leave, and presses or keys into Hide. The window's handler gets the
 * timer ticks that show the note, auto-hide it and check whether the pointer left. Layout sizes
 * the note from its text lines and places it by the pointer inside the monitor's work area, and
 * Paint draws the frame and text into the backing store.
 */
#include <corvana/platform/widgets/tooltip.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace corvana {

namespace {

// Splits at '\n' and drops one trailing '\r' per line, so CRLF text gives the same lines. The
// result always has at least one line: "" gives one empty line, and "a\n" gives "a" and "". The
// views point into text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// Like a button press, but the wheel counts too, so scrolling hides the note.
bool IsPress(uint32_t number) {
  switch (number) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL: return true;
    default: return false;
  }
}

// Moves a rectangle inside an area, preferring its left and top edges when it is larger.
Rect KeepInside(Rect r, const Rect& area) {
  // std::min pulls the rectangle back from the right or bottom edge; std::max then wins for a
  // rectangle larger than the area. Example: area 0..100, left 90, width 30: min(90, 70) = 70,
  // max(70, 0) = 70.
  const int w = r.Width(), h = r.Height();
  int x = std::max(std::min(r.left, area.right - w), area.left);
  int y = std::max(std::min(r.top, area.bottom - h), area.top);
  return Rect::FromSize(x, y, w, h);
}

}  // namespace

// The note window is topmost, never activated, without double clicks, and created hidden at 1x1;
// Layout gives it its real size before it shows.
ToolTip::ToolTip(Window& tool, std::string text, ToolTipOptions options)
    : tool_(&tool),
      text_(std::move(text)),
      options_(std::move(options)),
      window_(tool.App(), WindowOptions{.kind = WindowKind::Popup,
                                        .bounds = Rect::FromSize(0, 0, 1, 1),
                                        .title = "ToolTip",
                                        .visible = false,
                                        .topmost = true,
                                        .activatable = false,
                                        .double_clicks = false,
                                        .background = kBackground}) {
  window_.SetHandler([this](Message& msg) { return Handle(msg); });
  filter_ = tool.App().AddInputFilter([this](Window& target, Message& msg) { return Filter(target, msg); });
}

ToolTip::~ToolTip() = default;

const TextRenderer& ToolTip::Font() const {
  // A null font option falls back to the shared block renderer.
  return options_.font ? *options_.font : *BlockTextRenderer::Default();
}

void ToolTip::Text(std::string text) {
  text_ = std::move(text);
  // Only a shown note changes at once; in other states the new text is used the next time the note
  // shows.
  if (state_ != State::Shown) return;
  if (text_.empty()) {
    HideNote();
    window_.KillTimer(kAutoPopTimer);
    // Dismissed rather than Outside: the note stays away until the pointer leaves and comes back,
    // and the leave poll keeps running to notice that.
    state_ = State::Dismissed;
    return;
  }
  // keep_place: the note resizes from its current top-left corner instead of moving to the
  // pointer.
  Layout(true);
  window_.Invalidate();
}

void ToolTip::Hide() {
  // Outside and Dismissed stay as they are, so Hide never starts or stops timers in those states.
  if (state_ == State::Waiting || state_ == State::Shown) Dismiss();
}

bool ToolTip::InTool(const Window& window) const {
  const Window* tool = tool_.Get();
  return tool != nullptr && (&window == tool || tool->IsAncestorOf(window));
}

// Only watches and never consumes; moves use the cursor's screen position, not the message's
// coordinates.
bool ToolTip::Filter(Window& target, Message& msg) {
  if (msg.number == WM_MOUSEMOVE) {
    if (InTool(target))
      Enter(window_.App().CursorPosition());
    else if (state_ != State::Outside)
      Leave();  // another window, the note itself included
  } else if (IsPress(msg.number) || msg.number == WM_KEYDOWN || msg.number == WM_SYSKEYDOWN) {
    Hide();
  }
  return false;
}

// Only Outside and Waiting react. In Waiting, each move to a new point restarts the initial delay,
// so the note shows only after the pointer rests for initial_ms; a move message at the same point
// changes nothing.
void ToolTip::Enter(Point cursor) {
  switch (state_) {
    case State::Outside:
      state_ = State::Waiting;
      rest_point_ = cursor;
      window_.SetTimer(kInitialTimer, options_.initial_ms);
      // The leave poll is not killed when it fires, so it keeps checking until Leave stops it.
      window_.SetTimer(kLeaveTimer, options_.leave_poll_ms);
      return;
    case State::Waiting:
      if (cursor == rest_point_) return;
      rest_point_ = cursor;
      window_.SetTimer(kInitialTimer, options_.initial_ms);  // the rest starts again
      return;
    case State::Shown:
    case State::Dismissed:
      return;
  }
}

// Returns to Outside from any state and also stops the leave poll, so nothing runs until the
// pointer enters again.
void ToolTip::Leave() {
  window_.KillTimer(kInitialTimer);
  window_.KillTimer(kAutoPopTimer);
  window_.KillTimer(kLeaveTimer);
  HideNote();
  state_ = State::Outside;
}

// Unlike Leave, this keeps the leave poll, which later moves Dismissed to Outside once the pointer
// is gone.
void ToolTip::Dismiss() {
  window_.KillTimer(kInitialTimer);
  window_.KillTimer(kAutoPopTimer);
  HideNote();
  state_ = State::Dismissed;
}

intptr_t ToolTip::Handle(Message& msg) {
  switch (msg.number) {
    case WM_TIMER: {
      const Window* tool = tool_.Get();
      // over is worked out once, for whichever timer fired.
      const bool over = tool != nullptr && tool->IsCursorOver();
      switch (static_cast<uintptr_t>(msg.wParam)) {
        case kInitialTimer:
          // The initial delay fires once; a tick that arrives in any other state is dropped.
          window_.KillTimer(kInitialTimer);
          if (state_ != State::Waiting) break;
          if (!over) {
            Leave();
          } else if (text_.empty()) {
            // Empty text shows nothing, and Dismissed keeps the tool from waiting again until the
            // pointer leaves.
            state_ = State::Dismissed;
          } else {
            ShowNote();
          }
          break;
        case kAutoPopTimer:
          if (state_ == State::Shown) Dismiss();
          // Killed in every state, so the auto-pop fires at most once for each showing.
          window_.KillTimer(kAutoPopTimer);
          break;
        case kLeaveTimer:
          if (!over) Leave();
          break;
      }
      return 0;
    }
    case WM_PAINT:
      Paint();
      return 0;
    default:
      return window_.Default(msg);
  }
}

// Places the note at the pointer's current position, shows it, and starts the auto-pop timer from
// this moment.
void ToolTip::ShowNote() {
  state_ = State::Shown;
  Layout(false);
  window_.Invalidate();
  window_.Show();
  window_.SetTimer(kAutoPopTimer, options_.auto_pop_ms);
}

void ToolTip::HideNote() {
  if (window_.Visible()) window_.Hide();
}

// The width is the widest line plus kTextLeft on both sides; the height is the line count times
// the line height plus kTextTop on both sides. Example: two lines, the widest 40 pixels, line
// height 13: 46 x 30.
Rect ToolTip::NoteRect(const TextRenderer& font, const std::string& text) {
  int width = 0;
  const auto lines = Lines(text);
  for (std::string_view line : lines) width = std::max(width, font.Width(line));
  return Rect{0, 0, width + 2 * kTextLeft, static_cast<int>(lines.size()) * font.LineHeight() + 2 * kTextTop};
}

Rect ToolTip::Place(Point cursor, int width, int height, const Rect& work_area) {
  // Example: cursor y 700, height 30, work-area bottom 720: below, the note would span 720..750,
  // so it goes above at y 670.
  Rect r = Rect::FromSize(cursor.x, cursor.y + kCursorHeight, width, height);
  if (r.bottom > work_area.bottom) r = Rect::FromSize(cursor.x, cursor.y - height, width, height);
  return KeepInside(r, work_area);
}

void ToolTip::Layout(bool keep_place) {
  const Rect size = NoteRect(Font(), text_);
  Application& app = window_.App();
  const Point cursor = app.CursorPosition();
  // The work area is that of the monitor under the pointer, whichever monitor the tool is on.
  const Rect work = app.GetScreen().MonitorAt(cursor).work_area;
  if (keep_place) {
    const Rect& now = window_.Bounds();
    window_.Bounds(KeepInside(Rect::FromSize(now.left, now.top, size.Width(), size.Height()), work));
  } else {
    window_.Bounds(Place(cursor, size.Width(), size.Height(), work));
  }
}

// Each paint redraws everything: the background, the four one-pixel frame edges, then the lines.
// BackingStore marks the whole client area damaged.
void ToolTip::Paint() {
  PixelBuffer& store = window_.BackingStore();
  const Rect all{0, 0, store.width, store.height};
  FillPixels(store, all, all, kBackground);
  FillPixels(store, all, Rect{0, 0, all.right, 1}, kFrame);
  FillPixels(store, all, Rect{0, all.bottom - 1, all.right, all.bottom}, kFrame);
  FillPixels(store, all, Rect{0, 0, 1, all.bottom}, kFrame);
  FillPixels(store, all, Rect{all.right - 1, 0, all.right, all.bottom}, kFrame);
  const TextRenderer& font = Font();
  // Text is clipped to the area inside the frame, so a long line never draws over it.
  const Rect inside = all.Inflate(-1, -1);
  int y = kTextTop;
  for (std::string_view line : Lines(text_)) {
    font.Draw(store, inside, kTextLeft, y, line, 0, kTextColor);
    y += font.LineHeight();
  }
}

}  // namespace corvana
