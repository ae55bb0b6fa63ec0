/*
 * Encodes a PixelBuffer as an 8-bit RGBA PNG held in memory, and can write that PNG to a file.
 * EncodePng first unpacks each 0xAARRGGBB pixel into R, G, B, A bytes. It then drives libpng with
 * a write callback that appends to a vector. libpng errors longjmp back to a setjmp, which turns
 * them into an Error carrying the recorded message. SavePng encodes before opening the file, so a
 * failed encode leaves nothing on disk.
 */
#include <corvana/platform/png_writer.h>

#include <png.h>

#include <cstdio>
#include <memory>

#include <corvana/platform/error.h>

namespace corvana {

namespace {

// Frees both libpng structures whether EncodePng returns or throws.
struct PngWriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriteState() { png_destroy_write_struct(&png, &info); }
};

// Stores libpng's message in the std::string passed as the error pointer at creation, then jumps
// to EncodePng's setjmp; this handler must not return to libpng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

// Warnings are dropped, so they never abort encoding.
void OnPngWarning(png_structp, png_const_charp) {}

// Receives each chunk of encoded bytes and appends it to the vector registered with
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

std::vector<uint8_t> EncodePng(const PixelBuffer& buffer) {
  if (buffer.Empty()) throw Error(kErrPathAccess, "Cannot encode an empty image as PNG", "EncodePng");
  std::vector<uint8_t> out;
  std::string error;
  // Rows are converted before libpng runs so no C++ object lives across its longjmp.
  std::vector<uint8_t> rgba(static_cast<size_t>(buffer.width) * buffer.height * 4);
  // Turns each pixel into bytes in RGBA order; 0x80FF0000 becomes FF 00 00 80.
  for (int y = 0; y < buffer.height; ++y) {
    const uint32_t* src = buffer.Row(y);
    uint8_t* dst = rgba.data() + static_cast<size_t>(y) * buffer.width * 4;
    for (int x = 0; x < buffer.width; ++x) {
      uint32_t p = src[x];
      *dst++ = PixelRed(p);
      *dst++ = PixelGreen(p);
      *dst++ = PixelBlue(p);
      *dst++ = PixelAlpha(p);
    }
  }
  // Each row pointer is width * 4 bytes past the previous one; a width of 10 gives steps of 40.
  std::vector<png_bytep> rows(buffer.height);
  for (int y = 0; y < buffer.height; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * buffer.width * 4;

  PngWriteState state;
  state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (state.png == nullptr) throw Error(kErrPathAccess, "PNG encoder unavailable", "EncodePng");
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr) throw Error(kErrPathAccess, "PNG encoder unavailable", "EncodePng");
  // setjmp returns nonzero only after OnPngError jumps here; the throw then lets state's
  // destructor free the libpng structures.
  if (setjmp(png_jmpbuf(state.png))) throw Error(kErrPathAccess, "PNG encoding failed: " + error, "EncodePng");
  png_set_write_fn(state.png, &out, AppendBytes, NoFlush);
  png_set_IHDR(state.png, state.info, png_uint_32(buffer.width), png_uint_32(buffer.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(state.png, state.info);
  png_write_image(state.png, rows.data());
  png_write_end(state.png, nullptr);
  return out;
}

void SavePng(const PixelBuffer& buffer, const std::string& path) {
  std::vector<uint8_t> bytes = EncodePng(buffer);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) throw Error(kErrPathAccess, "Cannot create " + path, "SavePng");
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // release() hands the FILE to fclose exactly once; a failing fclose can mean buffered bytes were
  // lost, so it counts as a write failure.
  bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) throw Error(kErrPathAccess, "Cannot write " + path, "SavePng");
}

}  // namespace corvana
