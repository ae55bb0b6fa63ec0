// Text drawing with the platform's text-format flags, and the caption operations built on it.
//
// DrawText lays UTF-8 text out in a rectangle the way the host platform's DrawText does: access-key
// prefixes ("&x" underlines x, "&&" shows "&"), line breaks, word wrap, tab expansion, horizontal
// alignment, vertical alignment of a single line, the three ellipsis modes, clipping to the rectangle
// and the calculate-rectangle mode. It draws with the surface's font (Font::Default() when none is
// set) in the surface's text colour; with an opaque background mode each line's box is filled with the
// background colour first.
//
// Layout rules (where the platform leaves room, these are the decisions):
// - Lines break at CR LF, LF and CR unless DT_SINGLELINE is given; in single-line mode those
//   characters take no room.
// - DT_WORDBREAK breaks before a word that would cross the right edge; the spaces at a break vanish.
//   A break is also allowed next to CJK ideographs and kana, which use no spaces. A word longer
//   than the whole width stays on its own line and is clipped (or cut by an ellipsis mode).
// - The ellipsis modes apply to each line wider than the rectangle, in calculate mode too, so a
//   measured rectangle is never wider than the one given for such a line. DT_PATH_ELLIPSIS keeps what
//   follows the last '\' or '/' and drops the middle; without a separator it acts as DT_END_ELLIPSIS.
//   DT_WORD_ELLIPSIS cuts at the end of a word when one fits, else like DT_END_ELLIPSIS.
//   When several are given, path wins over word, and word over end.
// - DT_VCENTER and DT_BOTTOM apply only with DT_SINGLELINE, as on the platform.
// - Without DT_EXPANDTABS a tab is as wide as a space; with it, tab stops are every eight average
//   character widths.
// - Every access-key prefix is underlined (DT_HIDEPREFIX removes the '&' without underlining); a
//   lone '&' at the end of the text is dropped.
// - Reading order is always left to right: characters are placed one after another without bidi
//   reordering or shaping (DT_RTLREADING is accepted and changes nothing).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>

namespace corvana {

class Surface;

inline constexpr uint32_t DT_TOP = 0x0;
inline constexpr uint32_t DT_LEFT = 0x0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_VCENTER = 0x4;
inline constexpr uint32_t DT_BOTTOM = 0x8;
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;
inline constexpr uint32_t DT_EXPANDTABS = 0x40;
inline constexpr uint32_t DT_NOCLIP = 0x100;
inline constexpr uint32_t DT_CALCRECT = 0x400;
inline constexpr uint32_t DT_NOPREFIX = 0x800;
inline constexpr uint32_t DT_PATH_ELLIPSIS = 0x4000;
inline constexpr uint32_t DT_END_ELLIPSIS = 0x8000;
inline constexpr uint32_t DT_RTLREADING = 0x20000;
inline constexpr uint32_t DT_WORD_ELLIPSIS = 0x40000;
inline constexpr uint32_t DT_HIDEPREFIX = 0x100000;

// Draws (or with DT_CALCRECT only measures) text in `rect`. Returns the height of the text; with
// DT_SINGLELINE and DT_VCENTER or DT_BOTTOM, the distance from rect.top to the bottom of the text.
// With DT_CALCRECT nothing is drawn and rect.right/rect.bottom are set to bound the text (the width
// of the widest line, the height of all lines). Empty text draws nothing and returns 0.
int DrawText(Surface& surface, std::string_view text, Rect& rect, uint32_t flags);

// The controls' caption drawing: empty text draws nothing and returns 0; DT_END_ELLIPSIS is always
// added. With `unicode` True the text is a string of single-byte characters holding UTF-8 (the form
// older applications stored): its characters are turned back into bytes, decoded, tabs become spaces,
// and the decoded text is drawn unless it is not shorter than the text given.
int DrawCaptionText(Surface& surface, std::string_view text, Rect& rect, uint32_t flags, bool unicode);

// XP.DrawMyCaption's drawing: sets the surface's text colour to `color` (plain RGB) and draws the
// caption in (x, y)-(x1, y1) with `alignment` as the flags, Unicode False. Returns the text height.
int DrawMyCaption(Surface& surface, std::string_view caption, int x, int y, int x1, int y1, OLE_COLOR color = 0,
                  uint32_t alignment = DT_LEFT);

// The caption text's characters as single bytes in the Windows-1252 code page (characters it cannot
// hold become '?'). Part of the Unicode caption path, exposed for the controls that store such text.
std::vector<uint8_t> TextToAnsiBytes(std::string_view text);

}  // namespace corvana
