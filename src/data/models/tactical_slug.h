#pragma once

// The slug rule of army and base-style names, shared by the tactical catalog and the war readings.

#include <QString>

#include <optional>

namespace tactical_slug {

// The slug of a label: lower case, accents dropped, runs of other characters as one "-", no "-" at
// either end. A null text gives the empty text.
QString normalize(const QString &text);
// The same, but nullopt instead of the empty text.
std::optional<QString> normalizeOrNull(const QString &text);
// The display text of a slug: its "-"-separated parts, each with its first character upper-cased,
// joined by single spaces.
QString label(const QString &slug);

} // namespace tactical_slug
