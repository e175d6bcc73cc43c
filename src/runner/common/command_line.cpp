/*
 * Converts UTF-16 arguments to UTF-8 one code point at a time, joining surrogate pairs and
 * dropping the whole text at an unpaired one.
 */
#include "command_line.h"

namespace runner {

namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Continuation bytes carry six bits each and the lead byte the rest: U+20AC becomes E2 82 AC.
void append(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string utf16ToUtf8(const char16_t *input)
{
    if (!input)
        return {};
    int length = 0;
    // The limit is tested before the unit is read. A cut that splits a pair leaves a lone high
    // surrogate, so the result is empty.
    while (length < kMaxArgumentUnits && input[length] != 0)
        ++length;
    std::string out;
    out.reserve(std::size_t(length) * 3);
    for (int i = 0; i < length; ++i) {
        const char16_t u = input[i];
        if (isHigh(u)) {
            if (i + 1 >= length || !isLow(input[i + 1]))
                return {};
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra increment then skips
            // the low half.
            append(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(input[i + 1]) - 0xDC00));
            ++i;
        } else if (isLow(u)) {
            return {};
        } else {
            append(out, u);
        }
    }
    return out;
}

std::vector<std::string> argumentsWithoutProgram(int argc, const char16_t *const *argv)
{
    std::vector<std::string> arguments;
    // A null argv or a count below two gives an empty list.
    for (int i = 1; argv && i < argc; ++i)
        arguments.push_back(utf16ToUtf8(argv[i]));
    return arguments;
}

} // namespace runner
