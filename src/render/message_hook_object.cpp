#include <corvana/render/message_hook_object.h>

#include <memory>

namespace corvana {

bool PlatformMessageHook::Attach(Window& window, std::vector<uint32_t> messages, Handler handler) {
  hook_.Remove();
  if (!window.IsAlive() || !handler) return false;
  // The hook keeps its own copy of the handler: the object may be destroyed by the handler itself.
  auto report = std::make_shared<Handler>(std::move(handler));
  hook_ = window.AddHook(std::move(messages), [report](Message& msg, HookNext& next) {
    (*report)(msg.number, msg.wParam, msg.lParam);
    return next(msg);
  });
  return hook_.Attached();
}

}  // namespace corvana
