/*
 * Measures the contrast between two colours for tests; alpha plays no part in it.
 */
#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace testsupport {

// WCAG contrast ratio of two opaque colours (1 … 21).
inline double contrast(QColor a, QColor b)
{
    const auto lum = [](QColor c) {
        const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    // The larger luminance goes on top, so argument order does not matter: black and white give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace testsupport
