// PlatformMessageHook: the utility component's window-message hook object, made of a window hook.
//
// Attach installs one hook on the window for the listed message numbers (an empty list: every
// message). Each intercepted message is reported to the handler first and then goes on to the
// window unchanged, so the object observes and never swallows; a control that must change or
// consume messages installs its own hook with Window::AddHook. Attaching again moves the object
// to the new window; Detach, destruction of the object or destruction of the window end the
// reports, in any order, also from inside the handler.
#pragma once

#include <corvana/platform/window.h>
#include <corvana/render/my_functions.h>

namespace corvana {

class PlatformMessageHook : public WindowMessageHook {
 public:
  bool Attach(Window& window, std::vector<uint32_t> messages, Handler handler) override;
  void Detach() override { hook_.Remove(); }
  bool Attached() const { return hook_.Attached(); }

 private:
  MessageHook hook_;
};

}  // namespace corvana
