// VelaXPButton: the themed push button, and the reference control of the framework.
//
// The button is three pieces put together: the push behaviour of framework/push_control.h (hover
// timer 9 at 5 ms, press, click, Space and arrow keys, with its state table), the painting of
// controls/basic/button_look.h (every style, state and scheme) and its property table (keys with
// their write and read defaults, and what each assignment does). This file only wires them: the
// table is the one list of the stored format, and the look's fields are the properties' storage.
//
// Invariants:
//   - The properties every control shares (Enabled, Font, ColorScheme, ColorSchemeAllowed,
//     MousePointer, MouseIcon, RightToLeft, Unicode) live in Control alone; a paint reads them
//     through the paint state it builds, so nothing is mirrored.
//   - Layout (picture size, caption rectangle, picture position) is recomputed on resize, show,
//     font, caption, picture, alignment, position, drop-down and BinaryImage changes, and read by
//     every paint; a paint never measures.
//   - The window shape follows Style and BinaryImage (the wide cut for PNG-painted Office2007
//     buttons), rebuilt on resize and when either changes.
//   - A press on the drop-down part (X > ScaleWidth - DropDownWidth) presses the tracker's part
//     kButtonDropDownPart, paints state 3 and raises DropDownClick; the click that ends that press
//     raises no Click. Every press starts on the whole button, so a drop-down press released
//     outside the button does not swallow the click of the next one.
//
// Saving. Where a key's write and read defaults differ (Forecolor, ForeOver, BackOver, the gradient
// colours, MousePointer, UseMaskColor), a value equal to the write default would read back as
// something else; such keys are always written, so every saved button loads as it was saved. Keys
// whose two defaults agree are left out when the value equals them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/controls/basic/button_look.h>
#include <corvana/framework/push_control.h>

namespace corvana {

// The button's parts in its hover tracker: the drop-down arrow; the rest is kWholeControl.
inline constexpr int kButtonDropDownPart = 2;

class VelaXPButton : public PushControl, private ButtonLook {
 public:
  struct Events : Control::Events {
    Event<> Click;
    Event<> MouseOver;
    Event<> MouseOut;
    Event<> DropDownClick;
  };
  Events on;

  VelaXPButton();

  static const ControlClass& StaticClass();
  const ControlClass& Class() const override { return StaticClass(); }

