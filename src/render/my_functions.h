// MyFunctions: the utility component the library hands a set of operations to.
//
// Colour translation, gradients, wide lines, byte decoding, sorting, number words, checksums, window
// opacity and more are not done by the controls themselves but asked of one object per thread, the
// utility component, which an application may replace (XP.MyFunctions exposes it). This header is
// that contract:
//
//   - MyFunctions declares every operation. Each default does nothing and returns an empty or zero
//     result; that default *is* the behaviour of a missing component, and callers must go on with
//     it. The class cannot be instantiated by itself; the null component is a MyFunctions with no
//     overrides.
//   - LibraryFunctions is the library's own component. It implements the rendering operations here;
//     the layers above subclass it (or wrap it) to add the window, text and network operations, and
//     install their subclass.
//   - CurrentMyFunctions() returns this thread's component: the one installed, the library's on
//     first use, or the null one after UninstallMyFunctions(). Operations must not reinstall the
//     component of their own thread while they run (the reference they were called through would
//     dangle).
//
// The window-message hook, the PNG image object and the hashing object are companion objects made
// by the component; a missing component makes inert ones, never null pointers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/render/color.h>
#include <corvana/render/masked_picture.h>
#include <corvana/render/picture.h>

namespace corvana {

class Surface;
class Window;

enum class GradientDirection {
  Horizontal,  // Color1 at the left edge, Color2 at the right
  Vertical,    // Color1 at the top, Color2 at the bottom
};

enum class MaskRenderMode { Display, Editing };
enum class AttachmentNameForm { ContentName, FileName };
enum class FadeDirection { In, Out };

// Intercepts a window's messages and reports each listed one to a handler. A hook is attached to one
// window at a time and detaches itself when destroyed.
class WindowMessageHook {
 public:
  using Handler = std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)>;
  virtual ~WindowMessageHook() = default;
  // Starts reporting the given message numbers of the window; false when the hook cannot attach.
  virtual bool Attach(Window& /*window*/, std::vector<uint32_t> /*messages*/, Handler /*handler*/) { return false; }
  virtual void Detach() {}
};

// A PNG kept as bytes and drawn with its alpha channel.
class PngImage {
 public:
  virtual ~PngImage() = default;
  // False when the bytes are not a readable PNG; the image is then empty.
  virtual bool Load(std::span<const uint8_t> /*pngBytes*/) { return false; }
  virtual int Width() const { return 0; }
  virtual int Height() const { return 0; }
  // Draws at (x, y) blending by the image's alpha at full opacity.
  virtual void Draw(Surface& /*surface*/, int /*x*/, int /*y*/) const {}
};

// MD5 text and string escaping for the database layers.
class HashingObject {
 public:
  virtual ~HashingObject() = default;
  virtual std::string MD5(std::string_view /*text*/) { return {}; }
  virtual std::string EscapeString(std::string_view /*text*/) { return {}; }
};

class MyFunctions {
 public:
  virtual ~MyFunctions() = default;
  MyFunctions(const MyFunctions&) = delete;
  MyFunctions& operator=(const MyFunctions&) = delete;

  // --- Colours -------------------------------------------------------------------------------
  // OLE colour to plain RGB (system colours looked up, plain values returned as they are).
  virtual OLE_COLOR TranslateColor(OLE_COLOR /*color*/) { return 0; }
  // The desktop's colour variant as an XPTheme value, -1 when unknown.
  virtual int CurrentTheme() { return 0; }
  virtual int GetRValue(OLE_COLOR /*color*/) { return 0; }
  virtual int GetGValue(OLE_COLOR /*color*/) { return 0; }
  virtual int GetBValue(OLE_COLOR /*color*/) { return 0; }
  // A lighter (strength > 0) or darker (strength < 0) form of the colour.
  virtual OLE_COLOR Shade(OLE_COLOR /*color*/, int /*strength*/) { return 0; }

