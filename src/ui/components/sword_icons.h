#pragma once

// The two swords that the cards paint in one colour, each into a box of any size.

#include <QtGlobal>

class QColor;
class QPainter;
class QRectF;

namespace sword_icons {

// The turn of the filled sword, degrees clockwise from upright.
inline constexpr qreal kTurnedAngle = 45;

// A filled sword turned kTurnedAngle clockwise about the centre of box, sized by its shorter side
// (the identity marks cross two of them, the live card shows one beside a member's attacks).
void paintTurned(QPainter &p, const QRectF &box, const QColor &color);

// The outlined sword drawn on a 24-unit grid that fills box's width (one unit = box width / 24),
// made for a 20-pixel square.
void paintGrid(QPainter &p, const QRectF &box, const QColor &color);

} // namespace sword_icons
