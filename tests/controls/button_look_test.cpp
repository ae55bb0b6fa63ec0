// The button's painting at exact pixels, its layout, window shape and access key.
//
// Colours in the tables are worked out by hand from the painting rules: the blue and silver faces
// give the accent colour white, the olive accent is RGB(255, 255, 245), and Shade(c, n) moves red and
// green by n and blue by blue * n / 192 (truncated).
#include <gtest/gtest.h>

#include "golden_picture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <corvana/controls/basic/button_look.h>
#include <corvana/controls/basic/button_properties.h>
#include <corvana/controls/basic/button_skin.h>
#include <corvana/framework/control.h>
#include <corvana/platform/error.h>
#include <corvana/render/font.h>
#include <corvana/render/picture.h>
#include <corvana/render/skin.h>
#include <corvana/render/surface.h>

namespace corvana {
namespace {

// Colours that do not depend on the scheme: the dark ring of every enabled WindowsXP face and the
// two corner tones, sampled through kXPOuterBorder and kXPBorder.
constexpr OLE_COLOR kWhite = RGB(255, 255, 255);
constexpr OLE_COLOR kBorder = RGB(0, 60, 115);
constexpr OLE_COLOR kCornerOuter = RGB(122, 149, 168);
constexpr OLE_COLOR kCornerInner = RGB(37, 87, 131);

// Shades of the white accent (blue and silver schemes).
constexpr OLE_COLOR kW_m48 = RGB(207, 207, 192), kW_m32 = RGB(223, 223, 213), kW_m36 = RGB(219, 219, 208),
                    kW_m24 = RGB(231, 231, 224), kW_m5 = RGB(250, 250, 249), kW_m10 = RGB(245, 245, 242),
                    kW_m84 = RGB(171, 171, 144), kW_m72 = RGB(183, 183, 160), kW_m104 = RGB(151, 151, 117);
// Shades of the olive accent RGB(255, 255, 245).
constexpr OLE_COLOR kO_m48 = RGB(207, 207, 184), kO_m32 = RGB(223, 223, 205), kO_m36 = RGB(219, 219, 200),
                    kO_m24 = RGB(231, 231, 215), kO_m5 = RGB(250, 250, 239), kO_m10 = RGB(245, 245, 233),
                    kO_m84 = RGB(171, 171, 138), kO_m72 = RGB(183, 183, 154);

// One expected sample: a position in the painted buffer, 0-based from its top-left pixel, and the
// exact colour ExpectPixels requires there.
struct Px {
  int x, y;
  OLE_COLOR color;
};

// The five colours of a frame-and-lines look; kHot serves all three schemes, while silver reuses
// the blue focus colours and only olive has its own.
struct LookColors {
  OLE_COLOR frame, bottom, top, secondTop, sides;
};
constexpr LookColors kHot{RGB(255, 178, 49), RGB(231, 150, 0), RGB(255, 243, 206), RGB(255, 219, 140),
                          RGB(255, 203, 107)};
constexpr LookColors kFocusBlue{RGB(140, 174, 231), RGB(107, 130, 239), RGB(206, 231, 255), RGB(189, 215, 247),
                                RGB(181, 209, 240)};
constexpr LookColors kFocusOlive{RGB(144, 193, 84), RGB(198, 167, 102), RGB(177, 203, 128), RGB(177, 203, 128),
                                 RGB(155, 196, 95)};

// Samples of a frame-and-five-lines look on a 75 x 23 button.
std::vector<Px> LookPixels(const LookColors& c) {
  // Columns 1 and 73 and row 20 are the frame, row 21 the bottom line, rows 1 and 2 the two top
  // lines and columns 2 and 72 the side lines; (73, 2) shows the second top line reaching into the
  // frame column.
  return {{1, 10, c.frame},  {73, 10, c.frame},     {10, 20, c.frame},     {10, 21, c.bottom}, {10, 1, c.top},
          {10, 2, c.secondTop}, {73, 2, c.secondTop}, {2, 10, c.sides},      {72, 10, c.sides}};
}

// Pressed-edge samples named by their Shade amount: bottom row 21 gets -48, row 20 gets -32,
// column 73 gets -36 and column 72 gets -24. For white, Shade -48 is 255 - 48 = 207 in red and
// green and 255 - 63 = 192 in blue, as 255 * 48 / 192 = 63.75 truncates to 63.
std::vector<Px> PressedEdges(OLE_COLOR m48, OLE_COLOR m32, OLE_COLOR m36, OLE_COLOR m24) {
  return {{10, 21, m48}, {72, 21, m48}, {10, 20, m32}, {73, 10, m36}, {73, 20, m36}, {72, 10, m24}};
}

// Takes the first list by value and appends to that copy, so named lists such as kXPOuterBorder
// stay unchanged.
std::vector<Px> Join(std::vector<Px> a, const std::vector<Px>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Border and corner pixels every enabled WindowsXP face has: the outer ring, then the inner corners.
const std::vector<Px> kXPOuterBorder = {
    {37, 0, kBorder},       {0, 11, kBorder},       {74, 11, kBorder},      {37, 22, kBorder},
    {0, 0, kBorder},        {0, 1, kCornerOuter},   {1, 0, kCornerOuter},   {73, 0, kCornerOuter},
    {74, 1, kCornerOuter},  {0, 21, kCornerOuter},  {1, 22, kCornerOuter},  {74, 21, kCornerOuter},
    {73, 22, kCornerOuter}};
// The gradient hover glow test checks only the outer ring, so the four inner corners are added
// here rather than in kXPOuterBorder.
const std::vector<Px> kXPBorder = Join(kXPOuterBorder, {{1, 1, kCornerInner},
                                                        {73, 1, kCornerInner},
                                                        {1, 21, kCornerInner},
                                                        {73, 21, kCornerInner}});

// OLE_COLOR keeps red in the low byte, then green, then blue; comparing these strings makes a
// failed EXPECT_EQ print the three channels instead of one packed number.
std::string Hex(OLE_COLOR c) {
  char s[32];
  std::snprintf(s, sizeof s, "RGB(%u, %u, %u)", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return s;
}

// What a test asks a paint for: the ReDraw state and the run-time flags.
struct PaintInput {
  // The defaults describe an idle button of no size; the fixture starts from the 75 x 23 size
  // every hand-worked table assumes.
  uint8_t curStat = kButtonUp;
  bool IsHovering = false;
  bool HasFocus = false;
  bool IsDefault = false;
  int Width = 0;
  int Height = 0;
};

class ButtonPaint : public ::testing::Test {
 protected:
  static constexpr int W = 75, H = 23;

  ButtonPaint() {
    // With no caption, no text pixels can land on the sampled points.
    look.Caption.clear();
    look.GradientColor = false;
    // Stems of a bold 12-point face are wide enough to have pixels of exactly the text colour.
    common.font = FontDesc{"Tahoma", 12, true};
  }

  void Scheme(XPTheme t) {
    common.scheme = t;
    ResetButtonSchemeColors(look, t);
    // Cleared again after the reset, so the face is painted plain whatever the reset leaves in
    // GradientColor.
    look.GradientColor = false;
  }

  int Paint() {
    // Refilled with an opaque sentinel before each paint, so nothing from an earlier paint
    // survives and pixels the paint skips can be told apart.
    buf.Resize(state.Width, state.Height, 0xFF123456);
    Surface s(buf);
    // The layout is recomputed on every paint, so changes to the look or the size between paints
    // take effect.
    return PaintOn(s, LayoutButton(look, common, state.Width, state.Height));
  }

  // Paints what `state` asks for on any surface, with the given layout.
  int PaintOn(Surface& s, const ButtonLayout& layout) const {
    // Works on a copy so the run-time flags never stay in the fixture's common. Only Normal or
    // Disabled is chosen here; hot and pressed faces come from the hover flag and curStat.
    PaintCommon c = common;
    c.hover = state.IsHovering;
    c.focus = state.HasFocus;
    c.visual = c.enabled ? VisualState::Normal : VisualState::Disabled;
    return PaintButton(s, ButtonPaintStateFor(c, state.curStat, look, layout, state.Width, state.Height, state.IsDefault));
  }

  // ColorFromPixel turns the buffer's stored pixel into an OLE_COLOR, the form every expected
  // value uses.
  OLE_COLOR At(int x, int y) const { return ColorFromPixel(buf.At(x, y)); }

  void ExpectPixels(const std::vector<Px>& pixels) const {
    for (const Px& p : pixels) {
      EXPECT_EQ(Hex(At(p.x, p.y)), Hex(p.color)) << "at (" << p.x << ", " << p.y << ")";
    }
  }

  int Count(OLE_COLOR c) const {
    int n = 0;
    // Adds 1 for each pixel of exactly that colour; pixels of a blended shade do not count.
    for (int y = 0; y < buf.height; ++y)
      for (int x = 0; x < buf.width; ++x) n += At(x, y) == c;
    return n;
  }

  // Bounding box of the pixels of exactly one colour (empty when there are none).
  Rect Box(OLE_COLOR c) const {
    // Starts inverted so the first match sets all four sides. The box is half-open: a single pixel
    // at (3, 4) gives {3, 4, 4, 5}.
    Rect r{buf.width, buf.height, -1, -1};
    for (int y = 0; y < buf.height; ++y)
      for (int x = 0; x < buf.width; ++x)
        if (At(x, y) == c) r = Rect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    // A box still inverted means no match and becomes the empty Rect{}.
    return r.IsEmpty() ? Rect{} : r;
  }

  ButtonLook look;
  PaintCommon common;
  PaintInput state{kButtonUp, false, false, false, W, H};
  PixelBuffer buf;
};

// ---- WindowsXP faces -------------------------------------------------------------------------

struct XPCase {
  const char* name;
  XPTheme scheme;
  uint8_t stat;
  bool hover = false, focus = false, enabled = true, gradient = false, isDefault = false, showFocusRect = true;
  // The number Paint must return: 0 for up, focused and default faces, 1 for hot and pressed ones.
  int captionState;
  std::vector<Px> pixels;
};

TEST_F(ButtonPaint, WindowsXPFacesPerSchemeAndState) {
  // Both gradient colours are set to this one colour, so a gradient face is flat and each sample
  // of it is exact.
  const OLE_COLOR kSolid = RGB(10, 200, 30);
  // The blue up face: the pressed-edge shading, white top lines, Shade -5 on the left frame and
  // Shade -10 on the left line, with the face colour at (37, 11).
  const std::vector<Px> blueUpEdges = Join(PressedEdges(kW_m48, kW_m32, kW_m36, kW_m24),
                                           {{10, 1, kWhite}, {10, 2, kWhite}, {1, 10, kW_m5}, {1, 20, kW_m5},
                                            {2, 10, kW_m10}, {37, 11, RGB(243, 243, 240)}, {37, 5, kW_m5}});
  const std::vector<Px> oliveUpEdges = Join(PressedEdges(kO_m48, kO_m32, kO_m36, kO_m24),
                                            {{10, 1, kWhite}, {10, 2, kWhite}, {1, 10, kO_m5}, {2, 10, kO_m10},
                                             {37, 11, RGB(243, 243, 230)}});
  const OLE_COLOR silverEdge = RGB(198, 197, 215);
  // Silver's edges are colours of their own rather than Shades of white, and its left and right
  // frame columns are white.
  const std::vector<Px> silverUpEdges = {{10, 21, silverEdge}, {10, 20, silverEdge}, {1, 10, kWhite},
                                         {73, 10, kWhite},     {73, 20, kWhite},     {37, 19, RGB(206, 205, 220)}};
  // Rows to note: silver hot is also focused yet shows the hot look; a focused button without
  // ShowFocusRect paints the plain up face; a default button gets the focus look without focus;
  // gradient faces keep their kSolid fill while the hot ones add the kHot frame.
  const std::vector<XPCase> cases = {
      {"blue up", xpBlue, kButtonUp, false, false, true, false, false, true, 0, blueUpEdges},
      {"olive up", xpOliveGreen, kButtonUp, false, false, true, false, false, true, 0, oliveUpEdges},
      {"silver up", xpSilver, kButtonUp, false, false, true, false, false, true, 0, silverUpEdges},
      {"blue hot", xpBlue, kButtonUp, true, false, true, false, false, true, 1, LookPixels(kHot)},
      {"olive hot", xpOliveGreen, kButtonUp, true, false, true, false, false, true, 1, LookPixels(kHot)},
      {"silver hot", xpSilver, kButtonUp, true, true, true, false, false, true, 1, LookPixels(kHot)},
      {"blue focus", xpBlue, kButtonUp, false, true, true, false, false, true, 0, LookPixels(kFocusBlue)},
      {"olive focus", xpOliveGreen, kButtonUp, false, true, true, false, false, true, 0, LookPixels(kFocusOlive)},
      {"silver focus", xpSilver, kButtonUp, false, true, true, false, false, true, 0, LookPixels(kFocusBlue)},
      {"blue default button", xpBlue, kButtonUp, false, false, true, false, true, true, 0, LookPixels(kFocusBlue)},
      {"focus without focus rect", xpBlue, kButtonUp, false, true, true, false, false, false, 0, blueUpEdges},
      {"blue pressed", xpBlue, kButtonPressed, false, false, true, false, false, true, 1,
       Join(PressedEdges(kW_m48, kW_m32, kW_m36, kW_m24),
            {{37, 11, RGB(226, 225, 218)}, {1, 10, RGB(226, 225, 218)}, {10, 1, RGB(226, 225, 218)}})},
      {"olive pressed", xpOliveGreen, kButtonPressed, false, false, true, false, false, true, 1,
       Join(PressedEdges(kO_m48, kO_m32, kO_m36, kO_m24), {{37, 11, RGB(236, 230, 216)}})},
      {"silver pressed", xpSilver, kButtonPressed, false, false, true, false, false, true, 1,
       PressedEdges(kW_m48, kW_m32, kW_m36, kW_m24)},
      {"pressed while hovered keeps the pressed edges", xpBlue, kButtonPressed, true, true, true, false, false, true,
       1, PressedEdges(kW_m48, kW_m32, kW_m36, kW_m24)},
      {"gradient up", xpBlue, kButtonUp, false, false, true, true, false, true, 0,
       {{37, 11, kSolid}, {1, 10, kSolid}, {10, 21, kSolid}, {72, 10, kSolid}}},
      {"gradient focus shows the hot look", xpOliveGreen, kButtonUp, false, true, true, true, false, true, 0,
       LookPixels(kHot)},
      {"gradient hot", xpBlue, kButtonUp, true, false, true, true, false, true, 1,
       Join(LookPixels(kHot), {{37, 11, kSolid}})},
      {"gradient pressed", xpSilver, kButtonPressed, false, false, true, true, false, true, 1,
       {{37, 11, kSolid}, {10, 21, kSolid}, {73, 10, kSolid}}},
  };
  for (const XPCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh look, so a field set by an earlier case cannot carry over.
    look = ButtonLook{};
    look.Caption.clear();
    Scheme(c.scheme);
    look.GradientColor = c.gradient;
    // Set for every case; the colour matters only where GradientColor is true.
    look.GradientColor1 = look.GradientColor2 = kSolid;
    look.ShowFocusRect = c.showFocusRect;
    state = PaintInput{c.stat, c.hover, c.focus, c.isDefault, W, H};
    EXPECT_EQ(Paint(), c.captionState);
    // The border is checked in every case, gradient ones included, so these cases show a gradient
    // fill leaves it in place.
    ExpectPixels(kXPBorder);
    ExpectPixels(c.pixels);
  }
}

// A state filled in by hand, painted without any window, gives the pictures the button on a form
// gives (90 x 28, caption "&Open", the scheme's colours without the gradient, neither focused nor
// default).
TEST(ButtonPaintState, HandFilledStatePaintsTheGoldenPictures) {
  struct Row {
    XPTheme scheme;
    const char* scheme_name;
    VisualState visual;
    const char* look_name;
  };
  const Row rows[] = {
      {xpBlue, "blue", VisualState::Normal, "up"},      {xpBlue, "blue", VisualState::Hot, "hot"},
      {xpBlue, "blue", VisualState::Pressed, "pressed"}, {xpOliveGreen, "olive", VisualState::Hot, "hot"},
      {xpSilver, "silver", VisualState::Pressed, "pressed"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.scheme_name) + " " + row.look_name);
    ButtonLook look;
    look.Caption = "&Open";
    ResetButtonSchemeColors(look, row.scheme);
    look.GradientColor = false;
    ButtonPaintState state;
    state.scheme = row.scheme;
    state.visual = row.visual;
    state.hover = row.visual != VisualState::Normal;  // a press is painted while hovering
    state.pressed = row.visual == VisualState::Pressed;
    state.width = 90;
    state.height = 28;
    // The layout is computed from the filled-in state before the state gets pointers to the look
    // and the layout; both are loop locals that must outlive the PaintButton call below.
    const ButtonLayout layout = LayoutButton(look, state, state.width, state.height);
    state.look = &look;
    state.layout = &layout;
    PixelBuffer buf(90, 28, 0xFF123456);
    Surface s(buf);
    // The bool multiplies as 0 or 1: kCaptionHot for the hot and pressed rows, 0 for the up row.
    EXPECT_EQ(PaintButton(s, state), kCaptionHot * (row.visual != VisualState::Normal));
    // Compared with the stored picture named by the scheme and the look.
    EXPECT_NO_FATAL_FAILURE(testing_support::CompareWithGolden(
        buf, std::string("velaxp_button_") + row.scheme_name + "_" + row.look_name));
  }
}

TEST_F(ButtonPaint, DisabledLookIgnoresStateAndHover) {
  struct Case {
    XPTheme scheme;
    uint8_t stat;
    bool hover;
    OLE_COLOR fill, frame, corner;
  };
  // Disabled colours are Shades of the accent: kW_m84 is 255 - 84 = 171 in red and green and 255 -
  // 111 = 144 in blue, since 255 * 84 / 192 = 111.56 truncates to 111.
  const Case cases[] = {
      {xpBlue, kButtonUp, false, kW_m24, kW_m84, kW_m72},
      {xpBlue, kButtonPressed, true, kW_m24, kW_m84, kW_m72},
      {xpOliveGreen, kButtonUp, false, kO_m24, kO_m84, kO_m72},
      {xpSilver, kButtonDropDownPressed, false, kW_m24, kW_m84, kW_m72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scheme " << c.scheme << " stat " << int(c.stat));
    look = ButtonLook{};
    look.Caption.clear();
    Scheme(c.scheme);
    common.enabled = false;
    look.BackOver = RGB(0, 0, 128);  // would change the accent if the hover palette were used
    // Focus is on as well, and the disabled look ignores it just as it ignores the hover and the
    // stat.
    state = PaintInput{c.stat, c.hover, true, false, W, H};
    EXPECT_EQ(Paint(), kCaptionDisabled);
    // The outer ring, corner (0, 0) included, takes the disabled frame colour instead of kBorder.
    ExpectPixels({{37, 11, c.fill}, {2, 2, c.fill}, {0, 0, c.frame}, {0, 1, c.frame}, {1, 0, c.frame},
                  {37, 22, c.frame}, {74, 11, c.frame}, {1, 1, c.corner}, {73, 1, c.corner}, {1, 21, c.corner},
                  {73, 21, c.corner}});
  }
}

TEST_F(ButtonPaint, HoverPaintsFromBackOverOnACopy) {
  look.BackOver = RGB(200, 220, 255);  // accent RGB(248, 255, 255)
  state.IsHovering = true;
  Paint();
  // Hovered, the face and its upper line follow the accent derived from BackOver.
  ExpectPixels({{37, 11, RGB(236, 243, 240)}, {37, 5, RGB(243, 250, 249)}});
  // The look's BackColor is unchanged after a hovered paint, so the hover palette was applied to a
  // copy.
  EXPECT_EQ(look.BackColor, RGB(241, 241, 237));
  state.IsHovering = false;
  Paint();
  // Unhovered again, the face returns to the normal blue up colour.
  ExpectPixels({{37, 11, RGB(243, 243, 240)}});
}

TEST_F(ButtonPaint, SoftBevelHalvesEveryShade) {
  look.SoftBevel = true;
  // Shade -12 of white is 255 - 12 = 243 in red and green and 255 - 15 = 240 in blue, as 255 * 12
  // / 192 = 15.94 truncates to 15.
  Paint();
  // Shade(white, -24) and Shade(white, -12): -48 and -24 halved.
  ExpectPixels({{10, 21, kW_m24}, {72, 10, RGB(243, 243, 240)}});
}

TEST_F(ButtonPaint, GradientRunsTopToBottomAndReversesWhenPressed) {
  look.GradientColor = true;
  look.GradientColor1 = RGB(255, 0, 0);
  look.GradientColor2 = RGB(0, 0, 255);
  Paint();
  // & 0xFF is red and >> 16 is blue: up, the top row leans red and the bottom row blue; pressed,
  // the two swap.
  EXPECT_GT(At(37, 1) & 0xFF, At(37, 1) >> 16);
  EXPECT_GT(At(37, 21) >> 16, At(37, 21) & 0xFF);
  state.curStat = kButtonPressed;
  Paint();
  EXPECT_GT(At(37, 1) >> 16, At(37, 1) & 0xFF);
  EXPECT_GT(At(37, 21) & 0xFF, At(37, 21) >> 16);
}

TEST_F(ButtonPaint, GradientHoverGlowsOverTheFaceAndKeepsTheBorder) {
  look.GradientColor = true;
  look.GradientHover = true;
  look.GradientColor1 = look.GradientColor2 = RGB(10, 200, 30);
  state.IsHovering = true;
  Paint();
  ExpectPixels(kXPOuterBorder);
  EXPECT_EQ(Hex(At(37, 11)), Hex(RGB(241, 241, 237)));  // the face, not the gradient
  for (Point p : {Point{37, 1}, Point{37, 21}, Point{1, 11}, Point{73, 11}}) {
    const OLE_COLOR c = At(p.x, p.y);
    SCOPED_TRACE(Hex(c));
    EXPECT_NE(c, RGB(241, 241, 237));
    EXPECT_GT(c & 0xFF, (c >> 8) & 0xFF);          // orange: red over green
    EXPECT_GT((c >> 8) & 0xFF, (c >> 16) & 0xFF);  // and green over blue
  }
  // The left frame column differs from the hot frame colour, so no hot look is painted under the
  // glow.
  EXPECT_NE(At(1, 10), kHot.frame);  // the glow replaces the hot look
}

TEST_F(ButtonPaint, ToggledButtonPaintsPressed) {
  look.AllowState = true;
  look.State = true;
  // AllowState with State set turns an up stat into pressed, and the paint shows the blue pressed
  // face colour.
  EXPECT_EQ(EffectiveButtonStat(look, kButtonUp), kButtonPressed);
  Paint();
  ExpectPixels({{37, 11, RGB(226, 225, 218)}});
  look.State = false;
  EXPECT_EQ(EffectiveButtonStat(look, kButtonUp), kButtonUp);
}

TEST_F(ButtonPaint, OtherStatesPaintOnlyTheFaceAndCaption) {
  for (ButtonStyle style : {WindowsXP, Office2007}) {
    look.Style = style;
    state.curStat = 1;
    EXPECT_EQ(Paint(), kCaptionNormal);
    // With stat 1, both styles fill all W * H = 1725 pixels with the face colour: no border, edge
    // or look is drawn.
    EXPECT_EQ(Count(RGB(241, 241, 237)), W * H);
  }
}

TEST_F(ButtonPaint, PaintsOnlyItsClientAreaAndRestoresTheSurface) {
  look.GradientColor = true;
  look.GradientHover = true;
  state.IsHovering = true;
  // A buffer larger than the button, with the text colour and clip already set, shows whether the
  // paint stays inside its W x H area and puts the surface back.
  buf.Resize(100, 40, 0xFF123456);
  Surface s(buf);
  s.SetTextColor(RGB(1, 2, 3));
  s.SetClip(Rect{0, 0, 90, 40});
  PaintOn(s, LayoutButton(look, common, W, H));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (x >= W || y >= H) ASSERT_EQ(buf.At(x, y), 0xFF123456u) << x << "," << y;
  EXPECT_EQ(s.TextColor(), RGB(1, 2, 3));
  EXPECT_EQ(s.Clip(), (Rect{0, 0, 90, 40}));
  // No font is left selected on the surface after the paint.
  EXPECT_EQ(s.CurrentFont(), nullptr);
}

TEST_F(ButtonPaint, SmallestButtonPaintsItsBorder) {
  look.Caption = "Button1";
  common.font = FontDesc{};
  look.Forecolor = RGB(200, 0, 0);
  // 13 x 13 is the smallest size tested here; the border samples sit at the middle of each side
  // (6) and beside the corners.
  state.Width = state.Height = 13;
  Paint();
  ExpectPixels({{6, 0, kBorder}, {0, 6, kBorder}, {12, 6, kBorder}, {6, 12, kBorder}, {0, 1, kCornerOuter},
                {11, 12, kCornerOuter}, {12, 11, kCornerOuter}, {1, 0, kCornerOuter}});
  // The caption, cut down to an ellipsis, is there too (its small dots are blended into the face).
  int reddish = 0;
  for (int y = 1; y < 12; ++y)
    for (int x = 1; x < 12; ++x) reddish += (At(x, y) & 0xFF) > 150 && ((At(x, y) >> 8) & 0xFF) < 100;
  EXPECT_GT(reddish, 0);
}

TEST_F(ButtonPaint, OddSizesAndValuesPaintInsideTheButton) {
  look.Caption = "A caption && more";
  // A half-transparent icon, a very large OffsetLeft and drop-down widths that are negative, zero
  // or wider than the button are the odd values fed in.
  look.Picture = std::make_shared<Picture>(PictureType::Icon, PixelBuffer(32, 32, 0x80FF0000));
  look.OffsetLeft = 30000;
  look.DropDownButton = true;
  for (int w : {1, 2, 5, 13, 40}) {
    for (int h : {1, 3, 13}) {
      for (int d : {-20, 0, 7, 60}) {
        for (uint8_t stat : {kButtonUp, kButtonPressed, kButtonDropDownPressed}) {
          for (ButtonStyle style : {WindowsXP, Office2007}) {
            look.DropDownWidth = static_cast<int16_t>(d);
            look.Style = style;
            look.BinaryImage = style == Office2007 && w > 10;
            state = PaintInput{stat, true, true, false, w, h};
            buf.Resize(w + 2, h + 2, 0xFF123456);
            Surface s(buf);
            // The origin puts the button's (0, 0) at buffer (1, 1), leaving a one-pixel sentinel
            // frame the paint must not touch.
            s.SetOrigin(Point{1, 1});
            PaintOn(s, LayoutButton(look, common, w, h));
            // Every combination runs: 5 widths, 3 heights, 4 drop-down widths, 3 stats and 2
            // styles, 360 paints in all.
            for (int y = 0; y < h + 2; ++y)
              for (int x = 0; x < w + 2; ++x)
                if (x == 0 || y == 0 || x == w + 1 || y == h + 1)
                  ASSERT_EQ(buf.At(x, y), 0xFF123456u) << w << "x" << h << " d " << d << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// ---- Drop-down part --------------------------------------------------------------------------

TEST_F(ButtonPaint, DropDownPartPressed) {
  look.DropDownButton = true;
  state = PaintInput{kButtonDropDownPressed, true, false, false, W, H};
  // The hovered main part reports kCaptionHot although the press is on the drop-down part.
  EXPECT_EQ(Paint(), kCaptionHot);
  const OLE_COLOR pressed = RGB(226, 225, 218);
  ExpectPixels(kXPBorder);
  ExpectPixels({
      {37, 11, RGB(243, 243, 240)},        // main part: up background
      {62, 5, pressed},  {70, 18, pressed},  // drop-down part: pressed background
      {65, 21, kW_m48},  {73, 10, kW_m36},  {72, 5, kW_m24},  // pressed edges
      {10, 21, kFocusBlue.bottom}, {1, 10, kFocusBlue.frame}, {10, 2, kFocusBlue.secondTop},
      {58, 2, kFocusBlue.secondTop},  // focus look on the main part only
      {61, 2, pressed},
      {59, 10, kBorder}, {60, 10, kWhite},  // separator and white line
  });
}

TEST_F(ButtonPaint, DropDownArrowRowsAndSeparator) {
  struct Case {
    int height, dropWidth;
    int top, left;  // first arrow row and its left end
  };
  // The top row is (H - 4) / 2 rounded half to even; the left end (D - 7) / 2 truncated.
  const Case cases[] = {{23, 15, 10, 64}, {21, 15, 8, 64}, {25, 15, 10, 64}, {27, 15, 12, 64}, {24, 16, 10, 63},
                        {23, 18, 10, 62}};
  // Worked: H 23 gives (23 - 4) / 2 = 9.5, rounded to the even 10, and H 27 gives 11.5, rounded to
  // 12; D 15 gives 75 - 15 + (15 - 7) / 2 = 64, and D 16 gives 59 + 4 = 63.
  look.DropDownButton = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "H " << c.height << " D " << c.dropWidth);
    look.DropDownWidth = static_cast<int16_t>(c.dropWidth);
    state.Height = c.height;
    Paint();
    // Row r covers x = left + r to left + 6 - r, giving widths 7, 5, 3 and 1; each row is checked
    // at both ends and one pixel beyond each.
    for (int row = 0; row < 4; ++row) {
      const int y = c.top + row;
      EXPECT_NE(At(c.left + row - 1, y), kBorder) << "row " << row;
      EXPECT_EQ(At(c.left + row, y), kBorder) << "row " << row;
      EXPECT_EQ(At(c.left + 6 - row, y), kBorder) << "row " << row;
      EXPECT_NE(At(c.left + 7 - row, y), kBorder) << "row " << row;
    }
    // Nothing above the widest row or below the single-pixel tip.
    EXPECT_NE(At(c.left + 3, c.top - 1), kBorder);
    EXPECT_NE(At(c.left + 3, c.top + 4), kBorder);
    // The separator column is W - D - 1, 59 for D 15, with the white line just right of it; it
    // runs from row 2 to row H - 3.
    const int sep = W - c.dropWidth - 1;
    ExpectPixels({{sep, 2, kBorder}, {sep, c.height - 3, kBorder}, {sep + 1, 2, kWhite}, {sep + 1, c.height - 3, kWhite}});
    EXPECT_NE(At(sep, c.height - 2), kBorder);
  }
}

TEST_F(ButtonPaint, DropDownArrowColours) {
  struct Case {
    const char* name;
    ButtonStyle style;
    bool enabled, hover;
    OLE_COLOR arrow;
    bool separator;
  };
  // XP arrows use kBorder, or Shade -84 of white when disabled; enabled Office arrows use the hot
  // Office frame colour whether hovered or not. The separator appears for XP and for hovered
  // Office only.
  const Case cases[] = {
      {"xp", WindowsXP, true, false, kBorder, true},
      {"xp disabled", WindowsXP, false, false, RGB(171, 171, 144), true},
      {"office", Office2007, true, false, RGB(221, 207, 155), false},
      {"office hovered", Office2007, true, true, RGB(221, 207, 155), true},
      {"office disabled", Office2007, false, false, RGB(171, 171, 144), false},
  };
  look.DropDownButton = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look.Style = c.style;
    common.enabled = c.enabled;
    state.IsHovering = c.hover;
    Paint();
    ExpectPixels({{64, 10, c.arrow}, {67, 13, c.arrow}});
    // (59, 10) is the separator column for the 15-pixel drop-down part these arrow samples fit.
    EXPECT_EQ(At(59, 10) == c.arrow, c.separator);
  }
}

// ---- Office2007 ------------------------------------------------------------------------------

TEST_F(ButtonPaint, Office2007TilesPerState) {
  struct Case {
    const char* name;
    uint8_t stat;
    bool hover, focus;
    OLE_COLOR frame, top;
  };
  // The hot row also has focus and still shows the hot tile; focus alone gets a tile of its own.
  const Case cases[] = {
      {"up", kButtonUp, false, false, RGB(157, 187, 227), RGB(245, 249, 255)},
      {"hot", kButtonUp, true, true, RGB(221, 207, 155), RGB(255, 253, 235)},
      {"focus", kButtonUp, false, true, RGB(255, 189, 105), RGB(255, 252, 240)},
      {"pressed", kButtonPressed, true, false, RGB(194, 155, 98), RGB(252, 204, 148)},
  };
  look.Style = Office2007;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = PaintInput{c.stat, c.hover, c.focus, false, W, H};
    EXPECT_EQ(Paint(), kCaptionNormal);
    // Frame samples at the middle of each side; the top colour on row 1, corners included.
    ExpectPixels({{37, 0, c.frame}, {0, 11, c.frame}, {74, 11, c.frame}, {37, 22, c.frame}, {37, 1, c.top},
                  {1, 1, c.top}, {73, 1, c.top}});
    // Row 21 differs from the top, so the tile is not one flat colour.
    EXPECT_NE(At(37, 21), c.top);  // the tile's lower half
  }
}

TEST_F(ButtonPaint, Office2007DisabledAddsTwoFrames) {
  look.Style = Office2007;
  common.enabled = false;
  // A disabled Office button returns kCaptionNormal, unlike the XP disabled look's
  // kCaptionDisabled.
  EXPECT_EQ(Paint(), kCaptionNormal);
  // An outer ring in RGB(212, 212, 212) and an inner one in RGB(222, 222, 222), reaching down the
  // left column as far as its middle.
  ExpectPixels({{0, 0, RGB(212, 212, 212)}, {74, 22, RGB(212, 212, 212)}, {37, 0, RGB(212, 212, 212)},
                {1, 1, RGB(222, 222, 222)}, {37, 1, RGB(222, 222, 222)}, {73, 21, RGB(222, 222, 222)},
                {1, 11, RGB(222, 222, 222)}});
}

TEST_F(ButtonPaint, Office2007DropDownPartPressed) {
  look.Style = Office2007;
  look.DropDownButton = true;
  state = PaintInput{kButtonDropDownPressed, true, false, false, W, H};
  Paint();
  ExpectPixels({{10, 1, RGB(255, 253, 235)}, {10, 0, RGB(221, 207, 155)},    // main part: hot tile
                {62, 1, RGB(252, 204, 148)}, {61, 0, RGB(194, 155, 98)},     // drop-down part: pressed tile
                {60, 11, RGB(194, 155, 98)}, {74, 11, RGB(194, 155, 98)}});
}

TEST(ButtonSkin, StretchKeepsTheOuterPixelsAtTheEdges) {
  // The first argument is a destination index, the second its span and the third the source span:
  // the first and last pixels map to the source's first and last, the second and second-last to
  // the source's second and second-last.
  EXPECT_EQ(EdgeKeepingStretchIndex(0, 75, 36), 0);
  EXPECT_EQ(EdgeKeepingStretchIndex(74, 75, 36), 35);
  EXPECT_EQ(EdgeKeepingStretchIndex(1, 75, 36), 1);
  EXPECT_EQ(EdgeKeepingStretchIndex(73, 75, 36), 34);
  EXPECT_EQ(EdgeKeepingStretchIndex(21, 23, 62), 58);  // shrinking: the interior is sampled evenly
  EXPECT_EQ(EdgeKeepingStretchIndex(22, 23, 62), 61);
  // A one-pixel span takes source pixel 0.
  EXPECT_EQ(EdgeKeepingStretchIndex(0, 1, 62), 0);
}

TEST(ButtonSkin, ArtworkIsRegisteredAtItsListedSizes) {
  RegisterButtonSkins();
  RegisterButtonSkins();  // a second call must not raise "already registered"
  // The strip is 43 x 330, and every Office2007 tile is read from it.
  const Picture& strip = SkinBitmap("office2007");
  EXPECT_EQ(strip.Width(), 43);
  EXPECT_EQ(strip.Height(), 330);
  // Both glow strips are one pixel wide and 20 pixels tall.
  for (int id : {kButtonGlowRowsId, kButtonGlowColumnsId}) {
    EXPECT_EQ(SkinBitmap(id).Width(), 1);
    EXPECT_EQ(SkinBitmap(id).Height(), 20);
  }
  // Each tile starts at its listed row with its frame; the row above it is not part of it.
  for (Office2007Tile tile : {Office2007Tile::Up, Office2007Tile::Hot, Office2007Tile::Pressed,
                              Office2007Tile::Disabled, Office2007Tile::Focus}) {
    // A tile's enum value is its first row in the strip; column kOffice2007TileX + 5 is sampled on
    // that row, on the row above and on the tile's last row.
    const int y = static_cast<int>(tile);
    EXPECT_EQ(ColorFromPixel(strip.Pixels().At(kOffice2007TileX + 5, y)), Office2007FrameColor(tile)) << y;
    EXPECT_NE(ColorFromPixel(strip.Pixels().At(kOffice2007TileX + 5, y - 1)), Office2007FrameColor(tile)) << y;
    EXPECT_EQ(ColorFromPixel(strip.Pixels().At(kOffice2007TileX + 5, y + kOffice2007TileHeight - 1)),
              Office2007FrameColor(tile)) << y;
  }
}

// ---- Caption ---------------------------------------------------------------------------------

TEST_F(ButtonPaint, CaptionColourPerState) {
  const OLE_COLOR text = RGB(200, 0, 0), over = RGB(0, 150, 0);
  struct Case {
    const char* name;
    ButtonStyle style;
    uint8_t stat;
    bool hover, enabled;
    OLE_COLOR expected, absent;
  };
  // XP hot, pressed and drop-down pressed switch to ForeOver, Office keeps Forecolor, and a
  // disabled XP caption is Shade -104 of white: 255 - 104 = 151 in red and green, 255 - 138 = 117
  // in blue, since 255 * 104 / 192 = 138.1.
  const Case cases[] = {
      {"up", WindowsXP, kButtonUp, false, true, text, over},
      {"hot", WindowsXP, kButtonUp, true, true, over, text},
      {"pressed", WindowsXP, kButtonPressed, false, true, over, text},
      {"drop-down pressed", WindowsXP, kButtonDropDownPressed, false, true, over, text},
      {"disabled", WindowsXP, kButtonUp, true, false, kW_m104, over},
      {"office hot keeps the normal caption", Office2007, kButtonUp, true, true, text, over},
      {"office pressed", Office2007, kButtonPressed, false, true, text, over},
  };
  // Straight stems give more than four pixels of the exact text colour, and the other colour must
  // not appear at all.
  look.Caption = "IIII";
  look.Forecolor = text;
  look.ForeOver = over;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look.Style = c.style;
    common.enabled = c.enabled;
    state = PaintInput{c.stat, c.hover, false, false, W, H};
    Paint();
    EXPECT_GT(Count(c.expected), 4);
    EXPECT_EQ(Count(c.absent), 0);
  }
}

TEST_F(ButtonPaint, PressedCaptionMovesOnlyWithAPicture) {
  look.Caption = "IIII";
  look.Forecolor = look.ForeOver = RGB(200, 0, 0);
  Paint();
  const Rect up = Box(RGB(200, 0, 0));
  ASSERT_FALSE(up.IsEmpty());
  state.curStat = kButtonPressed;
  EXPECT_EQ(Paint(), kCaptionHot);
  // Without a picture, pressing leaves the caption where it was.
  EXPECT_EQ(Box(RGB(200, 0, 0)), up);
  look.Picture = std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(4, 4, 0xFFFF00FF));
  look.PicturePosition = cbBackground;  // keeps the caption where it was
  EXPECT_EQ(Paint(), kCaptionPressedWithPicture);
  // With a picture, the pressed caption moves one pixel right and one down.
  EXPECT_EQ(Box(RGB(200, 0, 0)), up.Offset(1, 1));
}

TEST_F(ButtonPaint, CaptionEffectCopies) {
  // A grey face gives the accent RGB(176, 176, 160): ShiftColor by -40 and +40 are the copy colours.
  const OLE_COLOR dark = RGB(136, 136, 120), light = RGB(216, 216, 200), back = RGB(0, 128, 0);
  struct Case {
    fX style;
    std::optional<OLE_COLOR> downRight, upLeft;  // the copy drawn first, the one drawn second
  };
  // Shadowed draws only a dark copy down-right; embossed adds a light copy up-left; engraved swaps
  // the two colours.
  const Case cases[] = {{cbNone, {}, {}}, {cbShadowed, dark, {}}, {cbEmbossed, dark, light}, {cbEngraved, light, dark}};
  look.Caption = "IIII";
  look.BackColor = look.BackOver = RGB(128, 128, 128);
  // A flat green gradient gives a background distinct from both copy colours.
  look.GradientColor = true;
  look.GradientColor1 = look.GradientColor2 = back;
  look.Forecolor = RGB(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    look.CaptionStyle = c.style;
    Paint();
    // The main text covers most of each copy; the edges away from it show where the copy lies.
    const Rect main = Box(RGB(0, 0, 0));
    ASSERT_FALSE(main.IsEmpty());
    if (c.downRight) {
      const Rect copy = Box(*c.downRight);
      EXPECT_EQ(copy.left, main.left + 1);
      EXPECT_EQ(copy.right, main.right + 1);
      EXPECT_EQ(copy.bottom, main.bottom + 1);
    }
    if (c.upLeft) {
      const Rect copy = Box(*c.upLeft);
      EXPECT_EQ(copy.left, main.left - 1);
      EXPECT_EQ(copy.right, main.right - 1);
      EXPECT_EQ(copy.top, main.top - 1);
    }
    // With no down-right copy (cbNone), neither copy colour appears anywhere.
    if (!c.downRight) EXPECT_EQ(Count(dark) + Count(light), 0);
  }
  common.enabled = false;  // the disabled caption has no copies
  look.CaptionStyle = cbEmbossed;
  Paint();
  EXPECT_EQ(Count(dark) + Count(light), 0);
}

TEST_F(ButtonPaint, BinaryImageLookDrawsNoCaptionOrPicture) {
  look.Caption = "IIII";
  look.Forecolor = RGB(200, 0, 0);
  look.Picture = std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(8, 8, 0xFF00FF00));
  look.BinaryImage = true;
  Paint();
  // Neither the caption's red nor the picture's green is painted.
  EXPECT_EQ(Count(RGB(200, 0, 0)), 0);
  EXPECT_EQ(Count(RGB(0, 255, 0)), 0);
}

// ---- Layout ----------------------------------------------------------------------------------

class ButtonLayoutTest : public ::testing::Test {
 protected:
  ButtonLayoutTest() {
    look.Caption = "OK";
    look.Picture = std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(16, 16, 0xFFFF0000));
  }
  // 100 x 40 unless a test passes another size.
  ButtonLayout Layout(int w = 100, int h = 40) { return LayoutButton(look, common, w, h); }
  ButtonLook look;
  PaintCommon common;
};

TEST_F(ButtonLayoutTest, PictureSizeComesFromThePicture) {
  ButtonLayout l = Layout();
  EXPECT_EQ(l.PictureWidth, 16);
  EXPECT_EQ(l.PictureHeight, 16);
  look.Picture.reset();
  l = Layout();
  EXPECT_EQ(l.PictureWidth, 0);
  EXPECT_EQ(l.PictureHeight, 0);
}

TEST_F(ButtonLayoutTest, CaptionIsMeasuredAndCentredInItsArea) {
  const ButtonLayout l = Layout();
  const Rect& r = l.CaptionRect;
  const int lineHeight = Font::Get(common.font)->Height();
  EXPECT_EQ(r.Height(), lineHeight);
  EXPECT_EQ(r.Width(), Font::Get(common.font)->TextWidth("OK"));
  EXPECT_EQ(l.CaptionWidth(), r.Width());
  // cbLeft, centred: area (17, 1, 98, 38).
  EXPECT_EQ(r.left, 17 + (81 - r.Width()) / 2);
  // E.g. a 15-pixel line gives a top of 1 + (37 - 15) / 2 = 12.
  EXPECT_EQ(r.top, 1 + (37 - lineHeight) / 2);
  // The pressed rectangle is the same one moved by (1, 1).
  EXPECT_EQ(l.CaptionRectPressed, r.Offset(1, 1));
}

TEST_F(ButtonLayoutTest, PicturePositionPerAlignment) {
  struct Case {
    const char* name;
    PicPositions pos;
    enTextAlignment align;
    std::optional<int> captionLeft, captionRight;  // where fixed by the margins
  };
  // Margins: with the picture on the left, a left caption starts at 21 and a right one ends at 95;
  // with it on the right, a right caption ends at 79 and a left one starts at 5.
  const Case cases[] = {
      {"left of a left caption", cbLeft, TA_Left, 21, {}},
      {"left of a centred caption", cbLeft, TA_Center, {}, {}},
      {"left of a right caption", cbLeft, TA_Right, {}, 95},
      {"right of a right caption", cbRight, TA_Right, {}, 79},
      {"right of a left caption", cbRight, TA_Left, 5, {}},
      {"right of a centred caption", cbRight, TA_Center, {}, {}},
      {"above", cbTop, TA_Center, {}, {}},
      {"below", cbBottom, TA_Center, {}, {}},
      {"behind", cbBackground, TA_Center, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    look.PicturePosition = c.pos;
    look.CaptionAlignment = c.align;
    const ButtonLayout l = Layout();
    const Rect& r = l.CaptionRect;
    if (c.captionLeft) EXPECT_EQ(r.left, *c.captionLeft);
    if (c.captionRight) EXPECT_EQ(r.right, *c.captionRight);
    const int mh = r.Height();
    switch (c.pos) {
      case cbLeft:
        // The picture sits 3 pixels before the caption, plus 2 more for a left caption; 12 is (40
        // - 16) / 2.
        EXPECT_EQ(l.PictureX, r.left - 16 - 3 - (c.align == TA_Left ? 2 : 0));
        EXPECT_EQ(l.PictureY, 12);
        break;
      case cbRight:
        // Right of a right caption: 79 + 3 + 2 = 84 = 100 - 16, flush with the right edge.
        EXPECT_EQ(l.PictureX, r.right + 3 + (c.align == TA_Right ? 2 : 0));
        EXPECT_EQ(l.PictureY, 12);
        break;
      case cbTop:
        // The caption is centred in the 21 rows below y 17; the picture ends 2 pixels above it,
        // hence 18 = 16 + 2.
        EXPECT_EQ(r.top, 17 + (21 - mh) / 2);
        // 42 is (100 - 16) / 2.
        EXPECT_EQ(l.PictureX, 42);
        EXPECT_EQ(l.PictureY, r.top - 18);
        break;
      case cbBottom:
        EXPECT_EQ(r.top, 1 + (20 - mh) / 2);  // centred in H - PictureHeight - 4
        EXPECT_EQ(l.PictureX, 42);
        // The picture starts 2 pixels under the caption.
        EXPECT_EQ(l.PictureY, r.bottom + 2);
        break;
      default:
        EXPECT_EQ(l.PictureX, 42);
        EXPECT_EQ(l.PictureY, 12);
    }
  }
  // Left of a left caption puts the picture at the very edge: 21 - 16 - 3 - 2.
  look.PicturePosition = cbLeft;
  look.CaptionAlignment = TA_Left;
  EXPECT_EQ(Layout().PictureX, 0);
}

TEST_F(ButtonLayoutTest, WithoutACaptionThePictureIsCentred) {
  look.Caption.clear();
  for (PicPositions pos : {cbLeft, cbRight, cbTop, cbBottom}) {
    look.PicturePosition = pos;
    const ButtonLayout l = Layout(75, 23);
    // (75 - 16) / 2 = 29.5 and (23 - 16) / 2 = 3.5 both truncate, and the position setting is
    // ignored without a caption.
    EXPECT_EQ(l.PictureX, 29);
    EXPECT_EQ(l.PictureY, 3);
    EXPECT_EQ(l.CaptionWidth(), 0);
  }
}

TEST_F(ButtonLayoutTest, DropDownPartNarrowsTheLayout) {
  look.DropDownButton = true;
  look.DropDownWidth = 20;
  look.PicturePosition = cbTop;
  look.CaptionAlignment = TA_Right;
  const ButtonLayout l = Layout();
  // The 20-pixel drop-down part leaves 80 pixels, so the picture is centred at 32.
  EXPECT_EQ(l.PictureX, (80 - 16) / 2);
  // The right-aligned caption ends 5 pixels short of that 80.
  EXPECT_EQ(l.CaptionRect.right, 75);
}

TEST_F(ButtonLayoutTest, RightToLeftMirrorsTheLayout) {
  look.PicturePosition = cbLeft;
  look.CaptionAlignment = TA_Left;
  const ButtonLayout ltr = Layout();
  common.right_to_left = true;
  const ButtonLayout rtl = Layout();
  // Mirrored about the 100-pixel width: each x becomes 100 - x, which swaps the left and right
  // edges.
  EXPECT_EQ(rtl.CaptionRect, (Rect{100 - ltr.CaptionRect.right, ltr.CaptionRect.top, 100 - ltr.CaptionRect.left,
                                   ltr.CaptionRect.bottom}));
  EXPECT_EQ(rtl.PictureX, 100 - 16);  // the picture at the right edge instead of the left
  EXPECT_EQ(rtl.PictureY, ltr.PictureY);
  look.DropDownButton = true;  // mirrored inside the part left of the drop-down part
  EXPECT_EQ(Layout().PictureX, 85 - 16);
}

TEST_F(ButtonPaint, RightToLeftCaptionIsDrawnAtTheRight) {
  look.Caption = "IIII";
  look.CaptionAlignment = TA_Left;
  look.Forecolor = RGB(200, 0, 0);
  Paint();
  const Rect ltr = Box(RGB(200, 0, 0));
  common.right_to_left = true;
  Paint();
  const Rect rtl = Box(RGB(200, 0, 0));
  ASSERT_FALSE(ltr.IsEmpty());
  ASSERT_FALSE(rtl.IsEmpty());
  EXPECT_LT(ltr.right, W / 2);
  EXPECT_GT(rtl.left, W / 2);
  // The mirrored text's right edge matches 75 minus the left-to-right text's left edge within two
  // pixels.
  EXPECT_NEAR(rtl.right, W - ltr.left, 2);
}

TEST_F(ButtonLayoutTest, LongCaptionWrapsAndStaysInside) {
  look.Picture.reset();
  look.Caption = "a rather long caption for a small button";
  const ButtonLayout l = Layout(60, 60);
  // Taller than one line means the caption wrapped.
  EXPECT_GT(l.CaptionRect.Height(), Font::Get(common.font)->Height());
  EXPECT_GE(l.CaptionRect.left, 1);
  // 58 is two pixels in from the 60-pixel right edge.
  EXPECT_LE(l.CaptionRect.right, 58);
}

// ---- Pictures --------------------------------------------------------------------------------

class ButtonPicture : public ButtonPaint {
 protected:
  // The face is a flat blue gradient, so transparent picture pixels show exactly kBack.
  static constexpr OLE_COLOR kBack = RGB(0, 0, 255);
  static constexpr OLE_COLOR kRed = RGB(255, 0, 0);

  ButtonPicture() {
    // Left half in the mask colour (transparent), right half red.
    PixelBuffer px(8, 8, 0xFFFF00FF);
    for (int y = 0; y < 8; ++y)
      for (int x = 4; x < 8; ++x) px.At(x, y) = 0xFFFF0000;
    look.Picture = std::make_shared<Picture>(PictureType::Bitmap, std::move(px));
    look.PicturePosition = cbBackground;
    look.GradientColor = true;
    look.GradientColor1 = look.GradientColor2 = kBack;
  }
  // The picture is centred: (75 - 8) / 2 = 33 and (23 - 8) / 2 = 7.
  int PX() const { return (W - 8) / 2; }
  int PY() const { return (H - 8) / 2; }
  OLE_COLOR Pic(int x, int y) const { return At(PX() + x, PY() + y); }
};

TEST_F(ButtonPicture, PictureEffectsPerState) {
  const OLE_COLOR green = RGB(0, 255, 0), grey = RGB(76, 76, 76), blend = RGB(170, 0, 85);
  struct Case {
    const char* name;
    uint8_t stat;
    bool hover, enabled, greyUntilHover, xpBlend, withOver;
    OLE_COLOR right;  // the picture's right half
  };
  // A shown hover picture is plain even with grey-until-hover or blending on, and its left half is
  // green too, since it has no mask-coloured pixels; drop-down pressed without hover stays grey; a
  // disabled picture is grey even when hovered.
  const Case cases[] = {
      {"up", kButtonUp, false, true, false, false, true, kRed},
      {"up grey until hovered", kButtonUp, false, true, true, false, false, grey},
      {"up blended", kButtonUp, false, true, false, true, false, blend},
      {"hovered shows the hover picture plain", kButtonUp, true, true, true, true, true, green},
      {"hovered without a hover picture", kButtonUp, true, true, true, true, false, kRed},
      {"drop-down pressed not hovered", kButtonDropDownPressed, false, true, true, false, true, grey},
      {"disabled is grey", kButtonUp, true, false, false, false, true, grey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common.enabled = c.enabled;
    look.GreyUntilHover = c.greyUntilHover;
    look.XPBlendPicture = c.xpBlend;
    look.PictureOver = c.withOver ? std::make_shared<Picture>(PictureType::Bitmap, PixelBuffer(8, 8, 0xFF00FF00))
                                  : nullptr;
    state = PaintInput{c.stat, c.hover, false, false, W, H};
    Paint();
    // (5, 3) lies in the red half, (1, 3) in the transparent half.
    EXPECT_EQ(Hex(Pic(5, 3)), Hex(c.right));
    // The transparent half shows the blue face, or green where the hover picture replaces the
    // picture.
    if (c.enabled) EXPECT_EQ(Hex(Pic(1, 3)), Hex(c.withOver && c.hover ? green : kBack));
  }
}

TEST_F(ButtonPicture, PressedPictureMovesByTheOffsets) {
  look.OffsetLeft = 2;
  look.OffsetTop = 3;
  state.curStat = kButtonPressed;
  Paint();
  // The red columns 4 to 7 move to 6 to 9, and rows 0 to 7 move to 3 to 10.
  EXPECT_EQ(Pic(4 + 2, 0 + 3), kRed);
  EXPECT_EQ(Pic(7 + 2, 7 + 3), kRed);
  // Column 5 is no longer red, so the picture moved further than the one pixel a pressed caption
  // moves.
  EXPECT_NE(Pic(4 + 1, 3), kRed);
}

TEST_F(ButtonPicture, MaskColourDecidesTransparency) {
  Paint();
  // With the default mask settings, the magenta left half is masked out and shows the face.
  EXPECT_EQ(Pic(1, 1), kBack);
  look.UseMaskColor = false;
  Paint();
  // Without the mask, the magenta is painted as it is.
  EXPECT_EQ(Pic(1, 1), RGB(255, 0, 255));
  look.UseMaskColor = true;
  look.MaskColor = kRed;
  Paint();
  // With red as the mask colour, the magenta shows and the red half becomes transparent.
  EXPECT_EQ(Pic(1, 1), RGB(255, 0, 255));
  EXPECT_EQ(Pic(5, 1), kBack);
}

TEST_F(ButtonPicture, CaptionEffectsGiveThePictureSilhouettesWhenUp) {
  // Accent of a grey face: RGB(176, 176, 160); copies in ShiftColor by -40 and +40.
  look.BackColor = look.BackOver = RGB(128, 128, 128);
  look.CaptionStyle = cbEmbossed;
  Paint();
  EXPECT_EQ(Hex(Pic(8, 4)), Hex(RGB(136, 136, 120)));  // dark copy one pixel down-right
  EXPECT_EQ(Hex(Pic(3, 2)), Hex(RGB(216, 216, 200)));  // light copy one pixel up-left, seen through the mask
  EXPECT_EQ(Pic(5, 3), kRed);                          // the picture itself on top
  state.curStat = kButtonPressed;
  Paint();
  // Pressed, neither silhouette colour appears.
  EXPECT_EQ(Count(RGB(136, 136, 120)) + Count(RGB(216, 216, 200)), 0);
}

TEST_F(ButtonPicture, PaintUsesTheLayoutItIsGiven) {
  ButtonLayout layout = LayoutButton(look, common, W, H);
  layout.PictureX = 3;
  layout.PictureY = 4;
  buf.Resize(W, H);
  Surface s(buf);
  PaintOn(s, layout);
  // The red half now starts at x 3 + 4, so (8, 9) is red.
  EXPECT_EQ(At(3 + 5, 4 + 5), kRed);
  // The centred position the layout had is no longer red.
  EXPECT_NE(Pic(5, 3), kRed);
}

// ---- Images kept as PNG bytes ----------------------------------------------------------------

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  // PNG stores its integers big-endian.
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, uint32_t(data.size()));
  // The CRC covers the type and the data, not the length.
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : body) {
    crc ^= b;
    // Reflected CRC-32, one bit at a time; 0u - (crc & 1u) is all ones when the low bit is set, so
    // the polynomial is XORed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  out.insert(out.end(), body.begin(), body.end());
  // The final value is inverted, as CRC-32 requires.
  PutBe32(out, ~crc);
}

// An RGBA PNG of one colour (0xAARRGGBB), stored without compression.
std::vector<uint8_t> SolidPng(int w, int h, uint32_t argb) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    // Each row starts with filter byte 0, so its pixels are stored as they are.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) raw.insert(raw.end(), {PixelRed(argb), PixelGreen(argb), PixelBlue(argb), PixelAlpha(argb)});
  }
  // A zlib header and one final stored deflate block: its 16-bit length little-endian, then the
  // length's complement. The raw data must stay under 65536 bytes; 75 x 23 needs 23 * 301 = 6923.
  std::vector<uint8_t> z = {0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8), uint8_t(~raw.size()),
                            uint8_t(~raw.size() >> 8)};
  z.insert(z.end(), raw.begin(), raw.end());
  uint32_t a = 1, b = 0;
  // An Adler-32 of the uncompressed data closes the zlib stream.
  for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  PutBe32(z, (b << 16) | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, uint32_t(w));
  PutBe32(ihdr, uint32_t(h));
  // Bit depth 8 and colour type 6 for RGBA, then the default compression and filter methods and no
  // interlace.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutChunk(out, "IHDR", ihdr);
  PutChunk(out, "IDAT", z);
  PutChunk(out, "IEND", {});
  return out;
}

