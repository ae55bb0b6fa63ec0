// The gallery on a real display. Until the desktop backend is in, a display run says so and writes
// the pages as files instead.
#include <cstdio>

namespace corvana::gallery {

int RunOnDisplay() {
  std::fputs("corvana-gallery: no desktop backend in this build; use --headless\n", stderr);
  return 1;
}

}  // namespace corvana::gallery
