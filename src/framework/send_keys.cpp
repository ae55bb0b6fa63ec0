// SendKeys parsing and delivery. The synthetic modifiers are per thread (one Application per
// thread) and non-zero only while one stroke is being delivered.
#include <corvana/framework/send_keys.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include <corvana/framework/variant.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/utf8.h>

namespace corvana {

namespace {

// These are the modifiers of the stroke being delivered on this thread. SyntheticModifiers sets
// them and CurrentKeyModifiers merges them with the real ones.
thread_local uint32_t t_synthetic_modifiers = 0;

// The position arrives 0-based and is reported 1-based. For example, an error at index 0 reads
// "position 1".
[[noreturn]] void SyntaxError(std::string_view keys, size_t position, std::string_view what) {
  throw Error(kErrInvalidArgument, "Invalid procedure call or argument: " + std::string(what) + " at position " +
                     std::to_string(position + 1) + " of \"" + std::string(keys) + "\"",
              "SendKeys");
}

// A key name in braces maps to a virtual key and to the character it types. A character of 0 types
// nothing. Several names map to the same key.
struct NamedKey {
  std::string_view name;
  int vk;
  char32_t character;
};

constexpr NamedKey kNamedKeys[] = {
    {"TAB", VK_TAB, 9},          {"ENTER", VK_RETURN, 13},    {"ESC", VK_ESCAPE, 27},
    {"ESCAPE", VK_ESCAPE, 27},   {"BACKSPACE", VK_BACK, 8},   {"BS", VK_BACK, 8},
    {"BKSP", VK_BACK, 8},        {"DELETE", VK_DELETE, 0},    {"DEL", VK_DELETE, 0},
    {"INSERT", VK_INSERT, 0},    {"INS", VK_INSERT, 0},       {"HOME", VK_HOME, 0},
    {"END", VK_END, 0},          {"PGUP", VK_PRIOR, 0},       {"PGDN", VK_NEXT, 0},
    {"UP", VK_UP, 0},            {"DOWN", VK_DOWN, 0},        {"LEFT", VK_LEFT, 0},
    {"RIGHT", VK_RIGHT, 0},      {"BREAK", VK_CANCEL, 0},     {"CAPSLOCK", VK_CAPITAL, 0},
    {"NUMLOCK", VK_NUMLOCK, 0},  {"SCROLLLOCK", VK_SCROLL, 0}, {"PRTSC", VK_SNAPSHOT, 0},
    {"HELP", 0x2F, 0},           {"ADD", VK_ADD, '+'},        {"SUBTRACT", VK_SUBTRACT, '-'},
    {"MULTIPLY", VK_MULTIPLY, '*'}, {"DIVIDE", VK_DIVIDE, '/'},
};

// The virtual key a typed character comes from; 0 when it has none of its own.
int VirtualKeyOfCharacter(char32_t c) {
  // Letters of either case share the uppercase key code, so 'a' gives the code of 'A'. Digits and
  // uppercase letters are their own codes.
  if (c >= 'a' && c <= 'z') return int(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return int(c);
  if (c == ' ') return VK_SPACE;
  return 0;
}

class Parser {
 public:
  explicit Parser(std::string_view keys) : keys_(keys) {}

  std::vector<KeyStroke> Run() {
    Sequence(0, /*until_paren=*/false);
    return std::move(out_);
  }

 private:
  // held holds the modifiers of the enclosing groups. pending collects prefix modifiers for the
  // next key or group and is cleared after it. In "+(ab)c", a and b get Shift but c does not.
  void Sequence(uint32_t held, bool until_paren) {
    uint32_t pending = 0;
    while (i_ < keys_.size()) {
      char c = keys_[i_];
      if (c == '+' || c == '^' || c == '%') {
        pending |= c == '+' ? kModShift : c == '^' ? kModCtrl : kModAlt;
        ++i_;
        continue;
      }
      if (c == '(') {
        ++i_;
        Sequence(held | pending, /*until_paren=*/true);
        pending = 0;
        continue;
      }
      if (c == ')') {
        if (!until_paren) SyntaxError(keys_, i_, "unmatched \")\"");
        // A modifier directly before ")", as in "(a+)", has no key to apply to.
        if (pending != 0) SyntaxError(keys_, i_, "a modifier without a key");
        ++i_;
        return;
      }
      if (c == '{') {
        Braced(held | pending);
      } else if (c == '~') {
        ++i_;
        // "~" stands for Enter, typing character 13.
        Emit(KeyStroke{VK_RETURN, 13, held | pending}, 1);
      } else if (c == '}' || c == '[' || c == ']') {
        SyntaxError(keys_, i_, std::string("\"") + c + "\" outside braces");
      } else {
        // Decode advances i_ past the whole UTF-8 sequence, so one multibyte character becomes one
        // stroke.
        char32_t cp = utf8::Decode(keys_, i_);
        Emit(KeyStroke{VirtualKeyOfCharacter(cp), cp, held | pending}, 1);
      }
      pending = 0;
    }
    if (until_paren) SyntaxError(keys_, keys_.size(), "missing \")\"");
    if (pending != 0) SyntaxError(keys_, keys_.size(), "a modifier without a key");
  }

  void Braced(uint32_t modifiers) {
    size_t open = i_++;
    // "{}}" and "{{}" hold a brace as their key.
    size_t name_start = i_;
    // The search for "}" starts one past the opening character, so the first character of the body
    // may itself be a brace. For example, "{}}" gives the body "}" and "{{}" gives the body "{".
    size_t close = keys_.find('}', i_ + 1);
    if (i_ >= keys_.size() || close == std::string_view::npos) SyntaxError(keys_, open, "missing \"}\"");
    std::string_view body = keys_.substr(name_start, close - name_start);
    i_ = close + 1;
    int count = 1;
    std::string_view name = body;
    // A trailing " digits" part is a repeat count: "{LEFT 3}" gives three LEFT strokes. At most
    // four digits are accepted, and 0 emits nothing. A space at index 0 is not a separator, so "{
    // }" is the space key.
    if (size_t space = body.rfind(' '); space != std::string_view::npos && space > 0) {
      std::string_view digits = body.substr(space + 1);
      if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }) ||
          digits.size() > 4)
        SyntaxError(keys_, open, "a bad repeat count");
      count = std::stoi(std::string(digits));
      name = body.substr(0, space);
    }
    if (name.empty()) SyntaxError(keys_, open, "an empty key name");
    size_t pos = 0;
    char32_t first = utf8::Decode(name, pos);
    // A body of one character, such as "{+}", is that character, with no name lookup.
    if (pos == name.size()) {
      Emit(KeyStroke{VirtualKeyOfCharacter(first), first, modifiers}, count);
      return;
    }
    std::string upper = UCase(name);
    for (const NamedKey& k : kNamedKeys) {
      if (upper == k.name) {
        Emit(KeyStroke{k.vk, k.character, modifiers}, count);
        return;
      }
    }
    // "F" followed by one or two digits names F1 to F16. "F0" and "F17" fall through to the
    // unknown-key error.
    if (upper.size() >= 2 && upper[0] == 'F' && upper.size() <= 3 &&
        std::all_of(upper.begin() + 1, upper.end(), [](char d) { return d >= '0' && d <= '9'; })) {
      int n = std::stoi(upper.substr(1));
      if (n >= 1 && n <= 16) {
        Emit(KeyStroke{VK_F1 + n - 1, 0, modifiers}, count);
        return;
      }
    }
    SyntaxError(keys_, open, "unknown key \"" + std::string(name) + "\"");
  }

