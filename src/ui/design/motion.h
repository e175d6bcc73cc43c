#pragma once

// Whether animations are to be reduced: the system's request (SystemAppearance), unless a test or
// the gallery forces a value.

#include <optional>

namespace motion {
bool reduced();
void setReducedOverride(std::optional<bool> value);
} // namespace motion
