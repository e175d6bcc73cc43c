#pragma once

#include <QtGlobal>

namespace testsupport {

// A fixed moment in 2026 (ms since the epoch), where the manual clocks of the usage tests start.
inline constexpr qint64 kFixedMoment = 1'780'000'000'000;

} // namespace testsupport
