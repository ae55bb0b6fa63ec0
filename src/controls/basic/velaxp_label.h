// VelaXPLabel: a caption with an optional small picture that reacts to the mouse.
//
// The label paints one of three looks: 0 normal, 1 hot (the cursor is over it), 2 down (a press,
// or the cursor over it with the left button held). The look is the curStat of ReDraw, so
// LastState() is the look last painted.
//
//   event                    | condition                              | effect
//   -------------------------+----------------------------------------+-------------------------------
//   move                     | AllowFColorOver, look not 1, no button | paint 1
//   move                     | AllowFColorOver, left button, look not 2 | paint 2
//   move                     | hover poll not running (run mode)      | hover sound, poll on, hot
//   move                     |                                        | then MouseMove
//   press                    | AllowFColorOver, look not 2            | paint 2
//   press                    | left button                            | click sound; then MouseDown
//   release                  |                                        | MouseUp only (the look stays)
//   click (left)             | HyperLink not empty                    | ExeCuteLink; then Click
//   double click             |                                        | DblClick
//   hover tick (CheckTimer)  | cursor no longer over the window       | poll off, not hot, paint 0,
//                            |                                        | MouseOut
//
// Hover and its poll are the label's HoverTracker (framework/hover_tracker.h): the reaction comes
// first and the mouse event after it; the leave is the first tick without the pointer.
// With AllowFColorOver False the look never leaves 0, but the hover sound plays and MouseOut follows
// the leave as usual. In design mode there is no hover timer and no hover look.
//
// Layout (recomputed on resize and on every change of caption, font, picture, sizes and alignment;
// a paint never measures). The picture of a look is PictureOver (in a PictureOverSize square) in
// looks 1 and 2 when it is set, else Picture (in a PictureSize square). Caption and picture sit
// inside a padding of 2 pixels left and right and 1 pixel top and bottom, 3 pixels apart:
//   TA_Left   picture at the left edge, caption after it;
//   TA_Right  caption ending before the picture, picture at the right edge;
//   TA_Center caption and picture side by side, the pair centred (picture first).
// Vertically both are centred (xpCenter) or start at the top padding (xpTop). RightToLeft mirrors
// the horizontal layout. With AutoSize the window takes the size of the caption on one line (its
// own line breaks kept) plus the larger of the two picture squares and the padding, so the label
// does not change size when the hover picture shows; without AutoSize the caption wraps at words.
//
// BackStyle transparent shows the container's own painting under the label: the label copies the
// container's persistent image under its rectangle at each paint, and repaints after the container
// paints (a hook on the container's paint message) or changes its back colour. With
// AutoChangeBackColor the label's BackColor follows the container's back colour when it changes.
//
// Assigning a property the value it already holds paints and reports nothing, except Caption,
// BackStyle, the font styles and the picture sizes, which repaint and report every assignment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <corvana/controls/back_style.h>
#include <corvana/controls/basic/button_look.h>  // enTextAlignment, shared with the button
#include <corvana/framework/control.h>
#include <corvana/framework/hover_tracker.h>
#include <corvana/framework/paint_state.h>
#include <corvana/platform/window.h>

namespace corvana {

enum eVertALignment : int16_t { xpCenter = 0, xpTop = 1 };
enum lblPicSize : int16_t { IMG_16x16 = 16, IMG_24x24 = 24, IMG_28x28 = 28, IMG_32x32 = 32 };

// Where one look puts its picture and caption.
struct LabelLayout {
  int PictureSize = 0;  // side of the picture square; 0 without a picture in that look
  int PictureX = 0;
  int PictureY = 0;
  Rect CaptionRect;
};

// What a paint of the label reads: the look (Normal, Hot or Pressed; a disabled label paints
// Normal with the disabled caption colour) with its layout and picture, over a client area of
// width x height. Colours are as stored; system colours are resolved by the paint.
struct LabelPaintState : PaintCommon {
  LabelPaintState() = default;
  // From the common inputs in one go: the font is copied once, not made and then replaced.
  explicit LabelPaintState(PaintCommon common) : PaintCommon(std::move(common)) {}

