#pragma once

// Random version-4 UUID texts for the install, session and batch identifiers.

#include <QString>

#include <array>
#include <cstdint>

namespace usage_id {

// 16 bytes from the system's cryptographically secure generator, formatted by fromBytes.
QString make();
// Sets the version and variant bits (byte 6 to 0x4?, byte 8 to 0b10??????) and writes the bytes as
// lower-case hexadecimal grouped 8-4-4-4-12.
QString fromBytes(std::array<std::uint8_t, 16> bytes);

} // namespace usage_id
