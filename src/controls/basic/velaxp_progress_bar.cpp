// VelaXPProgressBar: property table, value arithmetic, painting, searching and downloads.
#include <corvana/controls/basic/velaxp_progress_bar.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <corvana/framework/common_properties.h>
#include <corvana/framework/control_registry.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/temp_file.h>
#include <corvana/render/font.h>
#include <corvana/render/primitives.h>
#include <corvana/render/text.h>
#include <corvana/util/rounding.h>

namespace corvana {

namespace {

// Registers the control class at static initialisation; nothing else in this file refers to the
// object.
ControlRegistration<VelaXPProgressBar> registration;

// The 8 x 8 hatch patterns, one byte per row, the high bit the leftmost pixel.
constexpr uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
};

// The pattern is anchored at the control's top-left corner, so it does not crawl as the run moves.
void HatchFill(Surface& s, const Rect& r, BrushStyle style, OLE_COLOR colour, OLE_COLOR back) {
  const int index = static_cast<int>(style);
  // HS_SOLID (6) and any other value outside the six patterns get a plain fill in the bar colour,
  // which is how a searching run becomes solid.
  if (index < 0 || index >= 6) {
    s.FillRect(r, colour);
    return;
  }
  // The row is picked by y & 7 and the bit by 0x80 >> (x & 7), both from absolute surface
  // coordinates. A set bit paints the bar colour and a clear bit the back colour, with one
  // SetPixel per pixel.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      s.SetPixel(x, y, (kHatch[index][y & 7] & (0x80 >> (x & 7))) ? colour : back);
}

// The fill shaded across its thickness: light edges, the bar colour in the middle.
void ShadeFill(Surface& s, const Rect& r, OLE_COLOR colour, bool horizontal) {
  // An empty fill (for example 0 %) draws nothing, so DrawGradient never gets a span from a
  // zero-sized rectangle.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const OLE_COLOR light = ShiftColor(colour, VelaXPProgressBar::kEdgeLight);
  // A horizontal bar is shaded with horizontal lines from top to middle to bottom (bH false); a
  // vertical bar with vertical lines from left to middle to right.
  if (horizontal) {
    // Height 16 gives half 8. The first call runs light to colour over rows top..top+8, because
    // DrawGradient takes the end colour first. The second runs colour to light from top+8 over a
    // span of 16 - 1 - 8 = 7 rows.
    const int half = r.Height() / 2;
    VelaXPProgressBar::DrawGradient(colour, light, r.left, r.top, r.right, half, s, false);
    if (r.Height() - 1 - half >= 0)
      VelaXPProgressBar::DrawGradient(light, colour, r.left, r.top + half, r.right, r.Height() - 1 - half, s, false);
  } else {
    const int half = r.Width() / 2;
    VelaXPProgressBar::DrawGradient(colour, light, r.left, r.top, half, r.bottom, s, true);
    if (r.Width() - 1 - half >= 0)
      VelaXPProgressBar::DrawGradient(light, colour, r.left + half, r.top, r.Width() - 1 - half, r.bottom, s, true);
  }
}

void TileImage(Surface& s, const Rect& r, const Picture& picture) {
  // The clip is narrowed to the fill so that the last row and column of tiles are cut at the
  // fill's edge. The caller's clip is restored afterwards.
  const Rect saved = s.Clip();
  s.SetClip(saved.Intersect(r));
  const PixelBuffer& pixels = picture.Pixels();
  // Tiles start at the rectangle's top-left corner in every orientation and step by the picture's
  // own size.
  for (int y = r.top; y < r.bottom; y += picture.Height())
    for (int x = r.left; x < r.right; x += picture.Width())
      s.AlphaBlit(x, y, pixels, Rect{0, 0, pixels.width, pixels.height});
  s.SetClip(saved);
}

// The part [from, to) of the bar's length as a rectangle of the area; `from` counts from where the
// fill starts.
Rect Span(const Rect& area, int from, int to, bool horizontal, bool fromRight) {
  if (horizontal) {
    // Example: area left 2, right 198, from 0, to 98 gives x 100..198, so the fill hugs the right
    // edge.
    if (fromRight) return Rect{area.right - to, area.top, area.right - from, area.bottom};
    return Rect{area.left + from, area.top, area.left + to, area.bottom};
  }
  // A vertical bar always grows from the bottom; fromRight is ignored here.
  return Rect{area.left, area.bottom - to, area.right, area.bottom - from};
}

}  // namespace

