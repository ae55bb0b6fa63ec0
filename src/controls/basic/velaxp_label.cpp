// VelaXPLabel: property table, layout, painting and the hover and link behaviour.
#include <corvana/controls/basic/velaxp_label.h>

#include <algorithm>

#include <corvana/framework/common_properties.h>
#include <corvana/framework/control_registry.h>
#include <corvana/framework/variant.h>
#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/render/font.h>
#include <corvana/render/primitives.h>
#include <corvana/render/text.h>
#include <corvana/render/trans_blt.h>

namespace corvana {

namespace {

ControlRegistration<VelaXPLabel> registration;

// Pictures have no mask colour of their own here: magenta is the library's transparent colour.
constexpr OLE_COLOR kPictureMask = 0xFF00FF;

// A picture counts only when the pointer is set and the image is not empty; both the picture
// choice and its side rely on this test.
bool HasPicture(const PicturePtr& p) { return p && !p->IsEmpty(); }

// The picture in a side x side square: as it is when it already fits, else scaled to the square by
// nearest neighbour, which keeps the mask colour exact.
Picture ToSquare(const Picture& picture, int side) {
  // A picture that already fits is returned as it is, without scaling.
  if (picture.Width() == side && picture.Height() == side) return picture;
  return Picture(picture.Type(), StretchNearest(picture.Pixels(), side, side));
}

// Any alignment other than centre or right, TA_Left included, draws left-aligned.
uint32_t AlignmentFlags(enTextAlignment alignment) {
  switch (alignment) {
    case TA_Center: return DT_CENTER;
    case TA_Right: return DT_RIGHT;
    default: return DT_LEFT;
  }
}

// Only the four named sizes pass. Anything else throws before a setter stores it.
void CheckPictureSize(lblPicSize value) {
  if (value != IMG_16x16 && value != IMG_24x24 && value != IMG_28x28 && value != IMG_32x32)
    throw Error(kErrBadPropertyValue, "Invalid property value: picture size " + std::to_string(value), "VelaXPLabel");
}

}  // namespace

VelaXPLabel::VelaXPLabel() : Control(on) {}

// The container hook is removed so the parent's paint notifications stop reaching a destroyed
// label.
VelaXPLabel::~VelaXPLabel() { container_hook_.Remove(); }

const ControlClass& VelaXPLabel::StaticClass() {
  static const ControlClass cls = ControlClass::Make<VelaXPLabel>(
      "VelaXPLabel",
      ControlTraits{.hover_timer_id = kHoverTimerId,
                    .hover_interval_ms = kHoverIntervalMs,
                    .can_get_focus = false,
                    .forward_focus = true},
      [](PropertyTable<VelaXPLabel>& t) {
        using L = VelaXPLabel;
        using E = PropertyEffect;
        const auto ambientFont = [](const L& c) { return c.AmbientFont(); };
        // Reading order is the stored format's; HyperLink and AllowFColorOver keep their historical keys.
        t.Add<OLE_COLOR>("BackColor", "BackColor").Field(&L::back_color_).OnAssign(E::Repaint)
            .Default(0x8000000Fu).Initial(0x8000000Fu);
        AddCommonProperty(t, CommonProperties::Enabled, "Enabled").Default(true).Initial(true);
        AddCommonProperty(t, CommonProperties::Font, "Font").ReadDefault(ambientFont).Initial(ambientFont);
        // The font style rows store into the stored_* copies rather than the font, and have no
        // Initial value. OnReadProperties applies them after "Font" has been read.
        t.Add<bool>("FontBold", "FontBold").Get(&L::FontBold).Set(&L::FontBold).Field(&L::stored_bold_).Default(false);
        t.Add<bool>("FontItalic", "FontItalic").Get(&L::FontItalic).Set(&L::FontItalic).Field(&L::stored_italic_)
            .Default(false);
        // MouseIcon and both pictures have only a read default; OnInitProperties empties them on a
        // new control.
        AddCommonProperty(t, CommonProperties::MouseIcon, "MouseIcon").ReadDefault(PicturePtr{});
        AddCommonProperty(t, CommonProperties::MousePointer, "MousePointer").Default(0).Initial(0);
        // A picture change relayouts because the picture side moves the caption and, with
        // AutoSize, resizes the control.
        t.Add<PicturePtr>("Picture", "Picture").Field(&L::picture_).OnAssign(E::Layout).ReadDefault(PicturePtr{});
        t.Add<OLE_COLOR>("ForeColorOver", "ForeColorOver").Field(&L::fore_color_over_).OnAssign(E::Repaint)
            .Default(RGB(255, 128, 0)).Initial(RGB(255, 128, 0));
        t.Add<OLE_COLOR>("ForeColorDown", "ForeColorDown").Field(&L::fore_color_down_).OnAssign(E::Repaint)
            .Default(RGB(66, 142, 255)).Initial(RGB(66, 142, 255));
        t.Add<std::string>("Caption", "Caption").Get(&L::Caption).Set(&L::Caption).Field(&L::caption_)
            .Default("Corvana").Initial("Corvana");
        t.Add<bool>("FontUnderline", "FontUnderline").Get(&L::FontUnderline).Set(&L::FontUnderline)
            .Field(&L::stored_underline_).Default(false);
        t.Add<bool>("GradientOnOver", "GradientOnOver").Field(&L::gradient_on_over_).OnAssign(E::Repaint)
            .Default(false).Initial(false);
        t.Add<OLE_COLOR>("GradientColor1", "GradientColor1").Field(&L::gradient_color1_).OnAssign(E::Repaint)
            .Default(RGB(253, 252, 207)).Initial(RGB(253, 252, 207));
        t.Add<OLE_COLOR>("GradientColor2", "GradientColor2").Field(&L::gradient_color2_).OnAssign(E::Repaint)
            .Default(RGB(254, 149, 82)).Initial(RGB(254, 149, 82));
        t.Add<OLE_COLOR>("Forecolor", "ForeColor").Field(&L::fore_color_).OnAssign(E::Repaint)
            .Default(RGB(33, 93, 198)).Initial(RGB(33, 93, 198));
        t.Add<enTextAlignment>("Alignment", "Alignment").Field(&L::alignment_).OnAssign(E::Layout)
            .Default(TA_Left).Initial(TA_Left);
        t.Add<bool>("XPBlend", "XPBlend").Field(&L::xp_blend_).OnAssign(E::Repaint).Default(false).Initial(false);
        // The link only matters when clicked, so assigning it paints nothing; it is stored under
        // the key "HiperLink".
        t.Add<std::string>("HyperLink", "HiperLink").Field(&L::hyper_link_).OnAssign(E::None).Default("").Initial("");
        t.Add<OLE_COLOR>("GradientColor3", "GradientColor3").Field(&L::gradient_color3_).OnAssign(E::Repaint)
            .Default(RGB(255, 216, 158)).Initial(RGB(255, 216, 158));
        // AutoChangeBackColor is read only when the container's BackColor changes.
        t.Add<bool>("AutoChangeBackColor", "AutoChangeBackColor").Field(&L::auto_change_back_color_)
            .OnAssign(E::None).Default(true).Initial(true);
        t.Add<OLE_COLOR>("BorderColor", "BorderColor").Field(&L::border_color_).OnAssign(E::Repaint)
            .Default(0).Initial(0);
        t.Add<bool>("AutoSize", "AutoSize").Field(&L::auto_size_).OnAssign(E::Layout).Default(true).Initial(true);
        t.Add<std::string>("SoundClick", "SoundClick").Field(&L::sound_click_).OnAssign(E::None)
            .Default("").Initial("");
        t.Add<std::string>("SoundHover", "SoundHover").Field(&L::sound_hover_).OnAssign(E::None)
            .Default("").Initial("");
        // Stored under "DefaultForeColor". When false, mouse moves and presses leave the look
        // unchanged.
        t.Add<bool>("AllowFColorOver", "DefaultForeColor").Field(&L::allow_fcolor_over_).OnAssign(E::Repaint)
            .Default(true).Initial(true);
        t.Add<PicturePtr>("PictureOver", "PictureOver").Field(&L::picture_over_).OnAssign(E::Layout)
            .ReadDefault(PicturePtr{});
        t.Add<bool>("UnderlineOnOver", "UnderlineOnOver").Field(&L::underline_on_over_).OnAssign(E::Repaint)
            .Default(false).Initial(false);
        // Both picture sizes go through setters so the four-size check applies.
        t.Add<lblPicSize>("PictureSize", "PictureSize").Get(&L::PictureSize).Set(&L::PictureSize)
            .Field(&L::picture_size_).Default(IMG_16x16).Initial(IMG_16x16);
        t.Add<lblPicSize>("PictureOverSize", "PictureOverSize").Get(&L::PictureOverSize).Set(&L::PictureOverSize)
            .Field(&L::picture_over_size_).Default(IMG_16x16).Initial(IMG_16x16);
        // BackStyle goes through its setter, which re-hooks the container.
        t.Add<BackStyleEnum>("BackStyle", "BackStyle").Get(&L::BackStyle).Set(&L::BackStyle)
            .Field(&L::back_style_).Default(BkOpaque).Initial(BkOpaque);
        AddCommonProperty(t, CommonProperties::RightToLeft, "RightToLeft").Default(false).Initial(false);
        AddCommonProperty(t, CommonProperties::Unicode, "Unicode").Default(false).Initial(false);
        t.Add<eVertALignment>("VerticalALignment", "VerticalALignment").Field(&L::vertical_alignment_)
            .OnAssign(E::Layout).Default(xpCenter).Initial(xpCenter);
      });
  return cls;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void VelaXPLabel::OnInitProperties() {
  // A new label starts with no pictures and no mouse icon, then lays out once so the first paint
  // has its rectangles.
  picture_.reset();
  picture_over_.reset();
  mouse_icon_.reset();
  Layout();
}

// The style keys come after "Font" and win over the styles the stored font carries, as they did
// when they were written.
void VelaXPLabel::OnReadProperties(const PropertyBag& /*bag*/) {
  font_.bold = stored_bold_;
  font_.italic = stored_italic_;
  font_.underline = stored_underline_;
  // The layout is rebuilt because the font, pictures and sizes all came from the bag.
  Layout();
}

void VelaXPLabel::OnAmbientChanged(std::string_view name) {
  Control::OnAmbientChanged(name);
  // Only an ambient BackColor change matters here, with the name compared case-insensitively.
  if (StrComp(name, "BackColor", vbTextCompare) != 0) return;
  // With AutoChangeBackColor the label takes the container's new colour through its setter.
  // Otherwise only a transparent label repaints, since its backdrop comes from the container.
  if (auto_change_back_color_) {
    BackColor(AmbientBackColor());
  } else if (back_style_ == BkTransparent) {
    ReDraw(last_state_, kForce);
  }
}

void VelaXPLabel::RebuildBackground() { UpdateContainerHook(); }

void VelaXPLabel::UpdateContainerHook() {
  // A detached label passes a null parent and gets no hook. The callback repaints a transparent
  // label whenever the container paints, keeping its backdrop current.
  FollowContainerPaints(container_hook_, IsAttached() ? GetWindow()->Parent() : nullptr, back_style_, [this] {
    if (back_style_ == BkTransparent) ReDraw(last_state_, kForce);
  });
}

// ---------------------------------------------------------------------------------------------
// Layout

const PicturePtr& VelaXPLabel::PictureFor(uint8_t look) const {
  // The hot and down looks use PictureOver when there is one; otherwise every look uses Picture.
  if (look != kLookNormal && HasPicture(picture_over_)) return picture_over_;
  return picture_;
}

int VelaXPLabel::PictureSideFor(uint8_t look) const {
  // This matches PictureFor: PictureOver's size when that picture is used, else PictureSize, and 0
  // with no picture so no room is reserved. Example: a 24-pixel Picture and no PictureOver give 24
  // in every look.
  if (look != kLookNormal && HasPicture(picture_over_)) return picture_over_size_;
  return HasPicture(picture_) ? static_cast<int>(picture_size_) : 0;
}

LabelLayout VelaXPLabel::LayoutFor(uint8_t look, int width, int height) const {
  LabelLayout layout;
  const int side = PictureSideFor(look);
  // The gap only separates two items, so it is 0 when either the picture or the caption is
  // missing.
  const int gap = side > 0 && !caption_.empty() ? kPictureGap : 0;
  // The width left for text, clamped at 0 when padding and picture already fill the control.
  const int available = std::max(0, width - 2 * kPadX - side - gap);

  int tw = 0, th = 0;
  if (!caption_.empty()) {
    // The surface draws into an empty buffer; DT_CALCRECT only computes the rectangle and draws
    // nothing.
    PixelBuffer none;
    Surface measure(none);
    measure.SetFont(corvana::Font::Get(font_));
    // With AutoSize the caption is measured on one line with practically unbounded width;
    // otherwise it wraps at the available width.
    Rect measured{0, 0, auto_size_ ? 1 << 20 : available, 1 << 20};
    const uint32_t wrap = auto_size_ ? 0 : DT_WORDBREAK;
    DrawCaptionText(measure, caption_, measured, AlignmentFlags(alignment_) | wrap | DT_CALCRECT, unicode_);
    // The measured width is clamped to the available width, so an auto-sized caption wider than
    // the control cannot push the layout out.
    tw = std::min(measured.Width(), available);
    th = measured.Height();
  }

  int px = 0, tx = 0;
  // Picture and caption are placed as one group. Example for centre alignment: width 100, no
  // picture and text width 60 give px = tx = 20.
  switch (alignment_) {
    case TA_Right:
      px = width - kPadX - side;
      tx = px - gap - tw;
      break;
    case TA_Center:
      px = (width - (side + gap + tw)) / 2;
      tx = px + side + gap;
      break;
    default:
      px = kPadX;
      tx = kPadX + side + gap;
      break;
  }
  // Only xpTop anchors to the top padding. Any other value centres the picture and caption each on
  // its own height.
  const bool top = vertical_alignment_ == xpTop;
  const int ty = top ? kPadY : (height - th) / 2;
  const int py = top ? kPadY : (height - side) / 2;
  // Right-to-left mirrors both items across the width. Example: a 16-pixel picture at x 10 in a
  // 100-pixel label moves to 74.
  if (right_to_left_) {
    px = width - px - side;
    tx = width - tx - tw;
  }
  layout.PictureSize = side;
  layout.PictureX = px;
  layout.PictureY = py;
  layout.CaptionRect = Rect{tx, ty, tx + tw, ty + th};
  return layout;
}

// Returns whether the window was resized. Using the larger of the normal and hot picture sides
// keeps the size from changing on hover; the caption is measured on one line.
bool VelaXPLabel::ApplyAutoSize() {
  if (!auto_size_ || !IsAttached()) return false;
  const int side = std::max(PictureSideFor(kLookNormal), PictureSideFor(kLookHot));
  int tw = 0, th = 0;
  if (!caption_.empty()) {
    PixelBuffer none;
    Surface measure(none);
    measure.SetFont(corvana::Font::Get(font_));
    Rect measured{0, 0, 1 << 20, 1 << 20};
    DrawCaptionText(measure, caption_, measured, AlignmentFlags(alignment_) | DT_CALCRECT, unicode_);
    tw = measured.Width();
    th = measured.Height();
  }
  const int gap = side > 0 && !caption_.empty() ? kPictureGap : 0;
  const ControlTraits& traits = Class().Traits();
  // The fitted size never goes below the class's minimum width and height.
  const int w = std::max(traits.min_width, 2 * kPadX + side + gap + tw);
  const int h = std::max(traits.min_height, 2 * kPadY + std::max(side, th));
  Window& window = *GetWindow();
  const Rect b = window.Bounds();
  // Unchanged bounds return early so no resize is issued.
  if (b.Width() == w && b.Height() == h) return false;
  window.Bounds(Rect::FromSize(b.left, b.top, w, h));
  if (!IsAttached()) return true;
  // The scale size follows the new window so the layouts computed next use it.
  scale_width_ = window.Width();
  scale_height_ = window.Height();
  return true;
}

void VelaXPLabel::Layout() {
  // Auto-sizing runs first because both layouts are computed from the scale size it may change.
  ApplyAutoSize();
  layout_normal_ = LayoutFor(kLookNormal, scale_width_, scale_height_);
  layout_over_ = LayoutFor(kLookHot, scale_width_, scale_height_);
}

void VelaXPLabel::Relayout(std::string_view propertyName) {
  // If layout fails, the error is swallowed and no change is reported.
  if (!Guarded("Layout", [&] { Layout(); })) return;
  Changed(propertyName);
}

// ---------------------------------------------------------------------------------------------
// Painting

void PaintLabel(Surface& surface, const LabelPaintState& state) {
  // Paints from the state alone, with no access to the control, so any surface can be used.
  const int W = state.width, H = state.height;
  const bool hot = state.visual == VisualState::Hot;
  const bool down = state.visual == VisualState::Pressed;
  const bool over = hot || down;

  // Over with GradientOnOver: a vertical gradient from GradientColor1 (hot) or GradientColor2
  // (pressed) down to GradientColor3, framed in BorderColor. Back colour and backdrop are not
  // drawn in that case.
  if (over && state.gradient_on_over) {
    const OLE_COLOR top = hot ? state.gradient_color1 : state.gradient_color2;
    DrawGradients(surface, 0, 0, W, H, top, state.gradient_color3, GradientDirection::Vertical);
    DrawRect(surface, 0, 0, W, H, state.border_color, RectMode::Frame);
  } else {
    surface.FillRect(Rect{0, 0, W, H}, ResolveColor(state.back_color));
    // What the container painted under the label.
    PaintBackdrop(surface, state.backdrop);
  }

  const LabelLayout& layout = state.layout;
  // The picture is skipped when it is absent or its side is 0.
  if (state.picture != nullptr && layout.PictureSize > 0) {
    TransBltOptions options;
    options.MaskColor = kPictureMask;
    // Disabled pictures are drawn in grey, and the XP blend applies only to the enabled normal
    // look.
    options.isGreyscale = !state.enabled;
    options.XPBlend = state.enabled && !over && state.xp_blend;
    MyTransBlt(surface, layout.PictureX, layout.PictureY, layout.PictureSize, layout.PictureSize,
               ToSquare(*state.picture, layout.PictureSize), options);
  }

  if (state.caption.empty()) return;
  FontDesc font = state.font;
  // UnderlineOnOver sets the underline from the look, so it also removes an underline the font
  // carries in the normal look.
  if (state.underline_on_over) font.underline = over;
  OLE_COLOR text = state.fore_color;
  // Colour precedence: disabled, then hot, then pressed, then ForeColor.
  if (!state.enabled) {
    text = VelaXPLabel::kDisabledText;
  } else if (hot) {
    text = state.fore_color_over;
  } else if (down) {
    text = state.fore_color_down;
  }
  UseFont(surface, font);
  surface.SetTextColor(ResolveColor(text));
  surface.SetBackgroundMode(BackgroundMode::Transparent);
  Rect r = layout.CaptionRect;
  // The same wrap rule as in LayoutFor, so the drawn text fits the rectangle that was measured.
  const uint32_t wrap = state.auto_size ? 0 : DT_WORDBREAK;
  DrawCaptionText(surface, state.caption, r, AlignmentFlags(state.alignment) | wrap, state.unicode);
}

void VelaXPLabel::Paint(Surface& surface, uint8_t curStat) const {
  LabelPaintState state(CommonPaintInputs(VisualOfLook(curStat)));
  // The visual state picks one of three looks, which selects the picture and layout. Every input
  // is then copied so PaintLabel sees a snapshot.
  const uint8_t look = state.visual == VisualState::Hot       ? kLookHot
                       : state.visual == VisualState::Pressed ? kLookDown
                                                              : kLookNormal;
  state.width = scale_width_;
  state.height = scale_height_;
  state.back_color = back_color_;
  state.border_color = border_color_;
  state.fore_color = fore_color_;
  state.fore_color_over = fore_color_over_;
  state.fore_color_down = fore_color_down_;
  state.gradient_on_over = gradient_on_over_;
  state.gradient_color1 = gradient_color1_;
  state.gradient_color2 = gradient_color2_;
  state.gradient_color3 = gradient_color3_;
  state.underline_on_over = underline_on_over_;
  state.xp_blend = xp_blend_;
  state.auto_size = auto_size_;
  state.alignment = alignment_;
  state.caption = caption_;
  const PicturePtr& picture = PictureFor(look);
  state.picture = HasPicture(picture) ? picture.get() : nullptr;
  state.layout = LayoutOf(look);
  state.backdrop = BackdropOf(GetWindow(), back_style_);
  PaintLabel(surface, state);
}

void VelaXPLabel::PaintLook(uint8_t look) {
  // The look is remembered even while painting is suspended, so Refresh paints it.
  last_state_ = look;
  ReDraw(look, kForce);
}

// ---------------------------------------------------------------------------------------------
// Input

HoverTrackerOptions VelaXPLabel::TrackerOptions() {
  HoverTrackerOptions options;
  // ReactionFirst runs the label's own reaction before the mouse event is raised.
  options.mouse_events = MouseEventOrder::ReactionFirst;
  return options;
}

void VelaXPLabel::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::ReactionFirst>(
      [&] {
        // In design mode only the event runs.
        if (!run_mode_) return;
        if (allow_fcolor_over_) {
          // The hot look is used without the left button and the down look while it is held. Each
          // is painted only when the look actually changes.
          if ((button & vbLeftButton) == 0) {
            if (last_state_ != kLookHot) PaintLook(kLookHot);
          } else if (last_state_ != kLookDown) {
            PaintLook(kLookDown);
          }
        }
        // The first move of a hover plays the hover sound once, starts the poll and marks the
        // whole control hot; CheckTimer ends the hover.
        if (!tracker_.Polling()) {
          PlaySoundFile(sound_hover_);
          tracker_.StartPoll();
          tracker_.SetHot(kWholeControl);
        }
      },
      [&] { return RaiseMouseMove(button, shift, x, y); });
}

void VelaXPLabel::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::ReactionFirst>(
      [&] {
        if (run_mode_ && allow_fcolor_over_ && last_state_ != kLookDown) PaintLook(kLookDown);
        // The click sound plays only when the left button alone is pressed.
        if (button == vbLeftButton) PlaySoundFile(sound_click_);
      },
      [&] { return RaiseMouseDown(button, shift, x, y); });
}