TEST_F(ButtonPaint, BinaryImagesByHoverState) {
  look.BinaryImage = true;
  look.BinaryImageNormal = SolidPng(4, 4, 0xFFFF0000);
  look.BinaryImageOver = SolidPng(4, 4, 0xFF00FF00);
  Paint();
  // The 4 x 4 image is drawn at the top-left at its own size and leaves the border at (37, 0) in
  // place.
  ExpectPixels({{0, 0, RGB(255, 0, 0)}, {3, 3, RGB(255, 0, 0)}, {37, 0, kBorder}});
  state.IsHovering = true;
  Paint();
  ExpectPixels({{0, 0, RGB(0, 255, 0)}, {3, 3, RGB(0, 255, 0)}});
  // With no hover bytes, the hovered paint uses the normal image.
  look.BinaryImageOver.clear();  // falls back to the normal image
  Paint();
  ExpectPixels({{0, 0, RGB(255, 0, 0)}});
}

TEST_F(ButtonPaint, BinaryImageUsesItsAlpha) {
  look.BinaryImage = true;
  look.GradientColor = true;
  look.GradientColor1 = look.GradientColor2 = RGB(0, 0, 0);
  look.BinaryImageNormal = SolidPng(40, 20, 0x80FFFFFF);
  Paint();
  // Alpha 0x80 white over black: 255 * 128 / 255 = 128.
  EXPECT_EQ(Hex(At(20, 10)), Hex(RGB(128, 128, 128)));
}

