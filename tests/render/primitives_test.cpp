/*
 * Tests the drawing primitives on an off-screen Canvas whose pixels are read back as rows of
 * characters, so each expectation is a small picture of the result. Every test draws on the
 * Surface that Canvas binds to its PixelBuffer, sometimes after setting a clip or origin on it,
 * then compares the map or single pixels. Rectangles, lines, wide lines, separators, 3-D edges,
 * border styles and gradients are covered, including reversed, empty and extreme-coordinate input.
 * Scheme gradients read a process-wide default scheme, which SchemeBackgroundTest saves before
 * each test and restores after it.
 */
#include <corvana/render/primitives.h>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using namespace corvana;

namespace {

// The canvas fill; any pixel still this colour shows as '.' in a map.
constexpr OLE_COLOR kBack = RGB(0, 128, 0);
constexpr OLE_COLOR kInk = RGB(200, 30, 40);
constexpr OLE_COLOR kWhite = RGB(255, 255, 255);
constexpr OLE_COLOR kHighlight = RGB(255, 255, 255);
// Edge and border colours the library is expected to draw with; pixels are compared against these
// exact values.
constexpr OLE_COLOR kLight = RGB(241, 239, 226);
constexpr OLE_COLOR kShadow = RGB(172, 168, 153);
constexpr OLE_COLOR kDark = RGB(113, 111, 100);

using Rows = std::vector<std::string>;

// An off-screen surface filled with kBack, and a way to read it back as text: '.' for kBack, the
// legend's letter for its colour, '?' for anything else.
class Canvas {
 public:
  // buf is declared before s, so it is constructed first and s can be bound to it; reversing the
  // two declarations would hand s an unbuilt buffer.
  Canvas(int w, int h) : buf(w, h, PixelFromColor(kBack)), s(buf) {}
  OLE_COLOR At(int x, int y) const { return ColorFromPixel(buf.At(x, y)); }
  // A colour that is neither kBack nor in the legend shows as '?', so stray or blended pixels
  // stand out.
  Rows Map(const std::map<OLE_COLOR, char>& legend = {{kInk, '#'}}) const {
    Rows rows;
    for (int y = 0; y < buf.height; ++y) {
      std::string row;
      for (int x = 0; x < buf.width; ++x) {
        const OLE_COLOR c = At(x, y);
        auto it = legend.find(c);
        row += c == kBack ? '.' : it != legend.end() ? it->second : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Counts exact matches over the whole buffer, regardless of clip or origin.
  int Count(OLE_COLOR c) const {
    int n = 0;
    for (uint32_t p : buf.pixels) n += ColorFromPixel(p) == c;
    return n;
  }
  PixelBuffer buf;
  Surface s;
};

// --- Rectangles ---------------------------------------------------------------------------------

TEST(FillOrFrameRect, FillCoversTheRectangleWithRightAndBottomExcluded) {
  Canvas c(6, 4);
  FillOrFrameRect(c.s, Rect{1, 1, 4, 3}, kInk, RectMode::Fill);
  // Rect{1, 1, 4, 3} covers columns 1..3 and rows 1..2.
  EXPECT_EQ(c.Map(), (Rows{"......", ".###..", ".###..", "......"}));
}

TEST(FillOrFrameRect, FrameIsOnePixelInsideTheRectangle) {
  Canvas c(7, 6);
  FillOrFrameRect(c.s, Rect{1, 1, 6, 5}, kInk, RectMode::Frame);
  // Right 6 and bottom 5 are excluded, so the frame's outer edge runs over columns 1..5 and rows
  // 1..4.
  EXPECT_EQ(c.Map(), (Rows{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
}

TEST(FillOrFrameRect, EmptyOrReversedRectanglesDrawNothing) {
  Canvas c(4, 4);
  for (RectMode mode : {RectMode::Fill, RectMode::Frame}) {
    // A zero-width rectangle and one whose right and bottom lie before its left and top both draw
    // nothing in either mode.
    FillOrFrameRect(c.s, Rect{2, 2, 2, 4}, kInk, mode);
    FillOrFrameRect(c.s, Rect{3, 3, 1, 1}, kInk, mode);
  }
  EXPECT_EQ(c.Count(kInk), 0);
}

TEST(FillOrFrameRect, SystemColourPaintsItsTranslation) {
  Canvas c(2, 1);
  // A colour with the high bit set is not painted as raw bits; it is translated first.
  FillOrFrameRect(c.s, Rect{0, 0, 2, 1}, 0x8000000F, RectMode::Fill);
  EXPECT_EQ(c.At(1, 0), RGB(236, 233, 216));
}

TEST(FillOrFrameRect, StaysInsideClipAndBufferWhateverTheCoordinates) {
  Canvas c(5, 5);
  c.s.SetClip(Rect{1, 1, 4, 4});
  // Integer extremes must not overflow; what gets painted is just the clip, 1..3 on each axis.
  FillOrFrameRect(c.s, Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kInk, RectMode::Fill);
  EXPECT_EQ(c.Map(), (Rows{".....", ".###.", ".###.", ".###.", "....."}));
}

TEST(FillOrFrameRect, FollowsTheSurfaceOrigin) {
  Canvas c(5, 4);
  c.s.SetOrigin(Point{2, 1});
  // With origin (2, 1) the logical rectangle 0..2 lands on columns 2..3 and rows 1..2.
  FillOrFrameRect(c.s, Rect{0, 0, 2, 2}, kInk, RectMode::Fill);
  EXPECT_EQ(c.Map(), (Rows{".....", "..##.", "..##.", "....."}));
}

TEST(DrawRect, TakesPositionAndSize) {
  Canvas c(6, 5);
  // x 1, y 1, width 4, height 3 covers columns 1..4 and rows 1..3.
  DrawRect(c.s, 1, 1, 4, 3, kInk, RectMode::Frame);
  EXPECT_EQ(c.Map(), (Rows{"......", ".####.", ".#..#.", ".####.", "......"}));
  DrawRect(c.s, 2, 2, 2, 1, kWhite, RectMode::Fill);
  // The width-2 fill at (2, 2) replaces the interior of row 2.
  EXPECT_EQ(c.Map({{kInk, '#'}, {kWhite, 'w'}})[2], ".#ww#.");
}

TEST(DrawMySquare, WidthThreeDrawsThreeNestedFrames) {
  Canvas c(11, 11);
  // Frames inset by 0, 1 and 2 inside the rectangle 1..9 leave a 3 x 3 hole at columns and rows
  // 4..6.
  DrawMySquare(c.s, 1, 1, 10, 10, kInk, 3, RectMode::Frame);
  EXPECT_EQ(c.Map(), (Rows{"...........",
                           ".#########.",
                           ".#########.",
                           ".#########.",
                           ".###...###.",
                           ".###...###.",
                           ".###...###.",
                           ".#########.",
                           ".#########.",
                           ".#########.",
                           "..........."}));
}

TEST(DrawMySquare, WidthZeroDrawsNothingAndHugeWidthsStopWhenEmpty) {
  Canvas c(6, 6);
  DrawMySquare(c.s, 0, 0, 6, 6, kInk, 0);
  EXPECT_EQ(c.Count(kInk), 0);
  // Frames keep shrinking until the rectangle is empty, so an INT_MAX width stops after filling
  // all 36 pixels.
  DrawMySquare(c.s, 0, 0, 6, 6, kInk, INT_MAX);
  EXPECT_EQ(c.Count(kInk), 36);
}

TEST(ClearRect, EmptiesTheRectangle) {
  Rect r{1, 2, 3, 4};
  ClearRect(r);
  EXPECT_EQ(r, Rect{});
}

TEST(SetPixel, SetsOnePixelAndIgnoresOutside) {
  Canvas c(3, 2);
  SetPixel(c.s, 1, 1, kInk);
  SetPixel(c.s, -1, 0, kInk);
  SetPixel(c.s, 3, 1, kInk);
  EXPECT_EQ(c.Map(), (Rows{"...", ".#."}));
}

// --- One-pixel lines ----------------------------------------------------------------------------

struct LineCase {
  const char* what;
  int x1, y1, x2, y2;
  Rows expected;
};

class DrawLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(DrawLineTest, LightsThePixelsUpToButNotIncludingTheEnd) {
  const LineCase& lc = GetParam();
  // The canvas takes its size from the expected map.
  Canvas c(int(lc.expected[0].size()), int(lc.expected.size()));
  DrawLine(c.s, lc.x1, lc.y1, lc.x2, lc.y2, kInk);
  EXPECT_EQ(c.Map(), lc.expected) << lc.what;
}

// The end point is never lit, so reversing a line moves the missing pixel: rightwards lights 1..5,
// leftwards 6..2, and a single point draws nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineTest,
    testing::Values(LineCase{"rightwards", 1, 1, 6, 1, {".......", ".#####.", "......."}},
                    LineCase{"leftwards", 6, 1, 1, 1, {".......", "..#####", "......."}},
                    LineCase{"downwards", 1, 1, 1, 4, {"...", ".#.", ".#.", ".#.", "..."}},
                    LineCase{"upwards", 1, 3, 1, 0, {"...", ".#.", ".#.", ".#.", "..."}},
                    LineCase{"diagonal", 0, 0, 4, 4, {"#....", ".#...", "..#..", "...#.", "....."}},
                    LineCase{"anti-diagonal", 4, 0, 0, 4, {"....#", "...#.", "..#..", ".#...", "....."}},
                    LineCase{"shallow", 0, 0, 6, 2, {"##.....", "..###..", ".....#."}},
                    LineCase{"steep", 0, 0, 2, 6, {"#..", "#..", ".#.", ".#.", ".#.", "..#", "..."}},
                    // Exactly between two rows, the smaller coordinate is taken, whichever way the
                    // line runs.
                    LineCase{"tie, rightwards", 0, 0, 4, 1, {"###..", "...#."}},
                    LineCase{"tie, leftwards", 4, 1, 0, 0, {".##..", "...##"}},
                    LineCase{"single point", 2, 1, 2, 1, {".....", ".....", "....."}}));

TEST(DrawLine, FarAwayEndsDrawOnlyTheVisiblePart) {
  Canvas c(6, 4);
  // Both lines span almost the whole int range; only the visible pixels are drawn, and the white
  // diagonal, drawn second, covers the ink at (2, 2).
  DrawLine(c.s, INT_MIN, 2, INT_MAX, 2, kInk);
  DrawLine(c.s, -1000000000, -1000000000, 1000000000, 1000000000, kWhite);
  EXPECT_EQ(c.Map({{kInk, '#'}, {kWhite, 'w'}}), (Rows{"w.....", ".w....", "##w###", "...w.."}));
}

TEST(DrawLine, IsClippedAndFollowsTheOrigin) {
  Canvas c(5, 3);
  // The clip is in device pixels while the origin moves the line to start at (1, 1); the line
  // would reach x 4, but the clip stops it after x 2.
  c.s.SetClip(Rect{0, 0, 3, 3});
  c.s.SetOrigin(Point{1, 1});
  DrawLine(c.s, 0, 0, 4, 0, kInk);
  EXPECT_EQ(c.Map(), (Rows{".....", ".##..", "....."}));
}

// --- Wide lines and separators ------------------------------------------------------------------

TEST(DrawMyLine, WidthOneIsTheOnePixelLine) {
  Canvas c(6, 3);
  // Width 1 gives the same pixels as DrawLine, end excluded.
  DrawMyLine(c.s, 1, 1, 5, 1, kInk, 1);
  EXPECT_EQ(c.Map(), (Rows{"......", ".####.", "......"}));
}

TEST(DrawMyLine, WideHorizontalLineCoversWidthRowsWithRoundEnds) {
  Canvas c(11, 9);
  // Width 3 adds one row either side of y 4, and the ends extend by the same amount, reaching
  // columns 1..9.
  DrawMyLine(c.s, 2, 4, 8, 4, kInk, 3);
  EXPECT_EQ(c.Map(), (Rows{"...........",
                           "...........",
                           "...........",
                           ".#########.",
                           ".#########.",
                           ".#########.",
                           "...........",
                           "...........",
                           "..........."}));
}

TEST(DrawMyLine, EvenWidthsLeanUpAndLeft) {
  Canvas c(11, 5);
  // At width 2 the extra row goes above, to row 1, and the two rows start at different columns, as
  // the map shows; the vertical case leans left the same way.
  DrawMyLine(c.s, 2, 2, 8, 2, kInk, 2);
  EXPECT_EQ(c.Map(), (Rows{"...........", "..#######..", ".########..", "...........", "..........."}));
  Canvas v(5, 11);
  DrawMyLine(v.s, 2, 2, 2, 8, kInk, 2);
  EXPECT_EQ(v.Map(), (Rows{".....", "..#..", ".##..", ".##..", ".##..", ".##..", ".##..", ".##..", ".##..",
                           ".....", "....."}));
}

TEST(DrawMyLine, WideDiagonalIsSymmetricAboutItsAxis) {
  Canvas c(12, 12);
  // The line runs along the main diagonal, so its map must equal its transpose.
  DrawMyLine(c.s, 2, 2, 9, 9, kInk, 3);
  const Rows m = c.Map();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(m[y][x], m[x][y]) << x << "," << y;
  EXPECT_EQ(m[2][2], '#');
  EXPECT_EQ(m[9][9], '#');
  EXPECT_EQ(m[5][6], '#');
  // (7, 3) lies too far from the axis for width 3.
  EXPECT_EQ(m[3][7], '.');
}

TEST(DrawMyLine, FarAwayEndsOfAWideLineStillDrawTheVisibleBand) {
  Canvas c(6, 5);
  // Ends near ±2e9 must not overflow, and the visible band still spans the whole width.
  DrawMyLine(c.s, -2000000000, 2, 2000000000, 2, kInk, 3);
  EXPECT_EQ(c.Map(), (Rows{"......", "######", "######", "######", "......"}));
}

TEST(DrawSeparatorLine, HorizontalIsGreyAboveWhite) {
  Canvas c(8, 4);
  // For a horizontal separator at y 2 the grey row goes above, at y 1, and white on y 2, over
  // columns 1..5 with the end excluded.
  DrawSeparatorLine(c.s, 1, 2, 6, 2);
  EXPECT_EQ(c.Map({{RGB(154, 156, 158), 'g'}, {kWhite, 'w'}}), (Rows{"........", ".ggggg..", ".wwwww..", "........"}));
}

TEST(DrawSeparatorLine, VerticalIsGreyLeftOfWhite) {
  Canvas c(4, 6);
  // For a vertical separator at x 2 the grey column goes at x 1 and white on x 2, over rows 1..3.
  DrawSeparatorLine(c.s, 2, 1, 2, 4);
  EXPECT_EQ(c.Map({{RGB(154, 156, 158), 'g'}, {kWhite, 'w'}}), (Rows{"....", ".gw.", ".gw.", ".gw.", "....", "...."}));
}

// --- Edges --------------------------------------------------------------------------------------

const std::map<OLE_COLOR, char> kEdgeLegend = {
    {kHighlight, 'H'}, {kLight, 'L'}, {kShadow, 'S'}, {kDark, 'D'}, {RGB(0, 0, 0), 'K'}, {RGB(236, 233, 216), 'F'}};

struct EdgeCase {
  const char* what;
  unsigned edge;
  unsigned flags;
  Rows expected;
};

class DrawEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(DrawEdgeTest, DrawsThePlatformsColoursInItsOrder) {
  const EdgeCase& ec = GetParam();
  Canvas c(6, 5);
  Rect r{0, 0, 6, 5};
  DrawEdge(c.s, r, ec.edge, ec.flags);
  EXPECT_EQ(c.Map(kEdgeLegend), ec.expected) << ec.what;
}

// Maps read outer ring then inner ring: raised is light then highlight on top and left, dark then
// shadow on right and bottom, and sunken swaps them. An inner kind alone moves into the outer
// ring, BF_MONO draws black and BF_MIDDLE fills the centre with the face colour 'F'.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawEdgeTest,
    testing::Values(EdgeCase{"raised", EDGE_RAISED, BF_RECT, {"LLLLLD", "LHHHSD", "LH..SD", "LSSSSD", "DDDDDD"}},
                    EdgeCase{"sunken", EDGE_SUNKEN, BF_RECT, {"SSSSSH", "SDDDLH", "SD..LH", "SLLLLH", "HHHHHH"}},
                    EdgeCase{"etched", EDGE_ETCHED, BF_RECT, {"SSSSSH", "SHHHSH", "SH..SH", "SSSSSH", "HHHHHH"}},
                    EdgeCase{"bump", EDGE_BUMP, BF_RECT, {"LLLLLD", "LDDDLD", "LD..LD", "LLLLLD", "DDDDDD"}},
                    EdgeCase{"inner edge alone takes the outer place", BDR_RAISEDINNER, BF_RECT,
                             {"HHHHHS", "H....S", "H....S", "H....S", "SSSSSS"}},
                    EdgeCase{"raised, left and top only", EDGE_RAISED, BF_LEFT | BF_TOP,
                             {"LLLLLL", "LHHHHH", "LH....", "LH....", "LH...."}},
                    EdgeCase{"mono", BDR_RAISEDOUTER, BF_RECT | BF_MONO,
                             {"KKKKKK", "K....K", "K....K", "K....K", "KKKKKK"}},
                    EdgeCase{"middle filled with the button face", EDGE_ETCHED, BF_RECT | BF_MIDDLE,
                             {"SSSSSH", "SHHHSH", "SHFFSH", "SSSSSH", "HHHHHH"}}));

TEST(DrawEdge, AdjustShrinksTheRectangleByTheEdgeWidth) {
  Canvas c(8, 8);
  Rect thick{0, 0, 8, 8};
  EXPECT_TRUE(DrawEdge(c.s, thick, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  // Two rings of edge move each side in by 2: 0..8 becomes 2..6.
  EXPECT_EQ(thick, (Rect{2, 2, 6, 6}));
  Rect thin{0, 0, 8, 8};
  DrawEdge(c.s, thin, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_ADJUST);
  // One outer ring on left and top moves only those two sides in by 1.
  EXPECT_EQ(thin, (Rect{1, 1, 8, 8}));
}

TEST(DrawEdge, BothOuterKindsAtOnceAreRefused) {
  Canvas c(4, 4);
  Rect r{0, 0, 4, 4};
  // Raised and sunken outer together return false and leave the middle unfilled.
  EXPECT_FALSE(DrawEdge(c.s, r, BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE));
  EXPECT_EQ(c.Count(RGB(236, 233, 216)), 0);
}

// --- Border styles ------------------------------------------------------------------------------

constexpr OLE_COLOR kFormBack = RGB(10, 20, 30);

struct PixelExpect {
  int x, y;
  OLE_COLOR color;
};

struct BorderCase {
  int index;
  std::vector<PixelExpect> pixels;  // on an 8 x 6 surface
};

class DrawBorderStyleXTest : public testing::TestWithParam<BorderCase> {};

TEST_P(DrawBorderStyleXTest, DrawsCornersAndSidesOfTheStyle) {
  const BorderCase& bc = GetParam();
  Canvas c(8, 6);
  DrawBorderStyleX(c.s, bc.index, kFormBack);
  for (const PixelExpect& p : bc.pixels) EXPECT_EQ(c.At(p.x, p.y), p.color) << "style " << bc.index << " at " << p.x << "," << p.y;
  // The inside is always the cleared back colour.
  EXPECT_EQ(c.At(3, 2), kFormBack);
  // No pixel keeps kBack, so every style paints the whole surface.
  EXPECT_EQ(c.Count(kBack), 0);
}

// One-letter aliases keep the expected-colour table readable: back, black, white, light, shadow,
// dark.
constexpr OLE_COLOR B = kFormBack, K = RGB(0, 0, 0), W = kHighlight, L = kLight, S = kShadow, D = kDark;

// Corners (0,0) (7,0) (0,5) (7,5), the second ring's corners (1,1) (6,4) and (0,4), and the sides'
// midpoints (3,0) (0,2) (7,2) (3,5).
BorderCase Border(int index, OLE_COLOR tl, OLE_COLOR tr, OLE_COLOR bl, OLE_COLOR br, OLE_COLOR in11, OLE_COLOR in64,
                  OLE_COLOR at04, OLE_COLOR top, OLE_COLOR left, OLE_COLOR right, OLE_COLOR bottom) {
  // Arguments follow the order listed above: four corners, two inner-ring corners, (0, 4), then
  // the four side midpoints.
  return BorderCase{index,
                    {{0, 0, tl}, {7, 0, tr}, {0, 5, bl}, {7, 5, br}, {1, 1, in11}, {6, 4, in64}, {0, 4, at04},
                     {3, 0, top}, {0, 2, left}, {7, 2, right}, {3, 5, bottom}}};
}

// Style 0 is all back colour and style 1 a black ring; styles 2..7 give each side its own colour,
// and only styles 3, 5, 6 and 7 show a second ring at (1, 1) and (6, 4).
INSTANTIATE_TEST_SUITE_P(Styles, DrawBorderStyleXTest,
                         testing::Values(Border(0, B, B, B, B, B, B, B, B, B, B, B),
                                         Border(1, K, K, K, K, B, B, K, K, K, K, K),
                                         Border(2, W, D, D, D, B, B, W, W, W, D, D),
                                         Border(3, L, D, D, D, W, S, S, L, L, D, D),
                                         Border(4, D, W, W, W, B, B, D, D, D, W, W),
                                         Border(5, S, W, W, W, D, L, L, S, S, W, W),
                                         Border(6, S, W, W, W, W, S, S, S, S, W, W),
                                         Border(7, L, D, D, D, D, L, L, L, L, D, D)));

TEST(DrawBorderStyleX, IndexOutsideTheStylesOnlyClears) {
  // 9, -1 and 8 all lie outside the styles, and all 8 x 6 = 48 pixels take the back colour.
  for (int index : {9, -1, 8}) {
    Canvas c(8, 6);
    DrawBorderStyleX(c.s, index, kFormBack);
    EXPECT_EQ(c.Count(kFormBack), 48) << index;
  }
  Canvas c(8, 6);
  c.s.SetBackColor(kFormBack);
  // With no back colour argument the surface's own back colour is used.
  DrawBorderStyleX(c.s, 9);
  EXPECT_EQ(c.Count(kFormBack), 48);
}

TEST(DrawBorderStyleX, UsesTheGivenClientRectangle) {
  Canvas c(8, 6);
  // The ring follows Rect{2, 1, 6, 5}, so (0, 0) keeps kBack while (2, 1) and (5, 4) are its black
  // corners.
  DrawBorderStyleX(c.s, 1, kFormBack, Rect{2, 1, 6, 5});
  EXPECT_EQ(c.At(0, 0), kBack);
  EXPECT_EQ(c.At(2, 1), K);
  EXPECT_EQ(c.At(5, 4), K);
  EXPECT_EQ(c.At(3, 2), kFormBack);
}

// --- Gradients ----------------------------------------------------------------------------------

TEST(DrawGradients, VerticalRunsFromColor1OnTheFirstRowToColor2OnTheLast) {
  Canvas c(3, 10);
  // Row y gets color1 + (color2 - color1) * y / 9, so with 90, 180 and 9 each row adds 10, 20 and
  // 1.
  DrawGradients(c.s, 0, 0, 3, 10, RGB(0, 0, 0), RGB(90, 180, 9), GradientDirection::Vertical);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(c.At(0, y), RGB(10 * y, 20 * y, y)) << y;
    EXPECT_EQ(c.At(2, y), c.At(0, y));
  }
}

TEST(DrawGradients, HorizontalRunsFromColor1OnTheLeftToColor2OnTheRight) {
  Canvas c(10, 2);
  DrawGradients(c.s, 0, 0, 10, 2, RGB(255, 255, 255), RGB(129, 169, 226), GradientDirection::Horizontal);
  EXPECT_EQ(c.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(c.At(9, 1), RGB(129, 169, 226));
  // Red falls from 255 to 129 and must never rise from one column to the next.
  for (int x = 1; x < 10; ++x) EXPECT_LE(GetRvalue(c.At(x, 0)), GetRvalue(c.At(x - 1, 0)));
}

TEST(DrawGradients, ClippingDoesNotChangeTheBlend) {
  Canvas whole(1, 10), part(1, 10);
  DrawGradients(whole.s, 0, 0, 1, 10, RGB(0, 0, 0), RGB(90, 90, 90), GradientDirection::Vertical);
  part.s.SetClip(Rect{0, 4, 1, 6});
  // The blend is worked out over the whole rectangle, so rows 4 and 5 match the unclipped drawing
  // while rows 3 and 6 stay untouched.
  DrawGradients(part.s, 0, 0, 1, 10, RGB(0, 0, 0), RGB(90, 90, 90), GradientDirection::Vertical);
  EXPECT_EQ(part.At(0, 3), kBack);
  EXPECT_EQ(part.At(0, 4), whole.At(0, 4));
  EXPECT_EQ(part.At(0, 5), whole.At(0, 5));
  EXPECT_EQ(part.At(0, 6), kBack);
}

TEST(DrawGradients, OneLineIsColor1AndEmptyRectanglesDrawNothing) {
  Canvas c(4, 3);
  // A one-row vertical gradient is all color1; the next two calls have width 0 and draw nothing.
  DrawGradients(c.s, 0, 0, 4, 1, kInk, kWhite, GradientDirection::Vertical);
  DrawGradients(c.s, 0, 2, 0, 3, kWhite, kWhite, GradientDirection::Vertical);
  DrawGradients(c.s, 4, 2, 0, 3, kWhite, kWhite, GradientDirection::Horizontal);
  EXPECT_EQ(c.Map(), (Rows{"####", "....", "...."}));
}

TEST(DrawGradients, TranslatesSystemColours) {
  Canvas c(1, 2);
  // Both ends are system colours translated before blending; with two rows the second row is
  // color2 exactly.
  DrawGradients(c.s, 0, 0, 1, 2, 0x8000000F, 0x80000012, GradientDirection::Vertical);
  EXPECT_EQ(c.At(0, 0), RGB(236, 233, 216));
  EXPECT_EQ(c.At(0, 1), RGB(0, 0, 0));
}

struct MyGradientCase {
  int scheme;
  GradientOrder order;
  OLE_COLOR first;
  OLE_COLOR last;
};

class DrawMyGradientTest : public testing::TestWithParam<MyGradientCase> {};

TEST_P(DrawMyGradientTest, BlendsWhiteAndTheSchemeBaseColour) {
  const MyGradientCase& g = GetParam();
  for (GradientDirection dir : {GradientDirection::Vertical, GradientDirection::Horizontal}) {
    Canvas c(6, 6);
    // Both directions are checked, since the top-left is the first pixel and the bottom-right the
    // last in either.
    DrawMyGradient(c.s, 0, 0, 6, 6, g.scheme, dir, g.order);
    EXPECT_EQ(c.At(0, 0), g.first) << g.scheme;
    EXPECT_EQ(c.At(5, 5), g.last) << g.scheme;
  }
}

// Schemes -1 and 7 give the same base as scheme 2; BaseFirst swaps which end is white.
INSTANTIATE_TEST_SUITE_P(Cases, DrawMyGradientTest,
                         testing::Values(MyGradientCase{0, GradientOrder::WhiteFirst, kWhite, RGB(129, 169, 226)},
                                         MyGradientCase{1, GradientOrder::WhiteFirst, kWhite, RGB(170, 184, 131)},
                                         MyGradientCase{2, GradientOrder::WhiteFirst, kWhite, RGB(178, 180, 191)},
                                         MyGradientCase{-1, GradientOrder::WhiteFirst, kWhite, RGB(178, 180, 191)},
                                         MyGradientCase{7, GradientOrder::WhiteFirst, kWhite, RGB(178, 180, 191)},
                                         MyGradientCase{0, GradientOrder::BaseFirst, RGB(129, 169, 226), kWhite}));

class SchemeBackgroundTest : public testing::Test {
 protected:
  // DefaultScheme is shared by every test; the value read at construction is put back after each
  // one, so a test that changes it cannot affect the next.
  void TearDown() override { DefaultScheme(saved_); }
  XPTheme saved_ = DefaultScheme();
};

TEST_F(SchemeBackgroundTest, PictureGradientEndsWithADarkerLowerBand) {
  Canvas c(4, 20);
  DrawGradient4Pic(c.s, kFormBack, xpBlue);
  const OLE_COLOR base = RGB(129, 169, 226);
  // A height of 20 leaves a 4-row band, rows 16..19: the blend reaches the base at row 16, and the
  // band ends on the base shifted by -32.
  EXPECT_EQ(PictureBandHeight(20), 4);
  EXPECT_EQ(c.At(0, 0), kWhite);
  EXPECT_EQ(c.At(3, 16), base);
  EXPECT_EQ(c.At(3, 19), ShiftColor(base, -32));
  EXPECT_EQ(c.Count(kFormBack), 0);
}

TEST_F(SchemeBackgroundTest, PictureGradientTakesDefaultSchemeForMinusOne) {
  // Called with no scheme, DrawGradient4Pic uses the default, set here to xpOliveGreen.
  DefaultScheme(xpOliveGreen);
  Canvas c(4, 20);
  DrawGradient4Pic(c.s, kFormBack);
  EXPECT_EQ(c.At(0, 16), RGB(170, 184, 131));
}

TEST_F(SchemeBackgroundTest, SmallPictureHasNoBand) {
  Canvas c(2, 4);
  DrawGradient4Pic(c.s, kFormBack, xpSilver);
  // At height 4 there is no band, so the last row is the plain base.
  EXPECT_EQ(PictureBandHeight(4), 0);
  EXPECT_EQ(c.At(0, 3), RGB(178, 180, 191));
}

TEST_F(SchemeBackgroundTest, FormGradientFillsTheClientAreaWhiteToBase) {
  DefaultScheme(xpSilver);
  Canvas c(5, 12);
  // Without a scheme argument the default set above applies; the second call's explicit scheme
  // overrides it.
  GradientForm(c.s, kFormBack);
  EXPECT_EQ(c.At(0, 0), kWhite);
  EXPECT_EQ(c.At(4, 11), RGB(178, 180, 191));
  GradientForm(c.s, kFormBack, xpOliveGreen);
  EXPECT_EQ(c.At(4, 11), RGB(170, 184, 131));
}

}  // namespace
