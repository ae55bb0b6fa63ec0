// CheckControl: what the check box and the option button share. A 13 x 13 glyph (controls/basic/
// check_glyphs.h) beside a word-wrapped caption, painted in one of three looks, and the hover and
// press tracking that chooses the look.
//
// Looks: 0 normal, 1 hot, 2 pressed (the curStat of ReDraw). Every look change paints at once
// (ReDraw with Force); the disabled glyph replaces all three while Enabled is False.
//
// Layout of a paint (W x H the client size):
//   - the client area is filled with BackColor (BackStyle BkOpaque) or takes the pixels of the
//     container under it (BkTransparent; the control repaints after each paint of the container);
//   - the glyph box is 13 x 13 at y = (H - 13) / 2, x = 0 (AlignLeft) or W - 13 (AlignRight);
//   - the caption is laid out with word break in x 17 .. W (AlignLeft) or 0 .. W - 17 (AlignRight,
//     right-aligned text), its top at (H - text height) / 2 when the text is more than one pixel
//     high, in Forecolor, or DisabledColor when disabled.
//
// Hover and press (the HoverTracker's state: IsHot is its hot state, IsPressed its press,
// TimerRunning its hover poll on the class's timer, 5 ms, in run mode only). The tracker reacts
// first and raises the mouse events after, and keeps the hover while a press is held outside:
//
//   event         | condition                       | effect, then the event is raised
//   --------------+---------------------------------+-----------------------------------------
//   mouse move    | poll not running, run mode      | poll on
//                 | left button up, not IsHot       | look 1, IsHot
//                 | left button down, not IsPressed | look 2, IsPressed
//   mouse down    | left, not IsPressed             | look 2, IsPressed, not IsHot
//   mouse up      | any button                      | not IsHot, not IsPressed, look 0
//   poll tick     | cursor outside, not IsPressed   | poll off, not IsHot, look 0, OnMouseOut
//   double click  |                                 | DblClick only
//   key press     | Space (after KeyPress, unless a | the click (HandleClick)
//                 | handler changed the key)        |
//   access key    |                                 | the click
//   run mode left | the poll was running            | not IsHot, look 0
//
// The mouse events are raised after the control's own reaction; KeyPress before the click.
//
// Font styles. FontBold, FontItalic, FontStrikethru and FontUnderline (and the option button's
// FontName and Fontsize) are persisted as keys of their own after "Font"; they are views of Font.
// Restoring stores them aside and applies them to the font once every key has been read, so the
// keys written last win, as they do when the host reads them one by one.
//
// Assigning BackColor, Forecolor, DisabledColor, Alignment or AutoChangeBackColor the value it
// already holds paints and reports nothing; Caption, BackStyle and the font styles repaint and
// report every assignment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <corvana/controls/back_style.h>
#include <corvana/controls/basic/check_glyphs.h>
#include <corvana/framework/common_properties.h>
#include <corvana/framework/control.h>
#include <corvana/framework/hover_tracker.h>
#include <corvana/framework/paint_state.h>
#include <corvana/framework/property_table.h>

namespace corvana {

enum CheckTypes : int16_t { Unchecked = 0, Checked = 1, Greyed = 2 };
enum AlignmentCtl2 : int16_t { AlignLeft = 0, AlignRight = 1 };

// What a paint of the check box or the option button reads: the layout above over a client area
// of width x height. Colours are as stored (system colours are resolved by the paint); the glyph
// is the one the control's value, Enabled and look choose.
struct CheckPaintState : PaintCommon {
  int width = 0;
  int height = 0;
  OLE_COLOR back_color = 0x8000000Fu;
  OLE_COLOR fore_color = 0;
  OLE_COLOR disabled_color = RGB(192, 192, 192);
  AlignmentCtl2 alignment = AlignLeft;
  std::string_view caption;
  int glyph_id = kCheckGlyphFirst;
  Backdrop backdrop;
};

void PaintCheckControl(Surface& surface, const CheckPaintState& state);

class CheckControl : public Control {
 public:
  struct Events : Control::Events {
    Event<> Click;
    Event<> DblClick;
  };

