// The button's painting, independent of any window: what VelaXPButton draws for every style, state
// and colour scheme, the caption and picture layout it paints from and its window shape.
//
// The control keeps a ButtonLook (its own stored properties that painting reads) and a ButtonLayout
// (recomputed on resize, font, caption and picture changes). The inputs every control shares
// (enabled, font, scheme, right-to-left, unicode, hover, focus) stay in the control; a paint builds
// a ButtonPaintState from all of them and is one call of a pure function:
//
//   ButtonLayout layout = LayoutButton(look, common, width, height);   // on resize / show / changes
//   PaintButton(surface, ButtonPaintStateFor(common, curStat, look, layout, width, height, isDefault));
//
// Painting reads its inputs and changes none of them. The hover look is painted from a palette made
// from a copy of the colours with BackOver standing in for BackColor; the caption look it chose is
// returned rather than stored.
//
// What is painted (W x H client area, D = DropDownWidth when DropDownButton is True, else 0):
//
//   state                         WindowsXP                                   Office2007 tile   caption
//   disabled (any curStat)        shaded fill, frame, 4 inner corner pixels   y 200 + 2 frames  5 (XP)
//   0 up, hovered                 background, border, hot look (or glow)      y 68              1
//   0 up, focused or default      background, border, focus look              y 264             0
//   0 up, neither                 background, border, edges                   y 2               0
//   2 pressed                     pressed background, border, edges           y 134             1 / 2
//   3 drop-down part pressed      up background, pressed drop-down part,      y 68 + 134 on     1
//                                 border, edges, focus look on the main part  the part
//   any other curStat             face fill and caption only                                    0
//
// Office2007 captions always use caption look 0. A toggle button (AllowState and State) paints
// pressed whatever curStat says. The picture, the caption and the drop-down glyph follow the face.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <corvana/framework/paint_state.h>
#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>
#include <corvana/render/font_desc.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>