OLE_COLOR ProgressLookColor(ProgressLook look) {
  switch (look) {
    case ProgressLook::Olive: return RGB(228, 134, 74);
    case ProgressLook::Silver: return RGB(131, 174, 118);
    case ProgressLook::Blue: return RGB(13, 123, 234);
    case ProgressLook::DarkBlue: return RGB(57, 90, 183);
    // Default, and any value not listed above, take this colour.
    default: return RGB(40, 210, 43);
  }
}

VelaXPProgressBar::VelaXPProgressBar() : Control(on) {}

VelaXPProgressBar::~VelaXPProgressBar() {
  // The download object, whose handlers capture this, is destroyed before the temporary file it
  // may have produced is deleted.
  download_.reset();
  RemoveTemporaryFile();
}

const ControlClass& VelaXPProgressBar::StaticClass() {
  // A static local, so the property table is built once, on the first call. Each row names the
  // key, the field, the effect of assigning it, and its read and new-instance values.
  static const ControlClass cls = ControlClass::Make<VelaXPProgressBar>(
      "VelaXPProgressBar", ControlTraits{.can_get_focus = false}, [](PropertyTable<VelaXPProgressBar>& t) {
        using P = VelaXPProgressBar;
        using E = PropertyEffect;
        const auto ambientFont = [](const P& c) { return c.AmbientFont(); };
        AddCommonProperty(t, CommonProperties::Font, "Font").ReadDefault(ambientFont).Initial(ambientFont);
        t.Add<corvana::BrushStyle>("BrushStyle", "BrushStyle").Field(&P::brush_style_).OnAssign(E::Repaint)
            .Default(corvana::BrushStyle::HS_CROSS).Initial(corvana::BrushStyle::HS_CROSS);
        // Color is written through ChangeColor, so a stored colour is always the translated one.
        t.Add<OLE_COLOR>("Color", "Color").Get(&P::Color).Set(&P::ChangeColor).Field(&P::bar_color_)
            .Default(0x8000000Du).Initial(ProgressLookColor(ProgressLook::Default));
        t.Add<PicturePtr>("Image", "Image").Field(&P::image_).OnAssign(E::Repaint).ReadDefault(PicturePtr{});
        t.Add<int32_t>("Max", "Max").Field(&P::max_).OnAssign(E::Repaint).Default(100).Initial(100);
        t.Add<int32_t>("Min", "Min").Field(&P::min_).OnAssign(E::Repaint).Default(0).Initial(0);
        t.Add<cOrientation>("Orientation", "Orientation").Field(&P::orientation_).OnAssign(E::Repaint)
            .Default(cOrientation::Horizontal).Initial(cOrientation::Horizontal);
        t.Add<ProgressStyle>("ScrollingStyle", "Scrolling").Field(&P::scrolling_style_).OnAssign(E::Repaint)
            .Default(ProgressStyle::Standard).Initial(ProgressStyle::Standard);
        t.Add<bool>("ShowText", "ShowText").Field(&P::show_text_).OnAssign(E::Repaint).Default(false).Initial(false);
        t.Add<std::string>("Text", "text").Field(&P::text_).OnAssign(E::Repaint)
            .Default("Searching ...").Initial("Searching ...");
        AddCommonProperty(t, CommonProperties::RightToLeft, "RightToLeft").Default(false).Initial(false);
        t.Add<OLE_COLOR>("BackColor", "BackColor").Field(&P::back_color_).OnAssign(E::Repaint)
            .Default(0xFFFFFFu).Initial(0xFFFFFFu);
        // "value" is read into stored_value_ only. It becomes a percentage in OnReadProperties,
        // once Max and Min have been read as well.
        t.Add<int32_t>("value", "Value").Get(&P::value).Set(&P::value).Field(&P::stored_value_)
            .Default(0).Initial(0);
        // Assigning Speed repaints nothing; it is only read when StartSearch sets the timer.
        t.Add<int32_t>("Speed", "Speed").Field(&P::speed_).OnAssign(E::None).Default(10).Initial(10);
        t.Add<ProgressLook>("ColorScheme", "ColorScheme").Get(&P::ColorScheme).Set(&P::ColorScheme)
            .Field(&P::look_).Default(ProgressLook::Default).Initial(ProgressLook::Default);
        t.Add<bool>("AutoChangeColorScheme", "AutoChangeColorScheme").Field(&P::auto_change_color_scheme_)
            .OnAssign(E::Repaint).Default(false).Initial(false);
        t.Add<bool>("HaveBorder", "HaveBorder").Field(&P::have_border_).OnAssign(E::Repaint)
            .Default(true).Initial(true);
      });
  return cls;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void VelaXPProgressBar::OnInitProperties() {
  // A new bar starts with no picture and an empty fill.
  image_.reset();
  percent_ = 0;
}

// "Value" was read as a value; it becomes the percentage with the Max and Min read with it, without
// any event (restoring reports nothing).
void VelaXPProgressBar::OnReadProperties(const PropertyBag& /*bag*/) {
  // The read colour is translated the same way ChangeColor translates an assigned one.
  bar_color_ = TranslateColorDirect(bar_color_);
  // With Max 0 the conversion would divide by zero, so reading properties then shows an empty bar
  // instead of failing.
  if (max_ == 0) {
    percent_ = 0;
    return;
  }
  // Example: stored 25 with Max 50 and Min 0 gives 25 * 100 / 50 = 50 %. A result above 100 or
  // below 0 is cut to that limit.
  percent_ = std::clamp(RoundHalfEvenToInt(double(stored_value_) * 100.0 / max_ + min_), 0, 100);
}

// ---------------------------------------------------------------------------------------------
// Value

int32_t VelaXPProgressBar::value() const { return RoundHalfEvenToInt(double(percent_ - min_) * max_ / 100.0); }

void VelaXPProgressBar::value(int32_t v) {
  std::optional<int32_t> percent;
  // When the lambda throws, percent is never set and the return skips the write. Percentage,
  // stored value and events stay as they were.
  if (!Guarded("value", [&] {
        if (max_ == 0) throw Error(kErrDivisionByZero, "Division by zero: Max is 0", "VelaXPProgressBar");
        // Example: v 25, Max 50, Min 10 gives 50 + 10 = 60. The limit to 0..100 happens later, in
        // DrawProgressBar.
        percent = RoundHalfEvenToInt(double(v) * 100.0 / max_ + min_);
      }))
    return;
  if (percent) SetPercentage(*percent);
}

void VelaXPProgressBar::SetPercentage(int32_t percent) {
  // percent_ is limited by DrawProgressBar before value() is read back. So value(150) with Max 100
  // stores 100, not 150.
  percent_ = percent;
  DrawProgressBar();
  stored_value_ = value();
  int32_t shown = percent_;
  int32_t max = max_;
  // Example: percent 50 with Max 200 gives 25.0. Max 0 reports 0 instead of dividing.
  float share = max_ == 0 ? 0.0f : static_cast<float>(percent_) / static_cast<float>(max_) * 100.0f;
  Raise(on.ProgressAction, shown, max, share);
}

// This is a read-modify-write through value(), so Min, Max and rounding apply in both directions.
void VelaXPProgressBar::Increase(int32_t interval) { value(value() + interval); }

// The percentage cannot show less than nothing or more than everything.
void VelaXPProgressBar::DrawProgressBar() {
  // This limits both ends: -5 becomes 0 and 140 becomes 100.
  percent_ = std::clamp(percent_, 0, 100);
  ReDraw(0, kForce);
}

// ---------------------------------------------------------------------------------------------
// Colours and other properties

void VelaXPProgressBar::ColorScheme(ProgressLook value) {
  // Choosing the current look again leaves the colour alone and reports nothing.
  if (value == look_) return;
  look_ = value;
  // A new look overwrites the stored Color with the look's colour. "Color" is reported before
  // "ColorScheme".
  ChangeColor(ProgressLookColor(value));
  PropertyChanged(Class().KeyOf("ColorScheme"));
}

void VelaXPProgressBar::ChangeColor(OLE_COLOR lColor) {
  // There is no equality check, so every write stores, repaints and reports.
  bar_color_ = TranslateColorDirect(lColor);
  Changed("Color");
}

OLE_COLOR VelaXPProgressBar::PaintColor() const {
  if (auto_change_color_scheme_) {
    // Any scheme other than these three falls back to the stored colour.
    switch (DefaultScheme()) {
      case xpBlue: return ProgressLookColor(ProgressLook::Blue);
      case xpOliveGreen: return ProgressLookColor(ProgressLook::Olive);
      case xpSilver: return ProgressLookColor(ProgressLook::Silver);
      default: break;
    }
  }
  return ResolveColor(bar_color_);
}

// ---------------------------------------------------------------------------------------------
// Painting

void VelaXPProgressBar::DrawGradient(OLE_COLOR lEndColor, OLE_COLOR lStartcolor, int X, int Y, int X2, int Y2,
                                     Surface& hDC, bool bH) {
  const OLE_COLOR end = ResolveColor(lEndColor);
  const OLE_COLOR start = ResolveColor(lStartcolor);
  // OLE_COLOR keeps red in the low byte, then green, then blue.
  const int sr = start & 0xFF, sg = (start >> 8) & 0xFF, sb = (start >> 16) & 0xFF;
  const int er = end & 0xFF, eg = (end >> 8) & 0xFF, eb = (end >> 16) & 0xFF;
  // The span is a count from 0. The far end of each line (Y2 or X2) is absolute.
  const int n = bH ? X2 : Y2;
  if (n < 0) return;
  // A span of 0 is one line in the start colour (the step would divide by zero).
  const float stepR = n == 0 ? 0.0f : static_cast<float>(er - sr) / static_cast<float>(n);
  const float stepG = n == 0 ? 0.0f : static_cast<float>(eg - sg) / static_cast<float>(n);
  const float stepB = n == 0 ? 0.0f : static_cast<float>(eb - sb) / static_cast<float>(n);
  // Lines past the surface draw nothing; stop there rather than walk a huge span.
  const int limit = bH ? hDC.Width() - hDC.Origin().x - X : hDC.Height() - hDC.Origin().y - Y;
  // The loop stops at the surface edge. Example: red 0 to 100 over n = 4 gives a step of 25, so
  // five lines are drawn in 0, 25, 50, 75 and 100.
  const int last = std::min(n, std::max(limit, 0));
  // The inclusive bound draws n + 1 lines, one for each step including both ends.
  for (int i = 0; i <= last; ++i) {
    const OLE_COLOR c = RGB(RoundHalfEvenToInt(sr + double(stepR) * i), RoundHalfEvenToInt(sg + double(stepG) * i),
                            RoundHalfEvenToInt(sb + double(stepB) * i));
    if (bH) {
      corvana::DrawLine(hDC, X + i, Y, X + i, Y2, c);
    } else {
      corvana::DrawLine(hDC, X, Y + i, X2, Y + i, c);
    }
  }
}

void VelaXPProgressBar::DrawLine(int X, int Y, int Width, int Height, Surface& cHdc, OLE_COLOR Color) {
  // The colour is resolved before drawing, as in DrawGradient.
  corvana::DrawLine(cHdc, X, Y, Width, Height, ResolveColor(Color));
}

void PaintProgressBar(Surface& surface, const ProgressPaintState& state) {
  const int W = state.width, H = state.height;
  const OLE_COLOR back = ResolveColor(state.back_color);
  // The whole client area is cleared first, so the frame, fill and gaps are drawn on the back
  // colour.
  surface.FillRect(Rect{0, 0, W, H}, back);
  Rect area{0, 0, W, H};
  if (state.border) {
    DrawRect(surface, 0, 0, W, H, VelaXPProgressBar::kBorderColor, RectMode::Frame);
    area = Rect{2, 2, W - 2, H - 2};
  }
  const bool horizontal = state.orientation == cOrientation::Horizontal;
  // RightToLeft mirrors only a horizontal bar.
  const bool fromRight = horizontal && state.right_to_left;
  const int length = horizontal ? area.Width() : area.Height();
  const int thickness = horizontal ? area.Height() : area.Width();
  const int percent = std::clamp(state.percent, 0, 100);
  const OLE_COLOR colour = state.bar_color;
  // Example: W 200, H 20 with a border gives an area of 196 x 16, a block of 32 / 3 = 10 and a
  // pitch of 12.
  const int block = std::max(2, thickness * 2 / 3);
  const int gapWidth = VelaXPProgressBar::kBlockGap;
  const int pitch = block + gapWidth;

  if (length > 0 && thickness > 0) {
    if (state.searching) {
      const int run = 3 * block + 2 * gapWidth;
      // With length 196 and run 34: at 0 % start is -34, so every block lies before the bar. At 50
      // % start is 81, giving blocks 81..91, 93..103 and 105..115. At 100 % start is 196, so every
      // block lies past the end.
      const int start = (length + run) * percent / 100 - run;
      for (int k = 0; k < 3; ++k) {
        // Each block is cut to 0..length, so the run slides in and out of view instead of drawing
        // outside the area.
        const int from = std::max(0, start + k * pitch);
        const int to = std::min(length, start + k * pitch + block);
        if (from < to) HatchFill(surface, Span(area, from, to, horizontal, fromRight), state.brush, colour, back);
      }
    } else {
      // Example: 98 pixels at 50 % of 196.
      const int fill = length * percent / 100;
      const Rect filled = Span(area, 0, fill, horizontal, fromRight);
      // A non-empty Image replaces the shading; an empty picture falls back to it.
      if (state.image != nullptr && !state.image->IsEmpty()) {
        TileImage(surface, filled, *state.image);
      } else {
        ShadeFill(surface, filled, colour, horizontal);
      }
      if (state.style == ProgressStyle::Standard) {
        // With block 10 and pitch 12, gaps start at 10, 22, ..., 94. Each is cut at the fill's
        // end, so the last one covers 94..96.
        for (int gap = block; gap < fill; gap += pitch)
          surface.FillRect(Span(area, gap, std::min(fill, gap + gapWidth), horizontal, fromRight), back);
      }
    }
  }

  if (!state.show_text) return;
  // The percentage shown is the limited one, so a stored 140 reads "100%".
  const std::string text = state.searching ? std::string(state.text) : std::to_string(percent) + "%";
  UseFont(surface, state.font);
  // Black text on a transparent background leaves the fill visible behind it.
  surface.SetTextColor(0);
  surface.SetBackgroundMode(BackgroundMode::Transparent);
  // The text is centred in the whole client area, not in the inset bar area.
  Rect r{0, 0, W, H};
  DrawText(surface, text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void VelaXPProgressBar::Paint(Surface& surface, uint8_t /*curStat*/) const {
  ProgressPaintState state;
  // curStat is ignored; the common inputs are always those of the normal visual state.
  static_cast<PaintCommon&>(state) = CommonPaintInputs(VisualState::Normal);
  // Every value the paint needs is copied into state, and PaintProgressBar reads nothing else from
  // the control.
  state.width = scale_width_;
  state.height = scale_height_;
  state.percent = percent_;
  state.bar_color = PaintColor();
  state.back_color = back_color_;
  state.border = have_border_;
  state.image = image_.get();
  state.orientation = orientation_;
  state.style = scrolling_style_;
  state.brush = brush_style_;
  state.searching = searching_;
  state.show_text = show_text_;
  state.text = text_;
  PaintProgressBar(surface, state);
}

// ---------------------------------------------------------------------------------------------
// Searching

void VelaXPProgressBar::StartSearch() {
  // Speed is checked before attachment, so a bar with Speed 0 raises the Speed error even when
  // detached.
  if (speed_ <= 0) throw Error(kErrBadPropertyValue, "Invalid property value: Speed must be above 0", "VelaXPProgressBar");
  if (!IsAttached()) throw Error(kErrObjectNotSet, "Object variable or With block variable not set", "VelaXPProgressBar");
  Window& window = *GetWindow();
  // A second start while searching changes nothing: Max, the interval and the look stay as they
  // were.
  if (window.App().HasTimer(window, kSearchTimerId)) return;
  max_ = kSearchMax;
  // Speed 10 gives 10 ms. Speed 40 gives 2.5, which rounds to 2. Speed 300 gives 0, which becomes
  // 1.
  window.SetTimer(kSearchTimerId, std::max(1, RoundHalfEvenToInt(100.0 / speed_)));
  searching_ = true;
  ReDraw(0, kForce);
}

void VelaXPProgressBar::StopSearch() {
  // value(0) raises ProgressAction, whose handler may destroy the bar. self is checked before the
  // window is touched.
  Liveness::Guard self = Watch();
  value(0);
  if (!self || !IsAttached()) return;
  Window& window = *GetWindow();
  // When no search is running, only the value reset above takes effect; Max and the look are
  // untouched.
  if (!window.App().HasTimer(window, kSearchTimerId)) return;
  window.KillTimer(kSearchTimerId);
  searching_ = false;
  // Max returns to 100 only here, after the timer is gone.
  max_ = 100;
  ReDraw(0, kForce);
}

void VelaXPProgressBar::HandleTimer(uintptr_t id) {
  // Other timers, and a tick arriving after StopSearch cleared searching_, are ignored.
  if (id != kSearchTimerId || !searching_) return;
  const int32_t current = value();
  // With Min 0 and Max 50, value(c + 1) sets the percentage to 2 * (c + 1). The bar steps 0, 2,
  // ..., 100; at 100 value() reads 50, which is at or above Max, so it restarts at 0.
  value(current >= max_ ? min_ : current + 1);
}

// ---------------------------------------------------------------------------------------------
// Downloads

void VelaXPProgressBar::StartDownload(const std::string& Path, AsyncTypeConstants FileType, int32_t /*DownloadType*/) {
  // A detached bar fails before anything, including the previous temporary file, is touched.
  if (!IsAttached()) throw Error(kErrObjectNotSet, "Object variable or With block variable not set", "VelaXPProgressBar");
  RemoveTemporaryFile();
  download_type_ = FileType;
  // Handlers are attached only when the download object is first created. Later downloads reuse
  // it, so each event is handled once.
  if (!download_) {
    download_ = std::make_unique<AsyncDownload>(GetWindow()->App(), GetWindow());
    download_->on.Progress += [this](DownloadProgressInfo& info) { OnDownloadProgress(info); };
    download_->on.Complete += [this](std::vector<uint8_t>& data) { OnDownloadComplete(data); };
    download_->on.Error += [this](int32_t& code, std::string& description) {
      Raise(on.DownloadError, code, description);
    };
  }
  download_->Start(Path);
}

void VelaXPProgressBar::CancelDownload() {
  // With no download ever started there is nothing to cancel.
  if (download_) download_->Cancel();
}

void VelaXPProgressBar::OnDownloadProgress(const DownloadProgressInfo& info) {
  Liveness::Guard self = Watch();
  if (info.BytesMax > 0) {
    // Example: 512 of 2048 bytes gives 25 %. An unknown size (BytesMax 0 or less) leaves the bar
    // where it is.
    SetPercentage(static_cast<int32_t>(std::min<int64_t>(100, info.BytesRead * 100 / info.BytesMax)));
    // The ProgressAction handler may have destroyed the bar, so no DownloadProgress is raised
    // then.
    if (!self) return;
  }
  // Byte counts above the int32 range are reported as INT32_MAX.
  int32_t read = static_cast<int32_t>(std::min<int64_t>(info.BytesRead, INT32_MAX));
  int32_t max = static_cast<int32_t>(std::min<int64_t>(info.BytesMax, INT32_MAX));
  int32_t status = info.Status;
  std::string text = info.StatusText;
  Raise(on.DownloadProgress, read, max, status, text);
}

void VelaXPProgressBar::OnDownloadComplete(std::vector<uint8_t>& data) {
  Variant result;
  // The type is copied before the conversion, for the DownloadComplete event.
  int16_t type = download_type_;
  try {
    switch (download_type_) {
      case vbAsyncTypePicture:
        result = Variant::Object(std::make_shared<corvana::Picture>(corvana::Picture::FromBytes(data)));
        break;
      case vbAsyncTypeFile: {
        // The path is kept so the file is removed when the next download starts or the bar is
        // destroyed.
        temporary_file_ = CreatePrivateTempFile("download", std::span<const uint8_t>(data)).string();
        result = Variant(temporary_file_);
        break;
      }
      default:
        // Byte arrays, and any other type value, receive the bytes moved out of data.
        result = Variant(std::move(data));
        break;
    }
  } catch (const Error& e) {
    int32_t code = e.Number();
    std::string description = e.Description();
    Raise(on.DownloadError, code, description);
    return;
  }
  Raise(on.DownloadComplete, result, type);
}

void VelaXPProgressBar::SaveStringToFile(const std::string& FileName, const std::string& Data) {
  // An existing file is truncated and its content replaced.
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  if (out) out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
  // A failure to open and a failure to write both end here.
  if (!out) throw Error(kErrPathAccess, "Path/File access error: " + FileName, "VelaXPProgressBar");
}

// The file handed to DownloadComplete lives until the next download starts or the bar goes;
// handlers that keep the content copy it.
void VelaXPProgressBar::RemoveTemporaryFile() {
  if (temporary_file_.empty()) return;
  // The error_code overload means a missing or locked file does not throw.
  std::error_code ignored;
  std::filesystem::remove(temporary_file_, ignored);
  // The name is cleared even when removal failed, so removal is not tried again.
  temporary_file_.clear();
}

}  // namespace corvana
