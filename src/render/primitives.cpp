#include <corvana/render/primitives.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <corvana/render/primitives_internal.h>

namespace corvana {

using raster::FillArea;
using raster::VisibleArea;

namespace {

using int128 = __int128;

void FillOrFrame(Surface& s, int64_t l, int64_t t, int64_t r, int64_t b, OLE_COLOR color, RectMode mode) {
  if (r <= l || b <= t) return;
  PixelBuffer& buf = s.Target();
  const uint32_t px = PixelFromColor(ResolveColor(color));
  if (mode == RectMode::Fill) {
    FillArea(buf, VisibleArea(s, l, t, r, b), px);
    return;
  }
  FillArea(buf, VisibleArea(s, l, t, r, t + 1), px);
  FillArea(buf, VisibleArea(s, l, b - 1, r, b), px);
  FillArea(buf, VisibleArea(s, l, t + 1, l + 1, b - 1), px);
  FillArea(buf, VisibleArea(s, r - 1, t + 1, r, b - 1), px);
}

// ceil(n / d) for d > 0.
int128 CeilDiv(int128 n, int128 d) { return n / d + ((n % d != 0 && n > 0) ? 1 : 0); }

// The one-pixel line with the end point excluded. Along the major axis every step lights one pixel;
// the minor coordinate is the true line's, rounded to nearest with exact halves rounded toward the
// smaller coordinate. Only the steps inside the clip are walked, so any coordinates are cheap.
void ThinLine(Surface& s, int x0, int y0, int x1, int y1, uint32_t px) {
  const int64_t dx = int64_t(x1) - x0;
  const int64_t dy = int64_t(y1) - y0;
  if (dx == 0 && dy == 0) return;
  PixelBuffer& buf = s.Target();
  if (dy == 0) {
    FillArea(buf, dx > 0 ? VisibleArea(s, x0, y0, x1, int64_t(y0) + 1) : VisibleArea(s, int64_t(x1) + 1, y0, int64_t(x0) + 1, int64_t(y0) + 1), px);
    return;
  }
  if (dx == 0) {
    FillArea(buf, dy > 0 ? VisibleArea(s, x0, y0, int64_t(x0) + 1, y1) : VisibleArea(s, x0, int64_t(y1) + 1, int64_t(x0) + 1, int64_t(y0) + 1), px);
    return;
  }

  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = xMajor ? dx : dy;
  const int64_t minor = xMajor ? dy : dx;
  const int64_t a0 = xMajor ? x0 : y0;  // major start
  const int64_t b0 = xMajor ? y0 : x0;  // minor start
  const int64_t steps = std::llabs(major);
  const int64_t dir = major > 0 ? 1 : -1;

  // Clip in drawing coordinates along both axes.
  const Rect clip = s.EffectiveClip();
  if (clip.IsEmpty()) return;
  const Point o = s.Origin();
  const int64_t majLo = (xMajor ? int64_t(clip.left) - o.x : int64_t(clip.top) - o.y);
  const int64_t majHi = (xMajor ? int64_t(clip.right) - o.x : int64_t(clip.bottom) - o.y);  // exclusive
  const int64_t minLo = (xMajor ? int64_t(clip.top) - o.y : int64_t(clip.left) - o.x);
  const int64_t minHi = (xMajor ? int64_t(clip.bottom) - o.y : int64_t(clip.right) - o.x);

  int64_t kFirst = dir > 0 ? majLo - a0 : a0 - (majHi - 1);
  int64_t kLast = dir > 0 ? majHi - 1 - a0 : a0 - majLo;
  kFirst = std::max<int64_t>(kFirst, 0);
  kLast = std::min<int64_t>(kLast, steps - 1);
  if (kFirst > kLast) return;

  // minor(k) = b0 + ceil((2k * minor - steps) / (2 * steps)); q and the remainder r = q * A - N are
  // carried from step to step so the loop needs no division.
  const int128 A = int128(2) * steps;
  const int128 N = int128(2) * kFirst * minor - steps;
  int128 q = CeilDiv(N, A);
  int64_t r = static_cast<int64_t>(q * A - N);
  const int64_t a = static_cast<int64_t>(A);
  for (int64_t k = kFirst; k <= kLast; ++k) {
    const int64_t m = b0 + static_cast<int64_t>(q);
    if (m >= minLo && m < minHi) {
      const int64_t M = a0 + dir * k;
      const int64_t x = (xMajor ? M : m) + o.x;
      const int64_t y = (xMajor ? m : M) + o.y;
      buf.Row(static_cast<int>(y))[x] = px;
    }
    r -= 2 * minor;
    if (r < 0) {
      ++q;
      r += a;
    } else if (r >= a) {
      --q;
      r -= a;
    }
  }
}

// Cuts a segment to a window (Liang-Barsky); false when it misses the window entirely.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                 double bottom) {
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double nx0 = x0 + t0 * dx;
  const double ny0 = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  return true;
}

// A pen `width` pixels across with round ends: pixel centres closer to the segment than width / 2.
// Centres exactly at width / 2 count on the top side (and, level with the segment's nearest point,
// on the left), so a horizontal or vertical line covers exactly `width` rows or columns.
void WideLine(Surface& s, int x0, int y0, int x1, int y1, uint32_t px, int width) {
  const int64_t w = std::min(width, 1 << 15);
  const Rect clip = s.EffectiveClip();
  if (clip.IsEmpty()) return;
  const Point o = s.Origin();

  int64_t ax = x0, ay = y0, bx = x1, by = y1;
  constexpr int64_t kExact = int64_t(1) << 20;
  if (std::llabs(ax) > kExact || std::llabs(ay) > kExact || std::llabs(bx) > kExact || std::llabs(by) > kExact) {
    // Far-away ends: cut the segment to the visible window first, so the exact test below stays in
    // range. The window is wider than the pen, so the cut ends' caps fall outside the clip.
    double fx0 = double(ax), fy0 = double(ay), fx1 = double(bx), fy1 = double(by);
    const double pad = double(w) + 2.0;
    if (!ClipSegment(fx0, fy0, fx1, fy1, double(clip.left) - o.x - pad, double(clip.top) - o.y - pad,
                     double(clip.right) - o.x + pad, double(clip.bottom) - o.y + pad)) {
      return;
    }
    ax = std::llround(fx0);
    ay = std::llround(fy0);
    bx = std::llround(fx1);
    by = std::llround(fy1);
  }

  const Rect area = VisibleArea(s, std::min(ax, bx) - w, std::min(ay, by) - w, std::max(ax, bx) + w + 1,
                                std::max(ay, by) + w + 1);
  if (area.IsEmpty()) return;
  PixelBuffer& buf = s.Target();
  const int64_t ex = bx - ax;
  const int64_t ey = by - ay;
  const int128 len2 = int128(ex) * ex + int128(ey) * ey;
  const int128 w2 = int128(w) * w;

  // Compares 4 * distance^2 with width^2; v is the direction from the nearest point to the pixel,
  // scaled by a positive factor, used only for its signs on a tie.
  auto inside = [&](int128 dist4, int128 limit, int128 vx, int128 vy) {
    if (dist4 != limit) return dist4 < limit;
    return vy < 0 || (vy == 0 && vx < 0);
  };
  for (int Y = area.top; Y < area.bottom; ++Y) {
    uint32_t* row = buf.Row(Y);
    const int64_t py = int64_t(Y) - o.y - ay;
    for (int X = area.left; X < area.right; ++X) {
      const int64_t pxr = int64_t(X) - o.x - ax;
      const int128 dot = int128(pxr) * ex + int128(py) * ey;
      bool in;
      if (dot <= 0) {
        in = inside(4 * (int128(pxr) * pxr + int128(py) * py), w2, pxr, py);
      } else if (dot >= len2) {
        const int128 qx = pxr - ex;
        const int128 qy = py - ey;
        in = inside(4 * (qx * qx + qy * qy), w2, qx, qy);
      } else {
        const int128 cross = int128(pxr) * ey - int128(py) * ex;
        in = inside(4 * cross * cross, w2 * len2, int128(pxr) * len2 - dot * ex, int128(py) * len2 - dot * ey);
      }
      if (in) row[X] = px;
    }
  }
}

// Edge colour tables, indexed by the edge kind (inner bits * 4 + outer bits). -1: not drawn. An
// inner edge without an outer one is drawn in the outer position, hence the outer tables' first
// column.
constexpr int8_t HI = COLOR_BTNHIGHLIGHT, LT = COLOR_3DLIGHT, SH = COLOR_BTNSHADOW, DK = COLOR_3DDKSHADOW;
constexpr int8_t WF = COLOR_WINDOWFRAME, WN = COLOR_WINDOW, NO = -1;
constexpr std::array<int8_t, 16> kLTInner = {NO, NO, NO, NO, NO, HI, HI, NO, NO, DK, DK, NO, NO, NO, NO, NO};
constexpr std::array<int8_t, 16> kLTOuter = {NO, LT, SH, NO, HI, LT, SH, NO, DK, LT, SH, NO, NO, LT, SH, NO};
constexpr std::array<int8_t, 16> kRBInner = {NO, NO, NO, NO, NO, SH, SH, NO, NO, LT, LT, NO, NO, NO, NO, NO};
constexpr std::array<int8_t, 16> kRBOuter = {NO, DK, HI, NO, SH, DK, HI, NO, LT, DK, HI, NO, NO, DK, HI, NO};
constexpr std::array<int8_t, 16> kMonoOuter = {NO, WF, WF, WF, WN, WF, WF, WF, WN, WF, WF, WF, WN, WF, WF, WF};
constexpr std::array<int8_t, 16> kMonoInner = {NO, NO, NO, NO, NO, WN, WN, WN, NO, WN, WN, WN, NO, WN, WN, WN};

}  // namespace

