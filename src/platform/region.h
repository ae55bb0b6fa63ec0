// Region: a set of pixels described as disjoint rectangles, the shape of a window.
//
// A window with a region shows, and receives the mouse, only on the region's pixels; a window
// without one uses its whole client rectangle. Regions are in the window's own coordinates.
//
// Invariant: the rectangles in rects_ are non-empty and pairwise disjoint, so the pixel count is the
// sum of their areas and Contains is a plain scan. Operations keep the invariant by splitting
// rectangles (at most four pieces per subtraction), which is all the shapes the controls build need
// (a rectangle with a few corner pixels cut away).
#pragma once

#include <cstdint>
#include <vector>

#include <corvana/platform/geometry.h>

namespace corvana {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& r) { Union(r); }

  bool IsEmpty() const { return rects_.empty(); }
  bool Contains(int x, int y) const;
  bool Contains(Point p) const { return Contains(p.x, p.y); }
  // The smallest rectangle holding every pixel; empty for an empty region.
  Rect Bounds() const;
  int64_t Area() const;
  const std::vector<Rect>& Rects() const { return rects_; }

  Region& Union(const Rect& r);
  Region& Union(const Region& other);
  Region& Subtract(const Rect& r);
  Region& Subtract(const Region& other);
  Region& Intersect(const Rect& r);
  Region& Intersect(const Region& other);
  Region& Offset(int dx, int dy);

  // Same set of pixels, however the rectangles are cut.
  friend bool operator==(const Region& a, const Region& b);

 private:
  std::vector<Rect> rects_;
};

}  // namespace corvana
