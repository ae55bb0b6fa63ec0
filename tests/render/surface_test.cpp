/*
 * Checks how Surface writes into and reads from a PixelBuffer it wraps: fills clipped by both the
 * clip rectangle and the buffer edges, pixel writes and reads outside the buffer, blits cut at the
 * destination edge, and blending by source alpha. Each test builds a small buffer, wraps it in a
 * Surface, draws, and reads the result back through the buffer or GetPixel.
 */
#include <corvana/render/surface.h>

#include <gtest/gtest.h>

using namespace corvana;

TEST(Surface, FillIsClippedToClipRectAndBuffer) {
  PixelBuffer buf(10, 10, PixelFromColor(0));
  Surface s(buf);
  // Right and bottom are exclusive: the clip {2, 2, 8, 8} covers columns and rows 2 to 7, so (7,
  // 7) turns red and (8, 8) does not.
  s.SetClip(Rect{2, 2, 8, 8});
  s.FillRect(Rect{-5, -5, 50, 50}, RGB(255, 0, 0));
  EXPECT_EQ(ColorFromPixel(buf.At(1, 1)), 0u);
  EXPECT_EQ(ColorFromPixel(buf.At(2, 2)), RGB(255, 0, 0));
  EXPECT_EQ(ColorFromPixel(buf.At(7, 7)), RGB(255, 0, 0));
  EXPECT_EQ(ColorFromPixel(buf.At(8, 8)), 0u);
}

TEST(Surface, PixelsOutsideTheBufferAreIgnoredAndReadAsInvalid) {
  PixelBuffer buf(4, 4);
  Surface s(buf);
  s.SetPixel(-1, 0, RGB(1, 2, 3));
  s.SetPixel(4, 4, RGB(1, 2, 3));
  // Writes outside the 4-by-4 buffer are dropped, and a read outside it returns 0xFFFFFFFF.
  EXPECT_EQ(s.GetPixel(-1, 0), 0xFFFFFFFFu);
  s.SetPixel(3, 3, RGB(1, 2, 3));
  EXPECT_EQ(s.GetPixel(3, 3), RGB(1, 2, 3));
}

TEST(Surface, BlitCopiesOnlyTheVisiblePartOfTheSource) {
  PixelBuffer src(4, 4, PixelFromColor(RGB(0, 0, 255)));
  PixelBuffer dst(6, 6, PixelFromColor(0));
  Surface s(dst);
  // The 4-by-4 source placed at (4, 4) on a 6-by-6 target lands only its 2-by-2 top-left corner;
  // the rest falls outside and is skipped.
  s.Blit(4, 4, src, Rect{0, 0, 4, 4});
  EXPECT_EQ(s.GetPixel(3, 3), 0u);
  EXPECT_EQ(s.GetPixel(4, 4), RGB(0, 0, 255));
  EXPECT_EQ(s.GetPixel(5, 5), RGB(0, 0, 255));
}

TEST(Surface, AlphaBlitBlendsByPixelAlpha) {
  PixelBuffer src(1, 1, PixelFromRgb(0, 0, 0, 128));
  PixelBuffer dst(1, 1, PixelFromColor(RGB(255, 255, 255)));
  Surface s(dst);
  s.AlphaBlit(0, 0, src, Rect{0, 0, 1, 1});
  // Black at alpha 128 over white keeps 127/255 of the white: 255 * 127 / 255 = 127 in each
  // channel.
  EXPECT_EQ(s.GetPixel(0, 0), RGB(127, 127, 127));
}
