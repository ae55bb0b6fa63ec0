// JPEG reading and writing through libjpeg(-turbo).
//
// libjpeg reports fatal errors by calling error_exit, which must not return. It jumps back with
// longjmp to the setjmp of the one step that was running. Each step is a small function whose own
// locals are all trivial and whose libjpeg state lives in a caller-owned object, so the jump skips no
// destructor; the caller turns the failure into an exception after the step has returned.
//
// Reading: a premature end of data is only a warning to libjpeg (it pads the image with grey); here it
// is a truncated file and raises 481 like any other corruption.
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include <corvana/platform/error.h>
#include <corvana/render/picture.h>
#include <corvana/render/picture_codec.h>

namespace corvana {

namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

void InitError(JpegError& err) {
  jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.emit_message = OnJpegMessage;
  err.message[0] = '\0';
  err.truncated = false;
}

struct JpegReader {
  jpeg_decompress_struct cinfo;
  JpegError err;
  bool created = false;
  JpegReader() { std::memset(&cinfo, 0, sizeof cinfo); }
  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

bool ReadHeader(JpegReader* r, const uint8_t* data, size_t size) {
  InitError(r->err);
  r->cinfo.err = &r->err.mgr;
  if (setjmp(r->err.jump)) return false;
  jpeg_create_decompress(&r->cinfo);
  r->created = true;
  jpeg_mem_src(&r->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&r->cinfo, TRUE);
  return true;
}

// Decodes into 0xAARRGGBB rows; CMYK pixels (4 bytes each) go through `cmyk_rows` first.
bool ReadPixels(JpegReader* r, uint32_t* pixels, int width, uint8_t* cmyk_row) {
  if (setjmp(r->err.jump)) return false;
  jpeg_start_decompress(&r->cinfo);
  while (r->cinfo.output_scanline < r->cinfo.output_height) {
    uint32_t* row = pixels + static_cast<size_t>(r->cinfo.output_scanline) * width;
    JSAMPROW target = cmyk_row ? cmyk_row : reinterpret_cast<JSAMPROW>(row);
    jpeg_read_scanlines(&r->cinfo, &target, 1);
    if (cmyk_row) {
      // Adobe writes CMYK inverted (0 = full ink); others store it plainly.
      const bool inverted = r->cinfo.saw_Adobe_marker;
      for (int x = 0; x < width; ++x) {
        unsigned c = cmyk_row[x * 4], m = cmyk_row[x * 4 + 1], y = cmyk_row[x * 4 + 2], k = cmyk_row[x * 4 + 3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        row[x] = PixelFromRgb(uint8_t(c * k / 255), uint8_t(m * k / 255), uint8_t(y * k / 255));
      }
    }
  }
  jpeg_finish_decompress(&r->cinfo);
  return true;
}

struct JpegWriter {
  jpeg_compress_struct cinfo;
  JpegError err;
  jpeg_destination_mgr dest;
  std::vector<uint8_t>* out = nullptr;
  uint8_t chunk[16384];
  bool created = false;
  JpegWriter() {
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&dest, 0, sizeof dest);
  }
  ~JpegWriter() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

JpegWriter* WriterOf(j_compress_ptr cinfo) { return reinterpret_cast<JpegWriter*>(cinfo->client_data); }

void InitDestination(j_compress_ptr cinfo) {
  JpegWriter* w = WriterOf(cinfo);
  w->dest.next_output_byte = w->chunk;
  w->dest.free_in_buffer = sizeof w->chunk;
}

// Appending may fail for want of memory; the failure is reported to libjpeg after the catch block
// has ended, since a longjmp out of a handler would leave the exception object behind.
bool Append(JpegWriter* w, size_t count) {
  try {
    w->out->insert(w->out->end(), w->chunk, w->chunk + count);
    return true;
  } catch (...) {
    return false;
  }
}

boolean EmptyOutput(j_compress_ptr cinfo) {
  JpegWriter* w = WriterOf(cinfo);
  if (!Append(w, sizeof w->chunk)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  w->dest.next_output_byte = w->chunk;
  w->dest.free_in_buffer = sizeof w->chunk;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  JpegWriter* w = WriterOf(cinfo);
  if (!Append(w, sizeof w->chunk - w->dest.free_in_buffer)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

bool Compress(JpegWriter* w, const uint32_t* pixels, int width, int height, int quality) {
  InitError(w->err);
  w->cinfo.err = &w->err.mgr;
  if (setjmp(w->err.jump)) return false;
  jpeg_create_compress(&w->cinfo);
  w->created = true;
  w->cinfo.client_data = w;
  w->dest.init_destination = InitDestination;
  w->dest.empty_output_buffer = EmptyOutput;
  w->dest.term_destination = TermDestination;
  w->cinfo.dest = &w->dest;
  w->cinfo.image_width = static_cast<JDIMENSION>(width);
  w->cinfo.image_height = static_cast<JDIMENSION>(height);
  w->cinfo.input_components = 4;
  w->cinfo.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_set_defaults(&w->cinfo);
  jpeg_set_quality(&w->cinfo, quality, TRUE);
  jpeg_start_compress(&w->cinfo, TRUE);
  while (w->cinfo.next_scanline < w->cinfo.image_height) {
    auto row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(pixels) +
                                          static_cast<size_t>(w->cinfo.next_scanline) * width);
    jpeg_write_scanlines(&w->cinfo, &row, 1);
  }
  jpeg_finish_compress(&w->cinfo);
  return true;
}

}  // namespace

namespace picture_detail {

PixelBuffer DecodeJpeg(const uint8_t* data, size_t size) {
  JpegReader r;
  if (!ReadHeader(&r, data, size)) ThrowInvalidPicture(std::string("JPEG header rejected (") + r.err.message + ")");
  if (r.cinfo.image_width == 0 || r.cinfo.image_height == 0) ThrowInvalidPicture("zero size");
  if (r.cinfo.image_width > unsigned(kMaxPictureSide) || r.cinfo.image_height > unsigned(kMaxPictureSide))
    ThrowInvalidPicture("image too large");
  const bool cmyk = r.cinfo.jpeg_color_space == JCS_CMYK || r.cinfo.jpeg_color_space == JCS_YCCK;
  r.cinfo.out_color_space = cmyk ? JCS_CMYK
                                 : (std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB);
  const int width = static_cast<int>(r.cinfo.image_width);
  PixelBuffer pixels(width, static_cast<int>(r.cinfo.image_height));
  std::vector<uint8_t> cmyk_row(cmyk ? static_cast<size_t>(width) * 4 : 0);
  if (!ReadPixels(&r, pixels.pixels.data(), width, cmyk ? cmyk_row.data() : nullptr))
    ThrowInvalidPicture(std::string("JPEG data rejected (") + r.err.message + ")");
  if (r.err.truncated) ThrowInvalidPicture("JPEG data truncated");
  return pixels;
}

}  // namespace picture_detail

std::vector<uint8_t> EncodeJpeg(const Picture& picture, const JpegOptions& options) {
  if (options.quality < 1 || options.quality > 100) throw Error(kErrBadPropertyValue, "Invalid property value", "EncodeJpeg");
  if (picture.IsEmpty()) picture_detail::ThrowInvalidPicture("empty picture");
  const PixelBuffer& src = picture.Pixels();
  const uint32_t back = PixelFromColor(options.background);
  const uint32_t mask = options.mask_color ? PixelFromColor(*options.mask_color) & 0xFFFFFFu : 0;
  std::vector<uint32_t> flat(src.pixels.size());
  for (size_t i = 0; i < flat.size(); ++i) {
    const uint32_t px = src.pixels[i];
    const unsigned a = PixelAlpha(px);
    if (a == 0 || (options.mask_color && (px & 0xFFFFFFu) == mask)) {
      flat[i] = back;
    } else if (a == 255) {
      flat[i] = px;
    } else {
      auto mix = [a](unsigned s, unsigned d) { return uint8_t((s * a + d * (255 - a) + 127) / 255); };
      flat[i] = PixelFromRgb(mix(PixelRed(px), PixelRed(back)), mix(PixelGreen(px), PixelGreen(back)),
                             mix(PixelBlue(px), PixelBlue(back)));
    }
  }
  std::vector<uint8_t> out;
  JpegWriter w;
  w.out = &out;
  if (!Compress(&w, flat.data(), src.width, src.height, options.quality))
    throw Error(kErrOutOfMemory, std::string("JPEG encoding failed (") + w.err.message + ")", "EncodeJpeg");
  return out;
}

void SaveJpeg(const Picture& picture, const std::string& path, const JpegOptions& options) {
  const std::vector<uint8_t> bytes = EncodeJpeg(picture, options);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw Error(kErrPathAccess, "Path/File access error: " + path, "SaveJpeg");
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw Error(kErrPathAccess, "Path/File access error: " + path, "SaveJpeg");
}

}  // namespace corvana