void FillOrFrameRect(Surface& surface, const Rect& rect, OLE_COLOR color, RectMode mode) {
  FillOrFrame(surface, rect.left, rect.top, rect.right, rect.bottom, color, mode);
}

void DrawRect(Surface& surface, int x, int y, int width, int height, OLE_COLOR color, RectMode mode) {
  FillOrFrame(surface, x, y, int64_t(x) + width, int64_t(y) + height, color, mode);
}

void DrawMySquare(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color, int lWidth, RectMode mode) {
  // Once a rectangle is empty every further one is too, so a huge lWidth costs nothing.
  for (int64_t i = 0; i < lWidth; ++i) {
    const int64_t l = x + i, t = y + i, r = x1 - i, b = y1 - i;
    if (r <= l || b <= t) break;
    FillOrFrame(surface, l, t, r, b, color, mode);
  }
}

void SetPixel(Surface& surface, int x, int y, OLE_COLOR color) {
  FillArea(surface.Target(), VisibleArea(surface, x, y, int64_t(x) + 1, int64_t(y) + 1),
           PixelFromColor(ResolveColor(color)));
}

void DrawLine(Surface& surface, int x1, int y1, int x2, int y2, OLE_COLOR color) {
  ThinLine(surface, x1, y1, x2, y2, PixelFromColor(ResolveColor(color)));
}

