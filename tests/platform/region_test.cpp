/*
 * Tests Region, a set of pixels stored as rectangles. It checks area, containment and bounds, that
 * stored rectangles never overlap, and that Union, Subtract, Intersect, Offset and equality act on
 * the set of pixels however it is split.
 */
#include <corvana/platform/region.h>

#include <gtest/gtest.h>

using namespace corvana;

namespace {

// The button shape: the client rectangle without its four corner pixels.
Region CutCorners(int w, int h) {
  // Each corner is a 1 x 1 rectangle at the image edge; for 75 x 23 that leaves 1725 - 4 = 1721
  // pixels.
  Region r(Rect{0, 0, w, h});
  for (Rect corner : {Rect{0, 0, 1, 1}, Rect{w - 1, 0, w, 1}, Rect{0, h - 1, 1, h}, Rect{w - 1, h - 1, w, h}})
    r.Subtract(corner);
  return r;
}

}  // namespace

TEST(Region, CornerCutShapeExcludesExactlyTheCornerPixels) {
  Region r = CutCorners(75, 23);
  EXPECT_EQ(r.Area(), 75 * 23 - 4);
  for (Point p : {Point{0, 0}, Point{74, 0}, Point{0, 22}, Point{74, 22}}) EXPECT_FALSE(r.Contains(p)) << p.x << "," << p.y;
  for (Point p : {Point{1, 0}, Point{0, 1}, Point{73, 22}, Point{74, 21}, Point{37, 11}})
    EXPECT_TRUE(r.Contains(p)) << p.x << "," << p.y;
  EXPECT_FALSE(r.Contains(75, 5));
  EXPECT_EQ(r.Bounds(), (Rect{0, 0, 75, 23}));
}

TEST(Region, RectanglesStayDisjointThroughUnionAndSubtract) {
  Region r(Rect{0, 0, 10, 10});
  r.Union(Rect{5, 5, 15, 15});  // overlaps by 25 pixels
  // 100 + 100 - 25 = 175. Subtracting the 4 x 4 square then gives 159.
  EXPECT_EQ(r.Area(), 100 + 100 - 25);
  r.Subtract(Rect{3, 3, 7, 7});
  EXPECT_EQ(r.Area(), 175 - 16);
  int64_t sum = 0;
  // Pairwise empty intersections and an area sum equal to Area together show that no pixel is
  // stored twice.
  for (const Rect& a : r.Rects()) {
    sum += int64_t(a.Width()) * a.Height();
    for (const Rect& b : r.Rects())
      if (&a != &b) EXPECT_TRUE(a.Intersect(b).IsEmpty());
  }
  EXPECT_EQ(sum, r.Area());
}

TEST(Region, IntersectOffsetAndEqualityCompareSetsOfPixels) {
  Region a(Rect{0, 0, 10, 10});
  a.Intersect(Region(Rect{5, 0, 20, 5}));
  EXPECT_EQ(a, Region(Rect{5, 0, 10, 5}));
  a.Offset(10, 10);
  EXPECT_TRUE(a.Contains(15, 10));
  EXPECT_FALSE(a.Contains(5, 0));
  Region split;
  // Union returns the region, so calls chain. Two halves meeting at x 17 equal the single
  // rectangle 15..20 across and 10..15 down.
  split.Union(Rect{15, 10, 17, 15}).Union(Rect{17, 10, 20, 15});
  EXPECT_EQ(a, split);
  EXPECT_FALSE(a == Region(Rect{15, 10, 20, 14}));
  EXPECT_TRUE(Region().IsEmpty());
  // A rectangle of zero width gives an empty region.
  EXPECT_TRUE(Region(Rect{3, 3, 3, 9}).IsEmpty());
}
