/*
 * Paints a button face onto a Surface and works out the caption, picture and window-region
 * geometry that the paint uses. LayoutButton runs MeasureButtonPicture first and then
 * LayoutButtonCaption, which reads the picture size the first step stored. ButtonPaintStateFor
 * turns curStat and the shared inputs into a visual state. PaintButton condenses that state into
 * one Paint record and draws in layers: face fill, then the WindowsXP or Office2007 face, picture,
 * caption, drop-down glyph and wide corners. SurfaceStateGuard and ClipScope undo the surface
 * changes the paint makes. ButtonWindowRegion builds the window shape separately, from the shape
 * ButtonRegionShapeFor picks.
 */
#include <corvana/controls/basic/button_look.h>

#include <memory>
#include <utility>

#include <corvana/controls/basic/button_skin.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/error.h>
#include <corvana/render/font.h>
#include <corvana/render/primitives.h>
#include <corvana/render/text.h>
#include <corvana/render/trans_blt.h>
#include <corvana/util/rounding.h>

namespace corvana {

namespace {

// Fixed colours of the XP border, corners, silver and olive faces, hover glow, drop-down arrow and
// Office2007 disabled frames; the other colours come from the palette.
constexpr OLE_COLOR kWhite = 0xFFFFFF;
constexpr OLE_COLOR kBorder = RGB(0, 60, 115);
constexpr OLE_COLOR kCornerOuter = RGB(122, 149, 168);
constexpr OLE_COLOR kCornerInner = RGB(37, 87, 131);
constexpr OLE_COLOR kSilverShade = RGB(206, 205, 220);
constexpr OLE_COLOR kSilverEdge = RGB(198, 197, 215);
constexpr OLE_COLOR kPressedOlive = RGB(236, 230, 216);
constexpr OLE_COLOR kPressedOther = RGB(226, 225, 218);
constexpr OLE_COLOR kGlow = RGB(255, 178, 49);
constexpr OLE_COLOR kArrowXP = RGB(0, 60, 115);
constexpr OLE_COLOR kArrowOffice = RGB(221, 207, 155);
constexpr OLE_COLOR kArrowDisabled = RGB(171, 171, 144);
constexpr OLE_COLOR kOfficeDisabledOuter = RGB(212, 212, 212);
constexpr OLE_COLOR kOfficeDisabledInner = RGB(222, 222, 222);

// The frame-and-five-lines looks of the up state.
struct UpLook {
  // XPLook draws frame as a rectangle frame, bottom, top and secondTop as horizontal lines, and
  // sides as the two inner vertical lines.
  OLE_COLOR frame, bottom, top, secondTop, sides;
};
// Used for the hover look, and also for the focus look when GradientColor is on.
constexpr UpLook kHotLook{RGB(255, 178, 49), RGB(231, 150, 0), RGB(255, 243, 206), RGB(255, 219, 140),
                          RGB(255, 203, 107)};
constexpr UpLook kFocusBlue{RGB(140, 174, 231), RGB(107, 130, 239), RGB(206, 231, 255), RGB(189, 215, 247),
                            RGB(181, 209, 240)};
constexpr UpLook kFocusOlive{RGB(144, 193, 84), RGB(198, 167, 102), RGB(177, 203, 128), RGB(177, 203, 128),
                             RGB(155, 196, 95)};

// Null and empty pictures both count as no picture.
bool HasPicture(const PicturePtr& p) { return p && !p->IsEmpty(); }

// Everything one paint derives from its inputs before it draws.
struct Paint {
  Surface& s;
  const ButtonLook& look;
  const ButtonLayout& layout;
  const PaintCommon& common;
  // D is the width of the drop-down part, or 0 without a drop-down button.
  int W, H, D;
  // kButtonUp, kButtonPressed, kButtonDropDownPressed, or 0xFF for a plain state that has no face
  // of its own.
  uint8_t stat;
  bool enabled, hovering, focusLook;
  // Built from the hover colours while hovering, so every face and caption colour follows hover.
  ButtonPalette pal;
  Bevel bevel;

