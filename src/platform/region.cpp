#include <corvana/platform/region.h>

#include <algorithm>

namespace corvana {

namespace {

// Appends the parts of `a` outside `b` (up to four bands: above, below, left, right).
void AppendDifference(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  Rect cut = a.Intersect(b);
  if (cut.IsEmpty()) {
    out.push_back(a);
    return;
  }
  if (a.top < cut.top) out.push_back(Rect{a.left, a.top, a.right, cut.top});
  if (cut.bottom < a.bottom) out.push_back(Rect{a.left, cut.bottom, a.right, a.bottom});
  if (a.left < cut.left) out.push_back(Rect{a.left, cut.top, cut.left, cut.bottom});
  if (cut.right < a.right) out.push_back(Rect{cut.right, cut.top, a.right, cut.bottom});
}

}  // namespace

bool Region::Contains(int x, int y) const {
  for (const Rect& r : rects_)
    if (r.Contains(x, y)) return true;
  return false;
}

Rect Region::Bounds() const {
  if (rects_.empty()) return Rect{};
  Rect b = rects_.front();
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

int64_t Region::Area() const {
  int64_t area = 0;
  for (const Rect& r : rects_) area += int64_t(r.Width()) * r.Height();
  return area;
}

Region& Region::Union(const Rect& r) {
  if (r.IsEmpty()) return *this;
  // Only the part of r not yet covered is added, which keeps the rectangles disjoint.
  std::vector<Rect> pieces{r};
  for (const Rect& existing : rects_) {
    // Most rectangles of a region lie apart from a new one: they cost a test, not a new list.
    if (std::none_of(pieces.begin(), pieces.end(), [&](const Rect& p) { return !p.Intersect(existing).IsEmpty(); }))
      continue;
    std::vector<Rect> next;
    for (const Rect& p : pieces) AppendDifference(p, existing, next);
    pieces.swap(next);
    if (pieces.empty()) return *this;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  return *this;
}

Region& Region::Union(const Region& other) {
  for (const Rect& r : other.rects_) Union(r);
  return *this;
}

Region& Region::Subtract(const Rect& r) {
  if (r.IsEmpty()) return *this;
  std::vector<Rect> next;
  next.reserve(rects_.size() + 4);
  for (const Rect& existing : rects_) AppendDifference(existing, r, next);
  rects_.swap(next);
  return *this;
}

Region& Region::Subtract(const Region& other) {
  for (const Rect& r : other.rects_) Subtract(r);
  return *this;
}

Region& Region::Intersect(const Rect& r) {
  std::vector<Rect> next;
  for (const Rect& existing : rects_) {
    Rect cut = existing.Intersect(r);
    if (!cut.IsEmpty()) next.push_back(cut);
  }
  rects_.swap(next);
  return *this;
}

Region& Region::Intersect(const Region& other) {
  // Pieces of one disjoint set cut by another disjoint set stay disjoint.
  std::vector<Rect> next;
  for (const Rect& a : rects_)
    for (const Rect& b : other.rects_) {
      Rect cut = a.Intersect(b);
      if (!cut.IsEmpty()) next.push_back(cut);
    }
  rects_.swap(next);
  return *this;
}

Region& Region::Offset(int dx, int dy) {
  for (Rect& r : rects_) r = r.Offset(dx, dy);
  return *this;
}

bool operator==(const Region& a, const Region& b) {
  if (a.Area() != b.Area()) return false;
  // Equal areas and a inside b mean equal sets.
  Region rest = a;
  rest.Subtract(b);
  return rest.IsEmpty();
}

}  // namespace corvana