void VelaXPLabel::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  // Mouse up paints nothing; the look returns through the next move or the leave detected by the
  // timer.
  RaiseMouseUp(button, shift, x, y);
}

void VelaXPLabel::HandleClick() {
  // A failing link is swallowed and Click still follows. If the label no longer exists after
  // opening the link, Click is not raised.
  if (!hyper_link_.empty()) {
    Liveness::Guard self = Watch();
    Guarded("ExeCuteLink", [&] { ExeCuteLink(); });
    if (!self) return;
  }
  Raise(on.Click);
}

void VelaXPLabel::HandleDoubleClick(int16_t /*shift*/, float /*x*/, float /*y*/) { Raise(on.DblClick); }

void VelaXPLabel::HandleTimer(uintptr_t id) {
  // Timer ids other than the hover timer are ignored.
  if (id == kHoverTimerId) CheckTimer();
}

void VelaXPLabel::CheckTimer() {
  // Only the tick that reports the pointer has left acts: it paints the normal look and raises
  // MouseOut.
  if (tracker_.OnTimer(kHoverTimerId) != HoverTracker::Tick::Left) return;
  PaintLook(kLookNormal);
  Raise(on.MouseOut);
}

bool VelaXPLabel::ExeCuteLink() {
  if (hyper_link_.empty()) return false;
  // The window's application is used when attached, else the current one; with neither, no link is
  // opened.
  Application* app = IsAttached() ? &GetWindow()->App() : Application::Current();
  if (app == nullptr) return false;
  std::string target = hyper_link_;
  // A bare web address is what people type into a link field; it means the web page.
  if (StrComp(std::string_view(target).substr(0, 4), "www.", vbTextCompare) == 0) target = "http://" + target;
  // The result is whether the shell open succeeded.
  return app->ShellOpen(target);
}

