// VelaXPProgressBar: a percentage shown as a filled bar, a "searching" bar that runs on its own,
// and a download bar that follows an asynchronous read.
//
// Value and percentage. The bar keeps a percentage, not a value. Writing `value` v stores
// CLng(v * 100 / Max + Min) (halves to even; Min shifts the bar, so with Min 10 a value of 50 shows
// 60 %), limited to 0..100, repaints and raises ProgressAction(percentage, Max, percentage / Max *
// 100). Reading `value` converts back: CLng((percentage - Min) * Max / 100). With Max 0 a write
// divides by zero and is skipped like any failing property procedure.
//
// What is painted (W x H client area):
//   - the back colour over everything; with HaveBorder a one-pixel frame in RGB(127, 157, 185)
//     (the suite's frame colour) and the bar area inset by 2 pixels, else the whole client area;
//   - the filled part, growing from the left (from the right with RightToLeft) or, vertical, from
//     the bottom, shaded across its thickness with DrawGradient from the bar colour lightened by 64
//     at both edges to the bar colour in the middle, or tiled with Image when one is set;
//   - Standard style: the fill is cut into blocks, each two thirds of the bar's thickness long
//     (at least 2 pixels), with 2-pixel gaps of back colour, counted from where the fill starts;
//     Smooth: one piece;
//   - searching: instead of the fill, a run of three blocks that enters at the start and leaves at
//     the far end as the percentage goes from 0 to 100, filled with the hatch pattern "BrushStyle"
//     (8 x 8, in the bar colour on the back colour; HS_SOLID fills it);
//   - ShowText: while searching `Text`, otherwise the percentage ("50%"), centred, in black.
// With AutoChangeColorScheme the bar is painted in the colour of the look that matches the thread's
// default scheme (blue: Blue, olive green: Olive, silver: Silver) instead of the stored colour.
//
// Searching runs on timer 1 of the control's own window, every CLng(100 / Speed) ms (at least
// 1 ms): each tick writes value + 1, or Min once value has reached Max (50 while searching).
//
// Downloads (StartDownload) read a local file or an http(s) address through net/download.h without
// blocking the loop. Each step raises DownloadProgress(bytes read, bytes expected, status number,
// target) and, when the size is known, moves the bar to that share of 100 %; the end sets 100 % and
// raises DownloadComplete with the content in the form FileType asks for; failures raise
// DownloadError(code, description) and leave the bar where it was.
//
// Assigning a property the value it already holds paints and reports nothing; value and Color
// repaint every time (value also raises ProgressAction).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <corvana/framework/control.h>
#include <corvana/framework/paint_state.h>
#include <corvana/net/download.h>

namespace corvana {

enum class ProgressLook : int16_t { Default = 0, Olive = 1, Silver = 2, Blue = 3, DarkBlue = 4 };
enum class ProgressStyle : int16_t { Standard = 0, Smooth = 1 };
enum class cOrientation : int16_t { Horizontal = 0, Vertical = 1 };
enum class BrushStyle : int16_t {
  HS_HORIZONTAL = 0,
  HS_VERTICAL = 1,
  HS_FDIAGONAL = 2,
  HS_BDIAGONAL = 3,
  HS_CROSS = 4,
  HS_DIAGCROSS = 5,
  HS_SOLID = 6,
};
// The form of DownloadComplete's value.
enum AsyncTypeConstants : int16_t {
  vbAsyncTypePicture = 0,    // a Picture object
  vbAsyncTypeFile = 1,       // the path of a temporary file holding the content
  vbAsyncTypeByteArray = 2,  // the bytes
};

// The bar colour of each look.
OLE_COLOR ProgressLookColor(ProgressLook look);

// What a paint of the bar reads (see "What is painted" above), over a client area of width x
// height. bar_color is the colour to paint in (the look's under AutoChangeColorScheme); back_color
// is as stored.
struct ProgressPaintState : PaintCommon {
  int width = 0;
  int height = 0;
  int32_t percent = 0;  // limited to 0..100 by the paint
  OLE_COLOR bar_color = 0;
  OLE_COLOR back_color = 0xFFFFFF;
  bool border = true;
  const Picture* image = nullptr;  // tiles the fill when set and not empty
  cOrientation orientation = cOrientation::Horizontal;
  ProgressStyle style = ProgressStyle::Standard;
  BrushStyle brush = BrushStyle::HS_CROSS;
  bool searching = false;
  bool show_text = false;
  std::string_view text;  // shown while searching
};

void PaintProgressBar(Surface& surface, const ProgressPaintState& state);

class VelaXPProgressBar : public Control {
 public:
  struct Events : Control::Events {
    Event<int32_t, int32_t, float> ProgressAction;                   // IpValue, IpMax, IpPercentage
    Event<int32_t, int32_t, int32_t, std::string> DownloadProgress;  // Progress, ProgressMax, StatusNumber, StatusText
    Event<int32_t, std::string> DownloadError;                       // Code, Description
    Event<Variant, int16_t> DownloadComplete;                        // value, FileType
  };
  Events on;

  static constexpr uintptr_t kSearchTimerId = 1;
  static constexpr OLE_COLOR kBorderColor = RGB(127, 157, 185);
  static constexpr int kBlockGap = 2;
  // The lightening of the bar colour at the edges of the fill.
  static constexpr int kEdgeLight = 64;
  static constexpr int32_t kSearchMax = 50;

  VelaXPProgressBar();
  ~VelaXPProgressBar() override;

  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }

  using Control::Font;
  using Control::RightToLeft;