void StrokeLine(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color, int width) {
  const uint32_t px = PixelFromColor(ResolveColor(color));
  if (width <= 1) {
    ThinLine(surface, x, y, x1, y1, px);
  } else {
    WideLine(surface, x, y, x1, y1, px, width);
  }
}

void DrawMyLine(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color, int width) {
  CurrentMyFunctions().Line(surface, x, y, x1, y1, color, width);
}

void DrawSeparatorLine(Surface& surface, int x, int y, int x1, int y1) {
  constexpr OLE_COLOR kGroove = RGB(154, 156, 158);
  if (x != x1) {
    DrawMyLine(surface, x, y - 1, x1, y1 - 1, kGroove);
  } else {
    DrawMyLine(surface, x - 1, y, x1 - 1, y1, kGroove);
  }
  DrawMyLine(surface, x, y, x1, y1, RGB(255, 255, 255));
}

bool DrawEdge(Surface& surface, Rect& rect, unsigned edge, unsigned flags) {
  const unsigned kind = edge & (BDR_INNER | BDR_OUTER);
  const bool mono = (flags & BF_MONO) != 0;
  const bool fillable = !(((edge & BDR_INNER) == BDR_INNER || (edge & BDR_OUTER) == BDR_OUTER) && !mono);
  const int ltInner = mono ? kMonoInner[kind] : kLTInner[kind];
  const int ltOuter = mono ? kMonoOuter[kind] : kLTOuter[kind];
  const int rbInner = mono ? kMonoInner[kind] : kRBInner[kind];
  const int rbOuter = mono ? kMonoOuter[kind] : kRBOuter[kind];

  // Where two drawn sides meet, the inner line stops one pixel short so it does not cover the outer
  // line of the neighbouring side.
  const int ltPlus = (flags & BF_TOPLEFT) == BF_TOPLEFT ? 1 : 0;
  const int rtPlus = (flags & (BF_TOP | BF_RIGHT)) == (BF_TOP | BF_RIGHT) ? 1 : 0;
  const int lbPlus = (flags & (BF_BOTTOM | BF_LEFT)) == (BF_BOTTOM | BF_LEFT) ? 1 : 0;
  const int rbPlus = (flags & BF_BOTTOMRIGHT) == BF_BOTTOMRIGHT ? 1 : 0;

  const Rect r = rect;
  auto line = [&surface](int colorIndex, int xa, int ya, int xb, int yb) {
    if (colorIndex >= 0) DrawLine(surface, xa, ya, xb, yb, SystemColorOle(colorIndex));
  };
  if (flags & BF_TOP) line(ltOuter, r.left, r.top, r.right, r.top);
  if (flags & BF_LEFT) line(ltOuter, r.left, r.top, r.left, r.bottom);
  if (flags & BF_BOTTOM) line(rbOuter, r.left, r.bottom - 1, r.right, r.bottom - 1);
  if (flags & BF_RIGHT) line(rbOuter, r.right - 1, r.top, r.right - 1, r.bottom);

  if (flags & BF_TOP) line(ltInner, r.left + ltPlus, r.top + 1, r.right - rtPlus, r.top + 1);
  if (flags & BF_LEFT) line(ltInner, r.left + 1, r.top + ltPlus, r.left + 1, r.bottom - lbPlus);
  if (flags & BF_BOTTOM) line(rbInner, r.left + lbPlus, r.bottom - 2, r.right - rbPlus, r.bottom - 2);
  if (flags & BF_RIGHT) line(rbInner, r.right - 2, r.top + rtPlus, r.right - 2, r.bottom - rbPlus);

  if (((flags & BF_MIDDLE) && fillable) || (flags & BF_ADJUST)) {
    const int add = (kMonoInner[kind] != NO ? 1 : 0) + (kMonoOuter[kind] != NO ? 1 : 0);
    Rect inner = r;
    if (flags & BF_LEFT) inner.left += add;
    if (flags & BF_RIGHT) inner.right -= add;
    if (flags & BF_TOP) inner.top += add;
    if (flags & BF_BOTTOM) inner.bottom -= add;
    if ((flags & BF_MIDDLE) && fillable) {
      FillOrFrameRect(surface, inner, SystemColorOle(mono ? COLOR_WINDOW : COLOR_BTNFACE), RectMode::Fill);
    }
    if (flags & BF_ADJUST) rect = inner;
  }
  return fillable;
}

