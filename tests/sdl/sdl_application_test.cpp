// The whole window system on a real desktop: an Application driving the SDL backend shows the
// same pixels the headless desktop composes for the same window tree, and real clicks reach the
// child window under the pointer.
#include <chrono>

#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/window.h>
#include "sdl/sdl_fixture.h"

namespace corvana::testing {
namespace {

// Rects are left, top, right, bottom. The form spans 240x160 at screen (120,90), and the child
// spans 100x50 at (20,30) in the form's client area.
constexpr Rect kFormBounds = Rect{120, 90, 120 + 240, 90 + 160};
constexpr Rect kChildBounds = Rect{20, 30, 20 + 100, 30 + 50};
// RunUntil's hook reacts only to WM_TIMER with this id and passes every other timer on.
constexpr uintptr_t kWatchTimer = 4711;

void Fill(PixelBuffer& store, uint32_t pixel) { std::fill(store.pixels.begin(), store.pixels.end(), pixel); }

// A form with a striped background and a child with a frame, painted on WM_PAINT.
struct FormTree {
  // form must be declared before child so that the child's parent pointer refers to an already
  // constructed window.
  explicit FormTree(Application& app)
      : form(app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = kFormBounds, .title = "Form", .visible = true}),
        child(app, WindowOptions{.parent = &form, .bounds = kChildBounds}) {
    // Stripes are 8 rows tall and alternate between two colours: y/8 even uses 0xFF0A246A, odd
    // uses 0xFFECE9D8.
    form.SetHandler([this](Message& msg) {
      if (msg.number == WM_PAINT) {
        PixelBuffer& store = form.BackingStore();
        for (int y = 0; y < store.height; ++y)
          for (int x = 0; x < store.width; ++x) store.At(x, y) = (y / 8) % 2 ? 0xFFECE9D8u : 0xFF0A246Au;
      }
      // Every message, painted or not, still gets the window's default handling.
      return form.Default(msg);
    });
    child.SetHandler([this](Message& msg) {
      if (msg.number == WM_PAINT) {
        PixelBuffer& store = child.BackingStore();
        Fill(store, 0xFFFFFFFFu);
        for (int x = 0; x < store.width; ++x) store.At(x, 0) = store.At(x, store.height - 1) = 0xFF7F9DB9u;
        for (int y = 0; y < store.height; ++y) store.At(0, y) = store.At(store.width - 1, y) = 0xFF7F9DB9u;
        // This single marker pixel at child (10,5) is what the tests look for on screen and where
        // they click.
        store.At(10, 5) = 0xFFC00000u;
      }
      return child.Default(msg);
    });
    // Both windows start invalid, so the first message pump paints them.
    form.Invalidate();
    child.Invalidate();
  }

  Window form;
  Window child;
};

// Records the messages a window receives without taking its handler's place.
class Recorder {
 public:
  // The hook is registered with an empty number list, unlike RunUntil's {WM_TIMER}. The tests rely
  // on it seeing mouse, key and char messages.
  explicit Recorder(Window& window)
      : hook_(window.AddHook({}, [this](Message& msg, HookNext& next) {
          received_.push_back(msg);
          // Passing the message on keeps the window's own handler in effect.
          return next(msg);
        })) {}
  std::vector<Message> Of(uint32_t number) const {
    std::vector<Message> out;
    for (const Message& m : received_)
      if (m.number == number) out.push_back(m);
    return out;
  }

 private:
  std::vector<Message> received_;
  // Declared after received_, so the vector exists before the hook can push to it and is destroyed
  // after hook_.
  MessageHook hook_;
};

class SdlApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(probe.Ok()) << probe.Problem();
    auto created = CreateSdlBackend();
    // The raw pointer is taken before ownership moves into the Application, which then owns the
    // backend.
    backend = created.get();
    app = std::make_unique<Application>(std::move(created));
    // This hidden window exists only to carry RunUntil's timer, so the polling does not depend on
    // any window under test.
    watch = std::make_unique<Window>(
        *app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = Rect::FromSize(0, 0, 10, 10), .visible = false});
  }

  // Runs the Application's own modal loop until `done` holds, looking every 10 ms from a timer on
  // a hidden window of its own; false after 30 seconds.
  bool RunUntil(const std::function<bool()>& done) {
    Window& timer_window = *watch;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool held = false;
    // The hook captures held, done and give_up by reference and lives only until RunUntil returns.
    MessageHook hook = timer_window.AddHook({WM_TIMER}, [&](Message& msg, HookNext& next) -> intptr_t {
      if (msg.TimerId() != kWatchTimer) return next(msg);
      held = done();
      // EndModal makes RunModal return, either on success or once 30 seconds have passed. held
      // keeps the last result of done().
      if (held || std::chrono::steady_clock::now() > give_up) app->EndModal(0);
      return 0;
    });
    timer_window.SetTimer(kWatchTimer, 10);
    app->RunModal();
    // The timer is killed so a later RunUntil starts with no stale ticks.
    timer_window.KillTimer(kWatchTimer);
    return held;
  }

  XProbe probe;
  SdlBackend* backend = nullptr;
  std::unique_ptr<Application> app;
  std::unique_ptr<Window> watch;
};