  // --- Drawing -------------------------------------------------------------------------------
  // Fills (x, y)-(x1, y1), right and bottom exclusive, with a linear blend from color1 to color2.
  virtual void Gradient(Surface& /*surface*/, int /*x*/, int /*y*/, int /*x1*/, int /*y1*/, OLE_COLOR /*color1*/,
                        OLE_COLOR /*color2*/, GradientDirection /*direction*/) {}
  // Fills a form's whole client area (0, 0)-(width, height) with the scheme's background gradient.
  virtual void FormGradient(Surface& /*surface*/, int /*scheme*/, int /*width*/, int /*height*/) {}
  // A solid line with a pen of the given width (1 or less: the one-pixel line, end point excluded).
  virtual void Line(Surface& /*surface*/, int /*x*/, int /*y*/, int /*x1*/, int /*y1*/, OLE_COLOR /*color*/,
                    int /*width*/) {}
  // Draws the picture region (xSrc, ySrc, width, height) at (xDest, yDest), leaving pixels of the
  // colour clrMask (CLR_NONE: none) transparent. The X form is the second operation of the pair.
  virtual void PaintPicture(Surface& /*surface*/, const Picture& /*picture*/, int /*xDest*/, int /*yDest*/,
                            int /*width*/, int /*height*/, int /*xSrc*/, int /*ySrc*/, OLE_COLOR /*clrMask*/) {}
  virtual void PaintPictureX(Surface& /*surface*/, const Picture& /*picture*/, int /*xDest*/, int /*yDest*/,
                             int /*width*/, int /*height*/, int /*xSrc*/, int /*ySrc*/, OLE_COLOR /*clrMask*/) {}
  // A Code 39 barcode of the caption from (x, y) to endX, barHeight high, with its label placed by
  // labelPosition (0-6).
  virtual void DrawCode39(Surface& /*surface*/, std::string_view /*caption*/, int /*x*/, int /*y*/, int /*endX*/,
                          int /*barHeight*/, int /*labelPosition*/) {}
  // Writes the picture as a JPEG file, pixels of maskColor handled as `transparency` asks; true
  // when the file was written.
  virtual bool SaveJpeg(const Picture& /*picture*/, const std::string& /*path*/, OLE_COLOR /*maskColor*/,
                        int /*transparency*/) {
    return false;
  }

  // --- Text and locale -----------------------------------------------------------------------
  // Whether wide-character text output exists; without it captions are drawn as narrow text.
  virtual bool HasWideTextOutput() { return false; }
  // Bytes in the host's code page (UTF-8) to text.
  virtual std::string BytesToText(std::span<const uint8_t> /*bytes*/) { return {}; }
  // The text of a locale item (22 monetary decimal separator, 23 monetary thousand separator, ...).
  virtual std::string LocaleInfo(int /*item*/) { return {}; }
  // Bytes to hexadecimal text, and back (empty when the text is not hexadecimal).
  virtual std::string HexText(std::string_view /*bytes*/) { return {}; }
  virtual std::string BytesFromHex(std::string_view /*hex*/) { return {}; }
  virtual std::string AmountToWords(std::string_view /*amount*/) { return {}; }
  virtual std::string AmountToWordsIndonesian(std::string_view /*amount*/) { return {}; }
  virtual std::string Crc32Text(std::string_view /*text*/) { return {}; }

  // --- Mask engine of the text box -----------------------------------------------------------
  // The text with the mask's display form written into it from the 1-based start position.
  virtual std::string MaskRender(std::string_view /*text*/, std::string_view /*mask*/, int /*start*/,
                                 MaskRenderMode /*mode*/) {
    return {};
  }
  // 0-based caret position of the next editable mask position at or after the 1-based position.
  virtual int MaskNextPosition(std::string_view /*mask*/, int /*position*/) { return 0; }
  // The character to store at the 1-based position for the key, or sets keyAscii to 0 to reject it.
  virtual std::string MaskJudgeKey(int& /*keyAscii*/, int /*position*/, std::string_view /*mask*/) { return {}; }

  // --- Sorting -------------------------------------------------------------------------------
  // Ascending order of the keys as a permutation of their positions.
  virtual std::vector<size_t> SortNumeric(std::span<const double> /*keys*/) { return {}; }
  virtual std::vector<size_t> SortText(std::span<const std::string> /*keys*/) { return {}; }
  // Sorts array[lower..upper] in place, moving index[] along with it.
  virtual void SortStrings(std::span<std::string> /*array*/, std::span<int32_t> /*index*/, int /*lower*/,
                           int /*upper*/) {}

  // --- Windows -------------------------------------------------------------------------------
  // True while the screen cursor is inside the window's visible area.
  virtual bool CursorOver(const Window& /*window*/) { return false; }
  virtual void MakeLayered(Window& /*window*/) {}
  virtual void SetLayeredAlpha(Window& /*window*/, int /*alpha*/) {}
  virtual void MakeTransparent(Window& /*window*/, int /*percentage*/) {}
  virtual void Fade(Window& /*window*/, FadeDirection /*direction*/, int /*interval*/) {}
  // A short pause that keeps the thread's message loop running.
  virtual void Pause(int /*units*/) {}
  virtual void ShowAbout() {}

  // --- Mail and sockets ----------------------------------------------------------------------
  // The current date and time as a mail "Date:" header value.
  virtual std::string MailDateText() { return {}; }
  virtual std::string AttachmentName(std::string_view /*path*/, AttachmentNameForm /*form*/) { return {}; }
  // The four header bytes of a socket message frame for the given length field.
  virtual std::array<uint8_t, 4> LongToBytes(int32_t /*value*/) { return {}; }

  // --- Companion objects ---------------------------------------------------------------------
  virtual std::unique_ptr<WindowMessageHook> NewMessageHook() { return std::make_unique<WindowMessageHook>(); }
  virtual std::unique_ptr<PngImage> NewPngImage() { return std::make_unique<PngImage>(); }
  virtual std::unique_ptr<HashingObject> NewHashingObject() { return std::make_unique<HashingObject>(); }

