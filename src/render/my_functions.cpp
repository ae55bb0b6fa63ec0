/*
 * Keeps one utility component per thread and implements the library's own component by handing
 * each operation to the render and platform helpers. Slot builds a thread's component on first
 * touch, from the registered factory or as a LibraryFunctions, and CurrentMyFunctions and
 * InstallMyFunctions both go through it. Codec and hex failures are caught and turned into false
 * or empty results instead of propagating. Fade steps the window's opacity through SetLayeredAlpha
 * and waits between steps with Pause, which keeps the message loop running.
 */
#include <corvana/render/my_functions.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/locale.h>
#include <corvana/platform/utf8.h>
#include <corvana/platform/window.h>
#include <corvana/render/desktop_settings.h>
#include <corvana/render/masked_picture.h>
#include <corvana/render/message_hook_object.h>
#include <corvana/render/picture.h>
#include <corvana/render/surface.h>
#include <corvana/render/primitives.h>
#include <corvana/util/hex.h>

namespace corvana {

namespace {

// The missing component: MyFunctions with nothing overridden. Stateless, so one serves every thread.
class NullMyFunctions final : public MyFunctions {};

// `initialised` separates "never built" from "uninstalled": once set, a null component stays null,
// so UninstallMyFunctions does not bring the library component back on the next call.
struct ThreadComponent {
  bool initialised = false;
  std::shared_ptr<MyFunctions> component;  // nullptr: missing
};
thread_local ThreadComponent tComponent;

// A function-local static shared by all threads; changing it affects only threads whose slot has
// not been initialised yet.
std::function<std::shared_ptr<MyFunctions>()>& Factory() {
  static std::function<std::shared_ptr<MyFunctions>()> factory;
  return factory;
}

ThreadComponent& Slot() {
  if (!tComponent.initialised) {
    // The factory runs at most once per thread; if it returns nullptr, that thread starts with no
    // component.
    tComponent.component = Factory() ? Factory()() : std::make_shared<LibraryFunctions>();
    tComponent.initialised = true;
  }
  return tComponent;
}

}  // namespace

MyFunctions& CurrentMyFunctions() {
  // Stateless and shared; it is returned whenever the slot holds nullptr, so callers always get a
  // usable reference.
  static NullMyFunctions missing;
  ThreadComponent& slot = Slot();
  return slot.component ? *slot.component : missing;
}

std::shared_ptr<MyFunctions> InstallMyFunctions(std::shared_ptr<MyFunctions> component) {
  // Going through Slot first means the first install on a thread returns the library's component,
  // not nullptr, so ScopedMyFunctions restores it correctly.
  ThreadComponent& slot = Slot();
  std::shared_ptr<MyFunctions> previous = std::move(slot.component);
  slot.component = std::move(component);
  return previous;
}

void UninstallMyFunctions() { InstallMyFunctions(nullptr); }

void SetLibraryFunctionsFactory(std::function<std::shared_ptr<MyFunctions>()> factory) {
  Factory() = std::move(factory);
}

// ---------------------------------------------------------------------------------------------

OLE_COLOR LibraryFunctions::TranslateColor(OLE_COLOR color) { return TranslateColorDirect(color); }

int LibraryFunctions::CurrentTheme() { return XPThemeFromDesktop(CurrentDesktopSettings()); }

// The getters take the colour as a signed 32-bit value and divide truncating toward zero, as their
// callers' formulas ((colour \ 256) And 0xFF) do; for plain colours that is the plain byte, and a
// system colour gives what those formulas give rather than a second, different answer.
int LibraryFunctions::GetRValue(OLE_COLOR color) { return static_cast<int32_t>(color) & 0xFF; }
// Example: 0x00123456 / 256 = 0x1234, and & 0xFF gives 0x34.
int LibraryFunctions::GetGValue(OLE_COLOR color) { return (static_cast<int32_t>(color) / 256) & 0xFF; }
int LibraryFunctions::GetBValue(OLE_COLOR color) { return (static_cast<int32_t>(color) / 65536) & 0xFF; }

OLE_COLOR LibraryFunctions::Shade(OLE_COLOR color, int strength) {
  return ShiftColor(TranslateColor(color), strength);
}

void LibraryFunctions::Gradient(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color1, OLE_COLOR color2,
                                GradientDirection direction) {
  FillLinearGradient(surface, Rect{x, y, x1, y1}, TranslateColor(color1), TranslateColor(color2), direction);
}

void LibraryFunctions::FormGradient(Surface& surface, int scheme, int width, int height) {
  FillLinearGradient(surface, Rect{0, 0, width, height}, kSchemeGradientStart, SchemeBaseColor(scheme),
                     GradientDirection::Vertical);
}

void LibraryFunctions::Line(Surface& surface, int x, int y, int x1, int y1, OLE_COLOR color, int width) {
  StrokeLine(surface, x, y, x1, y1, TranslateColor(color), width);
}

void LibraryFunctions::PaintPicture(Surface& surface, const Picture& picture, int xDest, int yDest, int width,
                                    int height, int xSrc, int ySrc, OLE_COLOR clrMask) {
  DrawMaskedPicture(surface, picture, xDest, yDest, width, height, xSrc, ySrc, clrMask, MaskedCopy::Opaque);
}

void LibraryFunctions::PaintPictureX(Surface& surface, const Picture& picture, int xDest, int yDest, int width,
                                     int height, int xSrc, int ySrc, OLE_COLOR clrMask) {
  DrawMaskedPicture(surface, picture, xDest, yDest, width, height, xSrc, ySrc, clrMask, MaskedCopy::Alpha);
}

bool LibraryFunctions::SaveJpeg(const Picture& picture, const std::string& path, OLE_COLOR maskColor,
                                int transparency) {
  JpegOptions options;
  // With transparency 0, mask_color stays unset and no pixels are replaced.
  if (transparency != 0) options.mask_color = TranslateColor(maskColor);
  try {
    corvana::SaveJpeg(picture, path, options);
    return true;
  } catch (const Error&) {
    return false;
  }
}

namespace {
class LibraryPngImage : public PngImage {
 public:
  bool Load(std::span<const uint8_t> pngBytes) override {
    try {
      picture_ = Picture::FromBytes(pngBytes.data(), pngBytes.size());
      return true;
    } catch (const Error&) {
      // Resetting the picture after a failed load makes Width and Height report 0 and makes Draw
      // do nothing.
      picture_ = Picture();
      return false;
    }
  }
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  void Draw(Surface& surface, int x, int y) const override {
    if (picture_.IsEmpty()) return;
    surface.AlphaBlit(x, y, picture_.Pixels(), Rect{0, 0, picture_.Width(), picture_.Height()});
  }