  int32_t value() const;
  void value(int32_t v);
  int32_t Min() const { return min_; }
  void Min(int32_t value) { AssignRow<"Min">(*this, value); }
  int32_t Max() const { return max_; }
  void Max(int32_t value) { AssignRow<"Max">(*this, value); }
  // value = value + interval.
  void Increase(int32_t interval = 1);
  // The percentage shown (0 to 100).
  int32_t Percentage() const { return percent_; }

  ProgressLook ColorScheme() const { return look_; }
  void ColorScheme(ProgressLook value);
  // The bar colour (stored translated).
  OLE_COLOR Color() const { return bar_color_; }
  void ChangeColor(OLE_COLOR lColor);
  bool AutoChangeColorScheme() const { return auto_change_color_scheme_; }
  void AutoChangeColorScheme(bool value) { AssignRow<"AutoChangeColorScheme">(*this, value); }
  OLE_COLOR BackColor() const { return back_color_; }
  void BackColor(OLE_COLOR value) { AssignRow<"BackColor">(*this, value); }
  bool HaveBorder() const { return have_border_; }
  void HaveBorder(bool value) { AssignRow<"HaveBorder">(*this, value); }
  const PicturePtr& Image() const { return image_; }
  void Image(const PicturePtr& value) { AssignRow<"Image">(*this, value); }
  cOrientation Orientation() const { return orientation_; }
  void Orientation(cOrientation value) { AssignRow<"Orientation">(*this, value); }
  // The style the bar returns to after searching.
  ProgressStyle ScrollingStyle() const { return scrolling_style_; }
  void ScrollingStyle(ProgressStyle value) { AssignRow<"ScrollingStyle">(*this, value); }
  corvana::BrushStyle BrushStyle() const { return brush_style_; }
  void BrushStyle(corvana::BrushStyle value) { AssignRow<"BrushStyle">(*this, value); }
  bool ShowText() const { return show_text_; }
  void ShowText(bool value) { AssignRow<"ShowText">(*this, value); }
  const std::string& Text() const { return text_; }
  void Text(const std::string& value) { AssignRow<"Text">(*this, value); }
  int32_t Speed() const { return speed_; }
  void Speed(int32_t value) { AssignRow<"Speed">(*this, value); }

  // Searching: the bar runs from Min to 50 and round again until StopSearch. Raises 380 when
  // Speed is not positive.
  void StartSearch();
  void StopSearch();
  void RunSearchBar() { StartSearch(); }
  bool State() const { return searching_; }

  // Reads `Path` (a local path, a file:// or an http(s):// address). DownloadType takes the
  // host's read flags; every read here is asynchronous and uncached, so they change nothing.
  void StartDownload(const std::string& Path, AsyncTypeConstants FileType = vbAsyncTypeByteArray,
                     int32_t DownloadType = 0);
  void CancelDownload();
  bool Downloading() const { return download_ && download_->Running(); }
  // Writes the bytes of Data to the file; raises 75 when it cannot be written.
  void SaveStringToFile(const std::string& FileName, const std::string& Data);

  // Limits the percentage to 100 and repaints.
  void DrawProgressBar();
  // Lines shading from lStartcolor to lEndColor: for i = 0 .. n (n = X2 when bH, else Y2), in
  // RGB(CInt(start + step * i), ...) with step = (end - start) / n per channel in single precision,
  // a vertical line (X + i, Y)-(X + i, Y2) when bH, else a horizontal line (X, Y + i)-(X2, Y + i);
  // end points excluded. The span counts from 0, not from X or Y.
  static void DrawGradient(OLE_COLOR lEndColor, OLE_COLOR lStartcolor, int X, int Y, int X2, int Y2, Surface& hDC,
                           bool bH);
  // A one-pixel line from (X, Y) to the end point (Width, Height), the end point excluded.
  static void DrawLine(int X, int Y, int Width, int Height, Surface& cHdc, OLE_COLOR Color);

 protected:
  void Paint(Surface& surface, uint8_t curStat) const override;
  void OnInitProperties() override;
  void OnReadProperties(const PropertyBag& bag) override;
  void HandleTimer(uintptr_t id) override;

 private:
  // The write path of value and of downloads: stores, limits, repaints, raises ProgressAction.
  void SetPercentage(int32_t percent);
  OLE_COLOR PaintColor() const;
  void OnDownloadProgress(const DownloadProgressInfo& info);
  void OnDownloadComplete(std::vector<uint8_t>& data);
  void RemoveTemporaryFile();

  int32_t percent_ = 0;
  int32_t min_ = 0;
  int32_t max_ = 100;
  ProgressLook look_ = ProgressLook::Default;
  OLE_COLOR bar_color_ = RGB(40, 210, 43);
  bool auto_change_color_scheme_ = false;
  OLE_COLOR back_color_ = 0xFFFFFF;
  bool have_border_ = true;
  PicturePtr image_;
  cOrientation orientation_ = cOrientation::Horizontal;
  ProgressStyle scrolling_style_ = ProgressStyle::Standard;
  corvana::BrushStyle brush_style_ = corvana::BrushStyle::HS_CROSS;
  bool show_text_ = false;
  std::string text_ = "Searching ...";
  int32_t speed_ = 10;
  int32_t stored_value_ = 0;  // "Value" as read, turned into the percentage after Max and Min

  bool searching_ = false;
  std::unique_ptr<AsyncDownload> download_;
  AsyncTypeConstants download_type_ = vbAsyncTypeByteArray;
  std::string temporary_file_;
};

}  // namespace corvana
