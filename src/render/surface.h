// Surface: the device context every paint goes through.
//
// A Surface draws into a PixelBuffer it does not own (a window's backing store, a picture, an
// off-screen image) and carries the drawing state a paint routine sets and reads: a clip rectangle,
// the text colour, the background colour and mode, and the current font. Coordinates are pixels with
// (0, 0) at the buffer's top-left, shifted by the origin, so a parent may paint a child's area.
// Every write is clipped to both the buffer and the clip rectangle; nothing here can write outside
// the buffer, whatever coordinates a caller passes.
#pragma once

#include <cstdint>
#include <memory>

#include <corvana/platform/geometry.h>
#include <corvana/platform/pixel_buffer.h>
#include <corvana/render/color.h>

namespace corvana {

class Font;

enum class BackgroundMode { Transparent, Opaque };

class Surface {
 public:
  explicit Surface(PixelBuffer& target);

  PixelBuffer& Target() { return *target_; }
  const PixelBuffer& Target() const { return *target_; }
  int Width() const { return target_->width; }
  int Height() const { return target_->height; }

  // Clip in surface coordinates (before the origin shift). Always intersected with the buffer.
  void SetClip(const Rect& clip);
  void ResetClip();
  const Rect& Clip() const { return clip_; }

  void SetOrigin(Point origin) { origin_ = origin; }
  Point Origin() const { return origin_; }

  // Colours are plain RGB (0x00BBGGRR); callers translate system colours before setting them.
  void SetTextColor(OLE_COLOR rgb) { text_color_ = rgb; }
  OLE_COLOR TextColor() const { return text_color_; }
  void SetBackColor(OLE_COLOR rgb) { back_color_ = rgb; }
  OLE_COLOR BackColor() const { return back_color_; }
  void SetBackgroundMode(BackgroundMode m) { back_mode_ = m; }
  BackgroundMode GetBackgroundMode() const { return back_mode_; }

  void SetFont(std::shared_ptr<const Font> font) { font_ = std::move(font); }
  const std::shared_ptr<const Font>& CurrentFont() const { return font_; }

  // Pixel access in plain RGB. GetPixel outside the clip returns CLR_INVALID (0xFFFFFFFF).
  void SetPixel(int x, int y, OLE_COLOR rgb);
  OLE_COLOR GetPixel(int x, int y) const;
  // Raw pixel writes (0xAARRGGBB) and source-over blending, clipped like SetPixel.
  void PutPixel(int x, int y, uint32_t pixel);
  void BlendPixel(int x, int y, uint32_t argb);

  // Solid fill of [left, right) x [top, bottom).
  void FillRect(const Rect& r, OLE_COLOR rgb);

  // Copies a region of a buffer to (x, y); alpha is ignored (an opaque copy, like BitBlt).
  void Blit(int x, int y, const PixelBuffer& src, const Rect& src_rect);
  // Draws a buffer at (x, y) blending by its per-pixel alpha and a constant opacity 0-255.
  void AlphaBlit(int x, int y, const PixelBuffer& src, const Rect& src_rect, uint8_t opacity = 255);

  // The clip rectangle translated to buffer coordinates and intersected with the buffer.
  Rect EffectiveClip() const;

 private:
  PixelBuffer* target_;
  Rect clip_;
  Point origin_{};
  OLE_COLOR text_color_ = 0;
  OLE_COLOR back_color_ = 0xFFFFFF;
  BackgroundMode back_mode_ = BackgroundMode::Transparent;
  std::shared_ptr<const Font> font_;
};

}  // namespace corvana
