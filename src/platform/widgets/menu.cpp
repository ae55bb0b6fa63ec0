/*
 * Implements the menu model and its default look. Menu::Create registers each menu in a per-thread
 * map of weak pointers under a fresh handle, and the destructor removes it, so FromHandle only
 * finds live menus. Command and shortcut lookups walk sub-menus depth first, with a nesting cap.
 * The default look splits each caption into a label (through ParseMnemonic) and shortcut text,
 * measures popup and bar items from the font, and paints them into a PixelBuffer clipped to the
 * item rectangle.
 */
#include <corvana/platform/widgets/menu.h>

#include <unordered_map>

#include <corvana/platform/error.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/widgets/menu_look.h>
#include <corvana/platform/utf8.h>

namespace corvana {

namespace {

// Menus of this thread by handle. Handles start far from window handles so that the two are not
// mistaken for each other in a log.
thread_local std::unordered_map<intptr_t, std::weak_ptr<Menu>> t_menus;
// Incremented once per menu and never decremented, so a handle is not handed out twice on this
// thread.
thread_local intptr_t t_next_menu_handle = 0x10000;

// The check is depth > kMaxMenuDepth, so the top menu (depth 0) and 32 nested levels are searched;
// a sub-menu cycle stops there instead of recursing without end.
constexpr int kMaxMenuDepth = 32;  // sub-menus nested deeper (or in a cycle) are not searched

// Only ASCII capitals are lowered, e.g. 'O' (79) becomes 'o' (111); other characters are returned
// unchanged.
char32_t LowerAscii(char32_t ch) { return (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch; }

// Letter and digit codes are cast straight to their character. VK_F1 + k gives "F" followed by k +
// 1, covering F1 to F24 (VK_F1 + 11 gives "F12"). Numpad digits work the same way, and codes not
// matched fall through to a hex name.
std::string KeyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  if (vk >= VK_F1 && vk <= VK_F1 + 23) return "F" + std::to_string(vk - VK_F1 + 1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return "Num " + std::to_string(vk - VK_NUMPAD0);
  switch (vk) {
    case VK_BACK: return "Bksp";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Esc";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "PgUp";
    case VK_NEXT: return "PgDn";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left";
    case VK_UP: return "Up";
    case VK_RIGHT: return "Right";
    case VK_DOWN: return "Down";
    case VK_INSERT: return "Ins";
    case VK_DELETE: return "Del";
    case VK_ADD: return "Num +";
    case VK_SUBTRACT: return "Num -";
    case VK_MULTIPLY: return "Num *";
    case VK_DIVIDE: return "Num /";
    case VK_OEM_PLUS: return "+";
    case VK_OEM_MINUS: return "-";
    case VK_OEM_COMMA: return ",";
    case VK_OEM_PERIOD: return ".";
    default: break;
  }
  char buf[16];
  // Masking keeps the text to two hex digits, so 0x1BA prints as "Key BA" and always fits buf.
  std::snprintf(buf, sizeof buf, "Key %02X", vk & 0xFF);
  return buf;
}

}  // namespace

// Modifiers are always written in the order Ctrl, Shift, Alt. Ctrl and Shift with VK_INSERT gives
// "Ctrl+Shift+Ins". A shortcut with key 0 gives "" even when modifiers are set.
std::string ShortcutText(Shortcut shortcut) {
  if (!shortcut) return {};
  std::string out;
  if (shortcut.modifiers & kModCtrl) out += "Ctrl+";
  if (shortcut.modifiers & kModShift) out += "Shift+";
  if (shortcut.modifiers & kModAlt) out += "Alt+";
  return out + KeyName(shortcut.key);
}

// ---------------------------------------------------------------------------------------------
// Items

std::string MenuItem::DisplayCaption() const {
  // A caption that already holds a tab is returned unchanged, so its own shortcut text wins over
  // the Shortcut.
  if (!shortcut || caption.find('\t') != std::string::npos) return caption;
  return caption + "\t" + ShortcutText(shortcut);
}

MenuItem MenuItem::Command(uint32_t id, std::string caption, Shortcut shortcut) {
  MenuItem item;
  item.id = id;
  item.caption = std::move(caption);
  item.shortcut = shortcut;
  return item;
}

MenuItem MenuItem::Popup(std::string caption, std::shared_ptr<Menu> submenu) {
  MenuItem item;
  item.caption = std::move(caption);
  item.submenu = std::move(submenu);
  return item;
}

MenuItem MenuItem::Separator() {
  MenuItem item;
  item.type = MFT_SEPARATOR;
  return item;
}

// `chars` counts characters written to out.text, so underline is a character index, not a byte
// offset. "&&" writes one '&'. A lone '&' is dropped, and only the first one followed by a
// character sets key and underline. "Save &As" gives text "Save As", underline 5, key 'a'. A
// trailing '&' is dropped and sets no key.
Mnemonic ParseMnemonic(std::string_view caption) {
  Mnemonic out;
  size_t chars = 0;
  for (size_t pos = 0; pos < caption.size();) {
    if (caption[pos] == '&') {
      if (pos + 1 < caption.size() && caption[pos + 1] == '&') {
        out.text += '&';
        ++chars;
        pos += 2;
        continue;
      }
      ++pos;
      if (pos < caption.size() && out.key == 0) {
        // Decodes from a copy of pos, so the marked character is still appended by the next loop
        // pass.
        size_t at = pos;
        out.key = LowerAscii(utf8::Decode(caption, at));
        out.underline = chars;
      }
      continue;
    }
    size_t len = utf8::CharLength(caption, pos);
    out.text.append(caption.substr(pos, len));
    pos += len;
    ++chars;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Menus

Menu::Menu(Private) : handle_(t_next_menu_handle++) {}

Menu::~Menu() { t_menus.erase(handle_); }

std::shared_ptr<Menu> Menu::Create() {
  // The Private tag lets only Create build menus, so every menu is registered. The map holds weak
  // pointers, so it never keeps a menu alive.
  auto menu = std::make_shared<Menu>(Private{});
  t_menus[menu->handle_] = menu;
  return menu;
}

std::shared_ptr<Menu> Menu::FromHandle(intptr_t handle) {
  auto it = t_menus.find(handle);
  // lock() gives nullptr if the menu has expired but its entry is still present.
  return it == t_menus.end() ? nullptr : it->second.lock();
}

MenuItem& Menu::Item(size_t index) {
  if (index >= items_.size()) throw Error(kErrSubscriptOutOfRange, "Subscript out of range", "Menu");
  return items_[index];
}

const MenuItem& Menu::Item(size_t index) const {
  if (index >= items_.size()) throw Error(kErrSubscriptOutOfRange, "Subscript out of range", "Menu");
  return items_[index];
}

size_t Menu::Append(MenuItem item) {
  items_.push_back(std::move(item));
  return items_.size() - 1;
}

void Menu::Insert(size_t index, MenuItem item) {
  // Uses > rather than >=, so index == size() is allowed and appends.
  if (index > items_.size()) throw Error(kErrSubscriptOutOfRange, "Subscript out of range", "Menu");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void Menu::Remove(size_t index) {
  if (index >= items_.size()) throw Error(kErrSubscriptOutOfRange, "Subscript out of range", "Menu");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Searches only this menu's own items and returns the first match; sub-menu entries and separators
// never match.
std::optional<size_t> Menu::IndexOf(uint32_t id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].submenu && !items_[i].IsSeparator() && items_[i].id == id) return i;
  return std::nullopt;
}

MenuItem* Menu::FindCommand(uint32_t id) { return FindCommand(id, 0); }

// Returns the first match in item order, descending into each sub-menu before moving on. Entries
// that open a sub-menu never match by id themselves.
MenuItem* Menu::FindCommand(uint32_t id, int depth) {
  if (depth > kMaxMenuDepth) return nullptr;
  for (MenuItem& item : items_) {
    if (item.submenu) {
      if (MenuItem* found = item.submenu->FindCommand(id, depth + 1)) return found;
    } else if (!item.IsSeparator() && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

const MenuItem* Menu::FindShortcut(Shortcut shortcut) const { return shortcut ? FindShortcut(shortcut, 0) : nullptr; }

// A disabled entry is skipped before its sub-menu is looked at, so nothing below a disabled
// sub-menu entry is found.
const MenuItem* Menu::FindShortcut(Shortcut shortcut, int depth) const {
  if (depth > kMaxMenuDepth) return nullptr;
  for (const MenuItem& item : items_) {
    if (!item.Enabled()) continue;
    if (item.submenu) {
      if (const MenuItem* found = item.submenu->FindShortcut(shortcut, depth + 1)) return found;
    } else if (!item.IsSeparator() && item.shortcut == shortcut) {
      return &item;
    }
  }
  return nullptr;
}

bool Menu::CheckItem(uint32_t id, bool checked) {
  MenuItem* item = FindCommand(id);
  if (item == nullptr) return false;
  // Acts only on the first item FindCommand finds with this id; false when none exists.
  item->state = checked ? (item->state | MFS_CHECKED) : (item->state & ~MFS_CHECKED);
  return true;
}

bool Menu::EnableItem(uint32_t id, bool enabled) {
  MenuItem* item = FindCommand(id);
  if (item == nullptr) return false;
  // MFS_GRAYED has two bits, so enabling clears both, and Enabled() treats either bit as disabled.
  item->state = enabled ? (item->state & ~MFS_GRAYED) : (item->state | MFS_GRAYED);
  return true;
}

MeasureItemStruct* MeasureItemOf(const Message& msg) {
  // The payload is only handed out when the message number matches, so a stray lParam is never
  // read as the wrong type.
  return msg.number == WM_MEASUREITEM ? PayloadOf<MeasureItemStruct>(msg.lParam) : nullptr;
}

DrawItemStruct* DrawItemOf(const Message& msg) {
  return msg.number == WM_DRAWITEM ? PayloadOf<DrawItemStruct>(msg.lParam) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Default look

namespace menu_look {

namespace {

// 7 x 7 tick and 6 x 6 dot, one string per row.
constexpr const char* kTick[] = {"......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X...."};
constexpr const char* kDot[] = {".XXXX.", "XXXXXX", "XXXXXX", "XXXXXX", "XXXXXX", ".XXXX."};

// Each 'X' fills one pixel at (x + col, y + row). A row's width is its string length, so the tick
// and the dot can differ in size.
template <size_t N>
void Stamp(PixelBuffer& target, const Rect& clip, int x, int y, const char* const (&rows)[N], uint32_t pixel) {
  for (size_t row = 0; row < N; ++row)
    for (int col = 0; rows[row][col] != '\0'; ++col)
      if (rows[row][col] == 'X') FillPixels(target, clip, Rect::FromSize(x + col, y + int(row), 1, 1), pixel);
}

}  // namespace

// The display caption is split at its first tab. The left part goes through ParseMnemonic, and the
// right part is kept raw as shortcut text. With no tab, substr(0, npos) takes the whole caption.
CaptionParts SplitCaption(const MenuItem& item) {
  std::string caption = item.DisplayCaption();
  size_t tab = caption.find('\t');
  CaptionParts parts;
  parts.label = ParseMnemonic(std::string_view(caption).substr(0, tab));
  if (tab != std::string::npos) parts.shortcut = caption.substr(tab + 1);
  return parts;
}

int ItemHeight(const MenuLook& look) { return look.Font().LineHeight() + kItemExtra; }

// Separators take only kTextLeft of width and a fixed height. kShortcutGap is added only when
// there is shortcut text, and kArrowWidth is reserved on every item, with or without a sub-menu.
PopupMeasure MeasurePopupItem(const MenuItem& item, const MenuLook& look) {
  PopupMeasure m;
  if (item.IsSeparator()) {
    m.width = kTextLeft;
    m.height = kSeparatorHeight;
    return m;
  }
  CaptionParts parts = SplitCaption(item);
  const TextRenderer& font = look.Font();
  m.text_width = font.Width(parts.label.text);
  m.shortcut_width = parts.shortcut.empty() ? 0 : font.Width(parts.shortcut);
  m.width = kTextLeft + m.text_width + (m.shortcut_width > 0 ? kShortcutGap + m.shortcut_width : 0) + kArrowWidth;
  m.height = ItemHeight(look);
  return m;
}

PopupMeasure MeasureBarItem(const MenuItem& item, const MenuLook& look) {
  PopupMeasure m;
  m.text_width = look.Font().Width(SplitCaption(item).label.text);
  m.width = m.text_width + 2 * kBarPad;
  m.height = ItemHeight(look);
  return m;
}

// The underline runs from stops[underline] to stops[underline + 1], one row below the ascent plus
// one. It is skipped when Measure returned too few stops for that character.
void DrawLabel(PixelBuffer& target, const Rect& clip, int x, int y, const Mnemonic& label, uint32_t pixel,
               const TextRenderer& font) {
  font.Draw(target, clip, x, y, label.text, 0, pixel);
  if (label.underline == std::string::npos) return;
  std::vector<int> stops;
  font.Measure(label.text, 0, stops);
  if (label.underline + 1 >= stops.size()) return;
  int row = y + font.Ascent() + 1;
  FillPixels(target, clip, Rect{x + stops[label.underline], row, x + stops[label.underline + 1], row + 1}, pixel);
}

void PaintPopupItem(PixelBuffer& target, const Rect& clip, const MenuItem& item, const Rect& r, bool hot,
                    int shortcut_x, const MenuLook& look) {
  // All fills below are limited to the part of the item that lies inside clip.
  Rect area = r.Intersect(clip);
  if (item.IsSeparator()) {
    FillPixels(target, area, r, RgbToPixel(look.back));
    int y = r.top + r.Height() / 2;
    FillPixels(target, area, Rect{r.left + 1, y, r.right - 1, y + 1}, RgbToPixel(look.separator));
    return;
  }
  FillPixels(target, area, r, RgbToPixel(hot ? look.highlight : look.back));
  uint32_t ink = RgbToPixel(!item.Enabled() ? look.disabled_text : hot ? look.highlight_text : look.text);
  const TextRenderer& font = look.Font();
  int middle = r.top + r.Height() / 2;
  if (item.Checked()) {
    // Centres a 7-pixel-wide mark in kCheckWidth, with its top 3 pixels above the item's middle.
    int mark_x = r.left + (kCheckWidth - 7) / 2;
    if (item.type & MFT_RADIOCHECK)
      Stamp(target, area, mark_x, middle - 3, kDot, ink);
    else
      Stamp(target, area, mark_x, middle - 3, kTick, ink);
  }
  CaptionParts parts = SplitCaption(item);
  int y = r.top + (r.Height() - font.LineHeight()) / 2;
  DrawLabel(target, area, r.left + kTextLeft, y, parts.label, ink, font);
  if (!parts.shortcut.empty()) font.Draw(target, area, r.left + shortcut_x, y, parts.shortcut, 0, ink);
  if (item.submenu) {
    // A right-pointing triangle, 4 wide and 7 high.
    int x = r.right - kArrowWidth / 2 - 2;
    // Column col runs from middle - 3 + col to middle + 4 - col, giving heights 7, 5, 3 and 1 from
    // left to right.
    for (int col = 0; col < 4; ++col)
      FillPixels(target, area, Rect{x + col, middle - 3 + col, x + col + 1, middle + 4 - col}, ink);
  }
}

// Draws only the background and label; bar entries show no check mark, shortcut or arrow.
void PaintBarItem(PixelBuffer& target, const Rect& clip, const MenuItem& item, const Rect& r, bool hot,
                  const MenuLook& look) {
  Rect area = r.Intersect(clip);
  FillPixels(target, area, r, RgbToPixel(hot ? look.highlight : look.bar_back));
  uint32_t ink = RgbToPixel(!item.Enabled() ? look.disabled_text : hot ? look.highlight_text : look.text);
  const TextRenderer& font = look.Font();
  DrawLabel(target, area, r.left + kBarPad, r.top + (r.Height() - font.LineHeight()) / 2,
            SplitCaption(item).label, ink, font);
}

}  // namespace menu_look

}  // namespace corvana
