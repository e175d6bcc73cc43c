#pragma once

// Icons of the material icon font, drawn by name. Names may carry the "_rounded", "_outlined",
// "_sharp" or "_two_tone" style suffix; only the regular family ships, so a suffixed name draws
// its base glyph, except the few outline forms drawn from shapes of our own ("shield_outlined",
// "leaderboard_outlined").
// A name the font does not know draws nothing.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace icons {

// The glyph name in the shipped font: the style suffix removed.
QString glyphName(const QString &name);
// Whether the font has a glyph for the name.
bool has(const QString &name);
// Draws the glyph `size` pixels tall, centred in rect.
void paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color, qreal size);

} // namespace icons
