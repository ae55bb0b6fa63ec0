// FontDesc: the host's font object as a value (what a property bag persists and a control's Font
// property holds). The render layer turns it into a rasterising Font; this struct stays plain so that
// property bags and form files can copy and compare it.
#pragma once

#include <cstdint>
#include <string>

namespace corvana {

struct FontDesc {
  std::string name = "Tahoma";
  double size = 8.25;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  int16_t charset = 0;

  friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

}  // namespace corvana