 protected:
  MyFunctions() = default;
};

// The library's component: the rendering operations (colours, desktop theme, shading, gradients,
// lines, pictures) and the text helpers that need nothing above this layer. Operations it does not
// override keep the missing-component behaviour until a layer above adds them.
class LibraryFunctions : public MyFunctions {
 public:
  LibraryFunctions() = default;

  OLE_COLOR TranslateColor(OLE_COLOR color) override;
  // The desktop's variant from this thread's desktop settings (render/desktop_settings.h).
  int CurrentTheme() override;
  int GetRValue(OLE_COLOR color) override;
  int GetGValue(OLE_COLOR color) override;
  int GetBValue(OLE_COLOR color) override;
  // ShiftColor of the translated colour by `strength`, blue shifted evenly.
  OLE_COLOR Shade(OLE_COLOR color, int strength) override;

  // Per-row (vertical) or per-column (horizontal) interpolation, rounded to nearest, so the first
  // line is exactly color1 and the last exactly color2; the blend spans the whole rectangle even
  // where the surface clips it.
  void Gradient(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color1, OLE_COLOR color2,
                GradientDirection direction) override;
  // White at the top to the scheme's base colour at the bottom.
  void FormGradient(Surface& surface, int scheme, int width, int height) override;
  void Line(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color, int width) override;
  // Copies the region opaquely, skipping pixels of the mask colour and fully transparent ones (what
  // an icon's mask leaves out).
  void PaintPicture(Surface& surface, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc,
                    int ySrc, OLE_COLOR clrMask) override;
  // As PaintPicture, but blends every pixel by its alpha, so PNG bitmaps and icons with soft edges
  // keep their anti-aliasing.
  void PaintPictureX(Surface& surface, const Picture& picture, int xDest, int yDest, int width, int height, int xSrc,
                     int ySrc, OLE_COLOR clrMask) override;

  // JPEG through the picture codec; with `transparency` non-zero the mask colour's pixels become
  // white. False when the picture is empty or the file cannot be written.
  bool SaveJpeg(const Picture& picture, const std::string& path, OLE_COLOR maskColor, int transparency) override;
  // PNG (or any picture format) bytes drawn by their own alpha.
  std::unique_ptr<PngImage> NewPngImage() override;
  // A hook on the platform window's message chain (render/message_hook_object.h).
  std::unique_ptr<WindowMessageHook> NewMessageHook() override;

  // Window operations on the platform's window tree. Every window can carry an opacity, so making one
  // layered needs nothing; the transparency percentage is the share that shows through (0 opaque,
  // 100 invisible). Pause waits `units` milliseconds while the loop keeps running; on a virtual
  // clock it advances the clock instead.
  bool CursorOver(const Window& window) override;
  void MakeLayered(Window& window) override;
  void SetLayeredAlpha(Window& window, int alpha) override;
  void MakeTransparent(Window& window, int percentage) override;
  void Fade(Window& window, FadeDirection direction, int interval) override;
  void Pause(int units) override;

  bool HasWideTextOutput() override { return true; }
  // Decodes UTF-8; each malformed sequence becomes U+FFFD.
  std::string BytesToText(std::span<const uint8_t> bytes) override;
  // Two upper-case digits per byte, no separators.
  std::string HexText(std::string_view bytes) override;
  // The item from this thread's locale data (platform/locale.h): the C library's locale of the
  // environment, or the thread's override; "" for items it does not know.
  std::string LocaleInfo(int item) override;
  // Blanks are ignored; an odd digit count or a non-hexadecimal character gives an empty result.
  std::string BytesFromHex(std::string_view hex) override;
};

// This thread's component (the library's on first use).
MyFunctions& CurrentMyFunctions();
// Makes the library's component of each thread that has not made one yet. The layers above the
// rendering core register a factory for their fuller component (one that adds text, number and
// network operations); without one, threads get a LibraryFunctions.
void SetLibraryFunctionsFactory(std::function<std::shared_ptr<MyFunctions>()> factory);
// Installs a component for this thread and returns the previous one; nullptr means "missing".
std::shared_ptr<MyFunctions> InstallMyFunctions(std::shared_ptr<MyFunctions> component);
// From now on this thread has no component: every delegated operation does nothing.
void UninstallMyFunctions();

// Installs a component for a scope and puts the previous one back at its end.
class ScopedMyFunctions {
 public:
  explicit ScopedMyFunctions(std::shared_ptr<MyFunctions> component)
      : previous_(InstallMyFunctions(std::move(component))) {}
  ~ScopedMyFunctions() { InstallMyFunctions(std::move(previous_)); }
  ScopedMyFunctions(const ScopedMyFunctions&) = delete;
  ScopedMyFunctions& operator=(const ScopedMyFunctions&) = delete;

 private:
  std::shared_ptr<MyFunctions> previous_;
};

}  // namespace corvana
