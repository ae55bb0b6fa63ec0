/*
 * Sorts an inclusive slice of a string array and reorders the parallel index array the same way. A
 * stable sort of slice offsets by their strings gives a permutation; both arrays are gathered
 * through it into scratch vectors and written back over the slice, so elements outside it stay
 * put.
 */
#include <corvana/util/sort_array.h>

#include <algorithm>
#include <numeric>

#include <corvana/platform/error.h>

namespace corvana {

void SortArray(std::vector<std::string>& TheArray, std::vector<int32_t>& TheIndex, int32_t LowerBound,
               int32_t UpperBound) {
  if (UpperBound < LowerBound) return;
  if (LowerBound < 0 || static_cast<size_t>(UpperBound) >= TheArray.size() ||
      static_cast<size_t>(UpperBound) >= TheIndex.size()) {
    throw Error(kErrSubscriptOutOfRange, "Subscript out of range", "SortArray");
  }
  const auto lo = static_cast<size_t>(LowerBound);
  const size_t n = static_cast<size_t>(UpperBound) - lo + 1;

  // Sort a permutation rather than the pairs, so the strings are moved once and never copied.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return TheArray[lo + a] < TheArray[lo + b]; });

  std::vector<std::string> keys(n);
  std::vector<int32_t> index(n);
  for (size_t i = 0; i < n; ++i) {
    // E.g. keys b, a, b with index 7, 8, 9 give order 1, 0, 2, hence a, b, b and 8, 7, 9.
    keys[i] = std::move(TheArray[lo + order[i]]);
    index[i] = TheIndex[lo + order[i]];
  }
  std::move(keys.begin(), keys.end(), TheArray.begin() + static_cast<std::ptrdiff_t>(lo));
  std::copy(index.begin(), index.end(), TheIndex.begin() + static_cast<std::ptrdiff_t>(lo));
}

}  // namespace corvana