void DrawBorderStyleX(Surface& surface, int index, OLE_COLOR backColor, const Rect& client) {
  struct Style {
    unsigned leftTop;
    unsigned rightBottom;
  };
  // Styles 2-7 draw the left and top sides with one edge kind, then right and bottom with another.
  static constexpr std::array<Style, 6> kStyles = {{
      {BDR_RAISEDINNER, BDR_RAISEDOUTER},  // 2 thin raised
      {EDGE_RAISED, EDGE_RAISED},          // 3 thick raised
      {BDR_SUNKENINNER, BDR_SUNKENOUTER},  // 4 thin inset
      {EDGE_SUNKEN, EDGE_SUNKEN},          // 5 thick inset
      {EDGE_ETCHED, EDGE_ETCHED},          // 6 etched
      {EDGE_BUMP, EDGE_BUMP},              // 7 bump
  }};
  FillOrFrameRect(surface, client, backColor, RectMode::Fill);
  Rect r = client;
  if (index == 1) {
    DrawEdge(surface, r, BDR_RAISEDOUTER, BF_RECT | BF_MONO);
  } else if (index >= 2 && index <= 7) {
    const Style& st = kStyles[static_cast<size_t>(index - 2)];
    DrawEdge(surface, r, st.leftTop, BF_LEFT | BF_TOP);
    DrawEdge(surface, r, st.rightBottom, BF_RIGHT | BF_BOTTOM);
  }
}

void DrawBorderStyleX(Surface& surface, int index, OLE_COLOR backColor) {
  DrawBorderStyleX(surface, index, backColor, Rect{0, 0, surface.Width(), surface.Height()});
}

void DrawBorderStyleX(Surface& surface, int index) { DrawBorderStyleX(surface, index, surface.BackColor()); }

