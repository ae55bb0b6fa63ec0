// corvana-gallery: shows what the library can draw. Grows with every control.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("corvana-gallery");
  return 0;
}