TEST_F(ButtonPaint, UnreadableImageBytesPaintTheRest) {
  look.BinaryImage = true;
  look.BinaryImageNormal = {1, 2, 3, 4};
  // Paint lets no error out, and the border is still drawn; a direct call reports error 481.
  EXPECT_NO_THROW(Paint());
  ExpectPixels(kXPBorder);
  Surface s(buf);
  try {
    PaintButtonBinaryImage(s, look, true);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 481);
  }
}

TEST_F(ButtonPaint, PaintPictureDrawsEitherImageAnywhere) {
  look.BinaryImageNormal = SolidPng(2, 2, 0xFFFF0000);
  look.BinaryImageOver = SolidPng(2, 2, 0xFF0000FF);
  buf.Resize(10, 10, 0xFF000000);
  Surface s(buf);
  // The bool picks the image: true drew the normal red one at (1, 2), false the blue hover one at
  // (5, 6).
  PaintButtonBinaryImage(s, look, true, 1, 2);
  PaintButtonBinaryImage(s, look, false, 5, 6);
  // (0, 0) keeps the black fill, so each image lands only at the position it is given.
  ExpectPixels({{1, 2, RGB(255, 0, 0)}, {2, 3, RGB(255, 0, 0)}, {5, 6, RGB(0, 0, 255)}, {0, 0, 0}});
}