  // The members every control shares.
  using Control::ColorScheme;
  using Control::ColorSchemeAllowed;
  using Control::Enabled;
  using Control::Font;
  using Control::RightToLeft;
  using Control::Unicode;

  OLE_COLOR BackColor() const { return back_color_; }
  void BackColor(OLE_COLOR value) { AssignSharedRow<"BackColor">(value); }
  OLE_COLOR Forecolor() const { return fore_color_; }
  void Forecolor(OLE_COLOR value) { AssignSharedRow<"Forecolor">(value); }
  OLE_COLOR DisabledColor() const { return disabled_color_; }
  void DisabledColor(OLE_COLOR value) { AssignSharedRow<"DisabledColor">(value); }
  AlignmentCtl2 Alignment() const { return alignment_; }
  void Alignment(AlignmentCtl2 value) { AssignSharedRow<"Alignment">(value); }
  BackStyleEnum BackStyle() const { return back_style_; }
  void BackStyle(BackStyleEnum value);
  // BackColor follows the container's back colour when it changes.
  bool AutoChangeBackColor() const { return auto_change_back_color_; }
  void AutoChangeBackColor(bool value) { AssignSharedRow<"AutoChangeBackColor">(value); }
  const std::string& Caption() const { return caption_; }
  void Caption(const std::string& value);
  bool FontBold() const { return font_.bold; }
  void FontBold(bool value);
  bool FontItalic() const { return font_.italic; }
  void FontItalic(bool value);
  bool FontStrikethru() const { return font_.strikethrough; }
  void FontStrikethru(bool value);
  bool FontUnderline() const { return font_.underline; }
  void FontUnderline(bool value);

  bool IsHot() const { return tracker_.Hot(); }
  bool IsPressed() const { return tracker_.Pressed(); }
  bool TimerRunning() const { return tracker_.Polling(); }
  // The glyph the control shows in a look (0 normal, 1 hot, 2 pressed).
  virtual int GlyphId(GlyphLook look) const = 0;

 protected:
  explicit CheckControl(Events& events) : Control(events), check_events_(events) {}
  ~CheckControl() override { container_hook_.Remove(); }

  void Paint(Surface& surface, uint8_t curStat) const override;
  std::string_view CaptionText() const override { return caption_; }
  void OnAmbientChanged(std::string_view name) override;
  void RebuildBackground() override { UpdateContainerHook(); }
  void OnInitProperties() override { ApplyStagedFont(); }
  void OnReadProperties(const PropertyBag& /*bag*/) override { ApplyStagedFont(); }

