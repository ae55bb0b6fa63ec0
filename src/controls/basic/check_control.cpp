// The check box's and option button's shared painting, input and property procedures.
#include <corvana/controls/basic/check_control.h>

#include <corvana/platform/keys.h>
#include <corvana/render/text.h>

namespace corvana {

namespace {

constexpr int kTextGap = 17;  // from the glyph's edge side to the caption

// Any visual state other than Hot or Pressed, disabled included, gets the normal glyph look.
GlyphLook LookOf(VisualState visual) {
  return visual == VisualState::Hot ? GlyphLook::Hot : visual == VisualState::Pressed ? GlyphLook::Pressed
                                                                                       : GlyphLook::Normal;
}

}  // namespace

HoverTrackerOptions CheckControl::TrackerOptions() {
  HoverTrackerOptions options;
  // The same order each handler passes to Around as its template argument.
  options.mouse_events = MouseEventOrder::ReactionFirst;
  options.leave = LeaveRule::AfterRelease;
  return options;
}

// ---------------------------------------------------------------------------------------------
// Painting

void PaintCheckControl(Surface& surface, const CheckPaintState& state) {
  const int w = state.width;
  const int h = state.height;
  // The back colour is filled first so that a transparent backdrop painted next replaces it.
  surface.FillRect(Rect{0, 0, w, h}, ResolveColor(state.back_color));
  // Transparent: what the container painted under the control shows through.
  PaintBackdrop(surface, state.backdrop);

  const bool right = state.alignment == AlignRight;
  // With AlignRight the text ends kTextGap before the right edge and the glyph sits at that edge;
  // otherwise the text starts kTextGap from the left.
  const Rect area = right ? Rect{0, 0, w - kTextGap, h} : Rect{kTextGap, 0, w, h};
  uint32_t flags = DT_WORDBREAK | (right ? DT_RIGHT : DT_LEFT);
  if (state.right_to_left) flags |= DT_RTLREADING;
  UseFont(surface, state.font);
  // DT_CALCRECT only measures, into a copy, so `area` stays the layout box for the real draw.
  Rect measured = area;
  DrawCaptionText(surface, state.caption, measured, flags | DT_CALCRECT, state.unicode);
  Rect text = area;
  // Example: h = 40 and a measured height of 16 put the text's top at 12; an empty caption
  // measures at most one pixel and stays at 0. The bottom stays h either way.
  if (measured.Height() > 1) text.top = (h - measured.Height()) / 2;
  surface.SetTextColor(ResolveColor(state.enabled ? state.fore_color : state.disabled_color));
  // Transparent text background, so the glyph-free caption area keeps the backdrop or back colour.
  surface.SetBackgroundMode(BackgroundMode::Transparent);
  DrawCaptionText(surface, state.caption, text, flags, state.unicode);

  const int glyphX = right ? w - kGlyphSize : 0;
  // The glyph is centred vertically at (h - kGlyphSize) / 2 and drawn last.
  DrawCheckGlyph(surface, glyphX, (h - kGlyphSize) / 2, state.glyph_id, state.scheme);
}

void CheckControl::Paint(Surface& surface, uint8_t curStat) const {
  CheckPaintState state;
  // Assigning through the PaintCommon reference fills only the base part of state; the rest is set
  // from the members below.
  static_cast<PaintCommon&>(state) = CommonPaintInputs(VisualOfLook(curStat));
  state.width = scale_width_;
  state.height = scale_height_;
  state.back_color = back_color_;
  state.fore_color = fore_color_;
  state.disabled_color = disabled_color_;
  state.alignment = alignment_;
  state.caption = caption_;
  // The same look that chose the visual state chooses the glyph, through the subclass's GlyphId.
  state.glyph_id = GlyphId(LookOf(VisualOfLook(curStat)));
  state.backdrop = BackdropOf(GetWindow(), back_style_);
  PaintCheckControl(surface, state);
}

// ---------------------------------------------------------------------------------------------
// Input

void CheckControl::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  // The first lambda is the control's reaction; the second raises MouseMove after it.
  tracker_.Around<MouseEventOrder::ReactionFirst>(
      [&] {
        // The poll starts only in run mode and only once while it runs.
        if (run_mode_ && !tracker_.Polling()) tracker_.StartPoll();
        if ((button & vbLeftButton) == 0) {
          // Without the hover poll (design mode) nothing would ever take the hot look away.
          if (!tracker_.Hot() && run_mode_) {
            PaintLook(GlyphLook::Hot);
            tracker_.SetHot(kWholeControl);
          }
        } else if (!tracker_.Pressed()) {
          PaintLook(GlyphLook::Pressed);
          tracker_.Press(kWholeControl, vbLeftButton);
        }
      },
      [&] { return RaiseMouseMove(button, shift, x, y); });
}