TEST_F(ButtonPaint, Office2007ImageLookFinishesTheCutCorners) {
  look.Style = Office2007;
  look.BinaryImage = true;
  look.BinaryImageNormal = SolidPng(W, H, 0xFF102030);
  Paint();
  const OLE_COLOR frame = RGB(157, 187, 227);
  const OLE_COLOR image = RGB(0x10, 0x20, 0x30);
  // The cut corners take the frame colour for two pixels along each edge beside every corner,
  // while (4, 1), (1, 4) and the rest show the image.
  ExpectPixels({{2, 1, frame},      {3, 1, frame},      {1, 2, frame},      {1, 3, frame},      {71, 1, frame},
                {72, 1, frame},     {73, 2, frame},     {73, 3, frame},     {2, 21, frame},     {3, 21, frame},
                {1, 20, frame},     {1, 19, frame},     {72, 21, frame},    {71, 21, frame},    {73, 20, frame},
                {73, 19, frame},    {4, 1, image},      {1, 4, image},      {37, 11, image},    {70, 1, image}});
}

// ---- Window shape and access key --------------------------------------------------------------

TEST(ButtonRegion, ShapesCutTheCorners) {
  using V = std::vector<Rect>;
  // Standard cuts one pixel off each corner: the top and bottom rows are one pixel shorter at both
  // ends.
  EXPECT_EQ(ButtonWindowRegion(75, 23, ButtonRegionShape::Standard),
            (V{{1, 0, 74, 1}, {0, 1, 75, 22}, {1, 22, 74, 23}}));
  // Wide steps in by 4 pixels on row 0, 2 on row 1 and 1 on rows 2 and 3, mirrored at the bottom.
  EXPECT_EQ(ButtonWindowRegion(75, 23, ButtonRegionShape::Wide),
            (V{{4, 0, 71, 1}, {2, 1, 73, 2}, {1, 2, 74, 4}, {0, 4, 75, 19}, {1, 19, 74, 21}, {2, 21, 73, 22},
               {4, 22, 71, 23}}));
  EXPECT_EQ(ButtonWindowRegion(3, 3, ButtonRegionShape::Standard), (V{{1, 0, 2, 1}, {0, 1, 3, 2}, {1, 2, 2, 3}}));
  // A zero width gives no rectangles.
  EXPECT_TRUE(ButtonWindowRegion(0, 23, ButtonRegionShape::Standard).empty());
}

