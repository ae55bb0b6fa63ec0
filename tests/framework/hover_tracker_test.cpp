// The hover/press tracker on a tiny control of three parts side by side (each 20 x 20 pixels),
// driven through a headless form on the virtual clock. The control reacts the way every user of
// the tracker does: a move makes the part under the pointer hot and starts the poll, a press
// presses the part and starts its repeat, a release ends it; the journal records the mouse events,
// the reactions and the ticks in the order they happened.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <corvana/framework/control.h>
#include <corvana/framework/control_registry.h>
#include <corvana/framework/form.h>
#include <corvana/framework/hover_tracker.h>
#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>

namespace corvana {
namespace {

using Strings = std::vector<std::string>;

// Tests HoverTracker through PartsControl, a 60 x 20 pixel control split into three 20-pixel parts
// and placed on a headless form on a virtual clock, so time moves only through AdvanceClock. The
// form creates controls without arguments, so each control's tracker options are passed in through
// the static NextOptions, which Make sets before adding the control. PartsControl routes every
// mouse event through tracker.Around and logs the raised events, the tracker's reactions and its
// timer ticks to a journal. The tests compare that journal and the tracker's state with what each
// option should produce: the leave rule, the event order, the click rule, auto-repeat and losing
// the capture.
constexpr int kPartWidth = 20;
// The hover-poll timer id, given to the control through its traits with a 5 ms interval.
constexpr int kPollTimer = 6;
// The repeat timer id. It is set only by Repeating().
constexpr uintptr_t kRepeatTimer = 7;

// The options the next PartsControl is made with (the form makes controls without arguments).
HoverTrackerOptions& NextOptions() {
  // Shared by every test. The fixture resets it so that options do not carry over from one test to
  // the next.
  static HoverTrackerOptions options;
  return options;
}

class PartsControl : public Control {
 public:
  Events on;
  // The tracker takes NextOptions() at construction, so the options must be in place before the
  // form creates the control.
  PartsControl() : Control(on), tracker(*this, NextOptions()) {}

  static const ControlClass& StaticClass() {
    static const ControlClass cls = ControlClass::Make<PartsControl>(
        "PartsControl", ControlTraits{.hover_timer_id = kPollTimer, .hover_interval_ms = 5, .can_get_focus = false},
        [](PropertyTable<PartsControl>&) {});
    return cls;
  }
  const ControlClass& Class() const override { return StaticClass(); }

  HoverTracker tracker;
  Strings journal;
  // The paint input "hover" of every paint, in order.
  mutable std::vector<bool> hover_painted;

 protected:
  // Records the hover input of this paint before filling the control white.
  void Paint(Surface& surface, uint8_t) const override {
    hover_painted.push_back(CommonPaintInputs(VisualState::Normal).hover);
    surface.FillRect(Rect{0, 0, surface.Width(), surface.Height()}, RGB(255, 255, 255));
  }

  // Around runs the reaction and the MouseMove raise in the order the options choose.
  void HandleMouseMove(int16_t button, int16_t shift, float x, float y) override {
    tracker.Around(
        [&] {
          // While a button is held, moves change nothing, so only the poll can end the hover.
          if (button != 0) return;
          const int part = CursorOver() ? PartAt(x) : kNoPart;
          // "hot" is logged only when SetHot reports a change, so repeated moves within one part
          // log nothing.
          if (tracker.SetHot(part)) journal.push_back("hot " + std::to_string(part));
          // The poll starts on the first move onto a part, and its ticks later detect when the
          // pointer has gone.
          if (part != kNoPart && !tracker.Polling()) tracker.StartPoll();
        },
        [&] {
          journal.push_back("MouseMove");
          return RaiseMouseMove(button, shift, x, y);
        });
  }
  void HandleMouseDown(int16_t button, int16_t shift, float x, float y) override {
    tracker.Around(
        [&] {
          tracker.Press(PartAt(x), button);
          // StartRepeat is called on every press. The RepeatTest rows show that a part not listed
          // in repeat_parts does not start repeating.
          tracker.StartRepeat();
          journal.push_back("press " + std::to_string(tracker.PressedPart()));
        },
        [&] {
          journal.push_back("MouseDown");
          return RaiseMouseDown(button, shift, x, y);
        });
  }
  void HandleMouseUp(int16_t button, int16_t shift, float x, float y) override {
    tracker.Around([&] { tracker.Release(PartAt(x)); },
                   [&] {
                     journal.push_back("MouseUp");
                     return RaiseMouseUp(button, shift, x, y);
                   });
  }
  void HandleClick() override {
    // A click is logged only when the tracker's click rule accepts the release.
    if (tracker.ClickCounts()) journal.push_back("click " + std::to_string(tracker.PressedPart()));
  }
  void HandleTimer(uintptr_t id) override {
    switch (tracker.OnTimer(id)) {
      case HoverTracker::Tick::Left:
        journal.push_back("left");
        break;
      case HoverTracker::Tick::Repeat:
        journal.push_back("repeat " + std::to_string(tracker.PressedPart()));
        break;
      // Other ticks, such as a poll tick with the pointer still over the control, leave no trace.
      default:
        break;
    }
  }

