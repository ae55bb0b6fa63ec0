// Drawing primitives the controls and the global object paint with.
//
// Every operation draws on a Surface, so every write is clipped to its clip rectangle and buffer.
// Rectangles are left, top, right, bottom with right and bottom exclusive. Colours may be plain RGB
// or system colours; system colours are translated through the utility component (ResolveColor), so
// plain colours draw the same whether or not the component is there.
//
// Lines come in two kinds, as on the platform: the one-pixel line (DrawLine) steps from the start
// point towards the end point with Bresenham's rule and leaves the end point out, so consecutive
// segments of a path never draw a pixel twice; the wide line (DrawMyLine with a width above 1) is a
// pen of that diameter with round ends, which covers both end points. DrawMyLine, DrawGradients and
// the form gradient go through the utility component and draw nothing when it is missing.
//
// The operations that belong to a form or picture box (DrawBorderStyleX, DrawGradient4Pic,
// GradientForm) work on the object's surface and first clear it to the given back colour; switching
// the object's persistent image on and off and refreshing it are the framework's part around them.
#pragma once

#include <corvana/platform/geometry.h>
#include <corvana/render/color.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/surface.h>

namespace corvana {

enum class RectMode { Frame, Fill };
enum class GradientOrder { WhiteFirst, BaseFirst };

// Fill: a solid rectangle. Frame: a one-pixel frame on the rectangle's inner edge.
void FillOrFrameRect(Surface& surface, const Rect& rect, OLE_COLOR color, RectMode mode);
// The same with the rectangle given as x, y, width, height.
void DrawRect(Surface& surface, int x, int y, int width, int height, OLE_COLOR color, RectMode mode);
// DrawMySquare: lWidth nested rectangles (x + i, y + i, x1 - i, y1 - i), i = 0 .. lWidth - 1.
void DrawMySquare(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color = 0, int lWidth = 1,
                  RectMode mode = RectMode::Frame);
// Empties a rectangle variable.
inline void ClearRect(Rect& rect) { rect = Rect{}; }

void SetPixel(Surface& surface, int x, int y, OLE_COLOR color);

// One-pixel line from (x1, y1) towards (x2, y2), the end point excluded.
void DrawLine(Surface& surface, int x1, int y1, int x2, int y2, OLE_COLOR color);
// A line with a pen `width` pixels wide; widths of 1 or less draw the one-pixel line. Drawn by the
// utility component's line operation.
void DrawMyLine(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color = 0, int width = 1);
// The raster behind the library's line operation (no utility component involved).
void StrokeLine(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color, int width);
// An etched separator: a grey line above (horizontal) or left of (vertical) a white one.
void DrawSeparatorLine(Surface& surface, int x, int y, int x1, int y1);

// ---------------------------------------------------------------------------------------------
// Edges, drawn the way the platform draws them: outer line first, then inner; left and top in the
// light colours, right and bottom in the dark ones, the right/bottom lines drawn after the left/top
// ones so they own the two shared corners. An inner edge given without an outer one takes the outer
// position. Colours come from the system colours 3D highlight, light, shadow and dark shadow.
constexpr unsigned BDR_RAISEDOUTER = 0x0001;
constexpr unsigned BDR_SUNKENOUTER = 0x0002;
constexpr unsigned BDR_RAISEDINNER = 0x0004;
constexpr unsigned BDR_SUNKENINNER = 0x0008;
constexpr unsigned BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER;
constexpr unsigned BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr unsigned BF_LEFT = 0x0001;
constexpr unsigned BF_TOP = 0x0002;
constexpr unsigned BF_RIGHT = 0x0004;
constexpr unsigned BF_BOTTOM = 0x0008;
constexpr unsigned BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr unsigned BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr unsigned BF_MIDDLE = 0x0800;   // fill the interior with the button face (window colour if mono)
constexpr unsigned BF_ADJUST = 0x2000;   // shrink the rectangle to the interior
constexpr unsigned BF_MONO = 0x8000;     // one-colour edge: window frame outside, window colour inside

// Draws the edge on the sides the flags name. With BF_ADJUST, rect becomes the rectangle left inside
// the edge. Returns false for edge kinds the platform refuses to fill (both outer or both inner bits).
bool DrawEdge(Surface& surface, Rect& rect, unsigned edge, unsigned flags);

// MyBorderStyles: 0 none, 1 single, 2 thin raised, 3 thick raised, 4 thin inset, 5 thick inset,
// 6 etched, 7 bump. The client rectangle is cleared to backColor, then the border is drawn on it.
// Values outside 0-7 only clear. Without a rectangle the client rectangle is the whole target buffer;
// without a back colour it is the surface's background colour.
void DrawBorderStyleX(Surface& surface, int index, OLE_COLOR backColor, const Rect& client);
void DrawBorderStyleX(Surface& surface, int index, OLE_COLOR backColor);
void DrawBorderStyleX(Surface& surface, int index);

// ---------------------------------------------------------------------------------------------
// Gradients

// The utility component's gradient over (x, y)-(x1, y1): color1 at the top (Vertical) or left
// (Horizontal), color2 at the opposite edge.
void DrawGradients(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color1, OLE_COLOR color2,
                   GradientDirection direction);
// The raster behind the library's gradient operation (no utility component involved).
void FillLinearGradient(Surface& surface, const Rect& rect, OLE_COLOR color1, OLE_COLOR color2,
                        GradientDirection direction);
// A gradient between white and the scheme's base colour (0 blue, 1 olive green, any other value
// silver), white first unless asked otherwise.
void DrawMyGradient(Surface& surface, int x, int y, int x1, int y1, int scheme = xpBlue,
                    GradientDirection direction = GradientDirection::Vertical,
                    GradientOrder order = GradientOrder::WhiteFirst);

// The lower band of DrawGradient4Pic: a fifth of the box's height (none below 5 pixels), shading
// from the scheme's base colour down to that colour darkened by 32.
int PictureBandHeight(int boxHeight);

// Scheme background of a picture box: cleared to backColor, filled white to base colour (scheme -1
// is the thread's DefaultScheme), then the lower band.
void DrawGradient4Pic(Surface& surface, OLE_COLOR backColor, int scheme = xpDefault);

// `source` stretched to w x h by taking the nearest pixel, so a mask colour stays exact.
PixelBuffer StretchNearest(const PixelBuffer& source, int w, int h);
// Scheme background of a form: cleared to backColor, then the utility component's form gradient over
// the whole surface (scheme -1 is the thread's DefaultScheme).
void GradientForm(Surface& surface, OLE_COLOR backColor, int scheme = xpDefault);

}  // namespace corvana
