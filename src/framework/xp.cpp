/*
 * Implements XPGlobal's colour, drawing, fade and picture members as thin adapters onto the render
 * and platform layers. Most drawing members pass their colours through ResolveColor and turn
 * Boolean flags into the render layer's enums, then forward the remaining arguments unchanged.
 * Members that paint a whole form or picture box go through PaintPersistentImage, which draws on
 * the window's backing store with its background colour and then lets the application process
 * events. Fade, transparency, JPEG and pause members go through CurrentMyFunctions(), so they act
 * on whatever component the thread has installed at the moment of the call.
 */
#include <corvana/framework/xp.h>

#include <algorithm>

#include <corvana/platform/application.h>
#include <corvana/platform/window.h>
#include <corvana/render/my_functions.h>
#include <corvana/render/primitives.h>
#include <corvana/render/surface.h>
#include <corvana/render/text.h>
#include <corvana/render/trans_blt.h>

namespace corvana {

thread_local XPGlobal XP;

// Both overloads forward to DefaultScheme, so the value lives in the render layer's per-thread
// state rather than in this object.
XPTheme XPGlobal::DefaultXPTheme() const { return DefaultScheme(); }
void XPGlobal::DefaultXPTheme(XPTheme scheme) { DefaultScheme(scheme); }
XPTheme XPGlobal::CurrentXPTheme() const { return corvana::CurrentXPTheme(); }
// The render layer's channel value is narrowed to int16_t with a plain cast and no range check,
// matching the host's Integer result.
int16_t XPGlobal::GetRvalue(int32_t lngColor) const { return static_cast<int16_t>(corvana::GetRvalue(lngColor)); }
int16_t XPGlobal::GetGvalue(int32_t lngColor) const { return static_cast<int16_t>(corvana::GetGvalue(lngColor)); }
int16_t XPGlobal::GetBvalue(int32_t lngColor) const { return static_cast<int16_t>(corvana::GetBvalue(lngColor)); }

void XPGlobal::MyTransBlt(Surface& DestDC, int DestX, int DestY, int DestW, int DestH, const Picture& SrcPic,
                          OLE_COLOR TransColor, int32_t BrushColor, bool MonoMask, bool isGreyscale, bool XPBlend,
                          bool UseMask, OLE_COLOR MaskColor) const {
  // The positional arguments are packed into TransBltOptions as given; TransColor and MaskColor do
  // not go through ResolveColor, unlike the colours of the other drawing members.
  TransBltOptions options;
  options.TransColor = TransColor;
  options.BrushColor = BrushColor;
  options.MonoMask = MonoMask;
  options.isGreyscale = isGreyscale;
  options.XPBlend = XPBlend;
  options.UseMask = UseMask;
  options.MaskColor = MaskColor;
  corvana::MyTransBlt(DestDC, DestX, DestY, DestW, DestH, SrcPic, options);
}

void XPGlobal::DrawMyCaption(Surface& m_hDC, const std::string& sCaption, int X, int Y, int x1, int y1,
                             OLE_COLOR iColor, uint32_t TextAlignment) const {
  // The colour is resolved here, so callers may pass a system colour while the render function
  // receives the translated value.
  corvana::DrawMyCaption(m_hDC, sCaption, X, Y, x1, y1, ResolveColor(iColor), TextAlignment);
}

void XPGlobal::DrawMySquare(Surface& m_hDC, int X, int Y, int x1, int y1, OLE_COLOR iColor, int lWidth,
                            bool bFill) const {
  // bFill selects RectMode::Fill; false draws RectMode::Frame with lWidth as the line width.
  corvana::DrawMySquare(m_hDC, X, Y, x1, y1, ResolveColor(iColor), lWidth, bFill ? RectMode::Fill : RectMode::Frame);
}

void XPGlobal::DrawMyLine(Surface& m_hDC, int X, int Y, int x1, int y1, OLE_COLOR iColor, int IWidth) const {
  corvana::DrawMyLine(m_hDC, X, Y, x1, y1, ResolveColor(iColor), IWidth);
}

void XPGlobal::SetPixelXP(Surface& mHdc, int X, int Y, OLE_COLOR lColor) const {
  corvana::SetPixel(mHdc, X, Y, ResolveColor(lColor));
}

void XPGlobal::DrawSeparatorLine(Surface& hDC, int X, int Y, int x1, int y1) const {
  corvana::DrawSeparatorLine(hDC, X, Y, x1, y1);
}

namespace {

// Drawing on a form or picture box: its persistent image (the backing store), cleared to the
// window's background, then shown.
template <typename Paint>
void PaintPersistentImage(Window& window, Paint&& paint) {
  // A window that is no longer alive is skipped without error, so callers need not check before
  // painting.
  if (!window.IsAlive()) return;
  Surface surface(window.BackingStore());
  // The window's background pixel value is converted to OLE_COLOR because the paint callbacks take
  // their background in that form.
  paint(surface, ColorFromPixel(window.Background()));
  // DoEvents runs after painting, so pending events are processed before the caller continues.
  window.App().DoEvents();
}

}  // namespace

void XPGlobal::DrawBorderStyleX(Window& pObject, int16_t Index) const {
  PaintPersistentImage(pObject, [&](Surface& s, OLE_COLOR back) { corvana::DrawBorderStyleX(s, Index, back); });
}

void XPGlobal::DrawGradients(Surface& hDC, int X, int Y, int x1, int y1, OLE_COLOR Color1, OLE_COLOR Color2,
                             bool IsVertical) const {
  // Each gradient end is resolved on its own; IsVertical picks the GradientDirection value.
  corvana::DrawGradients(hDC, X, Y, x1, y1, ResolveColor(Color1), ResolveColor(Color2),
                         IsVertical ? GradientDirection::Vertical : GradientDirection::Horizontal);
}

void XPGlobal::DrawMyGradient(Surface& hDC, int X, int Y, int x1, int y1, int ColorScheme, bool IsVertical,
                              bool bWhiteFirst) const {
  // ColorScheme is passed as a plain scheme number, not a colour, so it is not resolved;
  // bWhiteFirst chooses GradientOrder::WhiteFirst, otherwise BaseFirst.
  corvana::DrawMyGradient(hDC, X, Y, x1, y1, ColorScheme,
                          IsVertical ? GradientDirection::Vertical : GradientDirection::Horizontal,
                          bWhiteFirst ? GradientOrder::WhiteFirst : GradientOrder::BaseFirst);
}

void XPGlobal::DrawGradient4Pic(Window& Pic, int ColorScheme) const {
  PaintPersistentImage(Pic, [&](Surface& s, OLE_COLOR back) { corvana::DrawGradient4Pic(s, back, ColorScheme); });
}

void XPGlobal::GradientForm(Window& pForm, int ColorScheme) const {
  PaintPersistentImage(pForm, [&](Surface& s, OLE_COLOR back) { corvana::GradientForm(s, back, ColorScheme); });
}

void XPGlobal::PaintPicture(Surface& hdcDest, const Picture& Picsource, int xDest, int yDest, int Width, int Height,
                            int xSrc, int ySrc, OLE_COLOR clrMask) const {
  // clrMask is forwarded without ResolveColor, unlike the line and shape colours.
  corvana::PaintPicture(hdcDest, Picsource, xDest, yDest, Width, Height, xSrc, ySrc, clrMask);
}

void XPGlobal::PaintPictureX(Surface& hdcDest, const Picture& Picsource, int xDest, int yDest, int Width, int Height,
                             int xSrc, int ySrc, OLE_COLOR clrMask) const {
  corvana::PaintPictureX(hdcDest, Picsource, xDest, yDest, Width, Height, xSrc, ySrc, clrMask);
}

namespace {

// A null window means the current application's active window; with no current application or no
// active window the result is null, and the fade members then do nothing.
Window* WindowOrActive(Window* window) {
  if (window) return window;
  Application* app = Application::Current();
  return app ? app->ActiveWindow() : nullptr;
}

}  // namespace

void XPGlobal::FadeIn(Window* mhWnd, int interval) const {
  if (Window* w = WindowOrActive(mhWnd)) CurrentMyFunctions().Fade(*w, FadeDirection::In, interval);
}

void XPGlobal::FadeOut(Window* mhWnd, int interval) const {
  if (Window* w = WindowOrActive(mhWnd)) CurrentMyFunctions().Fade(*w, FadeDirection::Out, interval);
}

void XPGlobal::StartFadeIn(Window* mhWnd) const {
  if (Window* w = WindowOrActive(mhWnd)) {
    // The window is made layered and its alpha set to 0, leaving it invisible until a later fade
    // or alpha change; unlike FadeIn it does not step the opacity itself.
    CurrentMyFunctions().MakeLayered(*w);
    CurrentMyFunctions().SetLayeredAlpha(*w, 0);
  }
}

// Takes a reference, so unlike the fade members there is no fallback to the active window.
void XPGlobal::MakeTransparant(Window& hwnd, int IntPercentage) const {
  CurrentMyFunctions().MakeTransparent(hwnd, IntPercentage);
}

bool XPGlobal::BMP2JPG(const Picture& Pic, const std::string& DestFile, OLE_COLOR MaskColor, bool Transparancy) const {
  // The Boolean is mapped to 1 or 0 because the component takes the flag as an integer; the return
  // value is the component's own result.
  return CurrentMyFunctions().SaveJpeg(Pic, DestFile, MaskColor, Transparancy ? 1 : 0);
}

void XPGlobal::WaitTimes(int units) const { CurrentMyFunctions().Pause(units); }

MyFunctions& XPGlobal::MyFunctions() const { return CurrentMyFunctions(); }

}  // namespace corvana