  int width = 0;
  int height = 0;
  OLE_COLOR back_color = 0x8000000Fu;
  OLE_COLOR border_color = 0;
  OLE_COLOR fore_color = 0;
  OLE_COLOR fore_color_over = 0;
  OLE_COLOR fore_color_down = 0;
  bool gradient_on_over = false;
  OLE_COLOR gradient_color1 = 0;
  OLE_COLOR gradient_color2 = 0;
  OLE_COLOR gradient_color3 = 0;
  bool underline_on_over = false;
  bool xp_blend = false;
  bool auto_size = true;
  enTextAlignment alignment = TA_Left;
  std::string_view caption;
  const corvana::Picture* picture = nullptr;  // the look's picture; none without one
  LabelLayout layout;
  Backdrop backdrop;
};

void PaintLabel(Surface& surface, const LabelPaintState& state);

class VelaXPLabel : public Control {
 public:
  struct Events : Control::Events {
    Event<> Click;
    Event<> DblClick;
    Event<> MouseOut;
  };
  Events on;

  // The looks (ReDraw's curStat).
  static constexpr uint8_t kLookNormal = 0;
  static constexpr uint8_t kLookHot = 1;
  static constexpr uint8_t kLookDown = 2;
  // Colour of the caption of a disabled label.
  static constexpr OLE_COLOR kDisabledText = RGB(128, 128, 128);
  // Hover poll of the label's own window.
  static constexpr uintptr_t kHoverTimerId = 1;
  static constexpr int kHoverIntervalMs = 5;
  // Padding round the content and the gap between picture and caption, in pixels.
  static constexpr int kPadX = 2;
  static constexpr int kPadY = 1;
  static constexpr int kPictureGap = 3;

  VelaXPLabel();
  ~VelaXPLabel() override;

  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }

  using Control::Enabled;
  using Control::Font;
  using Control::RightToLeft;
  using Control::Unicode;

  OLE_COLOR BackColor() const { return back_color_; }
  void BackColor(OLE_COLOR value) { AssignRow<"BackColor">(*this, value); }
  BackStyleEnum BackStyle() const { return back_style_; }
  void BackStyle(BackStyleEnum value);
  bool AutoChangeBackColor() const { return auto_change_back_color_; }
  void AutoChangeBackColor(bool value) { AssignRow<"AutoChangeBackColor">(*this, value); }
  OLE_COLOR BorderColor() const { return border_color_; }
  void BorderColor(OLE_COLOR value) { AssignRow<"BorderColor">(*this, value); }
  const std::string& Caption() const { return caption_; }
  void Caption(const std::string& value);
  enTextAlignment Alignment() const { return alignment_; }
  void Alignment(enTextAlignment value) { AssignRow<"Alignment">(*this, value); }
  eVertALignment VerticalALignment() const { return vertical_alignment_; }
  void VerticalALignment(eVertALignment value) { AssignRow<"VerticalALignment">(*this, value); }
  bool AutoSize() const { return auto_size_; }
  void AutoSize(bool value) { AssignRow<"AutoSize">(*this, value); }

  // The font's styles as properties of their own (stored under their own keys after "Font").
  bool FontBold() const { return font_.bold; }
  void FontBold(bool value);
  bool FontItalic() const { return font_.italic; }
  void FontItalic(bool value);
  bool FontUnderline() const { return font_.underline; }
  void FontUnderline(bool value);

  OLE_COLOR Forecolor() const { return fore_color_; }
  void Forecolor(OLE_COLOR value) { AssignRow<"Forecolor">(*this, value); }
  OLE_COLOR ForeColorOver() const { return fore_color_over_; }
  void ForeColorOver(OLE_COLOR value) { AssignRow<"ForeColorOver">(*this, value); }
  OLE_COLOR ForeColorDown() const { return fore_color_down_; }
  void ForeColorDown(OLE_COLOR value) { AssignRow<"ForeColorDown">(*this, value); }
  // Hover and press change colour, underline, gradient and picture only when this is True.
  bool AllowFColorOver() const { return allow_fcolor_over_; }
  void AllowFColorOver(bool value) { AssignRow<"AllowFColorOver">(*this, value); }
  bool UnderlineOnOver() const { return underline_on_over_; }
  void UnderlineOnOver(bool value) { AssignRow<"UnderlineOnOver">(*this, value); }

  bool GradientOnOver() const { return gradient_on_over_; }
  void GradientOnOver(bool value) { AssignRow<"GradientOnOver">(*this, value); }
  OLE_COLOR GradientColor1() const { return gradient_color1_; }
  void GradientColor1(OLE_COLOR value) { AssignRow<"GradientColor1">(*this, value); }
  OLE_COLOR GradientColor2() const { return gradient_color2_; }
  void GradientColor2(OLE_COLOR value) { AssignRow<"GradientColor2">(*this, value); }
  OLE_COLOR GradientColor3() const { return gradient_color3_; }
  void GradientColor3(OLE_COLOR value) { AssignRow<"GradientColor3">(*this, value); }

