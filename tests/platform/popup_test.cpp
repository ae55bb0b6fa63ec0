/*
 * Tests PopupPanel. Place computes where a panel of a given size goes next to its anchor within a
 * bounding rectangle. Open and Close show and hide the panel window, move activation and focus,
 * and report through OnClose why the panel closed. The fixture places an anchor and another
 * control on a form at 100,100 and logs their messages. Make builds a 150 x 80 panel for the
 * anchor, records each close reason and fills the panel with a logged content child. Click
 * advances the application clock by 1000 before each desktop click.
 */
#include <corvana/platform/widgets/popup.h>

#include <gtest/gtest.h>

#include "headless_fixture.h"

using namespace corvana;
using namespace corvana::testing;

namespace {

// A form at (100, 100) with an anchor control and another control; the screen is 800 x 600.
class PopupTest : public HeadlessTest {
 protected:
  PopupTest() {
    form = MakeForm(Rect::FromSize(100, 100, 400, 300));
    anchor = MakeChild(*form, Rect::FromSize(20, 20, 120, 20));
    other = MakeChild(*form, Rect::FromSize(200, 200, 50, 50));
    log.Attach(*other, "other");
    log.Attach(*anchor, "anchor");
    app.DoEvents();
  }
  std::unique_ptr<PopupPanel> Make(PopupPanelOptions options = {}) {
    auto panel = std::make_unique<PopupPanel>(*anchor, 150, 80, options);
    panel->OnClose = [this](PopupCloseReason r) { reasons.push_back(r); };
    content = MakeChild(panel->GetWindow(), Rect::FromSize(0, 0, 150, 80));
    log.Attach(*content, "content");
    return panel;
  }
  void Click(Point screen) {
    app.AdvanceClock(1000);
    desktop->Click(screen);
  }

