// Helpers shared by the framework tests.
#pragma once

#include <functional>

#include <corvana/platform/error.h>

namespace corvana::testing_support {

// The number of the corvana::Error that f raises, 0 when it raises none.
inline int ErrorNumberOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace corvana::testing_support
