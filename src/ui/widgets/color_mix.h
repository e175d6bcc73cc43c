#pragma once

// The colour between a and b at t (0: a, 1: b), each channel and the alpha interpolated linearly;
// for hover, press and toggle fades.

#include "ui/design/animation.h"

#include <QColor>

inline QColor mixColors(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(
        float(anim::lerp(a.redF(), b.redF(), t)), float(anim::lerp(a.greenF(), b.greenF(), t)),
        float(anim::lerp(a.blueF(), b.blueF(), t)), float(anim::lerp(a.alphaF(), b.alphaF(), t)));
}

// The colour at another opacity (0..1), its channels kept.
inline QColor faded(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
