// Pointer bookkeeping: the shapes of windows, the overrides of each Application, and the input
// filter through which an Application's routed mouse messages keep the shown shape current.
//
// State lives per thread. Window shapes are keyed by the window's address but stored with a weak
// handle that must still resolve to that address, so a dead window's entry reads as absent.
// Application state is keyed the same way and stays valid only while its input filter is attached:
// a filter handle detaches when its Application dies, so an entry whose filter is gone belongs to a
// dead Application (or a new one at the same address) and is made afresh.
#include <corvana/platform/pointer.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include <corvana/platform/application.h>
#include <corvana/platform/error.h>
#include <corvana/platform/window.h>

namespace corvana {

namespace {

constexpr const char* kSource = "MousePointer";

struct WindowEntry {
  WindowRef window;
  PointerShape shape;
};

struct AppState {
  InputFilterHandle filter;
  std::vector<std::pair<uint64_t, PointerShape>> overrides;  // oldest first
  uint64_t next_override = 1;
  bool shown_known = false;
  PointerShape shown;  // what the backend was last told
};

struct ThreadState {
  std::unordered_map<const Window*, WindowEntry> windows;
  std::unordered_map<const Application*, std::unique_ptr<AppState>> apps;
};

ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

const PointerShape* OwnShape(const Window& window) {
  auto& windows = State().windows;
  auto it = windows.find(&window);
  if (it == windows.end()) return nullptr;
  if (it->second.window.Get() != &window) {
    windows.erase(it);
    return nullptr;
  }
  return &it->second.shape;
}

bool IsMouseMessage(uint32_t number) { return number >= WM_MOUSEMOVE && number <= WM_MBUTTONDBLCLK; }

void Apply(Application& app, AppState& state, Window* under);

AppState& StateOf(Application& app) {
  auto& apps = State().apps;
  auto& slot = apps[&app];
  if (slot && slot->filter.Attached()) return *slot;
  slot = std::make_unique<AppState>();
  AppState* state = slot.get();
  Application* owner = &app;
  // Never consumes: it only watches where the mouse is routed.
  state->filter = app.AddInputFilter([owner, state](Window& target, Message& msg) {
    if (IsMouseMessage(msg.number)) Apply(*owner, *state, &target);
    return false;
  });
  return *state;
}

PointerShape Resolve(const AppState& state, const Window* under) {
  if (!state.overrides.empty()) return state.overrides.back().second;
  if (under != nullptr) return EffectivePointer(*under);
  return StandardPointer(vbArrow);
}

void Apply(Application& app, AppState& state, Window* under) {
  PointerShape shape = Resolve(state, under);
  if (shape.id == vbDefault) shape = StandardPointer(vbArrow);
  if (state.shown_known && state.shown == shape) return;
  state.shown = shape;
  state.shown_known = true;
  app.GetBackend().SetPointer(shape);
}

Window* WindowUnderPointer(Application& app) {
  if (Window* capture = app.CaptureWindow()) return capture;
  return app.WindowFromPoint(app.CursorPosition());
}

}  // namespace

bool IsValidMousePointer(int value) { return (value >= vbDefault && value <= vbSizeAll) || value == vbCustom; }

PointerShape StandardPointer(int value) {
  if (value < vbDefault || value > vbSizeAll) throw Error(kErrBadPropertyValue, "Invalid property value", kSource);
  PointerShape shape;
  shape.id = value;
  return shape;
}

PointerShape CustomPointer(PixelBuffer image, Point hot_spot) {
  if (image.Empty()) throw Error(kErrBadPropertyValue, "Invalid property value: the pointer has no image", kSource);
  if (!image.Contains(hot_spot.x, hot_spot.y))
    throw Error(kErrBadPropertyValue, "Invalid property value: the hot spot lies outside the pointer's image",
                kSource);
  PointerShape shape;
  shape.id = vbCustom;
  shape.image = std::make_shared<const PixelBuffer>(std::move(image));
  shape.hot_spot = hot_spot;
  return shape;
}

void SetWindowPointer(Window& window, const PointerShape& shape) {
  if (!window.IsAlive()) return;
  if (shape.id == vbCustom ? !shape.image || shape.image->Empty() : !IsValidMousePointer(shape.id))
    throw Error(kErrBadPropertyValue, "Invalid property value", kSource);
  auto& windows = State().windows;
  // Forget the dead now and then, so a long-running program does not collect entries.
  if (windows.size() >= 64 && windows.size() % 64 == 0)
    std::erase_if(windows, [](const auto& e) { return e.second.window.Get() != e.first; });
  windows[&window] = WindowEntry{WindowRef(&window), shape};
  RefreshPointer(window.App());
}

PointerShape WindowPointer(const Window& window) {
  const PointerShape* own = OwnShape(window);
  return own != nullptr ? *own : PointerShape{};
}

PointerShape EffectivePointer(const Window& window) {
  for (const Window* w = &window; w != nullptr; w = w->Parent()) {
    const PointerShape* own = OwnShape(*w);
    if (own != nullptr && own->id != vbDefault) return *own;
  }
  return StandardPointer(vbArrow);
}

PointerShape CurrentPointer(Application& app) {
  PointerShape shape = Resolve(StateOf(app), WindowUnderPointer(app));
  return shape.id == vbDefault ? StandardPointer(vbArrow) : shape;
}

void RefreshPointer(Application& app) { Apply(app, StateOf(app), WindowUnderPointer(app)); }

ScopedPointer::ScopedPointer(Application& app, const PointerShape& shape) : app_(app) {
  if (shape.id == vbCustom ? !shape.image || shape.image->Empty() : !IsValidMousePointer(shape.id))
    throw Error(kErrBadPropertyValue, "Invalid property value", kSource);
  AppState& state = StateOf(app);
  id_ = state.next_override++;
  state.overrides.emplace_back(id_, shape);
  RefreshPointer(app);
}

ScopedPointer::~ScopedPointer() {
  // The Application may be gone when a guard outlives it; then there is nothing to restore.
  auto& apps = State().apps;
  auto it = apps.find(&app_);
  if (it == apps.end() || !it->second->filter.Attached()) return;
  AppState& state = *it->second;
  std::erase_if(state.overrides, [this](const auto& o) { return o.first == id_; });
  Apply(app_, state, WindowUnderPointer(app_));
}

}  // namespace corvana