 private:
  Picture picture_;
};
}  // namespace

std::unique_ptr<PngImage> LibraryFunctions::NewPngImage() { return std::make_unique<LibraryPngImage>(); }

std::unique_ptr<WindowMessageHook> LibraryFunctions::NewMessageHook() { return std::make_unique<PlatformMessageHook>(); }

std::string LibraryFunctions::LocaleInfo(int item) { return LocaleItemText(item); }

std::string LibraryFunctions::BytesToText(std::span<const uint8_t> bytes) {
  // Each maximal malformed stretch becomes one U+FFFD and decoding resumes at the first byte that
  // did not fit, as converters of the host do; well-formed characters are copied as they are.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string out;
  out.reserve(text.size());
  // The output is reserved at the input size because well-formed text copies byte for byte; each
  // U+FFFD takes three bytes, so malformed input can make the output grow past it.
  for (size_t i = 0; i < text.size();) {
    const utf8::Sequence s = utf8::Scan(text, i);
    if (s.well_formed) {
      out.append(text.substr(i, s.length));
    } else {
      utf8::Append(out, 0xFFFD);
    }
    i += s.length;
  }
  return out;
}

std::string LibraryFunctions::HexText(std::string_view bytes) { return BytesToHex(bytes); }

std::string LibraryFunctions::BytesFromHex(std::string_view hex) {
  try {
    return HexToText(hex);
  } catch (const Error&) {
    // An empty result here cannot be told apart from the result for empty input.
    return {};
  }
}

}  // namespace corvana

namespace corvana {

bool LibraryFunctions::CursorOver(const Window& window) { return window.IsAlive() && window.IsCursorOver(); }

void LibraryFunctions::MakeLayered(Window& /*window*/) {}

void LibraryFunctions::SetLayeredAlpha(Window& window, int alpha) {
  // Clamping before the cast keeps out-of-range values at the nearest end; for example, 300
  // becomes 255 instead of wrapping.
  window.Opacity(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

void LibraryFunctions::MakeTransparent(Window& window, int percentage) {
  const int shown = 100 - std::clamp(percentage, 0, 100);
  // Rounds to nearest. Example: 30 percent gives shown = 70, and (70*255+50)/100 = 179.
  window.Opacity(static_cast<uint8_t>((shown * 255 + 50) / 100));
}

void LibraryFunctions::Fade(Window& window, FadeDirection direction, int interval) {
  // A step of 0 or less would never arrive; such a fade jumps to its end.
  const int step = interval > 0 ? interval : 255;
  MakeLayered(window);
  // Pause runs the event loop, which can destroy the window, so each step and the final set run
  // only while ref still tests true.
  WindowRef ref(&window);
  if (direction == FadeDirection::In) {
    // Example: an interval of 100 sets 0, 100 and 200, then the final 255.
    for (int alpha = 0; alpha < 255 && ref; alpha += step) {
      SetLayeredAlpha(window, alpha);
      Pause(5);
    }
    if (ref) SetLayeredAlpha(window, 255);
  } else {
    for (int alpha = 255; alpha > 0 && ref; alpha -= step) {
      SetLayeredAlpha(window, alpha);
      Pause(5);
    }
    if (ref) SetLayeredAlpha(window, 0);
  }
}

void LibraryFunctions::Pause(int units) {
  Application* app = Application::Current();
  if (!app || units <= 0) return;
  // On a virtual clock the time is advanced at once and events are pumped a single time, so no
  // real time passes.
  if (app->Clock() == ClockKind::Virtual) {
    app->AdvanceClock(units);
    app->DoEvents();
    return;
  }
  // Events are pumped on every pass, and each sleep lasts at most 1 ms, so the loop keeps
  // responding until Now reaches the deadline.
  const int64_t until = app->Now() + units;
  while (app->Now() < until) {
    app->DoEvents();
    const int64_t left = until - app->Now();
    if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 1)));
  }
}

}  // namespace corvana
