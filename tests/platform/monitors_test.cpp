// The desktop's displays and work areas as the headless desktop reports them, and the placement of
// drop-down panels on them.
#include <gtest/gtest.h>

#include "headless_fixture.h"
#include <corvana/platform/widgets/popup.h>

using namespace corvana;
using namespace corvana::testing;

namespace {

// Two displays side by side; the primary one has a 30-pixel task bar at the bottom.
const std::vector<MonitorInfo> kTwoDisplays = {
    {Rect{0, 0, 800, 600}, Rect{0, 0, 800, 570}, true},
    {Rect{800, 0, 1824, 768}, Rect{800, 0, 1824, 768}, false},
};

class MonitorTest : public HeadlessTest {};

}  // namespace

TEST_F(MonitorTest, ByDefaultTheWholeScreenIsOneDisplayAndItsWorkArea) {
  const auto monitors = app.GetScreen().Monitors();
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0].bounds, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(monitors[0].work_area, (Rect{0, 0, 800, 600}));
  EXPECT_TRUE(monitors[0].primary);
}

TEST_F(MonitorTest, ConfiguredDisplaysAnswerWhichOneHoldsAPointOrAWindow) {
  desktop->SetMonitors(kTwoDisplays);
  const Screen& screen = app.GetScreen();
  ASSERT_EQ(screen.Monitors().size(), 2u);
  struct Row {
    const char* name;
    Rect rect;
    bool primary;
  };
  const Row rows[] = {
      {"inside the first", Rect::FromSize(10, 10, 100, 100), true},
      {"mostly on the second", Rect::FromSize(750, 10, 200, 100), false},
      {"off every display, nearest the second", Rect::FromSize(2000, 900, 10, 10), false},
  };
  for (const Row& row : rows) EXPECT_EQ(screen.MonitorOf(row.rect).primary, row.primary) << row.name;
  EXPECT_EQ(screen.MonitorAt(Point{900, 700}).work_area, kTwoDisplays[1].work_area);
}

TEST_F(MonitorTest, APanelNearTheBottomOfTheWorkAreaOpensAboveItsControl) {
  desktop->SetMonitors(kTwoDisplays);
  const Rect work = app.GetScreen().MonitorOf(Rect::FromSize(100, 520, 120, 21)).work_area;
  struct Row {
    const char* name;
    Rect anchor;
    Rect expected;
  };
  const Row rows[] = {
      {"room below", Rect::FromSize(100, 300, 120, 21), Rect::FromSize(100, 321, 120, 150)},
      // 541 + 150 passes the task bar (570) though not the screen (600): above.
      {"task bar below", Rect::FromSize(100, 520, 120, 21), Rect::FromSize(100, 370, 120, 150)},
  };
  for (const Row& row : rows) EXPECT_EQ(PopupPanel::Place(row.anchor, 120, 150, work), row.expected) << row.name;
}

TEST_F(MonitorTest, AnOpenedPanelKeepsClearOfTheTaskBarOfItsControlsDisplay) {
  desktop->SetMonitors(kTwoDisplays);
  auto form = MakeForm(Rect::FromSize(100, 300, 300, 160));
  // At screen 110,425 .. 230,446: 150 pixels below would still fit the screen (596), not the work area.
  auto combo = MakeChild(*form, Rect::FromSize(10, 125, 120, 21));
  combo->Show();
  PopupPanel panel(*combo, 120, 150);
  ASSERT_TRUE(panel.Open());
  EXPECT_EQ(panel.GetWindow().Bounds(), Rect::FromSize(110, 275, 120, 150));
}
