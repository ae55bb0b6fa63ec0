// A headless desktop with one Application, and a recorder of the messages windows receive.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <corvana/platform/application.h>
#include <corvana/platform/headless/headless_backend.h>
#include <corvana/platform/keys.h>
#include <corvana/platform/window.h>

namespace corvana::testing {

// Builds the table once, on the first call, and returns a readable name for the log. A number not
// in the table comes back as its decimal digits, which is why WM_USER appears as "1024" in the
// loop tests.
inline std::string MessageName(uint32_t number) {
  static const std::map<uint32_t, std::string> names = {
      {WM_DESTROY, "DESTROY"},         {WM_MOVE, "MOVE"},
      {WM_SIZE, "SIZE"},               {WM_ACTIVATE, "ACTIVATE"},
      {WM_SETFOCUS, "SETFOCUS"},       {WM_KILLFOCUS, "KILLFOCUS"},
      {WM_ENABLE, "ENABLE"},           {WM_PAINT, "PAINT"},
      {WM_CLOSE, "CLOSE"},             {WM_SHOWWINDOW, "SHOWWINDOW"},
      {WM_KEYDOWN, "KEYDOWN"},         {WM_KEYUP, "KEYUP"},
      {WM_CHAR, "CHAR"},               {WM_SYSKEYDOWN, "SYSKEYDOWN"},
      {WM_SYSKEYUP, "SYSKEYUP"},       {WM_SYSCHAR, "SYSCHAR"},
      {WM_TIMER, "TIMER"},             {WM_MOUSEMOVE, "MOUSEMOVE"},
      {WM_LBUTTONDOWN, "LBUTTONDOWN"}, {WM_LBUTTONUP, "LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "RBUTTONDOWN"},
      {WM_RBUTTONUP, "RBUTTONUP"},     {WM_MBUTTONDOWN, "MBUTTONDOWN"},
      {WM_MBUTTONUP, "MBUTTONUP"},     {WM_MOUSEWHEEL, "MOUSEWHEEL"},
      {WM_CAPTURECHANGED, "CAPTURECHANGED"},
  };
  auto it = names.find(number);
  return it != names.end() ? it->second : std::to_string(number);
}

// One delivered message as the log saw it, tagged with the name given to Attach.
struct Received {
  std::string window;
  uint32_t number;
  intptr_t wParam;
  intptr_t lParam;
};

// Records what each attached window receives and then gives it the default processing.
class MessageLog {
 public:
  // Replaces the window's handler, so a later SetHandler on the same window ends the recording, as
  // RecordTicks does in the loop tests. Each entry is pushed before Default runs, so a message is
  // listed before any message its default processing causes.
  void Attach(Window& window, const std::string& name) {
    window.SetHandler([this, &window, name](Message& msg) {
      entries_.push_back(Received{name, msg.number, msg.wParam, msg.lParam});
      return window.Default(msg);
    });
  }
  // "name:MESSAGE" for every entry whose number is in `numbers` (all entries when empty).
  std::vector<std::string> Names(std::vector<uint32_t> numbers = {}) const {
    std::vector<std::string> out;
    for (const Received& r : entries_)
      if (numbers.empty() || std::find(numbers.begin(), numbers.end(), r.number) != numbers.end())
        out.push_back(r.window + ":" + MessageName(r.number));
    return out;
  }
  // Entries of one number in arrival order, so Of(n)[i] is the i-th such message; callers must
  // check the size before indexing.
  std::vector<Received> Of(uint32_t number) const {
    std::vector<Received> out;
    for (const Received& r : entries_)
      if (r.number == number) out.push_back(r);
    return out;
  }
  const std::vector<Received>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Received> entries_;
};

// Passes a raw pointer to the backend out through out before handing over ownership; the pointer
// is valid only while the owner of the returned unique_ptr keeps the backend alive.
inline std::unique_ptr<Backend> MakeHeadless(HeadlessBackend** out, ClockKind clock = ClockKind::Virtual) {
  auto backend = std::make_unique<HeadlessBackend>(Rect{0, 0, 800, 600}, clock);
  *out = backend.get();
  return backend;
}

// A headless desktop, its Application on a virtual clock, and a shown form at (100, 100).
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() : app(MakeHeadless(&desktop)) {}

  // Top-level, titled and shown; the default bounds give the form at (100, 100).
  std::unique_ptr<Window> MakeForm(Rect bounds = Rect::FromSize(100, 100, 300, 200)) {
    return std::make_unique<Window>(
        app, WindowOptions{.kind = WindowKind::TopLevel, .bounds = bounds, .title = "Form", .visible = true});
  }
  // Children get only a parent and bounds; every other WindowOptions field keeps its default.
  std::unique_ptr<Window> MakeChild(Window& parent, Rect bounds) {
    return std::make_unique<Window>(app, WindowOptions{.parent = &parent, .bounds = bounds});
  }

  // desktop is declared before app, so its nullptr initializer runs first and MakeHeadless fills
  // it in while app is built. In the other order the initializer would overwrite the pointer.
  HeadlessBackend* desktop = nullptr;
  Application app;
  // Declared after app, so it is destroyed before app.
  MessageLog log;
};

}  // namespace corvana::testing