  // Shade(c, n) of the painting rules: blue in proportion, halved by SoftBevel.
  OLE_COLOR Shade(OLE_COLOR c, int n) const { return ShiftColor(c, n, BlueShift::Proportional, bevel); }
  // The caption effects shift all three channels alike.
  OLE_COLOR Shift(OLE_COLOR c, int n) const { return ShiftColor(c, n, BlueShift::Even, bevel); }
  bool Silver() const { return common.scheme == xpSilver; }
  bool Olive() const { return common.scheme == xpOliveGreen; }
  void Line(int x1, int y1, int x2, int y2, OLE_COLOR c) const { DrawLine(s, x1, y1, x2, y2, c); }
  void Gradient(const Rect& r, OLE_COLOR top, OLE_COLOR bottom) const {
    DrawGradients(s, r.left, r.top, r.right, r.bottom, top, bottom, GradientDirection::Vertical);
  }
};

// Restores what a paint changes on the surface, however the paint ends.
class SurfaceStateGuard {
 public:
  // Captures the clip, font, text colour and background mode on construction and puts all four
  // back in the destructor, including when an exception unwinds the paint.
  explicit SurfaceStateGuard(Surface& s)
      : s_(s), clip_(s.Clip()), font_(s.CurrentFont()), text_(s.TextColor()), mode_(s.GetBackgroundMode()) {}
  ~SurfaceStateGuard() {
    s_.SetClip(clip_);
    s_.SetFont(font_);
    s_.SetTextColor(text_);
    s_.SetBackgroundMode(mode_);
  }
  SurfaceStateGuard(const SurfaceStateGuard&) = delete;
  SurfaceStateGuard& operator=(const SurfaceStateGuard&) = delete;

