// SendKeys: key strokes written as text, delivered to the focused window as if typed.
//
// Syntax (the host's key-stroke strings):
//   a character          itself ("a", "7", "?"); letters and digits also as their virtual key
//   ~                    Enter
//   {NAME} {NAME n}      a named key, n times: TAB, ENTER, ESC (ESCAPE), BACKSPACE (BS, BKSP),
//                        DELETE (DEL), INSERT (INS), HOME, END, PGUP, PGDN, UP, DOWN, LEFT, RIGHT,
//                        BREAK, CAPSLOCK, NUMLOCK, SCROLLLOCK, PRTSC, HELP, F1 .. F16, ADD,
//                        SUBTRACT, MULTIPLY, DIVIDE; names ignore case
//   {+} {^} {%} {~} {(} {)} {{} {}} {[} {]}   the literal character; {a 3} repeats a character
//   + ^ %                Shift, Ctrl, Alt held for the next key or the next parenthesised group
// A syntax error raises 5 ("Invalid procedure call or argument") naming the place; nothing is sent.
//
// Delivery. Each stroke goes to the window that has the keyboard focus at that moment (the active
// window when nothing is focused), as WM_KEYDOWN (WM_SYSKEYDOWN with Alt), the WM_CHAR of its
// character to the same window when it has one, and WM_KEYUP. While a stroke is delivered its
// modifiers count as held: CurrentKeyModifiers reports them, so a form sees "+{Tab}" as Shift+Tab.
// SendKeysMode::Queue (the usual) delivers after the current message, from the posted queue, so a
// control that sends keys from a key handler finishes that handler first; SendKeysMode::Wait
// delivers before returning.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvana {

class Application;

enum class SendKeysMode { Queue, Wait };

struct KeyStroke {
  int virtual_key = 0;
  char32_t character = 0;  // 0: the key types nothing
  uint32_t modifiers = 0;  // kModShift | kModCtrl | kModAlt
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Parses a key-stroke string; raises 5 on a syntax error.
std::vector<KeyStroke> ParseKeyStrokes(std::string_view keys);

void SendKeys(Application& app, std::string_view keys, SendKeysMode mode = SendKeysMode::Queue);

// The modifiers held now: the keyboard's and those of a stroke being delivered by SendKeys.
uint32_t CurrentKeyModifiers(const Application& app);

}  // namespace corvana
