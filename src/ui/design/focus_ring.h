#pragma once

// The keyboard focus ring: one look for every focusable painted control. A 2-pixel ring in the
// theme's blue with a 1-pixel halo inside it (white in the light theme, near-black in the dark one),
// so that one of the two always stands out, on the black band as on a white card.

#include <QColor>
#include <QPointF>
#include <QRectF>

class QFocusEvent;
class QPainter;
class QPainterPath;

struct FocusRingStyle {
    QColor ring;
    QColor halo;
    qreal width = 2;
    qreal haloWidth = 1;
};

namespace focus_ring {

// The style of the palette in force.
FocusRingStyle current();

// Whether a focus change came from the keyboard (Tab, Shift+Tab); only such focus is drawn, the
// focus that a click gives is not.
bool byKeyboard(const QFocusEvent *event);

// Draws the ring inside `bounds` (the ring's outer edge is the rectangle's edge), with corners of
// `radius` on the outer edge.
void paint(QPainter &p, const QRectF &bounds, qreal radius);
// Draws the ring along a shape's outline: the ring's line over a halo a little wider.
void paintOutline(QPainter &p, const QPainterPath &shape);
// Draws a round ring whose outer edge has the given radius.
void paintCircle(QPainter &p, QPointF centre, qreal outerRadius);

} // namespace focus_ring
