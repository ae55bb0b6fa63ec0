// Sorting by one key at a time, last key first: each pass is stable, so the passes compose into a
// multi-key sort. A pass extracts the key of every row into a compact array of (key, position)
// entries and sorts those, so the work runs over contiguous memory instead of chasing row numbers
// into the columns.
//
// Numbers, Booleans, currency and dates become unsigned 64-bit keys whose order is the values'
// order (descending sorts use the complement), sorted by a stable radix sort that skips the bytes
// every key shares. Text gets an 8-byte key: its case-folded bytes after the part that every value
// shares. When that window is plain ASCII for every value the keys are radix sorted too, and only
// runs of equal keys are put in order by comparing the rest of the text; otherwise a comparison
// sort over the whole text runs, with positions breaking ties so that it is stable.
#include <corvana/data/recordset/recordset_sort.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <corvana/framework/date.h>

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

// Stable LSD radix sort on the key, one byte per pass; bytes that are the same in every key take
// no pass.
void RadixSort(std::vector<NumberEntry>& entries) {
  if (entries.size() < 256) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NumberEntry& a, const NumberEntry& b) { return a.key < b.key; });
    return;
  }
  std::vector<std::array<uint32_t, 256>> counts(8);
  for (auto& c : counts) c.fill(0);
  uint64_t any = 0, all = ~uint64_t{0};
  for (const NumberEntry& e : entries) {
    any |= e.key;
    all &= e.key;
    for (int d = 0; d < 8; ++d) ++counts[d][(e.key >> (8 * d)) & 0xFF];
  }
  const uint64_t varying = any ^ all;
  std::vector<NumberEntry> buffer(entries.size());
  for (int d = 0; d < 8; ++d) {
    if (((varying >> (8 * d)) & 0xFF) == 0) continue;
    uint32_t offset = 0;
    for (uint32_t& c : counts[d]) {
      const uint32_t n = c;
      c = offset;
      offset += n;
    }
    const int shift = 8 * d;
    for (const NumberEntry& e : entries) buffer[counts[d][(e.key >> shift) & 0xFF]++] = e;
    entries.swap(buffer);
  }
}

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
    if (e.text.size() >= shared && std::memcmp(e.text.data(), first.data(), shared) == 0) continue;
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

void SortText(const Column& column, std::vector<uint32_t>& rows, bool descending) {
  const auto n = static_cast<uint32_t>(rows.size());
  std::vector<uint32_t> nulls;
  std::vector<TextEntry> texts;
  texts.reserve(n);
  for (uint32_t p = 0; p < n; ++p) {
    if (column.IsNull(rows[p])) {
      nulls.push_back(p);
      continue;
    }
    texts.push_back(TextEntry{0, p, 0, column.TextAt(rows[p])});
  }
  const size_t skip = SharedAsciiPrefix(texts);
  bool allExact = true;
  for (TextEntry& e : texts) {
    FillPrefix(e, skip);
    allExact = allExact && e.exact;
  }
  const size_t window = skip + 8;
  // The order of two texts whose first `window` folded bytes are equal and ASCII.
  auto tail = [window](std::string_view a, std::string_view b) {
    const size_t from = std::min({window, a.size(), b.size()});
    return CompareTextNoCase(a.substr(from), b.substr(from));
  };

  if (!allExact) {
    SortEntries(texts, descending, [&](const TextEntry& a, const TextEntry& b) {
      if (a.exact & b.exact) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
        return tail(a.text, b.text);
      }
      return CompareTextNoCase(a.text, b.text);
    });
    Reorder(rows, nulls, texts, descending);
    return;
  }

  std::vector<NumberEntry> keys;
  keys.reserve(texts.size());
  for (const TextEntry& e : texts) keys.push_back(NumberEntry{descending ? ~e.prefix : e.prefix, e.pos});
  texts = {};
  RadixSort(keys);
  auto text = [&](uint32_t pos) { return column.TextAt(rows[pos]); };
  auto before = [&](const NumberEntry& x, const NumberEntry& y) {
    const int c = tail(text(x.pos), text(y.pos));
    return descending ? c > 0 : c < 0;
  };
  for (size_t a = 0; a < keys.size();) {
    size_t b = a + 1;
    while (b < keys.size() && keys[b].key == keys[a].key) ++b;
    if (b - a > 1) {
      // Texts that all end inside the key window with the same length are equal: nothing to order.
      const size_t length = text(keys[a].pos).size();
      bool equal = length <= window;
      for (size_t k = a + 1; equal && k < b; ++k) equal = text(keys[k].pos).size() == length;
      if (!equal) {
        // Insertion sort keeps equal texts in order and needs no buffer for the usual short runs.
        for (size_t k = a + 1; k < b; ++k) {
          const NumberEntry moving = keys[k];
          size_t j = k;
          while (j > a && before(moving, keys[j - 1])) {
            keys[j] = keys[j - 1];
            --j;
          }
          keys[j] = moving;
          if (k - a > 64) {  // a long run: finish with a merge sort instead
            std::stable_sort(keys.begin() + static_cast<std::ptrdiff_t>(a),
                             keys.begin() + static_cast<std::ptrdiff_t>(b), before);
            break;
          }
        }
      }
    }
    a = b;
  }
  Reorder(rows, nulls, keys, descending);
}

void SortByField(const Table& table, std::vector<uint32_t>& rows, int32_t field, bool descending) {
  const Column& column = table.columns[static_cast<size_t>(field)];
  const FieldInfo& info = table.fields[static_cast<size_t>(field)];
  const auto n = static_cast<uint32_t>(rows.size());
  std::vector<uint32_t> nulls;

  if (IsSlotKind(column.Kind())) {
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
      entries.push_back(NumberEntry{descending ? ~key : key, p});
    }
    RadixSort(entries);
    Reorder(rows, nulls, entries, descending);
    return;
  }

  if (column.Kind() == CellKind::Text) {
    SortText(column, rows, descending);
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
