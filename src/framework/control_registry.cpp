// Control types by name. Entries are few (one per control class), so lookups are a scan.
#include <corvana/framework/control_registry.h>

#include <corvana/platform/error.h>

namespace corvana {

// The registry is a function-local static, so it is built on the first call. This lets
// ControlRegistration objects in other translation units register during static initialisation in
// any order.
ControlRegistry& ControlRegistry::Default() {
  static ControlRegistry registry;
  return registry;
}

// The caller must already hold mutex_. Names are compared without regard to case, and Register
// keeps them unique, so at most one entry can match.
const ControlRegistry::Entry* ControlRegistry::FindEntry(std::string_view typeName) const {
  for (const Entry& e : entries_)
    if (StrComp(e.cls->Name(), typeName, vbTextCompare) == 0) return &e;
  return nullptr;
}

void ControlRegistry::Register(const ControlClass& cls, Factory factory) {
  // A missing factory is rejected before the lock is taken, so nothing is stored.
  if (!factory) throw Error(kErrInvalidArgument, "Invalid procedure call or argument: no factory for " + cls.Name(), "ControlRegistry");
  std::lock_guard lock(mutex_);
  if (const Entry* existing = FindEntry(cls.Name())) {
    // Classes are matched by address. Registering the same ControlClass object again does nothing,
    // while a different class under the same name, in any case, raises.
    if (existing->cls == &cls) return;
    throw Error(kErrInvalidArgument, "Invalid procedure call or argument: another control type is registered as \"" + cls.Name() + "\"",
                "ControlRegistry");
  }
  entries_.push_back(Entry{&cls, std::move(factory)});
}

const ControlClass* ControlRegistry::Find(std::string_view typeName) const {
  std::lock_guard lock(mutex_);
  const Entry* e = FindEntry(typeName);
  return e ? e->cls : nullptr;
}

std::unique_ptr<Control> ControlRegistry::Create(std::string_view typeName) const {
  // The factory is copied out under the lock and called after the lock is released. A factory that
  // uses the registry then cannot deadlock, and no pointer into entries_ is held while another
  // thread's Register may reallocate it.
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    const Entry* e = FindEntry(typeName);
    if (e == nullptr)
      throw Error(kErrCannotCreateObject, "ActiveX component can't create object: unknown control type \"" + std::string(typeName) + "\"",
                  "ControlRegistry");
    factory = e->factory;
  }
  return factory();
}

std::vector<std::string> ControlRegistry::TypeNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  // Names come back in registration order, spelled as their classes give them.
  for (const Entry& e : entries_) names.push_back(e.cls->Name());
  return names;
}

}  // namespace corvana