  void Emit(const KeyStroke& stroke, int count) {
    for (int n = 0; n < count; ++n) out_.push_back(stroke);
  }

  std::string_view keys_;
  size_t i_ = 0;
  std::vector<KeyStroke> out_;
};

// The focused window is used, or else the active window. When the chosen window takes no input,
// the stroke is dropped.
Window* KeyTarget(Application& app) {
  Window* target = app.FocusedWindow();
  if (target == nullptr) target = app.ActiveWindow();
  if (target == nullptr || !target->IsEnabledForInput()) return nullptr;
  return target;
}

// The character a stroke types, as the keyboard would: Ctrl with a letter gives 1-26, Alt nothing.
char32_t TypedCharacter(const KeyStroke& stroke) {
  if (stroke.modifiers & kModAlt) return 0;
  if (stroke.modifiers & kModCtrl) {
    char32_t c = stroke.character;
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    return 0;
  }
  if (stroke.character >= 'a' && stroke.character <= 'z' && (stroke.modifiers & kModShift))
    return stroke.character - 'a' + 'A';
  return stroke.character;
}

class SyntheticModifiers {
 public:
  // The previous value is saved and restored on destruction, so a delivery nested inside another
  // one restores the outer stroke's modifiers.
  explicit SyntheticModifiers(uint32_t modifiers) : previous_(std::exchange(t_synthetic_modifiers, modifiers)) {}
  ~SyntheticModifiers() { t_synthetic_modifiers = previous_; }
  SyntheticModifiers(const SyntheticModifiers&) = delete;
  SyntheticModifiers& operator=(const SyntheticModifiers&) = delete;

 private:
  uint32_t previous_;
};

void Deliver(Application& app, const KeyStroke& stroke) {
  SyntheticModifiers held(stroke.modifiers);
  bool alt = (stroke.modifiers & kModAlt) != 0;
  if (Window* target = KeyTarget(app)) {
    WindowRef ref(target);
    if (stroke.virtual_key != 0) target->Send(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, stroke.virtual_key, 1);
    char32_t typed = TypedCharacter(stroke);
    // WM_CHAR is sent through ref, and only when ref still tests true after the key-down has been
    // handled.
    if (typed != 0 && ref) ref->Send(WM_CHAR, intptr_t(typed), 1);
  }
  // Strokes without a virtual key, such as typed punctuation, get no key-up. The target is looked
  // up again because the key-down may have moved the focus.
  if (stroke.virtual_key == 0) return;
  if (Window* target = KeyTarget(app))
    target->Send(alt ? WM_SYSKEYUP : WM_KEYUP, stroke.virtual_key, 1 | (intptr_t(1) << 30) | (intptr_t(1) << 31));
}

}  // namespace

std::vector<KeyStroke> ParseKeyStrokes(std::string_view keys) { return Parser(keys).Run(); }

void SendKeys(Application& app, std::string_view keys, SendKeysMode mode) {
  // Parsing happens before either mode branches, so syntax errors reach the caller even when
  // delivery is posted.
  std::vector<KeyStroke> strokes = ParseKeyStrokes(keys);
  if (mode == SendKeysMode::Wait) {
    for (const KeyStroke& s : strokes) Deliver(app, s);
    return;
  }
  // The strokes are moved into the posted task and delivered after SendKeys returns.
  app.PostTask([&app, strokes = std::move(strokes)] {
    for (const KeyStroke& s : strokes) Deliver(app, s);
  });
}

// Handlers that run during a synthetic stroke see its modifiers as if they were held.
uint32_t CurrentKeyModifiers(const Application& app) { return app.ModifierState() | t_synthetic_modifiers; }

}  // namespace corvana
