// Sorting by one key at a time, last key first: each pass is stable, so the passes compose into a
// multi-key sort. A pass extracts the key of every row into a compact array of (key, position)
// entries and sorts those; positions break ties, which makes an ordinary sort stable and keeps
// the comparisons on contiguous memory instead of chasing row numbers into the columns.
//
// Numbers, Booleans, currency and dates become unsigned 64-bit keys whose order is the values'
// order. Text gets an 8-byte prefix of its case-folded form taken after the part that every value
// shares, so most comparisons are one integer compare; only equal prefixes (or text that is not
// ASCII there) fall back to the full comparison.
#include "data/recordset_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "framework/date.h"

namespace corvana::recordset_detail {

namespace {

uint64_t OrderedKey(int64_t v) { return static_cast<uint64_t>(v) ^ (uint64_t{1} << 63); }

uint64_t OrderedKey(double d) {
  if (d == 0) d = 0;  // -0 and +0 are one value
  const auto bits = std::bit_cast<uint64_t>(d);
  return (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
}

struct NumberEntry {
  uint64_t key;
  uint32_t pos;
};

struct TextEntry {
  uint64_t prefix;
  uint32_t pos;
  uint32_t exact;  // the prefix stands for the folded text exactly
  std::string_view text;
};

struct ValueEntry {
  uint32_t pos;
  const Variant* value;
};

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The number of leading bytes that every text shares once folded, stopping at the first byte
// that is not ASCII.
size_t SharedAsciiPrefix(const std::vector<TextEntry>& entries) {
  if (entries.empty()) return 0;
  const std::string_view first = entries.front().text;
  size_t shared = first.size();
  for (size_t i = 0; i < shared; ++i) {
    if (static_cast<unsigned char>(first[i]) >= 0x80) {
      shared = i;
      break;
    }
  }
  for (const TextEntry& e : entries) {
    const size_t n = std::min(shared, e.text.size());
    size_t i = 0;
    while (i < n && FoldAscii(static_cast<unsigned char>(e.text[i])) == FoldAscii(static_cast<unsigned char>(first[i]))) ++i;
    shared = i;
    if (shared == 0) break;
  }
  return shared;
}

void FillPrefix(TextEntry& e, size_t skip) {
  uint64_t prefix = 0;
  bool exact = true;
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = skip + i;
    unsigned char c = 0;
    if (at < e.text.size()) {
      c = static_cast<unsigned char>(e.text[at]);
      if (c >= 0x80) {
        exact = false;
        c = 0;
      }
      c = FoldAscii(c);
    }
    prefix = (prefix << 8) | (exact ? c : 0);
  }
  e.prefix = prefix;
  e.exact = exact ? 1 : 0;
}

// Rank of an adVariant value: numbers (and dates, Booleans) before text before everything else.
int VariantRank(const Variant& v) {
  if (v.IsString()) return 2;
  if (v.IsNumber() || v.VarType() == vbDate || v.VarType() == vbBoolean) return 1;
  return 3;
}

int CompareVariants(const Variant& a, const Variant& b) {
  const int ra = VariantRank(a), rb = VariantRank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 2) return CompareTextNoCase(a.StringView(), b.StringView());
  if (ra == 1) {
    const double x = a.VarType() == vbDate ? CDate(a).Linear() : CDbl(a);
    const double y = b.VarType() == vbDate ? CDate(b).Linear() : CDbl(b);
    const uint64_t kx = OrderedKey(x), ky = OrderedKey(y);
    return kx < ky ? -1 : kx > ky ? 1 : 0;
  }
  return 0;
}

int CompareBytes(const Variant& a, const Variant& b) {
  const std::vector<uint8_t>& x = a.ByteArray();
  const std::vector<uint8_t>& y = b.ByteArray();
  const size_t n = std::min(x.size(), y.size());
  const int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
  if (c) return c < 0 ? -1 : 1;
  return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

template <class Entry, class Less>
void SortEntries(std::vector<Entry>& entries, bool descending, Less less) {
  if (descending) {
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      const int c = less(b, a);  // reversed key order
      return c < 0 || (c == 0 && a.pos < b.pos);
    });
  } else {
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      const int c = less(a, b);
      return c < 0 || (c == 0 && a.pos < b.pos);
    });
  }
}

template <class Entry>
void Reorder(std::vector<uint32_t>& rows, const std::vector<uint32_t>& nullPositions, const std::vector<Entry>& entries,
             bool descending) {
  std::vector<uint32_t> out;
  out.reserve(rows.size());
  auto nulls = [&] {
    for (uint32_t p : nullPositions) out.push_back(rows[p]);
  };
  if (!descending) nulls();
  for (const Entry& e : entries) out.push_back(rows[e.pos]);
  if (descending) nulls();
  rows.swap(out);
}

