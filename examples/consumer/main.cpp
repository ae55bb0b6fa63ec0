// A program built against the installed library through the umbrella header: paints into an
// off-screen surface and checks it.
#include <corvana/corvana.h>

#include <cstdio>

int main() {
  corvana::PixelBuffer buffer(8, 8);
  corvana::Surface surface(buffer);
  surface.FillRect(corvana::Rect{2, 2, 6, 6}, corvana::RGB(129, 169, 226));
  if (surface.GetPixel(3, 3) != corvana::RGB(129, 169, 226)) {
    std::puts("unexpected pixel");
    return 1;
  }
  std::puts("consumer ok");
  return 0;
}