TEST(ButtonRegion, WideShapeOnlyForOffice2007Images) {
  ButtonLook look;
  // Wide is chosen only when BinaryImage and Office2007 are both set.
  EXPECT_EQ(ButtonRegionShapeFor(look), ButtonRegionShape::Standard);
  look.BinaryImage = true;
  EXPECT_EQ(ButtonRegionShapeFor(look), ButtonRegionShape::Standard);
  look.Style = Office2007;
  EXPECT_EQ(ButtonRegionShapeFor(look), ButtonRegionShape::Wide);
  look.BinaryImage = false;
  EXPECT_EQ(ButtonRegionShapeFor(look), ButtonRegionShape::Standard);
}

TEST(ButtonAccessKey, FromTheCaption) {
  // && is a literal ampersand, a key letter comes back lower-cased, and a caption that ends in &
  // or has no & gives no key.
  const std::pair<const char*, const char*> cases[] = {
      {"Save && Exit", ""}, {"Save && E&xit", "x"}, {"&Open", "o"},  {"E&XIT", "x"}, {"A", ""},
      {"&", ""},            {"Ab&", ""},            {"&&&B", "b"},   {"&&&&X", ""},   {"A&&B&", ""},
      {"No key", ""},       {"&\xC3\x89t\xC3\xA9", "\xC3\xA9"},        {"\xC3\x96", ""}, {"&&", ""},
      {"a&&b&&c&d", ""},
  };
  for (const auto& [caption, key] : cases) {
    EXPECT_EQ(AccessKeyOf(caption), key) << caption;
  }
}

}  // namespace
}  // namespace corvana