 private:
  // Host units (twips) to the part under x: 1, 2 or 3.
  static int PartAt(float x) {
    // Worked example: x = 450 twips is 30 pixels, which gives 1 + 30 / 20 = part 2. Anything
    // outside 0 to 59 pixels is kNoPart.
    const int px = static_cast<int>(x / 15.0f);
    return px < 0 || px >= 3 * kPartWidth ? kNoPart : 1 + px / kPartWidth;
  }
};

class HoverTrackerTest : public ::testing::Test {
 public:
  // desktop is declared before app, so it is set to nullptr first and then filled in by
  // MakeBackend while app is being built.
  HoverTrackerTest() : app(MakeBackend()) {
    NextOptions() = HoverTrackerOptions{};
    // 100,100 pixels, and 300 x 200 pixels in size.
    form = std::make_unique<Form>(app, FormOptions{.Left = 1500, .Top = 1500, .Width = 4500, .Height = 3000});
  }

  std::unique_ptr<Backend> MakeBackend() {
    auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, ClockKind::Virtual);
    desktop = backend.get();
    return backend;
  }

  PartsControl& Make(HoverTrackerOptions options = {}) {
    NextOptions() = std::move(options);
    PartsControl& c = form->Add<PartsControl>(
        "parts", Placement{.Left = 10 * 15, .Top = 10 * 15, .Width = 3 * kPartWidth * 15, .Height = 20 * 15});
    // The form is shown and pending events flushed, so each test starts with a control that is on
    // screen.
    form->Show();
    app.DoEvents();
    return c;
  }
  // Onto the middle of a part (1, 2 or 3).
  void MoveOntoPart(const PartsControl& c, int part) {
    // Worked example: part 2 is at x = 1 * 20 + 10 = 30, y = 10 in the control's client
    // coordinates.
    desktop->MouseMove(c.GetWindow()->ClientToScreen(Point{(part - 1) * kPartWidth + kPartWidth / 2, 10}));
  }
  // 250,150 in the form is outside the control, which spans 10 to 70 by 10 to 30. The control
  // receives no move, so only the poll can notice the pointer has gone.
  void MoveOff() { desktop->MouseMove(form->GetWindow().ClientToScreen(Point{250, 150})); }