void CheckControl::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::ReactionFirst>(
      [&] {
        // Only a left-button down presses; the press takes the place of the hot state.
        if (button == vbLeftButton && !tracker_.Pressed()) {
          PaintLook(GlyphLook::Pressed);
          tracker_.Press(kWholeControl, vbLeftButton);
          tracker_.SetHot(kNoPart);
        }
        // Recorded for every button, left or not.
        last_mouse_button_ = button;
      },
      [&] { return RaiseMouseDown(button, shift, x, y); });
}

void CheckControl::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  tracker_.Around<MouseEventOrder::ReactionFirst>(
      [&] {
        // Any button's release clears both states and paints normal, even with no press held.
        tracker_.SetHot(kNoPart);
        tracker_.Release();
        PaintLook(GlyphLook::Normal);
      },
      [&] { return RaiseMouseUp(button, shift, x, y); });
}

// A double click raises only DblClick: no look change and no click.
void CheckControl::HandleDoubleClick(int16_t /*shift*/, float /*x*/, float /*y*/) { Raise(check_events_.DblClick); }

void CheckControl::HandleKeyPress(int16_t keyAscii) {
  // The click follows only when RaiseKeyPress returns true and the key is Space.
  if (!RaiseKeyPress(keyAscii)) return;
  if (keyAscii == VK_SPACE) HandleClick();
}

// The access key always clicks, whatever key it was.
void CheckControl::HandleAccessKeyPress(int16_t /*keyAscii*/) { HandleClick(); }

void CheckControl::HandleTimer(uintptr_t id) {
  // Ticks other than the one reporting the cursor gone do nothing here.
  if (tracker_.OnTimer(id) != HoverTracker::Tick::Left) return;
  PaintLook(GlyphLook::Normal);
  Guarded("MouseOut", [&] { OnMouseOut(); });
}

// ---------------------------------------------------------------------------------------------
// Ambient changes and font styles

void CheckControl::OnAmbientChanged(std::string_view name) {
  // Read before the base call, which may stop the poll when run mode ends.
  const bool polled = tracker_.Polling();
  Control::OnAmbientChanged(name);
  // Leaving run mode stops the hover poll and clears hot; the next run starts it again on the
  // first move.
  if (!run_mode_ && polled) PaintLook(GlyphLook::Normal);
  // Case-insensitive match; only the BackColor ambient goes further.
  if (StrComp(name, "BackColor", vbTextCompare) != 0) return;
  if (auto_change_back_color_) {
    // Following the container goes through the BackColor setter, so its table effects apply.
    BackColor(AmbientBackColor());
  } else if (back_style_ == BkTransparent) {
    // A transparent control repaints, since the pixels under it may have changed.
    ReDraw(last_state_, kForce);
  }
}

void CheckControl::UpdateContainerHook() {
  // With no window attached the hook gets a null parent; its callback repaints only while
  // BackStyle is transparent.
  FollowContainerPaints(container_hook_, IsAttached() ? GetWindow()->Parent() : nullptr, back_style_, [this] {
    if (back_style_ == BkTransparent) ReDraw(last_state_, kForce);
  });
}

// Copies the staged flags into the font directly, with no Layout, repaint or Changed; both
// property-loading overrides call it once every key is read.
void CheckControl::ApplyStagedFont() {
  font_.bold = staged_bold_;
  font_.italic = staged_italic_;
  font_.strikethrough = staged_strikethru_;
  font_.underline = staged_underline_;
}

void CheckControl::FontChanged(std::string_view propertyName) {
  // If Layout fails under the guard, the change is not reported.
  if (!Guarded("Font", [&] { Layout(); })) return;
  Changed(propertyName);
}

// ---------------------------------------------------------------------------------------------
// Assignments that do more than the table's effects (access keys, the container hook, the font):
// each one repaints and reports even an unchanged value.

void CheckControl::BackStyle(BackStyleEnum value) {
  // No equality test here, so every assignment updates the hook and reports.
  back_style_ = value;
  // The value is stored before the hook is updated, since the hook's callback reads back_style_.
  Guarded("BackStyle", [&] { UpdateContainerHook(); });
  Changed("BackStyle");
}

void CheckControl::Caption(const std::string& value) {
  caption_ = value;
  // Access keys are recomputed from the new caption before the change is reported.
  UpdateAccessKeys();
  Changed("Caption");
}

void CheckControl::FontBold(bool value) {
  // A style assignment writes the font itself, not the staged field that restoring uses.
  font_.bold = value;
  FontChanged("FontBold");
}

void CheckControl::FontItalic(bool value) {
  font_.italic = value;
  FontChanged("FontItalic");
}

void CheckControl::FontStrikethru(bool value) {
  font_.strikethrough = value;
  FontChanged("FontStrikethru");
}

void CheckControl::FontUnderline(bool value) {
  font_.underline = value;
  FontChanged("FontUnderline");
}

}  // namespace corvana