namespace corvana {

enum ButtonStyle : int16_t { WindowsXP = 0, Office2007 = 1 };
enum PicPositions : int16_t { cbLeft = 0, cbRight = 1, cbTop = 2, cbBottom = 3, cbBackground = 4 };
enum fX : int16_t { cbNone = 0, cbEmbossed = 1, cbEngraved = 2, cbShadowed = 3 };
// Horizontal text alignment; the values are the platform's text-alignment flags.
enum enTextAlignment : int16_t { TA_Left = 0, TA_Center = 1, TA_Right = 2 };

// curStat values of ReDraw.
inline constexpr uint8_t kButtonUp = 0;
inline constexpr uint8_t kButtonPressed = 2;
inline constexpr uint8_t kButtonDropDownPressed = 3;

// The caption looks a paint can choose (the control remembers the last one as CaptionState).
inline constexpr int kCaptionNormal = 0;
inline constexpr int kCaptionHot = 1;
inline constexpr int kCaptionPressedWithPicture = 2;
inline constexpr int kCaptionDisabled = 5;

// The button's own properties that painting and layout read. Defaults are those of a button newly
// placed on a form in the blue scheme; the control fills Caption from the host's display name and
// the scheme colours from its scheme.
struct ButtonLook {
  std::string Caption;
  bool ShowFocusRect = true;
  OLE_COLOR Forecolor = 0;
  OLE_COLOR ForeOver = 0;
  OLE_COLOR BackColor = RGB(241, 241, 237);
  OLE_COLOR BackOver = RGB(241, 241, 237);
  OLE_COLOR MaskColor = 0xFF00FF;
  bool UseMaskColor = true;
  bool SoftBevel = false;
  PicturePtr Picture;
  PicturePtr PictureOver;  // hovered and pressed; falls back to Picture
  PicPositions PicturePosition = cbLeft;
  bool GreyUntilHover = false;  // stored as "NGREY": the picture is grey while not hovered
  bool XPBlendPicture = false;
  fX CaptionStyle = cbNone;
  int16_t OffsetLeft = 1;  // how far the picture moves while pressed
  int16_t OffsetTop = 1;
  bool AllowState = false;
  bool State = false;
  bool GradientColor = true;
  OLE_COLOR GradientColor1 = 0xFFFFFF;           // top
  OLE_COLOR GradientColor2 = RGB(129, 169, 226);  // bottom
  bool GradientHover = false;
  enTextAlignment CaptionAlignment = TA_Center;
  ButtonStyle Style = WindowsXP;
  bool BinaryImage = false;
  std::vector<uint8_t> BinaryImageNormal;  // PNG file bytes
  std::vector<uint8_t> BinaryImageOver;
  bool DropDownButton = false;
  int16_t DropDownWidth = 15;
};

// Where caption and picture go; recomputed on resize, font, caption and picture changes only.
struct ButtonLayout {
  int PictureWidth = 0;   // 0 x 0 without a picture
  int PictureHeight = 0;
  int PictureX = 0;
  int PictureY = 0;
  Rect CaptionRect;
  Rect CaptionRectPressed;  // CaptionRect moved by (+1, +1)
  int CaptionWidth() const { return CaptionRect.Width(); }
};

// Picture size in pixels, through the host's HiMetric size as the control reports it; 0 x 0 without
// a picture (or with BinaryImage, which paints no picture).
void MeasureButtonPicture(const ButtonLook& look, ButtonLayout& layout);
// Caption rectangle and picture position for a width x height button from the picture size already
// in `layout`, measured in the common inputs' font. With right-to-left the result is mirrored inside
// the part left of the drop-down part.
void LayoutButtonCaption(const ButtonLook& look, const PaintCommon& common, int width, int height,
                         ButtonLayout& layout);
// Both steps.
ButtonLayout LayoutButton(const ButtonLook& look, const PaintCommon& common, int width, int height);

// The state a paint shows: a toggled-down toggle button is pressed whatever curStat says.
uint8_t EffectiveButtonStat(const ButtonLook& look, uint8_t curStat);

// Everything one paint reads, built at paint time. `look` and `layout` are the control's own, read in
// place (a paint never copies the stored images). The common inputs' visual is Normal, Hot
// (hovered), Pressed, or Disabled whatever else is set; hover also picks the hover colours and
// pictures while pressed.
struct ButtonPaintState : PaintCommon {
  bool drop_down_pressed = false;  // Pressed on the drop-down part only (ReDraw state 3)
  bool plain = false;              // a ReDraw state without a look of its own: face and caption only
  bool is_default = false;         // the host shows the button as its form's default button
  int width = 0;                   // ScaleWidth, ScaleHeight in pixels
  int height = 0;
  const ButtonLook* look = nullptr;
  const ButtonLayout* layout = nullptr;
};

// The paint state of a ReDraw state (after EffectiveButtonStat): 0 up (Hot while common.hover), 2
// pressed, 3 pressed on the drop-down part, any other plain.
ButtonPaintState ButtonPaintStateFor(PaintCommon common, uint8_t curStat, const ButtonLook& look,
                                     const ButtonLayout& layout, int width, int height, bool isDefault);

// Paints the whole client area (0, 0)-(width, height) of the surface; nothing outside it. Returns the
// caption look it painted (kCaptionNormal ... kCaptionDisabled). The surface's clip, font, text colour
// and background mode are as they were afterwards. Bytes in BinaryImageNormal/Over that are not a
// picture draw nothing.
int PaintButton(Surface& surface, const ButtonPaintState& state);

// The control's PaintPicture method: BinaryImageNormal (normal True) or BinaryImageOver drawn at
// (x, y) with its own transparency. Empty bytes draw nothing; other bytes that are not a picture
// raise 481.
void PaintButtonBinaryImage(Surface& surface, const ButtonLook& look, bool normal, int x = 0, int y = 0);

// ---------------------------------------------------------------------------------------------
// Window shape

enum class ButtonRegionShape {
  Standard,  // one pixel cut at each corner
  Wide,      // eight pixels cut at each corner, for the Office2007 look painted from PNG images
};
ButtonRegionShape ButtonRegionShapeFor(const ButtonLook& look);
// The window region as disjoint rectangles, top to bottom: the client rectangle less the corners.
std::vector<Rect> ButtonWindowRegion(int width, int height, ButtonRegionShape shape);

}  // namespace corvana