void FillLinearGradient(Surface& surface, const Rect& rect, OLE_COLOR color1, OLE_COLOR color2,
                        GradientDirection direction) {
  if (rect.IsEmpty()) return;
  const Rect area = VisibleArea(surface, rect.left, rect.top, rect.right, rect.bottom);
  if (area.IsEmpty()) return;
  const OLE_COLOR c1 = ResolveColor(color1);
  const OLE_COLOR c2 = ResolveColor(color2);
  const bool vertical = direction == GradientDirection::Vertical;
  const int64_t n = vertical ? int64_t(rect.bottom) - rect.top : int64_t(rect.right) - rect.left;
  const int64_t span = n - 1;
  // Position i of n along the blend: i = 0 is exactly color1, i = n - 1 exactly color2.
  auto at = [&](int64_t i) -> uint32_t {
    if (span == 0) return PixelFromColor(c1);
    auto mix = [&](int shift) {
      const int64_t a = (c1 >> shift) & 0xFF;
      const int64_t b = (c2 >> shift) & 0xFF;
      return uint8_t((a * (span - i) + b * i + span / 2) / span);
    };
    return PixelFromRgb(mix(0), mix(8), mix(16));
  };
  PixelBuffer& buf = surface.Target();
  const Point o = surface.Origin();
  if (vertical) {
    const int64_t first = int64_t(rect.top) + o.y;  // buffer row of position 0
    for (int y = area.top; y < area.bottom; ++y) {
      FillArea(buf, Rect{area.left, y, area.right, y + 1}, at(y - first));
    }
    return;
  }
  const int64_t first = int64_t(rect.left) + o.x;
  std::vector<uint32_t> line(static_cast<size_t>(area.Width()));
  for (int x = area.left; x < area.right; ++x) line[static_cast<size_t>(x - area.left)] = at(x - first);
  for (int y = area.top; y < area.bottom; ++y) std::copy(line.begin(), line.end(), buf.Row(y) + area.left);
}

void DrawGradients(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color1, OLE_COLOR color2,
                   GradientDirection direction) {
  CurrentMyFunctions().Gradient(surface, x, y, x1, y1, color1, color2, direction);
}

void DrawMyGradient(Surface& surface, int x, int y, int x1, int y1, int scheme, GradientDirection direction,
                    GradientOrder order) {
  const OLE_COLOR base = SchemeBaseColor(scheme);
  const bool whiteFirst = order == GradientOrder::WhiteFirst;
  DrawGradients(surface, x, y, x1, y1, whiteFirst ? kSchemeGradientStart : base, whiteFirst ? base : kSchemeGradientStart,
                direction);
}

int PictureBandHeight(int boxHeight) { return boxHeight >= 5 ? boxHeight / 5 : 0; }

void DrawGradient4Pic(Surface& surface, OLE_COLOR backColor, int scheme) {
  const int w = surface.Width();
  const int h = surface.Height();
  FillOrFrameRect(surface, Rect{0, 0, w, h}, backColor, RectMode::Fill);
  if (scheme == xpDefault) scheme = DefaultScheme();
  DrawMyGradient(surface, 0, 0, w, h, scheme, GradientDirection::Vertical, GradientOrder::WhiteFirst);
  if (const int band = PictureBandHeight(h); band > 0) {
    const OLE_COLOR base = SchemeBaseColor(scheme);
    DrawGradients(surface, 0, h - band, w, h, base, ShiftColor(base, -32), GradientDirection::Vertical);
  }
}

void GradientForm(Surface& surface, OLE_COLOR backColor, int scheme) {
  const int w = surface.Width();
  const int h = surface.Height();
  FillOrFrameRect(surface, Rect{0, 0, w, h}, backColor, RectMode::Fill);
  if (scheme == xpDefault) scheme = DefaultScheme();
  CurrentMyFunctions().FormGradient(surface, scheme, w, h);
}

PixelBuffer StretchNearest(const PixelBuffer& source, int w, int h) {
  if (source.width == w && source.height == h) return source;
  PixelBuffer out(w, h, 0);
  if (source.Empty()) return out;
  for (int y = 0; y < h; ++y) {
    const int sy = static_cast<int>(int64_t(y) * source.height / h);
    for (int x = 0; x < w; ++x) out.At(x, y) = source.At(static_cast<int>(int64_t(x) * source.width / w), sy);
  }
  return out;
}

}  // namespace corvana