 private:
  Surface& s_;
  Rect clip_;
  std::shared_ptr<const Font> font_;
  OLE_COLOR text_;
  BackgroundMode mode_;
};

// Narrows the clip to a rectangle in drawing coordinates for one scope.
class ClipScope {
 public:
  // The surface clip is kept in device coordinates, so r is moved by the surface origin first.
  // Intersecting with the saved clip means a nested scope can only narrow the clip, and the
  // destructor restores the clip of the enclosing scope.
  ClipScope(Surface& s, const Rect& r) : s_(s), saved_(s.Clip()) {
    const Point o = s.Origin();
    s.SetClip(saved_.Intersect(r.Offset(o.x, o.y)));
  }
  ~ClipScope() { s_.SetClip(saved_); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Surface& s_;
  Rect saved_;
};

// ---- WindowsXP -----------------------------------------------------------------------------------

void XPBorder(const Paint& p) {
  // After the frame, two pixels beside each corner take the outer colour and the pixel diagonally
  // inside each corner takes the inner colour, which softens the corners next to the pixel the
  // Standard region cuts away.
  const int W = p.W, H = p.H;
  DrawRect(p.s, 0, 0, W, H, kBorder, RectMode::Frame);
  for (auto [x, y] : {Point{0, 1}, Point{1, 0}, Point{W - 1, 1}, Point{W - 2, 0}, Point{0, H - 2}, Point{1, H - 1},
                      Point{W - 1, H - 2}, Point{W - 2, H - 1}}) {
    SetPixel(p.s, x, y, kCornerOuter);
  }
  for (auto [x, y] : {Point{1, 1}, Point{W - 2, 1}, Point{1, H - 2}, Point{W - 2, H - 2}}) {
    SetPixel(p.s, x, y, kCornerInner);
  }
}

// The up background over the whole client area.
void XPUpBackground(const Paint& p) {
  const int W = p.W, H = p.H;
  if (p.look.GradientColor) {
    // With the gradient hover look, no gradient is painted while hovering: the plain face fill
    // stays, and PaintXPFace draws the glow over it.
    if (!(p.hovering && p.look.GradientHover)) p.Gradient(Rect{0, 0, W, H}, p.look.GradientColor1, p.look.GradientColor2);
    return;
  }
  if (p.Silver()) {
    // The bottom three rows keep the face fill; the silver edges are drawn there later.
    p.Gradient(Rect{0, 0, W, H - 3}, kWhite, kSilverShade);
    return;
  }
  // The face darkens by 25 steps from top to bottom; the step is rounded half to even.
  const double step = 25.0 / H;
  for (int y = 1; y <= H; ++y) {
    p.Line(0, y, W, y, p.Shade(p.pal.Accent, RoundHalfEvenToInt(-step * y)));
  }
}

// The colours run the other way from the up look: the gradient swaps its colours and the silver
// face is white at the bottom. Other schemes get a flat fill chosen by whether the scheme is
// olive.
void XPPressedBackground(const Paint& p, const Rect& r) {
  if (p.look.GradientColor) {
    p.Gradient(r, p.look.GradientColor2, p.look.GradientColor1);
  } else if (p.Silver()) {
    p.Gradient(r, kSilverShade, kWhite);
  } else {
    p.s.FillRect(r, p.Olive() ? kPressedOlive : kPressedOther);
  }
}

// Two darker lines along the bottom and two along the right. XPUpEdges reuses them under its
// lighter top and left lines.
void XPPressedEdges(const Paint& p) {
  const int W = p.W, H = p.H;
  const OLE_COLOR a = p.pal.Accent;
  p.Line(2, H - 2, W - 2, H - 2, p.Shade(a, -48));
  p.Line(1, H - 3, W - 2, H - 3, p.Shade(a, -32));
  p.Line(W - 2, 2, W - 2, H - 2, p.Shade(a, -36));
  p.Line(W - 3, 3, W - 3, H - 3, p.Shade(a, -24));
}

void XPUpEdges(const Paint& p) {
  const int W = p.W, H = p.H;
  if (p.Silver()) {
    p.Line(2, H - 2, W - 2, H - 2, kSilverEdge);
    p.Line(1, H - 3, W - 2, H - 3, kSilverEdge);
    p.Line(1, 2, 1, H - 2, kWhite);
    p.Line(W - 2, 2, W - 2, H - 2, kWhite);
    return;
  }
  XPPressedEdges(p);
  const OLE_COLOR a = p.pal.Accent;
  p.Line(2, 1, W - 2, 1, p.Shade(a, 16));
  p.Line(1, 2, W - 2, 2, p.Shade(a, 10));
  p.Line(1, 2, 1, H - 2, p.Shade(a, -5));
  p.Line(2, 3, 2, H - 3, p.Shade(a, -10));
}

void XPLook(const Paint& p, const UpLook& look) {
  const int W = p.W, H = p.H;
  DrawRect(p.s, 1, 2, W - 2, H - 4, look.frame, RectMode::Frame);
  p.Line(2, H - 2, W - 2, H - 2, look.bottom);
  p.Line(2, 1, W - 2, 1, look.top);
  p.Line(1, 2, W - 1, 2, look.secondTop);
  p.Line(2, 3, 2, H - 3, look.sides);
  p.Line(W - 3, 3, W - 3, H - 3, look.sides);
}

// The olive scheme gets the green focus look; every other scheme, silver included, gets the blue
// one.
const UpLook& FocusLook(const Paint& p) { return p.Olive() ? kFocusOlive : kFocusBlue; }

// Returns the caption look that goes with the face. A disabled button takes the first branch
// whatever stat is. A plain stat reaches the default case and draws nothing beyond the face fill.
int PaintXPFace(const Paint& p) {
  const int W = p.W, H = p.H;
  if (!p.enabled) {
    const OLE_COLOR a = p.pal.Accent;
    p.s.FillRect(Rect{0, 0, W, H}, p.Shade(a, -24));
    DrawRect(p.s, 0, 0, W, H, p.Shade(a, -84), RectMode::Frame);
    const OLE_COLOR corner = p.Shade(a, -72);
    SetPixel(p.s, 1, 1, corner);
    SetPixel(p.s, 1, H - 2, corner);
    SetPixel(p.s, W - 2, 1, corner);
    SetPixel(p.s, W - 2, H - 2, corner);
    return kCaptionDisabled;
  }
  switch (p.stat) {
    case kButtonUp:
      XPUpBackground(p);
      XPBorder(p);
      if (p.hovering) {
        if (p.look.GradientColor && p.look.GradientHover) {
          // The glow rectangle is one pixel wider than the client area; the client clip cuts off
          // the extra pixel.
          DrawHoverGlow(p.s, Rect{0, 0, W + 1, H}, kGlow);
        } else {
          XPLook(p, kHotLook);
        }
      } else if (p.focusLook) {
        // The focus look is also used for the default button, because focusLook includes
        // is_default.
        XPLook(p, p.look.GradientColor ? kHotLook : FocusLook(p));
      } else if (!p.look.GradientColor) {
        XPUpEdges(p);
      }
      return p.hovering ? kCaptionHot : kCaptionNormal;
    case kButtonPressed:
      XPPressedBackground(p, Rect{0, 0, W, H});
      XPBorder(p);
      if (!p.look.GradientColor) XPPressedEdges(p);
      // Caption look 2 is chosen only for a real Picture when BinaryImage is off; it makes the
      // caption follow the pressed picture offset.
      return HasPicture(p.look.Picture) && !p.look.BinaryImage ? kCaptionPressedWithPicture : kCaptionHot;
    // The main part shows the up look while the drop-down part shows the pressed look. The focus
    // look is always drawn here, and the clip keeps it out of the drop-down part; that clip ends
    // at the closing brace of the if.
    case kButtonDropDownPressed: {
      if (p.look.GradientColor) {
        p.Gradient(Rect{0, 0, W, H}, p.look.GradientColor1, p.look.GradientColor2);
      } else {
        XPUpBackground(p);
      }
      XPPressedBackground(p, Rect{W - p.D, 0, W, H});
      XPBorder(p);
      if (!p.look.GradientColor) {
        XPPressedEdges(p);
        ClipScope mainPart(p.s, Rect{0, 0, W - p.D, H});
        XPLook(p, FocusLook(p));
      }
      return kCaptionHot;
    }
    default:
      return kCaptionNormal;
  }
}

// ---- Office2007 ----------------------------------------------------------------------------------

// The tile the face shows, or nothing for states that paint only the face colour.
bool OfficeTileFor(const Paint& p, Office2007Tile& tile) {
  if (!p.enabled) {
    tile = Office2007Tile::Disabled;
    return true;
  }
  switch (p.stat) {
    case kButtonUp:
      tile = p.hovering ? Office2007Tile::Hot : p.focusLook ? Office2007Tile::Focus : Office2007Tile::Up;
      return true;
    case kButtonPressed: tile = Office2007Tile::Pressed; return true;
    case kButtonDropDownPressed: tile = Office2007Tile::Hot; return true;
    default: return false;
  }
}

// Office2007 faces always return caption look 0; a disabled button gets no caption look of its own
// here. The pressed drop-down tile is drawn over the hot tile only in the drop-down part.
int PaintOfficeFace(const Paint& p) {
  const int W = p.W, H = p.H;
  Office2007Tile tile;
  if (!OfficeTileFor(p, tile)) return kCaptionNormal;
  DrawOffice2007Tile(p.s, tile, Rect{0, 0, W, H});
  if (p.enabled && p.stat == kButtonDropDownPressed) {
    DrawOffice2007Tile(p.s, Office2007Tile::Pressed, Rect{W - p.D, 0, W, H});
  }
  if (!p.enabled) {
    DrawRect(p.s, 0, 0, W, H, kOfficeDisabledOuter, RectMode::Frame);
    FillOrFrameRect(p.s, Rect{1, 1, W - 1, H - 1}, kOfficeDisabledInner, RectMode::Frame);
  }
  return kCaptionNormal;
}

// The wide window region cuts eight pixels off each corner; two short lines in the frame colour
// round each corner off again.
void FinishWideCorners(const Paint& p) {
  // The frame colour matches the tile the face used. The short lines follow the stepped cut of the
  // Wide region, which removes 4, 2, 1 and 1 pixels on the outer four rows.
  Office2007Tile tile = Office2007Tile::Up;
  if (!OfficeTileFor(p, tile)) return;
  const OLE_COLOR c = Office2007FrameColor(tile);
  const int W = p.W, H = p.H;
  p.Line(2, 1, 4, 1, c);
  p.Line(1, 2, 1, 4, c);
  p.Line(W - 3, 1, W - 5, 1, c);
  p.Line(W - 2, 2, W - 2, 4, c);
  p.Line(2, H - 2, 4, H - 2, c);
  p.Line(1, H - 3, 1, H - 5, c);
  p.Line(W - 3, H - 2, W - 5, H - 2, c);
  p.Line(W - 2, H - 3, W - 2, H - 5, c);
}

// ---- Picture, caption, drop-down part ------------------------------------------------------------

struct EffectCopy {
  // dx and dy are the copy's offset from the real position; amount is the ShiftColor amount
  // applied to Accent.
  int dx, dy, amount;
};

// The copies a caption effect paints before the main text: offset and ShiftColor amount on Accent.
int EffectCopies(fX style, EffectCopy out[2]) {
  switch (style) {
    case cbShadowed: out[0] = {1, 1, -40}; return 1;
    case cbEmbossed: out[0] = {1, 1, -40}; out[1] = {-1, -1, 40}; return 2;
    case cbEngraved: out[0] = {1, 1, 40}; out[1] = {-1, -1, -40}; return 2;
    default: return 0;
  }
}

void PaintBinaryLook(const Paint& p) {
  const std::vector<uint8_t>& over = p.look.BinaryImageOver;
  // The hover image is used only when hovering and its bytes are not empty; otherwise the normal
  // image is used.
  const std::vector<uint8_t>& bytes = p.hovering && !over.empty() ? over : p.look.BinaryImageNormal;
  try {
    // The image is drawn whole at the client origin, without using the layout.
    DrawPngBytes(p.s, bytes, 0, 0);
  } catch (const Error&) {
    // Unreadable image bytes paint nothing; the rest of the button still paints.
  }
}

// BinaryImage replaces the picture completely. Otherwise the state chooses the picture and its
// options: disabled is greyscale, hover and pressed use PictureOver when it exists, and pressed
// moves the picture by OffsetLeft and OffsetTop.
void PaintPictureStep(const Paint& p) {
  if (p.look.BinaryImage) {
    PaintBinaryLook(p);
    return;
  }
  if (!HasPicture(p.look.Picture)) return;
  const ButtonLayout& l = p.layout;
  TransBltOptions o;
  o.TransColor = p.pal.Mask;
  o.MaskColor = p.look.MaskColor;
  o.UseMask = p.look.UseMaskColor;
  const Picture* picture = p.look.Picture.get();
  const Picture* over = HasPicture(p.look.PictureOver) ? p.look.PictureOver.get() : picture;
  int x = l.PictureX, y = l.PictureY;
  if (!p.enabled) {
    o.isGreyscale = true;
  } else if (p.stat == kButtonUp || p.stat == kButtonDropDownPressed) {
    if (p.hovering) {
      picture = over;
    } else {
      o.isGreyscale = p.look.GreyUntilHover;
      o.XPBlend = p.look.XPBlendPicture;
    }
  } else if (p.stat == kButtonPressed) {
    picture = over;
    x += p.look.OffsetLeft;
    y += p.look.OffsetTop;
  } else {
    return;
  }
  // Caption effects also apply to the picture, but only in the enabled up state. Each copy is a
  // one-colour silhouette of the picture's mask, with greyscale and blend turned off, drawn before
  // the real picture so that the picture lies on top.
  if (p.enabled && p.stat == kButtonUp) {
    EffectCopy copies[2];
    const int n = EffectCopies(p.look.CaptionStyle, copies);
    for (int i = 0; i < n; ++i) {
      TransBltOptions silhouette = o;
      silhouette.isGreyscale = silhouette.XPBlend = false;
      silhouette.MonoMask = true;
      silhouette.BrushColor = static_cast<int32_t>(p.Shift(p.pal.Accent, copies[i].amount));
      MyTransBlt(p.s, x + copies[i].dx, y + copies[i].dy, l.PictureWidth, l.PictureHeight, *picture, silhouette);
    }
  }
  MyTransBlt(p.s, x, y, l.PictureWidth, l.PictureHeight, *picture, o);
}

// Right-to-left swaps left and right and leaves centre alone. Example: TA_Left with rightToLeft
// gives DT_RIGHT.
uint32_t AlignmentFlags(enTextAlignment a, bool rightToLeft) {
  uint32_t flags = a == TA_Center ? DT_CENTER : a == TA_Right ? DT_RIGHT : DT_LEFT;
  if (rightToLeft && flags != DT_CENTER) flags = flags == DT_LEFT ? DT_RIGHT : DT_LEFT;
  return flags;
}

void CaptionText(const Paint& p, const Rect& r, OLE_COLOR color) {
  uint32_t flags = AlignmentFlags(p.look.CaptionAlignment, p.common.right_to_left) | DT_WORDBREAK;
  if (p.common.right_to_left) flags |= DT_RTLREADING;
  p.s.SetTextColor(color);
  // DrawCaptionText can change the rectangle it gets (the layout relies on this with DT_CALCRECT),
  // so it gets a copy and the stored layout rectangle stays as it is.
  Rect rect = r;
  DrawCaptionText(p.s, p.look.Caption, rect, flags, p.common.unicode);
}

void PaintCaptionStep(const Paint& p, int captionState) {
  // A binary image paints no caption, and an empty caption has nothing to draw.
  if (p.look.BinaryImage || p.look.Caption.empty()) return;
  const Rect& r = p.layout.CaptionRect;
  // A disabled caption is one shaded copy, with no effect copies.
  if (captionState == kCaptionDisabled) {
    CaptionText(p, r, p.Shade(p.pal.Accent, -104));
    return;
  }
  EffectCopy copies[2];
  const int n = EffectCopies(p.look.CaptionStyle, copies);
  // Effect copies are offset from CaptionRect even when the main text then goes in
  // CaptionRectPressed.
  for (int i = 0; i < n; ++i) {
    CaptionText(p, r.Offset(copies[i].dx, copies[i].dy), p.Shift(p.pal.Accent, copies[i].amount));
  }
  if (captionState == kCaptionPressedWithPicture) {
    CaptionText(p, p.layout.CaptionRectPressed, p.pal.TextOver);
  } else {
    CaptionText(p, r, captionState == kCaptionHot ? p.pal.TextOver : p.pal.Text);
  }
}

// XP always draws a dark and a white separator line; Office2007 draws one separator only while
// hovering. The arrow is drawn in every state that gets here, in the disabled colour when the
// button is disabled.
void PaintDropDownStep(const Paint& p) {
  if (!p.look.DropDownButton) return;
  const int W = p.W, H = p.H, D = p.D;
  const bool office = p.look.Style == Office2007;
  const OLE_COLOR arrow = !p.enabled ? kArrowDisabled : office ? kArrowOffice : kArrowXP;
  if (!office) {
    p.Line(W - D - 1, 2, W - D - 1, H - 2, arrow);
    p.Line(W - D, 2, W - D, H - 2, kWhite);
  } else if (p.hovering) {
    p.Line(W - D - 1, 2, W - D - 1, H - 2, arrow);
  }
  // Below 4 rows the arrow, which is 4 rows tall, would start above the client area, so it is
  // skipped.
  if (H < 4) return;
  // Example: H = 23 gives 9.5, which rounds to 10; H = 21 gives 8.5, which rounds to 8.
  const int top = RoundHalfEvenToInt((H - 4) / 2.0);
  // Centres the arrow's 7-pixel top row in the part. Example: D = 15 gives left = W - 11. Each row
  // below it is one pixel shorter at each end.
  const int left = W - D + (D - 7) / 2;
  for (int row = 0; row < 4; ++row) {
    p.Line(left + row, top + row, left + 7 - row, top + row, arrow);
  }
}

// ---- Layout helpers ------------------------------------------------------------------------------

int MainPartWidth(const ButtonLook& look, int width) {
  return look.DropDownButton ? width - look.DropDownWidth : width;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void MeasureButtonPicture(const ButtonLook& look, ButtonLayout& layout) {
  // The size is cleared first so that a removed picture, or a switch to BinaryImage, leaves no
  // stale size behind.
  layout.PictureWidth = layout.PictureHeight = 0;
  if (look.BinaryImage || !HasPicture(look.Picture)) return;
  // The host reports the size in HiMetric; the control converts it back to pixels.
  layout.PictureWidth = Picture::HiMetricToPixels(look.Picture->HiMetricWidth());
  layout.PictureHeight = Picture::HiMetricToPixels(look.Picture->HiMetricHeight());
}

// Needs PictureWidth and PictureHeight already in layout. The caption is measured and placed in
// left-to-right terms first, then mirrored for right-to-left.
void LayoutButtonCaption(const ButtonLook& look, const PaintCommon& common, int width, int height,
                         ButtonLayout& layout) {
  const int W1 = MainPartWidth(look, width);
  const int H = height;
  const int PW = layout.PictureWidth, PH = layout.PictureHeight;
  const bool centre = look.CaptionAlignment == TA_Center;
  // Margins are 5 pixels at the sides, 1 and 2 for centred captions.
  const int ml = centre ? 1 : 5, mr = centre ? 2 : 5;
  Rect area;
  int centringHeight = 0;
  switch (look.PicturePosition) {
    // The side holding the picture gains the picture's size on top of its margin. cbBottom and any
    // other position use fixed 1- and 2-pixel margins whatever the alignment.
    case cbLeft: area = Rect{PW + ml, 1, W1 - mr, H - 2}; break;
    case cbRight: area = Rect{ml, 1, W1 - mr - PW, H - 2}; break;
    case cbTop: area = Rect{ml, PH + 1, W1 - mr, H - 2}; break;
    case cbBottom: area = Rect{1, 1, W1 - 2, H - 2 - PH}; break;
    default: area = Rect{1, 1, W1 - 2, H - 2}; break;
  }
  // For cbBottom the caption is centred over H - PH - 4 rows, which is one row fewer than the
  // area's own height.
  centringHeight = look.PicturePosition == cbBottom ? H - PH - 4 : area.Height();

  // A surface over an empty buffer is used only to measure text in the control's font.
  PixelBuffer none;
  Surface measure(none);
  measure.SetFont(Font::Get(common.font));
  // An empty caption measures nothing (the text routine leaves the rectangle alone for it).
  Rect measured{area.left, area.top, area.left, area.top};
  if (!look.Caption.empty()) {
    measured = area;
    DrawCaptionText(measure, look.Caption, measured,
                    AlignmentFlags(look.CaptionAlignment, false) | DT_WORDBREAK | DT_CALCRECT, common.unicode);
  }
  const int mw = measured.Width(), mh = measured.Height();
  int left = area.left;
  // Example: an area from 1 to 98 (width 97) and a caption 40 wide give left = 1 + 28 = 29. A
  // caption wider than the area gives a left edge to the left of the area.
  if (centre) left = area.left + (area.Width() - mw) / 2;
  if (look.CaptionAlignment == TA_Right) left = area.right - mw;
  // Example: area.top 1, centringHeight 27 and mh 13 give top = 1 + 7 = 8.
  const int top = area.top + (centringHeight - mh) / 2;
  Rect caption{left, top, left + mw, top + mh};

  // By default the picture is centred in the main part. With a caption it is placed beside the
  // caption instead, 3 pixels away and 2 more on the side the caption is aligned to. The other
  // axis stays centred. Example: caption.left 29, PW 16 and centred text give px = 10.
  int px = (W1 - PW) / 2, py = (H - PH) / 2;
  if (!look.Caption.empty() && look.PicturePosition != cbBackground) {
    switch (look.PicturePosition) {
      case cbLeft: px = caption.left - PW - 3 - (look.CaptionAlignment == TA_Left ? 2 : 0); break;
      case cbRight: px = caption.right + 3 + (look.CaptionAlignment == TA_Right ? 2 : 0); break;
      case cbTop: py = caption.top - PH - 2; break;
      case cbBottom: py = caption.bottom + 2; break;
      default: break;
    }
  }
  if (common.right_to_left) {
    // Mirrors across the main part. Example: W1 = 100, caption 29 to 69 becomes 31 to 71, and px
    // 10 with PW 16 becomes 74.
    caption = Rect{W1 - caption.right, caption.top, W1 - caption.left, caption.bottom};
    px = W1 - px - PW;
  }
  layout.CaptionRect = caption;
  // Always offset by (1, 1), whatever OffsetLeft and OffsetTop are.
  layout.CaptionRectPressed = caption.Offset(1, 1);
  layout.PictureX = px;
  layout.PictureY = py;
}

ButtonLayout LayoutButton(const ButtonLook& look, const PaintCommon& common, int width, int height) {
  ButtonLayout layout;
  MeasureButtonPicture(look, layout);
  LayoutButtonCaption(look, common, width, height, layout);
  return layout;
}

uint8_t EffectiveButtonStat(const ButtonLook& look, uint8_t curStat) {
  // Both flags are needed; with AllowState off, State is ignored.
  return look.AllowState && look.State ? kButtonPressed : curStat;
}

// common is taken by value so it can be changed and then moved into the result. A Disabled visual
// is kept as it is. States 2 and 3 become Pressed, 0 becomes Hot while hovered, and anything else
// becomes Normal. Example: curStat 1 gives visual Normal with plain set.
ButtonPaintState ButtonPaintStateFor(PaintCommon common, uint8_t curStat, const ButtonLook& look,
                                     const ButtonLayout& layout, int width, int height, bool isDefault) {
  curStat = EffectiveButtonStat(look, curStat);
  const bool dropDown = curStat == kButtonDropDownPressed;
  if (common.visual != VisualState::Disabled) {
    common.visual = curStat == kButtonPressed || dropDown       ? VisualState::Pressed
                    : curStat == kButtonUp && common.hover      ? VisualState::Hot
                                                                : VisualState::Normal;
  }
  common.pressed = common.visual == VisualState::Pressed;
  // Built in place, in member order (a base cannot be named in a designated initialiser): the
  // common inputs carry a font, which is moved rather than copied twice.
  return ButtonPaintState{std::move(common),
                          /*drop_down_pressed=*/dropDown,
                          /*plain=*/curStat != kButtonUp && curStat != kButtonPressed && !dropDown,
                          /*is_default=*/isDefault,
                          /*width=*/width,
                          /*height=*/height,
                          /*look=*/&look,
                          /*layout=*/&layout};
}

int PaintButton(Surface& surface, const ButtonPaintState& state) {
  // An empty client area paints nothing and touches no surface state.
  if (state.width <= 0 || state.height <= 0) return kCaptionNormal;
  const ButtonLook& look = *state.look;
  const PaintCommon& common = state;
  // The guard is built before the clip scope, so it is destroyed after it and has the last say on
  // the clip.
  SurfaceStateGuard guard(surface);
  ClipScope client(surface, Rect{0, 0, state.width, state.height});
  UseFont(surface, common.font);
  surface.SetBackgroundMode(BackgroundMode::Transparent);

  // Both the enabled flag and a non-Disabled visual are needed.
  const bool enabled = common.enabled && common.visual != VisualState::Disabled;
  // A disabled button never shows the hover look, whatever the hover flag says.
  const bool hovering = enabled && common.hover;
  // The face the state asks for; a disabled face looks the same in every state.
  const uint8_t stat = common.visual == VisualState::Pressed ? (state.drop_down_pressed ? kButtonDropDownPressed
                                                                                        : kButtonPressed)
                       : state.plain                         ? uint8_t{0xFF}
                                                             : kButtonUp;
  // The colours are a local copy, so the hover substitution never changes look.
  ButtonColors colors{look.BackColor, look.BackOver, look.Forecolor, look.ForeOver, look.MaskColor, common.scheme,
                      look.SoftBevel ? Bevel::Soft : Bevel::Hard};
  if (hovering) colors = HoverButtonColors(colors);
  Paint p{surface,
          look,
          *state.layout,
          common,
          state.width,
          state.height,
          look.DropDownButton ? look.DropDownWidth : 0,
          stat,
          enabled,
          hovering,
          (common.focus || state.is_default) && look.ShowFocusRect,
          ComputeButtonPalette(colors),
          colors.bevel};

  // Everything after this paints over the face fill. For plain states, and for the XP
  // gradient-hover look, this fill is the only background.
  surface.FillRect(Rect{0, 0, p.W, p.H}, p.pal.Face);
  const bool office = look.Style == Office2007;
  const int captionState = office ? PaintOfficeFace(p) : PaintXPFace(p);
  // An enabled plain state skips the picture and the drop-down glyph but still gets its caption in
  // look 0.
  const bool facePainted = !enabled || p.stat == kButtonUp || p.stat == kButtonPressed || p.stat == kButtonDropDownPressed;
  if (facePainted) PaintPictureStep(p);
  PaintCaptionStep(p, captionState);
  if (facePainted) PaintDropDownStep(p);
  // Runs only in the case ButtonRegionShapeFor treats as Wide, and runs last so the corner lines
  // lie on top.
  if (office && look.BinaryImage) FinishWideCorners(p);
  return captionState;
}

// Unlike PaintBinaryLook, this does not catch errors from DrawPngBytes; they reach the caller.
void PaintButtonBinaryImage(Surface& surface, const ButtonLook& look, bool normal, int x, int y) {
  DrawPngBytes(surface, normal ? look.BinaryImageNormal : look.BinaryImageOver, x, y);
}

// ---------------------------------------------------------------------------------------------

ButtonRegionShape ButtonRegionShapeFor(const ButtonLook& look) {
  // The host combines the Boolean (True is -1) and the style with a bitwise AND.
  const int binary = look.BinaryImage ? -1 : 0;
  // With Style values 0 and 1: -1 & 1 = 1 gives Wide; -1 & 0 and 0 & anything give Standard. So
  // only an Office2007 button with BinaryImage gets the wide shape.
  return (binary & static_cast<int>(look.Style)) != 0 ? ButtonRegionShape::Wide : ButtonRegionShape::Standard;
}

// Returns an empty list for a non-positive size. Example: height 10 in the Wide shape gives seven
// rectangles: cuts of 4 and 2 on the rows at each end, 1 on rows 2 to 3 and 6 to 7, and full width
// on rows 4 to 5.
std::vector<Rect> ButtonWindowRegion(int width, int height, ButtonRegionShape shape) {
  std::vector<Rect> rects;
  if (width <= 0 || height <= 0) return rects;
  // Pixels cut from each end of a row, by the row's distance from the nearer edge.
  auto inset = [shape](int d) {
    if (shape == ButtonRegionShape::Standard) return d == 0 ? 1 : 0;
    return d == 0 ? 4 : d == 1 ? 2 : d <= 3 ? 1 : 0;
  };
  for (int y = 0; y < height; ++y) {
    const int cut = inset(std::min(y, height - 1 - y));
    const Rect row{cut, y, width - cut, y + 1};
    // A cut of half the width or more leaves an empty row, which is skipped. Example: width 8 in
    // the Wide shape loses rows 0 and 9.
    if (row.IsEmpty()) continue;
    // A row merges only with a rectangle that ends exactly at this row and has the same span, so a
    // skipped row is never bridged.
    if (!rects.empty() && rects.back().bottom == y && rects.back().left == row.left && rects.back().right == row.right) {
      rects.back().bottom = y + 1;
    } else {
      rects.push_back(row);
    }
  }
  return rects;
}

}  // namespace corvana