  std::unique_ptr<Window> form, anchor, other, content;
  std::vector<PopupCloseReason> reasons;
};

// Traced rows: an anchor bottom of 120 plus 80 fits below. 520 + 80 = 600 reaches the screen edge
// exactly and still fits. 521 + 80 = 601 does not, so the panel goes above at 501 - 80 = 421. With
// an overlap of 2 that one-pixel overflow is accepted and the panel stays below. 700 + 150 = 850
// passes 800, so the left edge shifts to 800 - 150 = 650.
TEST(PopupPlacement, UnderTheAnchorAboveItNearTheBottomAndInsideTheScreen) {
  struct Row {
    Rect anchor;
    int overlap;
    Rect expected;
  };
  const Rect screen{0, 0, 800, 600};
  for (Row row : {
           Row{Rect{100, 100, 220, 120}, 0, Rect::FromSize(100, 120, 150, 80)},
           Row{Rect{100, 500, 220, 520}, 0, Rect::FromSize(100, 520, 150, 80)},  // just fits
           Row{Rect{100, 501, 220, 521}, 0, Rect::FromSize(100, 421, 150, 80)},  // above
           Row{Rect{100, 501, 220, 521}, 2, Rect::FromSize(100, 521, 150, 80)},  // the overlap allows it
           Row{Rect{700, 100, 780, 120}, 0, Rect::FromSize(650, 120, 150, 80)},  // shifted left
       }) {
    EXPECT_EQ(PopupPanel::Place(row.anchor, 150, 80, screen, row.overlap), row.expected);
  }
}

TEST_F(PopupTest, OpensUnderTheAnchorTakingTheFocusAndGivesItBackOnClose) {
  auto panel = Make();
  anchor->SetFocus();
  ASSERT_TRUE(panel->Open());
  // The anchor's screen position is 100 + 20 across and 100 + 20 down. The panel starts at its
  // bottom, 140.
  EXPECT_EQ(panel->GetWindow().ScreenBounds(), Rect::FromSize(120, 140, 150, 80));
  EXPECT_EQ(app.ActiveWindow(), &panel->GetWindow());
  content->SetFocus();
  // The focus was on content inside the panel, yet closing returns it to the anchor and activation
  // to the form, with the reason Code.
  panel->Close();
  EXPECT_FALSE(panel->GetWindow().Visible());
  EXPECT_EQ(app.ActiveWindow(), form.get());
  EXPECT_EQ(app.FocusedWindow(), anchor.get());
  EXPECT_EQ(reasons, (std::vector<PopupCloseReason>{PopupCloseReason::Code}));
}

TEST_F(PopupTest, APressOutsideClosesItAndIsConsumedWithItsRelease) {
  // The loop runs both settings. The outside click closes the panel either way; when consumed, the
  // other control sees only the mouse move, not the press and release.
  for (bool consume : {true, false}) {
    SCOPED_TRACE(consume ? "consumed" : "passed on");
    PopupPanelOptions options;
    options.consume_outside_click = consume;
    auto panel = Make(options);
    ASSERT_TRUE(panel->Open());
    log.Clear();
    reasons.clear();
    Click(other->ClientToScreen(Point{5, 5}));
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(reasons, (std::vector<PopupCloseReason>{PopupCloseReason::OutsideClick}));
    std::vector<std::string> expected = {"other:MOUSEMOVE"};
    if (!consume) expected = {"other:MOUSEMOVE", "other:LBUTTONDOWN", "other:LBUTTONUP"};
    EXPECT_EQ(log.Names({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}), expected);
  }
}

TEST_F(PopupTest, PressesInsideOrOnTheAnchorLeaveItOpen) {
  auto panel = Make();
  ASSERT_TRUE(panel->Open());
  Click(content->ClientToScreen(Point{10, 10}));
  EXPECT_TRUE(panel->IsOpen());
  log.Clear();
  Click(anchor->ClientToScreen(Point{10, 10}));
  EXPECT_EQ(log.Names({WM_LBUTTONDOWN}), (std::vector<std::string>{"anchor:LBUTTONDOWN"}));
  // The click activated the form, deactivating the panel; still the anchor decides.
  EXPECT_EQ(app.ActiveWindow(), form.get());
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_TRUE(reasons.empty());
  panel->Close();

  // With take_focus false the panel is never activated, and a press on the anchor still leaves it
  // open.
  auto quiet = Make(PopupPanelOptions{.take_focus = false});
  ASSERT_TRUE(quiet->Open());
  Click(anchor->ClientToScreen(Point{10, 10}));
  EXPECT_TRUE(quiet->IsOpen());  // the anchor decides
}

TEST_F(PopupTest, EnterAndEscapeCloseAfterTheContentSawTheKey) {
  struct Row {
    int vk;
    PopupCloseReason reason;
    uint32_t ch;
  };
  // Each key first reaches the focused content as KEYDOWN and CHAR, and only then closes the panel
  // with the matching reason.
  for (Row row : {Row{VK_RETURN, PopupCloseReason::Enter, 13}, Row{VK_ESCAPE, PopupCloseReason::Escape, 27}}) {
    auto panel = Make();
    ASSERT_TRUE(panel->Open());
    content->SetFocus();
    log.Clear();
    reasons.clear();
    desktop->PressKey(row.vk);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(reasons, (std::vector<PopupCloseReason>{row.reason}));
    EXPECT_EQ(log.Names({WM_KEYDOWN, WM_CHAR}), (std::vector<std::string>{"content:KEYDOWN", "content:CHAR"}));
  }
}

TEST_F(PopupTest, WithoutTheFocusKeysStayWithTheAnchorAndDeactivatingTheFormCloses) {
  anchor->SetFocus();
  auto panel = Make(PopupPanelOptions{.take_focus = false});
  ASSERT_TRUE(panel->Open());
  EXPECT_EQ(app.ActiveWindow(), form.get());
  EXPECT_EQ(app.FocusedWindow(), anchor.get());
  log.Clear();
  desktop->PressKey(VK_DOWN);
  EXPECT_EQ(log.Names({WM_KEYDOWN}), (std::vector<std::string>{"anchor:KEYDOWN"}));
  EXPECT_TRUE(panel->IsOpen());
  // Creating and showing a second top-level window deactivates the form, and that closes a panel
  // that never took the focus.
  auto second = std::make_unique<Window>(
      app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(600, 400, 100, 100), .visible = true});
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(reasons, (std::vector<PopupCloseReason>{PopupCloseReason::Deactivated}));
}

TEST_F(PopupTest, MovingTheFormOrDestroyingTheAnchorCloses) {
  auto panel = Make();
  ASSERT_TRUE(panel->Open());
  // Moving the form by 20 closes the panel. On reopening it is placed anew at 100 + 20 + 20 = 140.
  form->Move(120, 100, 400, 300);
  EXPECT_EQ(reasons, (std::vector<PopupCloseReason>{PopupCloseReason::OwnerMoved}));
  ASSERT_TRUE(panel->Open());
  EXPECT_EQ(panel->GetWindow().ScreenBounds().left, 140);  // placed anew
  // Destroying the anchor closes the panel, and the panel then cannot be opened.
  anchor.reset();
  EXPECT_EQ(reasons.back(), PopupCloseReason::AnchorDestroyed);
  EXPECT_FALSE(panel->Open());
}

TEST_F(PopupTest, TheCloseHandlerMayDestroyThePanel) {
  auto panel = Make();
  // The handler frees the panel while the panel is still closing. The second click must then reach
  // the logged controls as a normal press.
  panel->OnClose = [&](PopupCloseReason) { panel.reset(); };
  ASSERT_TRUE(panel->Open());
  Click(other->ClientToScreen(Point{5, 5}));
  EXPECT_EQ(panel, nullptr);
  Click(other->ClientToScreen(Point{5, 5}));  // no filter of the dead panel is left behind
  EXPECT_FALSE(log.Of(WM_LBUTTONDOWN).empty());
}

}  // namespace
