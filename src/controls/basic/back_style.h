// BackStyleEnum: whether a control paints its own background or lets its container show through.
// Shared by the controls that offer the choice (label, check box, option button, data control).
#pragma once

#include <cstdint>

namespace corvana {

enum BackStyleEnum : int16_t { BkTransparent = 0, BkOpaque = 1 };

}  // namespace corvana