  void HandleMouseDown(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseMove(int16_t button, int16_t shift, float x, float y) override;
  void HandleMouseUp(int16_t button, int16_t shift, float x, float y) override;
  void HandleDoubleClick(int16_t shift, float x, float y) override;
  void HandleKeyPress(int16_t keyAscii) override;
  void HandleAccessKeyPress(int16_t keyAscii) override;
  void HandleTimer(uintptr_t id) override;

  // Raised by the tick that finds the cursor gone, before the timer stops.
  virtual void OnMouseOut() {}

  // Paints a look at once.
  void PaintLook(GlyphLook look) { ReDraw(static_cast<uint8_t>(look), kForce); }
  bool RaiseClick() { return Raise(check_events_.Click); }

  // Assigns through the row `Name` of the table of the class this control is (each class has its
  // own table and its own order). The row is looked up again only when a thread assigns to the
  // other class than the last time.
  template <PropertyName Name, class T>
  void AssignSharedRow(const T& value);

  // Rows both classes store alike, each group in the order of both stored formats.
  template <class C>
  static void AddMouseRows(PropertyTable<C>& t);
  template <class C>
  static void AddFontStyleRows(PropertyTable<C>& t);
  // BackStyle, AutoChangeBackColor, RightToLeft.
  template <class C>
  static void AddBackStyleRows(PropertyTable<C>& t);
  // ColorScheme and ColorSchemeAllowed, after every key of the stored format.
  template <class C>
  static void AddSchemeRows(PropertyTable<C>& t);

  // Font style keys are restored into these and applied by ApplyStagedFont.
  virtual void ApplyStagedFont();
  // A font change through one of the style properties: Layout, repaint, report.
  void FontChanged(std::string_view propertyName);

  OLE_COLOR back_color_ = 0x8000000Fu;
  OLE_COLOR fore_color_ = 0;
  OLE_COLOR disabled_color_ = RGB(192, 192, 192);
  AlignmentCtl2 alignment_ = AlignLeft;
  BackStyleEnum back_style_ = BkOpaque;
  bool auto_change_back_color_ = true;
  std::string caption_;
  bool staged_bold_ = false;
  bool staged_italic_ = false;
  bool staged_strikethru_ = false;
  bool staged_underline_ = false;

  HoverTracker tracker_{*this, TrackerOptions()};

 private:
  // Reaction first, and the hover held while a press is held outside.
  static HoverTrackerOptions TrackerOptions();
  // Follows the container's paints while the back is transparent.
  void UpdateContainerHook();

  Events& check_events_;
  MessageHook container_hook_;
};

template <PropertyName Name, class T>
void CheckControl::AssignSharedRow(const T& value) {
  thread_local const ControlClass* cls = nullptr;
  thread_local const PropertyInfo* row = nullptr;
  const ControlClass& mine = Class();
  if (&mine != cls) {
    row = &AssignableRow(mine, Name.View());
    cls = &mine;
  }
  row->set(*this, ToPropertyValue<T>(value));
}

template <class C>
void CheckControl::AddMouseRows(PropertyTable<C>& t) {
  AddCommonProperty(t, CommonProperties::MouseIcon, "MouseIcon").ReadDefault(PicturePtr{}).Initial(PicturePtr{});
  AddCommonProperty(t, CommonProperties::MousePointer, "MousePointer").Default(0).Initial(0);
}

template <class C>
void CheckControl::AddFontStyleRows(PropertyTable<C>& t) {
  using FromFont = std::function<bool(const C&)>;
  t.template Add<bool>("FontBold", "FontBold")
      .Get(&C::FontBold).Set(&C::FontBold).Field(&C::staged_bold_)
      .Default(false).Initial(FromFont([](const C& c) { return c.font_.bold; }));
  t.template Add<bool>("FontItalic", "FontItalic")
      .Get(&C::FontItalic).Set(&C::FontItalic).Field(&C::staged_italic_)
      .Default(false).Initial(FromFont([](const C& c) { return c.font_.italic; }));
  t.template Add<bool>("FontStrikethru", "FontStrikethru")
      .Get(&C::FontStrikethru).Set(&C::FontStrikethru).Field(&C::staged_strikethru_)
      .Default(false).Initial(FromFont([](const C& c) { return c.font_.strikethrough; }));
  t.template Add<bool>("FontUnderline", "FontUnderline")
      .Get(&C::FontUnderline).Set(&C::FontUnderline).Field(&C::staged_underline_)
      .Default(false).Initial(FromFont([](const C& c) { return c.font_.underline; }));
}

template <class C>
void CheckControl::AddBackStyleRows(PropertyTable<C>& t) {
  t.template Add<BackStyleEnum>("BackStyle", "BackStyle")
      .Get(&C::BackStyle).Set(&C::BackStyle).Field(&C::back_style_)
      .Default(BkOpaque).Initial(BkOpaque);
  t.template Add<bool>("AutoChangeBackColor", "AutoChangeBackColor")
      .Field(&C::auto_change_back_color_).OnAssign(PropertyEffect::None)
      .Default(true).Initial(true);
  AddCommonProperty(t, CommonProperties::RightToLeft, "RightToLeft").Default(false).Initial(false);
}

template <class C>
void CheckControl::AddSchemeRows(PropertyTable<C>& t) {
  AddCommonProperty(t, CommonProperties::ColorScheme, "XColorScheme")
      .Default(xpBlue).Initial([](const C&) { return DefaultScheme(); });
  AddCommonProperty(t, CommonProperties::ColorSchemeAllowed, "ColorSchemeAllowed").Default(true).Initial(true);
}

}  // namespace corvana