// ---------------------------------------------------------------------------------------------
// Assignments that do more than the table's effects (access keys, the container hook, the font
// styles, the picture sizes' range): each one repaints and reports even an unchanged value.

void VelaXPLabel::BackStyle(BackStyleEnum value) {
  back_style_ = value;
  // A failure to re-hook is swallowed, and the change is still reported.
  Guarded("BackStyle", [&] { UpdateContainerHook(); });
  Changed("BackStyle");
}

void VelaXPLabel::Caption(const std::string& value) {
  caption_ = value;
  // Access keys are recomputed from the new caption before the relayout.
  UpdateAccessKeys();
  Relayout("Caption");
}

void VelaXPLabel::FontBold(bool value) {
  // Setting both the font and its stored copy means a save writes the style and a later load
  // reapplies it.
  font_.bold = stored_bold_ = value;
  Relayout("FontBold");
}

void VelaXPLabel::FontItalic(bool value) {
  font_.italic = stored_italic_ = value;
  Relayout("FontItalic");
}

void VelaXPLabel::FontUnderline(bool value) {
  font_.underline = stored_underline_ = value;
  Relayout("FontUnderline");
}

void VelaXPLabel::PictureSize(lblPicSize value) {
  // The range check runs before anything is stored.
  CheckPictureSize(value);
  picture_size_ = value;
  Relayout("PictureSize");
}

void VelaXPLabel::PictureOverSize(lblPicSize value) {
  CheckPictureSize(value);
  picture_over_size_ = value;
  Relayout("PictureOverSize");
}

}  // namespace corvana
