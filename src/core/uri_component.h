#pragma once

#include <QString>

namespace uri_component {

// Percent-encodes the UTF-8 bytes of text as a browser's encodeURIComponent does: letters, digits
// and "-_.!~*'()" stay, everything else (including "#", "&", "=", "/", "?" and blanks) becomes %XX
// in upper-case hex.
QString encode(const QString &text);

} // namespace uri_component