void SortByField(const Table& table, std::vector<uint32_t>& rows, int32_t field, bool descending) {
  const Column& column = table.columns[static_cast<size_t>(field)];
  const FieldInfo& info = table.fields[static_cast<size_t>(field)];
  const auto n = static_cast<uint32_t>(rows.size());
  std::vector<uint32_t> nulls;

  if (column.Kind() != CellKind::Value) {
    std::vector<NumberEntry> entries;
    entries.reserve(n);
    for (uint32_t p = 0; p < n; ++p) {
      const uint32_t r = rows[p];
      if (column.IsNull(r)) {
        nulls.push_back(p);
        continue;
      }
      const Slot s = column.SlotAt(r);
      uint64_t key = 0;
      switch (column.Kind()) {
        case CellKind::Real: key = OrderedKey(s.d); break;
        case CellKind::Date: key = OrderedKey(Date(s.d).Linear()); break;
        default: key = OrderedKey(s.i); break;
      }
      entries.push_back(NumberEntry{key, p});
    }
    SortEntries(entries, descending, [](const NumberEntry& a, const NumberEntry& b) {
      return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
    });
    Reorder(rows, nulls, entries, descending);
    return;
  }

  if (info.IsText() || info.type == adGUID) {
    std::vector<TextEntry> entries;
    entries.reserve(n);
    for (uint32_t p = 0; p < n; ++p) {
      const Variant& v = column.ValueAt(rows[p]);
      if (!v.IsString()) {
        nulls.push_back(p);
        continue;
      }
      entries.push_back(TextEntry{0, p, 0, v.StringView()});
    }
    const size_t skip = SharedAsciiPrefix(entries);
    for (TextEntry& e : entries) FillPrefix(e, skip);
    SortEntries(entries, descending, [skip](const TextEntry& a, const TextEntry& b) {
      if (a.exact & b.exact) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
        // The first skip + 8 folded bytes are equal and ASCII, so the rest decides.
        const size_t from = std::min({skip + 8, a.text.size(), b.text.size()});
        return CompareTextNoCase(a.text.substr(from), b.text.substr(from));
      }
      return CompareTextNoCase(a.text, b.text);
    });
    Reorder(rows, nulls, entries, descending);
    return;
  }

  std::vector<ValueEntry> entries;
  entries.reserve(n);
  for (uint32_t p = 0; p < n; ++p) {
    const Variant& v = column.ValueAt(rows[p]);
    if (v.IsNull() || v.IsEmpty()) {
      nulls.push_back(p);
      continue;
    }
    entries.push_back(ValueEntry{p, &v});
  }
  if (info.IsBinary()) {
    SortEntries(entries, descending,
                [](const ValueEntry& a, const ValueEntry& b) { return CompareBytes(*a.value, *b.value); });
  } else {
    SortEntries(entries, descending,
                [](const ValueEntry& a, const ValueEntry& b) { return CompareVariants(*a.value, *b.value); });
  }
  Reorder(rows, nulls, entries, descending);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool EndsWithWord(std::string_view s, std::string_view word) {
  if (s.size() <= word.size()) return false;
  const std::string_view tail = s.substr(s.size() - word.size());
  const char before = s[s.size() - word.size() - 1];
  return (before == ' ' || before == '\t' || before == ']') && CompareTextNoCase(tail, word) == 0;
}

}  // namespace

SortKeys ParseSortText(std::string_view text, const Table& table) {
  SortKeys keys;
  if (Trim(text).empty()) return keys;
  size_t start = 0;
  for (;;) {
    // Commas inside brackets belong to the name.
    size_t end = start;
    bool bracket = false;
    while (end < text.size() && (bracket || text[end] != ',')) {
      if (text[end] == '[') bracket = true;
      if (text[end] == ']') bracket = false;
      ++end;
    }
    std::string_view item = Trim(text.substr(start, end - start));
    bool descending = false;
    if (EndsWithWord(item, "DESC")) {
      descending = true;
      item = Trim(item.substr(0, item.size() - 4));
    } else if (EndsWithWord(item, "ASC")) {
      item = Trim(item.substr(0, item.size() - 3));
    }
    if (item.size() >= 2 && item.front() == '[' && item.back() == ']') {
      item = item.substr(1, item.size() - 2);
    } else if (item.find_first_of("[]") != std::string_view::npos) {
      ThrowAdoError(adErrInvalidArgument, "Sort", "Sort: malformed field name '" + std::string(item) + "'");
    }
    if (item.empty()) ThrowAdoError(adErrInvalidArgument, "Sort", "Sort: missing field name");
    const int32_t field = table.FieldIndex(item);
    if (field < 0) ThrowAdoError(adErrItemNotFound, "Sort", "Sort: no field '" + std::string(item) + "'");
    keys.emplace_back(field, descending);
    if (end >= text.size()) break;
    start = end + 1;
  }
  return keys;
}

void SortRows(const Table& table, std::vector<uint32_t>& rows, const SortKeys& keys) {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) SortByField(table, rows, it->first, it->second);
}

}  // namespace corvana::recordset_detail
