// Translation of SDL keyboard data into the platform's vocabulary: virtual-key codes
// (platform/keys.h), the modifier mask of native events, and text as code points.
//
// Letters and digits follow the key's meaning in the active layout (SDL's key code), as the
// platform's own key numbering does; keys the layout gives no ASCII meaning fall back to the key's
// position on a US keyboard (its scancode). The keypad follows Num Lock: with it off, its keys are
// the navigation keys they are labelled with.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvana::sdl {

// The virtual-key code of a key, or 0 for keys the platform has no code for.
int VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scancode, bool num_lock);

// kModShift | kModCtrl | kModAlt from SDL's modifier state.
uint32_t ModifiersFromSdl(uint16_t sdl_mod);

// The code points of UTF-8 text; malformed sequences are skipped byte by byte.
std::vector<char32_t> CodePointsFromUtf8(std::string_view text);

}  // namespace corvana::sdl
