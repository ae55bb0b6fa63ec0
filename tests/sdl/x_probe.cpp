/*
 * Drives and inspects the X server from outside the backend under test. It loads libX11 and
 * libXtst with dlopen, resolves each function it uses into Api, and opens its own display
 * connection. The constructor records the first failure in problem_ and stops there. The other
 * methods call through api_ without checking, so they need a probe that reported no problem. Input
 * goes through XTEST, and each method that sends input or changes a window ends with Sync, so the
 * server has processed it before the method returns.
 */
#include "sdl/x_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <chrono>

namespace corvana::testing {

// The XTEST calls, declared here because their header ships only with the development package.
using FakeMotionFn = int (*)(Display*, int, int, int, unsigned long);
using FakeButtonFn = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeKeyFn = int (*)(Display*, unsigned int, Bool, unsigned long);
using QueryExtensionFn = Bool (*)(Display*, int*, int*, int*, int*);

// The constructor fills these pointers from the two libraries. display is the probe's own
// connection, separate from the backend's.
struct XProbe::Api {
  void* x11 = nullptr;
  void* xtst = nullptr;
  Display* display = nullptr;
  decltype(&::XOpenDisplay) open_display = nullptr;
  decltype(&::XCloseDisplay) close_display = nullptr;
  decltype(&::XGetImage) get_image = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XStringToKeysym) string_to_keysym = nullptr;
  decltype(&::XKeysymToKeycode) keysym_to_keycode = nullptr;
  decltype(&::XQueryPointer) query_pointer = nullptr;
  decltype(&::XMoveWindow) move_window = nullptr;
  decltype(&::XResizeWindow) resize_window = nullptr;
  decltype(&::XInternAtom) intern_atom = nullptr;
  decltype(&::XSendEvent) send_event = nullptr;
  decltype(&::XGetInputFocus) get_input_focus = nullptr;
  decltype(&::XGetWindowProperty) get_window_property = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XCreateSimpleWindow) create_simple_window = nullptr;
  decltype(&::XMapWindow) map_window = nullptr;
  decltype(&::XGetWindowAttributes) get_window_attributes = nullptr;
  decltype(&::XDestroyWindow) destroy_window = nullptr;
  decltype(&::XQueryTree) query_tree = nullptr;
  FakeMotionFn fake_motion = nullptr;
  FakeButtonFn fake_button = nullptr;
  FakeKeyFn fake_key = nullptr;
  QueryExtensionFn query_extension = nullptr;

  ::Window Root() const { return RootWindow(display, DefaultScreen(display)); }
};