  HeadlessBackend* desktop = nullptr;
  Application app;
  std::unique_ptr<Form> form;
};

HoverTrackerOptions Repeating(ClickRule click = ClickRule::ReleaseInControl) {
  HoverTrackerOptions o;
  o.click = click;
  o.repeat_timer_id = kRepeatTimer;
  o.repeat_interval_ms = 40;
  // Parts 1 and 3 first repeat after 100 ms and 200 ms, then every 40 ms. Part 2 does not repeat.
  o.repeat_parts = {RepeatPart{1, 100}, RepeatPart{3, 200}};
  return o;
}

// ---------------------------------------------------------------------------------------------
// Hover

TEST_F(HoverTrackerTest, HotPartFollowsThePointerAndThePollEndsItOnceThePointerIsGone) {
  PartsControl& c = Make();
  MoveOntoPart(c, 1);
  MoveOntoPart(c, 3);
  EXPECT_EQ(c.tracker.HotPart(), 3);
  EXPECT_TRUE(c.tracker.Polling());
  EXPECT_TRUE(c.IsHovering());
  MoveOff();
  // The poll runs every 5 ms. After 4 ms no tick has come, and the 5th ms brings the tick that
  // ends the hover.
  app.AdvanceClock(4);
  EXPECT_EQ(c.tracker.HotPart(), 3) << "no tick yet";
  app.AdvanceClock(1);
  EXPECT_FALSE(c.tracker.Hot());
  EXPECT_FALSE(c.tracker.Polling());
  EXPECT_FALSE(c.IsHovering());
  // With the default order, each MouseMove is raised before its reaction. The move off the control
  // adds nothing, and the poll tick logs "left".
  EXPECT_EQ(c.journal, (Strings{"MouseMove", "hot 1", "MouseMove", "hot 3", "left"}));
}

TEST_F(HoverTrackerTest, PaintsSeeTheHotPartAsHover) {
  PartsControl& c = Make();
  MoveOntoPart(c, 2);
  // The forced redraw makes Paint record the hover input at this moment.
  c.ReDraw(0, Control::kForce);
  ASSERT_FALSE(c.hover_painted.empty());
  EXPECT_TRUE(c.hover_painted.back());
  MoveOff();
  app.AdvanceClock(5);
  c.ReDraw(0, Control::kForce);
  EXPECT_FALSE(c.hover_painted.back());
}

TEST_F(HoverTrackerTest, PollTicksWhileThePointerStaysChangeNothing) {
  PartsControl& c = Make();
  MoveOntoPart(c, 2);
  // 50 ms is ten poll ticks, none of which logs anything while the pointer stays over part 2.
  app.AdvanceClock(50);
  EXPECT_EQ(c.tracker.HotPart(), 2);
  EXPECT_TRUE(c.tracker.Polling());
  EXPECT_EQ(c.journal, (Strings{"MouseMove", "hot 2"}));
}

TEST_F(HoverTrackerTest, LeavingRunModeStopsThePollAndClearsHot) {
  PartsControl& c = Make();
  MoveOntoPart(c, 2);
  // Leaving run mode ends the hover without waiting for a poll tick.
  form->UserMode(false);
  EXPECT_FALSE(c.tracker.Hot());
  EXPECT_FALSE(c.tracker.Polling());
  EXPECT_FALSE(c.IsHovering());
  EXPECT_FALSE(c.tracker.StartPoll()) << "no poll in design mode";
  form->UserMode(true);
  MoveOntoPart(c, 1);
  EXPECT_TRUE(c.tracker.Polling());
}

struct LeaveRow {
  const char* name;
  LeaveRule leave;
  bool hotWhileHeldOutside;
};

class LeaveRuleTest : public HoverTrackerTest, public ::testing::WithParamInterface<LeaveRow> {};

TEST_P(LeaveRuleTest, APressHeldOutsideEndsTheHoverByTheRule) {
  HoverTrackerOptions o;
  o.leave = GetParam().leave;
  PartsControl& c = Make(o);
  MoveOntoPart(c, 2);
  desktop->MouseDown();
  desktop->MouseMove(form->GetWindow().ClientToScreen(Point{250, 150}));
  // The pointer is off the control with the button held. After 20 ms, four poll ticks have had a
  // chance to end the hover.
  app.AdvanceClock(20);
  // AtOnce ends the hover even while the press is held. AfterRelease keeps it until the release.
  EXPECT_EQ(c.tracker.Hot(), GetParam().hotWhileHeldOutside);
  EXPECT_EQ(c.tracker.Polling(), GetParam().hotWhileHeldOutside);
  EXPECT_TRUE(c.tracker.Pressed());
  desktop->MouseUp();
  // One poll interval after the release.
  app.AdvanceClock(5);
  EXPECT_FALSE(c.tracker.Hot()) << "after the release the next tick ends it in both";
  EXPECT_FALSE(c.tracker.Polling());
}

INSTANTIATE_TEST_SUITE_P(Rules, LeaveRuleTest,
                         ::testing::Values(LeaveRow{"AtOnce", LeaveRule::AtOnce, false},
                                           LeaveRow{"AfterRelease", LeaveRule::AfterRelease, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Mouse event order

struct OrderRow {
  const char* name;
  MouseEventOrder order;
  Strings journal;
};

class EventOrderTest : public HoverTrackerTest, public ::testing::WithParamInterface<OrderRow> {};

TEST_P(EventOrderTest, TheMouseEventComesBeforeOrAfterTheReaction) {
  HoverTrackerOptions o;
  o.mouse_events = GetParam().order;
  PartsControl& c = Make(o);
  MoveOntoPart(c, 2);
  desktop->MouseDown();
  // The rows expect the move and the press to follow the same order of raise and reaction.
  EXPECT_EQ(c.journal, GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, EventOrderTest,
    ::testing::Values(OrderRow{"EventFirst", MouseEventOrder::EventFirst, {"MouseMove", "hot 2", "MouseDown", "press 2"}},
                      OrderRow{"ReactionFirst",
                               MouseEventOrder::ReactionFirst,
                               {"hot 2", "MouseMove", "press 2", "MouseDown"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The order fixed at the call (Around<Order>) behaves as the same order chosen in the options, also
// when the raise reports the control gone.
struct FixedOrderRow {
  const char* name;
  MouseEventOrder order;
  bool survives;
  Strings journal;
};

class FixedOrderTest : public HoverTrackerTest, public ::testing::WithParamInterface<FixedOrderRow> {};

TEST_P(FixedOrderTest, FixedOrderRunsAsTheOptionsOrder) {
  const FixedOrderRow& row = GetParam();
  HoverTrackerOptions o;
  o.mouse_events = row.order;
  PartsControl& c = Make(o);
  Strings byOption;
  Strings fixed;
  const auto run = [&](Strings& journal, bool atCompileTime) {
    const auto react = [&] { journal.push_back("react"); };
    const auto raise = [&] {
      journal.push_back("raise");
      return row.survives;
    };
    if (!atCompileTime) {
      // Without a template argument, the order comes from the options.
      c.tracker.Around(react, raise);
    } else if (row.order == MouseEventOrder::EventFirst) {
      c.tracker.Around<MouseEventOrder::EventFirst>(react, raise);
    } else {
      c.tracker.Around<MouseEventOrder::ReactionFirst>(react, raise);
    }
  };
  // Each run writes to its own journal so that the two orders can be compared.
  run(byOption, false);
  run(fixed, true);
  EXPECT_EQ(byOption, row.journal);
  EXPECT_EQ(fixed, row.journal);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, FixedOrderTest,
    ::testing::Values(FixedOrderRow{"EventFirst", MouseEventOrder::EventFirst, true, {"raise", "react"}},
                      FixedOrderRow{"EventFirstControlGone", MouseEventOrder::EventFirst, false, {"raise"}},
                      FixedOrderRow{"ReactionFirst", MouseEventOrder::ReactionFirst, true, {"react", "raise"}},
                      FixedOrderRow{"ReactionFirstControlGone", MouseEventOrder::ReactionFirst, false,
                                    {"react", "raise"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Click

struct ClickRow {
  const char* name;
  ClickRule rule;
  int releasePart;
  bool clicks;
};

class ClickRuleTest : public HoverTrackerTest, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(ClickRuleTest, AReleaseClicksByTheRule) {
  HoverTrackerOptions o;
  o.click = GetParam().rule;
  PartsControl& c = Make(o);
  MoveOntoPart(c, 1);
  desktop->MouseDown();
  // The release happens over releasePart, which may differ from the pressed part 1.
  MoveOntoPart(c, GetParam().releasePart);
  desktop->MouseUp();
  // DoEvents lets the click that follows the release arrive before the journal is read.
  app.DoEvents();
  const bool clicked = !c.journal.empty() && c.journal.back() == "click 1";
  EXPECT_EQ(clicked, GetParam().clicks);
  EXPECT_FALSE(c.tracker.Pressed());
  // PressedPart still reports 1 after the release, so a click handler can read it.
  EXPECT_EQ(c.tracker.PressedPart(), 1) << "the part of the last press is kept for the click";
}

INSTANTIATE_TEST_SUITE_P(Rules, ClickRuleTest,
                         ::testing::Values(ClickRow{"InControlSamePart", ClickRule::ReleaseInControl, 1, true},
                                           ClickRow{"InControlOtherPart", ClickRule::ReleaseInControl, 3, true},
                                           ClickRow{"OnPartSamePart", ClickRule::ReleaseOnPressedPart, 1, true},
                                           ClickRow{"OnPartOtherPart", ClickRule::ReleaseOnPressedPart, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Auto-repeat

struct RepeatRow {
  const char* name;
  int part;
  int firstDelay;  // 0: the part does not repeat
};

class RepeatTest : public HoverTrackerTest, public ::testing::WithParamInterface<RepeatRow> {};

TEST_P(RepeatTest, AHeldPartRepeatsAfterItsFirstDelayThenAtTheSecond) {
  const RepeatRow& row = GetParam();
  PartsControl& c = Make(Repeating());
  MoveOntoPart(c, row.part);
  desktop->MouseDown();
  // The journal is cleared so that only what follows the press is counted.
  c.journal.clear();
  if (row.firstDelay == 0) {
    EXPECT_FALSE(c.tracker.Repeating());
    app.AdvanceClock(500);
    EXPECT_TRUE(c.journal.empty());
    return;
  }
  EXPECT_EQ(c.tracker.RepeatInterval(), row.firstDelay);
  // Worked example for part 1: nothing at 99 ms, the first repeat at 100 ms, then the interval
  // drops to 40 ms.
  app.AdvanceClock(row.firstDelay - 1);
  EXPECT_TRUE(c.journal.empty());
  app.AdvanceClock(1);
  const std::string repeat = "repeat " + std::to_string(row.part);
  EXPECT_EQ(c.journal, (Strings{repeat}));
  EXPECT_EQ(c.tracker.RepeatInterval(), 40);
  // 80 more ms bring two repeats, at 140 ms and 180 ms.
  app.AdvanceClock(80);
  EXPECT_EQ(c.journal, (Strings{repeat, repeat, repeat}));
  desktop->MouseUp();
  EXPECT_FALSE(c.tracker.Repeating());
  EXPECT_EQ(c.tracker.RepeatInterval(), 0);
  app.AdvanceClock(200);
  // After the release no more repeats come. The journal gains only MouseUp and then the click for
  // the held part.
  EXPECT_EQ(c.journal, (Strings{repeat, repeat, repeat, "MouseUp", "click " + std::to_string(row.part)}));
}

INSTANTIATE_TEST_SUITE_P(Parts, RepeatTest,
                         ::testing::Values(RepeatRow{"FirstPart", 1, 100}, RepeatRow{"LastPart", 3, 200},
                                           RepeatRow{"MiddlePartDoesNotRepeat", 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HoverTrackerTest, ForgettingThePressedPartLeavesAHeldPressHeld) {
  PartsControl& c = Make();
  MoveOntoPart(c, 1);
  desktop->MouseDown();
  c.tracker.ForgetPressedPart();
  EXPECT_EQ(c.tracker.PressedPart(), kNoPart);
  EXPECT_TRUE(c.tracker.Pressed());
  // The press and its button remain even though the part has been forgotten.
  EXPECT_EQ(c.tracker.PressedButton(), vbLeftButton);
  desktop->MouseUp();
  EXPECT_EQ(c.tracker.PressedPart(), kNoPart) << "the release does not bring the part back";
}

TEST_F(HoverTrackerTest, LosingTheMouseEndsThePressAndItsRepeat) {
  HoverTrackerOptions o = Repeating();
  PartsControl& c = Make(o);
  int lost = 0;
  // The callback runs when the control loses the mouse capture.
  c.tracker.WatchCapture([&] { ++lost; });
  MoveOntoPart(c, 1);
  desktop->MouseDown();
  ASSERT_TRUE(c.tracker.Repeating());
  // A child window of the form takes the capture, which takes it away from the control.
  Window other(app, WindowOptions{.parent = &form->GetWindow(), .bounds = Rect{200, 10, 240, 40}});
  other.SetCapture();
  EXPECT_EQ(lost, 1);
  EXPECT_FALSE(c.tracker.Pressed());
  EXPECT_FALSE(c.tracker.Repeating());
  c.journal.clear();
  // 300 ms would bring repeats if the repeat timer had not been stopped.
  app.AdvanceClock(300);
  EXPECT_TRUE(c.journal.empty());
}

}  // namespace
}  // namespace corvana
