/*
 * Turns SDL keyboard data into the platform's virtual-key codes, modifier mask and code points.
 * VirtualKeyFromSdl tries the layout's key code first: the letter, digit and function-key ranges,
 * then the keypad table chosen by Num Lock, then the named-key table. Only when none of these
 * match does it fall back to the physical scancode, so a key the layout maps outside ASCII still
 * gets the code of its US position. CodePointsFromUtf8 drops malformed input one byte at a time,
 * so the text after a bad byte still decodes.
 */
#include <corvana/platform/sdl/sdl_keys.h>

#include <corvana/platform/backend.h>
#include <corvana/platform/keys.h>

namespace corvana::sdl {

namespace {

// In kNamedKeys the sdl field holds a key code; in kPunctuationPositions it holds a scancode.
struct KeyPair {
  int sdl;
  int vk;
};

// Keys whose meaning does not depend on the layout, by SDL key code.
constexpr KeyPair kNamedKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},      {SDLK_RETURN2, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},        {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},      {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},          {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},              {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},          {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},      {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},       {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},      {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},          {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},          {SDLK_APPLICATION, VK_APPS},
    {SDLK_MENU, VK_APPS},          {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PAUSE, VK_PAUSE},        {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_CLEAR, VK_CLEAR},        {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},        {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_DIVIDE, VK_DIVIDE},   {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},    {SDLK_PLUS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},  {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

// The keypad with Num Lock on (digits and decimal point) and off (what the keys are labelled with).
struct KeypadKey {
  SDL_Keycode sdl;
  int with_num_lock;
  int without_num_lock;
};
// With Num Lock off, KP_5 gives VK_CLEAR and KP_PERIOD gives VK_DELETE.
constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_0, VK_NUMPAD0, VK_INSERT},     {SDLK_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDLK_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDLK_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDLK_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDLK_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDLK_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDLK_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDLK_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDLK_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDLK_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};

// The US-keyboard meaning of the punctuation positions, for layouts that put other symbols there.
constexpr KeyPair kPunctuationPositions[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},   {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},   {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},       {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},   {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},  {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_5},
};

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode, bool num_lock) {
  // SDL's letter key codes are the lowercase characters, and the result is uppercase: SDLK_c gives
  // 'A' + 2 = 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  // F13 to F24 continue after F12: SDLK_F15 gives VK_F1 + 12 + 2, the code fourteen past VK_F1.
  if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F1 + 12 + (key - SDLK_F13);
  for (const KeypadKey& k : kKeypad)
    if (k.sdl == key) return num_lock ? k.with_num_lock : k.without_num_lock;
  for (const KeyPair& k : kNamedKeys)
    if (k.sdl == key) return k.vk;
  // The layout gave the key a meaning outside ASCII: fall back to where it sits.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  // Scancodes run 1 to 9 and then 0, so 0 is handled on its own below.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0) return '0';
  // Both the US backslash key and the extra key beside left Shift on ISO keyboards give VK_OEM_5.
  for (const KeyPair& k : kPunctuationPositions)
    if (k.sdl == scancode) return k.vk;
  // 0 tells the caller the key has no virtual-key code.
  return 0;
}

// The KMOD masks cover the left and right keys, so either side sets the flag; GUI and lock bits
// are dropped.
uint32_t ModifiersFromSdl(uint16_t sdl_mod) {
  uint32_t mask = 0;
  if (sdl_mod & KMOD_SHIFT) mask |= kModShift;
  if (sdl_mod & KMOD_CTRL) mask |= kModCtrl;
  if (sdl_mod & KMOD_ALT) mask |= kModAlt;
  return mask;
}

std::vector<char32_t> CodePointsFromUtf8(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    // Length comes from the lead byte's high bits: 0xC3 >> 5 == 0x6 gives 2. A continuation byte
    // (10xxxxxx) or 0xF8 and above gives 0.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A bad lead byte, or a sequence cut off by the end of the text, skips just that byte and
    // decoding resumes at the next one.
    if (length == 0 || i + length > text.size()) {
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: 0x7F >> 2 = 0x1F keeps five for two-byte forms,
    // 0x0F four for three-byte forms, 0x07 three for four-byte forms.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      // The byte that breaks the sequence is not consumed; only the lead is skipped, so that byte
      // is tried again as a lead.
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are malformed too.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMinimum holds the smallest value that needs each length. C0 80 decodes to 0, below 0x80, so
    // it is dropped as overlong; ED A0 80 decodes to 0xD800, a surrogate.
    if (!valid || cp < kMinimum[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      ++i;
      continue;
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

}  // namespace corvana::sdl
