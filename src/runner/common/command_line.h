#pragma once

// The program's arguments as the application receives them: UTF-16 command-line words converted to
// UTF-8, the program path left out.

#include <string>
#include <vector>

namespace runner {

// At most this many UTF-16 units of one argument are read.
inline constexpr int kMaxArgumentUnits = 32767;

// Strict UTF-8 of a NUL-terminated UTF-16 text. No input, and a text that cannot be converted (an
// unpaired surrogate), give an empty text.
std::string utf16ToUtf8(const char16_t *input);

// Every word but the first, in order; one that cannot be converted is kept as an empty text.
std::vector<std::string> argumentsWithoutProgram(int argc, const char16_t *const *argv);

} // namespace runner