  bool AllowState() const { return ButtonLook::AllowState; }
  void AllowState(bool value);
  bool State() const { return ButtonLook::State; }
  void State(bool value);
  OLE_COLOR BackColor() const { return ButtonLook::BackColor; }
  void BackColor(OLE_COLOR value);
  OLE_COLOR BackOver() const { return ButtonLook::BackOver; }
  void BackOver(OLE_COLOR value) { AssignRow<"BackOver">(*this, value); }
  OLE_COLOR Forecolor() const { return ButtonLook::Forecolor; }
  void Forecolor(OLE_COLOR value) { AssignRow<"Forecolor">(*this, value); }
  OLE_COLOR ForeOver() const { return ButtonLook::ForeOver; }
  void ForeOver(OLE_COLOR value) { AssignRow<"ForeOver">(*this, value); }
  const std::string& Caption() const { return ButtonLook::Caption; }
  void Caption(const std::string& value);
  fX CaptionStyle() const { return ButtonLook::CaptionStyle; }
  void CaptionStyle(fX value) { AssignRow<"CaptionStyle">(*this, value); }
  enTextAlignment CaptionAlignment() const { return ButtonLook::CaptionAlignment; }
  void CaptionAlignment(enTextAlignment value) { AssignRow<"CaptionAlignment">(*this, value); }
  // Width of the caption in pixels as last measured.
  int32_t CaptionWidth() const { return layout_.CaptionWidth(); }
  bool GradientColor() const { return ButtonLook::GradientColor; }
  void GradientColor(bool value) { AssignRow<"GradientColor">(*this, value); }
  OLE_COLOR GradientColor1() const { return ButtonLook::GradientColor1; }
  void GradientColor1(OLE_COLOR value) { AssignRow<"GradientColor1">(*this, value); }
  OLE_COLOR GradientColor2() const { return ButtonLook::GradientColor2; }
  void GradientColor2(OLE_COLOR value) { AssignRow<"GradientColor2">(*this, value); }
  bool GradientHover() const { return ButtonLook::GradientHover; }
  void GradientHover(bool value) { AssignRow<"GradientHover">(*this, value); }
  OLE_COLOR MaskColor() const { return ButtonLook::MaskColor; }
  void MaskColor(OLE_COLOR value) { AssignRow<"MaskColor">(*this, value); }
  bool UseMaskColor() const { return ButtonLook::UseMaskColor; }
  void UseMaskColor(bool value) { AssignRow<"UseMaskColor">(*this, value); }
  const PicturePtr& Picture() const { return ButtonLook::Picture; }
  void Picture(const PicturePtr& value) { AssignRow<"Picture">(*this, value); }
  const PicturePtr& PictureOver() const { return ButtonLook::PictureOver; }
  void PictureOver(const PicturePtr& value) { AssignRow<"PictureOver">(*this, value); }
  PicPositions PicturePosition() const { return ButtonLook::PicturePosition; }
  void PicturePosition(PicPositions value) { AssignRow<"PicturePosition">(*this, value); }
  bool XPBlendPicture() const { return ButtonLook::XPBlendPicture; }
  void XPBlendPicture(bool value) { AssignRow<"XPBlendPicture">(*this, value); }
  int16_t OffsetLeft() const { return ButtonLook::OffsetLeft; }
  void OffsetLeft(int16_t value) { AssignRow<"OffsetLeft">(*this, value); }
  int16_t OffsetTop() const { return ButtonLook::OffsetTop; }
  void OffsetTop(int16_t value) { AssignRow<"OffsetTop">(*this, value); }
  bool ShowFocusRect() const { return ButtonLook::ShowFocusRect; }
  void ShowFocusRect(bool value) { AssignRow<"ShowFocusRect">(*this, value); }
  bool SoftBevel() const { return ButtonLook::SoftBevel; }
  void SoftBevel(bool value) { AssignRow<"SoftBevel">(*this, value); }
  ButtonStyle Style() const { return ButtonLook::Style; }
  void Style(ButtonStyle value) { AssignRow<"Style">(*this, value); }
  bool DropDownButton() const { return ButtonLook::DropDownButton; }
  void DropDownButton(bool value) { AssignRow<"DropDownButton">(*this, value); }
  int16_t DropDownWidth() const { return ButtonLook::DropDownWidth; }
  void DropDownWidth(int16_t value) { AssignRow<"DropDownWidth">(*this, value); }
  bool BinaryImage() const { return ButtonLook::BinaryImage; }
  void BinaryImage(bool value);
  const std::vector<uint8_t>& BinaryImageNormal() const { return ButtonLook::BinaryImageNormal; }
  void BinaryImageNormal(const std::vector<uint8_t>& value);
  const std::vector<uint8_t>& BinaryImageOver() const { return ButtonLook::BinaryImageOver; }
  void BinaryImageOver(const std::vector<uint8_t>& value) { AssignRow<"BinaryImageOver">(*this, value); }
  int16_t OLEDropMode() const { return ole_drop_mode_; }
  void OLEDropMode(int16_t value) { AssignRow<"OLEDropMode">(*this, value); }

  // Store the bytes without repainting or reporting a change; the normal image also turns
  // BinaryImage on.
  void SetBinaryImageNormal(const std::vector<uint8_t>& bytes);
  void SetBinaryImageOver(const std::vector<uint8_t>& bytes);
  // Draws BinaryImageNormal (PictureNormal true) or BinaryImageOver at (X, Y) on any surface.
  void PaintPicture(Surface& surface, bool PictureNormal, int X = 0, int Y = 0) const;

  // The caption look of the last paint (0 normal, 1 hot, 2 pressed with a picture, 5 disabled).
  int CaptionState() const { return caption_state_; }
  const ButtonLayout& CurrentLayout() const { return layout_; }
  // The button's own painting inputs as they stand (for tools that paint a button elsewhere).
  const ButtonLook& Look() const { return *this; }
  // What a paint in `curStat` reads, built from the current members.
  ButtonPaintState PaintState(uint8_t curStat) const;

 protected:
  void Paint(Surface& surface, uint8_t curStat) const override;
  std::string_view CaptionText() const override { return ButtonLook::Caption; }
  uint8_t EffectiveState(uint8_t curStat) const override { return EffectiveButtonStat(*this, curStat); }
  void Layout() override;
  std::optional<Region> WindowShape(int width, int height) const override;
  void ResetSchemeColors() override;
  void OnInitProperties() override;
  void OnReadProperties(const PropertyBag& bag) override;

  void HandleMouseDown(int16_t button, int16_t shift, float x, float y) override;
  void HandleKeyDown(int16_t keyCode, int16_t shift) override;
  void PaintPress(float x, int16_t button) override;
  void FlipState() override;
  void OnClick() override;
  void OnMouseOver() override { Raise(on.MouseOver); }
  void OnMouseOut() override { Raise(on.MouseOut); }

 private:
  void UpdateWindowShape();
  bool OnDropDownPart(float x) const;

  ButtonLayout layout_;
  int16_t ole_drop_mode_ = 0;
  // What the last paint chose; a record of the paint like LastState, not an input to it.
  mutable int caption_state_ = kCaptionNormal;
};

}  // namespace corvana
