// ControlRegistry: control types by name, so form files can create the controls they list.
//
// A registry maps a type name ("VelaXPButton", compared without regard to case) to the class's
// ControlClass (its property table, which a form file is checked against before anything is made)
// and a factory. Default() is the process-wide registry that the controls of the library add
// themselves to at start-up (ControlRegistration<T> as a static object next to the control); tests
// and applications may build their own. Registering a name again with another class raises 5;
// registering the same class again changes nothing. Registries lock, so a type may be registered
// while another thread loads a form.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <corvana/framework/control.h>

namespace corvana {

class ControlRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Control>()>;

  static ControlRegistry& Default();

  void Register(const ControlClass& cls, Factory factory);
  template <class T>
  void Register() {
    Register(T::StaticClass(), [] { return std::make_unique<T>(); });
  }

  // nullptr when the type is unknown.
  const ControlClass* Find(std::string_view typeName) const;
  // Raises 429 for an unknown type.
  std::unique_ptr<Control> Create(std::string_view typeName) const;
  std::vector<std::string> TypeNames() const;

 private:
  struct Entry {
    const ControlClass* cls;
    Factory factory;
  };
  const Entry* FindEntry(std::string_view typeName) const;

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Registers T in the default registry when constructed (a static object in the control's .cpp).
template <class T>
struct ControlRegistration {
  ControlRegistration() { ControlRegistry::Default().Register<T>(); }
};

}  // namespace corvana