  const PicturePtr& Picture() const { return picture_; }
  void Picture(const PicturePtr& value) { AssignRow<"Picture">(*this, value); }
  const PicturePtr& PictureOver() const { return picture_over_; }
  void PictureOver(const PicturePtr& value) { AssignRow<"PictureOver">(*this, value); }
  lblPicSize PictureSize() const { return picture_size_; }
  void PictureSize(lblPicSize value);
  lblPicSize PictureOverSize() const { return picture_over_size_; }
  void PictureOverSize(lblPicSize value);
  // The normal picture blended two thirds over the background.
  bool XPBlend() const { return xp_blend_; }
  void XPBlend(bool value) { AssignRow<"XPBlend">(*this, value); }

  const std::string& HyperLink() const { return hyper_link_; }
  void HyperLink(const std::string& value) { AssignRow<"HyperLink">(*this, value); }
  const std::string& SoundClick() const { return sound_click_; }
  void SoundClick(const std::string& value) { AssignRow<"SoundClick">(*this, value); }
  const std::string& SoundHover() const { return sound_hover_; }
  void SoundHover(const std::string& value) { AssignRow<"SoundHover">(*this, value); }

  // The hover check of each tick: when the cursor has left the window, the timer stops, the
  // normal look is painted and MouseOut is raised.
  void CheckTimer();
  // Opens HyperLink through the desktop (web and mail links and existing files only). False when
  // there is no link, or the link was refused or could not be handed on.
  bool ExeCuteLink();

  // The look last painted and whether the hover timer runs.
  uint8_t Look() const { return last_state_; }
  bool TimerActive() const { return tracker_.Polling(); }
  const LabelLayout& LayoutOf(uint8_t look) const { return look == kLookNormal ? layout_normal_ : layout_over_; }

 protected:
  void Paint(Surface& surface, uint8_t curStat) const override;
  std::string_view CaptionText() const override { return caption_; }
  void Layout() override;
  void RebuildBackground() override;
  void OnInitProperties() override;
  void OnReadProperties(const PropertyBag& bag) override;
  void OnAmbientChanged(std::string_view name) override;

  void HandleMouseDown(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseMove(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseUp(int16_t button, int16_t shift, float x, float y) override;
  void HandleClick() override;
  void HandleDoubleClick(int16_t shift, float x, float y) override;
  void HandleTimer(uintptr_t id) override;

 private:
  // Reaction first; the leave at the first tick without the pointer.
  static HoverTrackerOptions TrackerOptions();
  // The picture and square side a look shows (nullptr and 0 without one).
  const PicturePtr& PictureFor(uint8_t look) const;
  int PictureSideFor(uint8_t look) const;
  LabelLayout LayoutFor(uint8_t look, int width, int height) const;
  // Sets the window to the AutoSize size; true when it changed.
  bool ApplyAutoSize();
  void Relayout(std::string_view propertyName);
  void PaintLook(uint8_t look);
  // Follows the container's paints while the back is transparent.
  void UpdateContainerHook();

  OLE_COLOR back_color_ = 0x8000000Fu;
  BackStyleEnum back_style_ = BkOpaque;
  bool auto_change_back_color_ = true;
  OLE_COLOR border_color_ = 0;
  std::string caption_ = "Corvana";
  enTextAlignment alignment_ = TA_Left;
  eVertALignment vertical_alignment_ = xpCenter;
  bool auto_size_ = true;
  OLE_COLOR fore_color_ = RGB(33, 93, 198);
  OLE_COLOR fore_color_over_ = RGB(255, 128, 0);
  OLE_COLOR fore_color_down_ = RGB(66, 142, 255);
  bool allow_fcolor_over_ = true;
  bool underline_on_over_ = false;
  bool gradient_on_over_ = false;
  OLE_COLOR gradient_color1_ = RGB(253, 252, 207);
  OLE_COLOR gradient_color2_ = RGB(254, 149, 82);
  OLE_COLOR gradient_color3_ = RGB(255, 216, 158);
  PicturePtr picture_;
  PicturePtr picture_over_;
  lblPicSize picture_size_ = IMG_16x16;
  lblPicSize picture_over_size_ = IMG_16x16;
  bool xp_blend_ = false;
  std::string hyper_link_;
  std::string sound_click_;
  std::string sound_hover_;

  // The font styles as read from their own keys, applied to the font after restoring.
  bool stored_bold_ = false;
  bool stored_italic_ = false;
  bool stored_underline_ = false;

  HoverTracker tracker_{*this, TrackerOptions()};
  LabelLayout layout_normal_;
  LabelLayout layout_over_;
  MessageHook container_hook_;
};

}  // namespace corvana