TEST_F(SdlApplication, FormOnScreenMatchesTheHeadlessComposition) {
  HeadlessBackend* headless = nullptr;
  // A second Application on the headless backend composes the same tree in memory as the reference
  // image.
  Application reference(std::make_unique<HeadlessBackend>());
  headless = static_cast<HeadlessBackend*>(&reference.GetBackend());
  FormTree expected_tree(reference);
  // One DoEvents pass delivers the pending paints, so the headless record holds the presented
  // frame.
  reference.DoEvents();
  const HeadlessBackend::NativeRecord* record = headless->Native(expected_tree.form.NativeId());
  ASSERT_NE(record, nullptr);
  PixelBuffer expected = record->presented;
  ASSERT_EQ(expected.width, kFormBounds.Width());
  // The marker pixel in form coordinates is (20+10, 30+5), which shows the child was composed into
  // the form's frame.
  ASSERT_EQ(expected.At(kChildBounds.left + 10, kChildBounds.top + 5), 0xFFC00000u);

  FormTree tree(*app);
  // Screen capture only catches up with the window manager and the paints asynchronously, so the
  // comparison is retried. SameRgb ignores alpha.
  EXPECT_TRUE(RunUntil([&] { return SameRgb(probe.Capture(kFormBounds), expected); }));
}

TEST_F(SdlApplication, RealClickReachesTheChildAtItsClientCoordinates) {
  FormTree tree(*app);
  Recorder log(tree.child);
  ASSERT_TRUE(RunUntil([&] {
    // This waits until the marker pixel at screen (150,125) is visible, so the click lands on a
    // painted, mapped child.
    return probe.Capture(Rect::FromSize(kFormBounds.left + kChildBounds.left + 10,
                                        kFormBounds.top + kChildBounds.top + 5, 1, 1))
               .At(0, 0) == 0xFFC00000u;
  }));

  probe.Click(Point{kFormBounds.left + kChildBounds.left + 10, kFormBounds.top + kChildBounds.top + 5});
  ASSERT_TRUE(RunUntil([&] { return !log.Of(WM_LBUTTONUP).empty(); }));
  std::vector<Message> downs = log.Of(WM_LBUTTONDOWN);
  std::vector<Message> ups = log.Of(WM_LBUTTONUP);
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(ups.size(), 1u);
  // The same screen point arrives as (10,5), in the child's client coordinates.
  EXPECT_EQ(downs[0].MousePosition(), (Point{10, 5}));
  EXPECT_EQ(ups[0].MousePosition(), (Point{10, 5}));
  EXPECT_EQ(downs[0].MouseKeys() & MK_LBUTTON, MK_LBUTTON);
}

TEST_F(SdlApplication, TypedTextReachesTheFocusedChild) {
  FormTree tree(*app);
  Recorder log(tree.child);
  ASSERT_TRUE(tree.child.SetFocus());
  // The desktop's focus is checked against the form's native handle, because the focused child is
  // compared through its form's native window.
  ASSERT_TRUE(RunUntil([&] { return probe.FocusWindow() == backend->NativeHandle(tree.form.NativeId()); }));

  // Shift is held while h is tapped, giving 'H'. Return gives character 13, and its WM_KEYDOWN
  // carries the same code 0x0D.
  probe.Key("Shift_L", true);
  probe.Tap("h");
  probe.Key("Shift_L", false);
  probe.Tap("i");
  probe.Tap("Return");
  ASSERT_TRUE(RunUntil([&] { return log.Of(WM_CHAR).size() >= 3; }));
  std::vector<Message> chars = log.Of(WM_CHAR);
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].wParam, 'H');
  EXPECT_EQ(chars[1].wParam, 'i');
  EXPECT_EQ(chars[2].wParam, 13);
  EXPECT_EQ(log.Of(WM_KEYDOWN).back().wParam, 0x0D);
}

TEST_F(SdlApplication, DesktopResizeIsRepaintedAndShownAtTheNewSize) {
  FormTree tree(*app);
  // Pending messages are processed before the resize so the native window exists and is shown.
  app->DoEvents();
  // The resize comes from the desktop side, as a window manager would do it, not through the
  // Window API.
  probe.ResizeWindow(backend->NativeHandle(tree.form.NativeId()), 300, 200);
  ASSERT_TRUE(RunUntil([&] { return tree.form.Width() == 300 && tree.form.Height() == 200; }));
  Rect grown = Rect::FromSize(kFormBounds.left, kFormBounds.top, 300, 200);
  // The stripes now reach the new bottom-right corner.
  PixelBuffer expected(300, 200);
  // The expected image is the striped form at 300x200, with the child copied from its own backing
  // store at (20..120, 30..80).
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) expected.At(x, y) = (y / 8) % 2 ? 0xFFECE9D8u : 0xFF0A246Au;
  for (int y = kChildBounds.top; y < kChildBounds.bottom; ++y)
    for (int x = kChildBounds.left; x < kChildBounds.right; ++x)
      expected.At(x, y) = tree.child.BackingStore().At(x - kChildBounds.left, y - kChildBounds.top);
  EXPECT_TRUE(RunUntil([&] { return SameRgb(probe.Capture(grown), expected); }));
}

TEST_F(SdlApplication, DesktopCloseRequestClosesTheForm) {
  FormTree tree(*app);
  app->DoEvents();
  // The probe sends a desktop close request, and the form must end up destroyed.
  probe.RequestClose(backend->NativeHandle(tree.form.NativeId()));
  EXPECT_TRUE(RunUntil([&] { return !tree.form.IsAlive(); }));
}

}  // namespace
}  // namespace corvana::testing
