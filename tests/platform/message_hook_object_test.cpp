// The utility component's window-message hook object and the platform text renderer over fonts:
// the render layer's adapters of the platform's hooks and text interface.
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include <corvana/platform/widgets/edit_box.h>
#include <corvana/render/font_text_renderer.h>
#include <corvana/render/message_hook_object.h>
#include <corvana/render/surface.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// The child's handler logs every message that reaches the window, which shows that hooks let
// messages through. Recorder returns a handler that appends each reported (message, wParam,
// lParam) to `reported`.
class MessageHookObjectTest : public HeadlessTest {
 protected:
  MessageHookObjectTest() {
    form = MakeForm();
    window = MakeChild(*form, Rect{0, 0, 10, 10});
    window->SetHandler([this](Message& m) {
      handled.push_back(m.number);
      return window->Default(m);
    });
  }
  std::unique_ptr<Window> form, window;
  std::vector<uint32_t> handled;
  std::vector<std::tuple<uint32_t, intptr_t, intptr_t>> reported;
  WindowMessageHook::Handler Recorder() {
    return [this](uint32_t m, intptr_t w, intptr_t l) { reported.emplace_back(m, w, l); };
  }
};

TEST_F(MessageHookObjectTest, ReportsTheListedMessagesAndLetsThemThrough) {
  // The first paint is run and then cleared, so `handled` starts empty.
  app.DoEvents();  // the first paint
  handled.clear();
  PlatformMessageHook hook;
  // Only the listed WM_TIMER is reported, with the timer id as wParam. WM_USER is handled by the
  // window but not reported.
  ASSERT_TRUE(hook.Attach(*window, {WM_TIMER}, Recorder()));
  window->SetTimer(9, 5);
  app.AdvanceClock(5);
  window->Send(WM_USER, 1, 2);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], std::make_tuple(WM_TIMER, intptr_t(9), intptr_t(0)));
  EXPECT_EQ(handled, (std::vector<uint32_t>{WM_TIMER, WM_USER}));
}

TEST_F(MessageHookObjectTest, DetachesInAnyOrderAndFromItsOwnHandler) {
  auto hook = std::make_unique<PlatformMessageHook>();
  // The handler destroys its own hook in the middle of dispatch. The message still reaches the
  // window, and the window is left with no hooks.
  hook->Attach(*window, {WM_USER}, [&](uint32_t, intptr_t, intptr_t) { hook.reset(); });
  window->Send(WM_USER);
  EXPECT_EQ(hook, nullptr);
  EXPECT_EQ(handled, (std::vector<uint32_t>{WM_USER}));  // the message still reached the window
  EXPECT_EQ(window->HookCount(), 0u);

  PlatformMessageHook outliving;
  outliving.Attach(*window, {}, Recorder());
  window.reset();  // the window goes first
  // Once its window is destroyed the hook counts as detached, and a later Detach does nothing.
  EXPECT_FALSE(outliving.Attached());
  outliving.Detach();
  // Attaching with a null handler fails. A valid Attach on the form then works, and the form's
  // WM_USER is reported with its wParam of 3.
  EXPECT_FALSE(outliving.Attach(*form, {WM_USER}, nullptr));
  EXPECT_TRUE(outliving.Attach(*form, {WM_USER}, Recorder()));  // attaching again moves it
  form->Send(WM_USER, 3);
  EXPECT_EQ(std::get<1>(reported.back()), 3);
}

// --- the renderer over fonts ------------------------------------------------------------------

TEST(FontTextRenderer, StopsAreThePenPositionsOfTheFontsLayout) {
  auto font = Font::Get(FontDesc{});
  FontTextRenderer renderer(font);
  const std::string text = "Ab\tc \xC3\xA9\xE4\xB8\x96";
  std::vector<int> stops;
  // Measure gives one stop for each layout item at its pen x, plus a final stop after the last
  // item's advance. The 40 is the tab width used by both calls.
  renderer.Measure(text, 40, stops);
  GlyphRun run;
  font->Layout(text, run, 40);
  ASSERT_EQ(stops.size(), run.items.size() + 1);
  for (size_t i = 0; i < run.items.size(); ++i) EXPECT_EQ(stops[i], run.items[i].x);
  EXPECT_EQ(stops.back(), run.items.back().x + run.items.back().advance);
  // Stop 3 follows "Ab" and the tab, so it is the tab stop at 40.
  EXPECT_EQ(stops[3], 40);  // the tab went to the stop
  EXPECT_EQ(renderer.LineHeight(), font->Height());
}

TEST(FontTextRenderer, DrawsTheSamePixelsAsTheFontClippedToTheGivenRectangle) {
  auto font = Font::Get(FontDesc{});
  FontTextRenderer renderer(font);
  PixelBuffer mine(80, 20, 0xFFFFFFFFu);
  PixelBuffer theirs(80, 20, 0xFFFFFFFFu);
  // The renderer's output is compared pixel for pixel with the font drawing the same string
  // directly.
  renderer.Draw(mine, Rect{0, 0, 80, 20}, 3, 2, "Menu", 0, 0xFF000000u);
  Surface surface(theirs);
  surface.SetTextColor(0);
  font->DrawString(surface, 3, 2, "Menu");
  EXPECT_EQ(mine.pixels, theirs.pixels);
  PixelBuffer clipped(80, 20, 0xFFFFFFFFu);
  // With a clip rectangle 10 pixels wide, no pixel at x 10 or beyond changes.
  renderer.Draw(clipped, Rect{0, 0, 10, 20}, 3, 2, "Menu", 0, 0xFF000000u);
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 80; ++x) ASSERT_EQ(clipped.At(x, y), 0xFFFFFFFFu);
}

TEST_F(MessageHookObjectTest, AnEditBoxInARealFontPlacesTheCaretAtThePrefixWidth) {
  EditBox box(*form, Rect::FromSize(5, 5, 200, 20));
  auto renderer = FontTextRenderer::For(FontDesc{});
  box.Font(renderer);
  box.Text("Wide iii");
  auto font = Font::Get(FontDesc{});
  GlyphRun run;
  font->Layout("Wide iii", run);
  // Each caret position is the font's pen position for that character plus a 1-pixel inset.
  for (size_t i = 0; i < run.items.size(); ++i) EXPECT_EQ(box.PosFromChar(i).x, 1 + run.items[i].x) << i;
  // A point one pixel to the right of character 5's start maps back to index 5.
  EXPECT_EQ(box.CharFromPos(Point{1 + run.items[5].x + 1, 5}), 5u);
}

}  // namespace