namespace {

// Looks up a symbol in an opened library and casts it to the type of out. Returns false when the
// symbol is absent.
template <typename F>
bool Resolve(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

}  // namespace

XProbe::XProbe() : api_(std::make_unique<Api>()) {
  Api& a = *api_;
  // Both libraries are opened before either is checked. The destructor closes whichever one
  // loaded, even when construction stopped early.
  a.x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  a.xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (a.x11 == nullptr) {
    problem_ = "libX11.so.6 cannot be loaded";
    return;
  }
  if (a.xtst == nullptr) {
    problem_ = "libXtst.so.6 cannot be loaded (Debian package libxtst6)";
    return;
  }
  // The && chain stops at the first missing symbol, leaving the later pointers null.
  bool ok = Resolve(a.x11, "XOpenDisplay", a.open_display) && Resolve(a.x11, "XCloseDisplay", a.close_display) &&
            Resolve(a.x11, "XGetImage", a.get_image) && Resolve(a.x11, "XSync", a.sync) &&
            Resolve(a.x11, "XStringToKeysym", a.string_to_keysym) &&
            Resolve(a.x11, "XKeysymToKeycode", a.keysym_to_keycode) &&
            Resolve(a.x11, "XQueryPointer", a.query_pointer) && Resolve(a.x11, "XMoveWindow", a.move_window) &&
            Resolve(a.x11, "XResizeWindow", a.resize_window) &&
            Resolve(a.x11, "XInternAtom", a.intern_atom) && Resolve(a.x11, "XSendEvent", a.send_event) &&
            Resolve(a.x11, "XGetInputFocus", a.get_input_focus) &&
            Resolve(a.x11, "XGetWindowProperty", a.get_window_property) && Resolve(a.x11, "XFree", a.free) &&
            Resolve(a.x11, "XCreateSimpleWindow", a.create_simple_window) &&
            Resolve(a.x11, "XMapWindow", a.map_window) &&
            Resolve(a.x11, "XGetWindowAttributes", a.get_window_attributes) &&
            Resolve(a.x11, "XDestroyWindow", a.destroy_window) && Resolve(a.x11, "XQueryTree", a.query_tree) &&
            Resolve(a.xtst, "XTestFakeMotionEvent", a.fake_motion) &&
            Resolve(a.xtst, "XTestFakeButtonEvent", a.fake_button) &&
            Resolve(a.xtst, "XTestFakeKeyEvent", a.fake_key) &&
            Resolve(a.xtst, "XTestQueryExtension", a.query_extension);
  if (!ok) {
    problem_ = "an X11 or XTEST function is missing";
    return;
  }
  // A null name makes XOpenDisplay use the DISPLAY environment variable.
  a.display = a.open_display(nullptr);
  if (a.display == nullptr) {
    problem_ = "cannot connect to DISPLAY";
    return;
  }
  int event_base, error_base, major, minor;
  if (!a.query_extension(a.display, &event_base, &error_base, &major, &minor))
    problem_ = "the X server has no XTEST extension";
}

XProbe::~XProbe() {
  if (api_->display != nullptr) api_->close_display(api_->display);
  if (api_->xtst != nullptr) dlclose(api_->xtst);
  if (api_->x11 != nullptr) dlclose(api_->x11);
}

// Reads the root window over area and makes each pixel opaque 0xAARRGGBB by keeping its low 24
// bits. A failed read returns the area all zero, which matches no opaque pixel.
PixelBuffer XProbe::Capture(const Rect& area) {
  PixelBuffer out(area.Width(), area.Height(), 0);
  XImage* image = api_->get_image(api_->display, api_->Root(), area.left, area.top, unsigned(area.Width()),
                                  unsigned(area.Height()), AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x) {
      unsigned long p = XGetPixel(image, x, y);
      out.At(x, y) = 0xFF000000u | static_cast<uint32_t>(p & 0xFFFFFF);
    }
  XDestroyImage(image);
  return out;
}

void XProbe::MoveMouse(Point screen) {
  // Screen -1 means the screen the pointer is on, and CurrentTime lets the server stamp the event.
  api_->fake_motion(api_->display, -1, screen.x, screen.y, CurrentTime);
  Sync();
}

void XProbe::Button(int button, bool press) {
  api_->fake_button(api_->display, unsigned(button), press ? True : False, CurrentTime);
  Sync();
}

void XProbe::Click(Point screen, int button) {
  // Moves first so the press lands at screen, then presses and releases with no pause between.
  MoveMouse(screen);
  Button(button, true);
  Button(button, false);
}

void XProbe::Key(const std::string& keysym, bool press) {
  KeySym sym = api_->string_to_keysym(keysym.c_str());
  // A keysym name X does not know, or one no key produces, gives code 0, and then nothing is sent.
  KeyCode code = sym == NoSymbol ? 0 : api_->keysym_to_keycode(api_->display, sym);
  if (code == 0) return;
  api_->fake_key(api_->display, code, press ? True : False, CurrentTime);
  Sync();
}

void XProbe::Tap(const std::string& keysym) {
  Key(keysym, true);
  Key(keysym, false);
}

Point XProbe::Pointer() {
  ::Window root, child;
  int root_x = 0, root_y = 0, x, y;
  unsigned int mask;
  api_->query_pointer(api_->display, api_->Root(), &root, &child, &root_x, &root_y, &x, &y, &mask);
  // Only the root-relative position is used. The child-relative position and the mask are
  // discarded.
  return Point{root_x, root_y};
}

void XProbe::MoveWindow(uint64_t window, Point screen) {
  api_->move_window(api_->display, ::Window(window), screen.x, screen.y);
  Sync();
}

void XProbe::ResizeWindow(uint64_t window, int width, int height) {
  api_->resize_window(api_->display, ::Window(window), unsigned(width), unsigned(height));
  Sync();
}

// Sends the ICCCM WM_DELETE_WINDOW message straight to the window, as a window manager's close
// would, so a close request arrives even with no manager running.
void XProbe::RequestClose(uint64_t window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = ::Window(window);
  e.xclient.message_type = api_->intern_atom(api_->display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(api_->intern_atom(api_->display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  api_->send_event(api_->display, ::Window(window), False, NoEventMask, &e);
  Sync();
}

uint64_t XProbe::FocusWindow() {
  ::Window focus = 0;
  int revert = 0;
  api_->get_input_focus(api_->display, &focus, &revert);
  return focus;
}

// Reads the first 32-bit item of a property, and a handle of 0 reads the root window. It returns
// nothing when the read fails, the property is absent, or the property is not a single item of
// format 32.
std::optional<uint32_t> XProbe::CardinalProperty(uint64_t window, const std::string& name) {
  Atom property = api_->intern_atom(api_->display, name.c_str(), False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window target = window != 0 ? ::Window(window) : api_->Root();
  if (api_->get_window_property(api_->display, target, property, 0, 1, False, AnyPropertyType, &type,
                                &format, &count, &after, &data) != Success)
    return std::nullopt;
  std::optional<uint32_t> value;
  // With format 32, Xlib hands each item back as a long, so the value is read as unsigned long.
  if (data != nullptr && count == 1 && format == 32) value = uint32_t(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) api_->free(data);
  return value;
}

// Creates and maps a 10x10 window, then polls with no sleep until the window is viewable and its
// parent is no longer the root, which means a window manager has reparented it. The window is
// destroyed either way, and the result is false once wait_ms runs out.
bool XProbe::MappedByWindowManager(int wait_ms) {
  ::Window window = api_->create_simple_window(api_->display, api_->Root(), 0, 0, 10, 10, 0, 0, 0);
  api_->map_window(api_->display, window);
  auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  bool managed = false;
  while (!managed && std::chrono::steady_clock::now() < give_up) {
    XWindowAttributes attributes{};
    api_->get_window_attributes(api_->display, window, &attributes);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    api_->query_tree(api_->display, window, &root, &parent, &children, &count);
    if (children != nullptr) api_->free(children);
    managed = attributes.map_state == IsViewable && parent != root;
  }
  api_->destroy_window(api_->display, window);
  Sync();
  return managed;
}

// Blocks until the server has processed every request sent so far. False keeps any queued events.
void XProbe::Sync() { api_->sync(api_->display, False); }

}  // namespace corvana::testing
