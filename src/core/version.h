#pragma once

// Version texts as (major, minor, patch).

#include <QString>

#include <optional>

// A version as (major, minor, patch); missing parts read as 0.
struct ParsedVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    bool operator==(const ParsedVersion &) const = default;
};

namespace version {

// Reads "2.0.2"-style versions: the text is trimmed and cut at the first "+" or "-"; the rest must be
// 1 to 3 "."-separated integers ("2.0" is (2, 0, 0), "2.0.2+15" is (2, 0, 2)). Anything else ("2.x",
// "1.2.3.4", "") gives none.
std::optional<ParsedVersion> parse(const QString &text);

} // namespace version
