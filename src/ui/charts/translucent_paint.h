#pragma once

// Translucent fills and strokes without the raster engine's helper threads. QPainter hands the
// blending of a translucent shape of more than a few dozen spans to its thread pool, and the
// wake-ups cost more than the blend of a chart's line. These paint the shape opaque into a scratch
// picture instead (an opaque colour is copied in line, on the calling thread) and lay that over the
// target with the colour's alpha as opacity: the same pixels, to a rounding step. Painters that do
// not paint on raster pictures (PDF) and opaque colours are painted directly.

#include <QLineF>
#include <QList>
#include <QSize>

class QColor;
class QPainter;
class QPainterPath;
class QPen;

namespace translucent_paint {

// As p.strokePath(path, pen), for a pen of one colour.
void strokePath(QPainter &p, const QPainterPath &path, const QPen &pen);
// As p.drawLines(lines) with pen, for a pen of one colour.
void drawLines(QPainter &p, const QList<QLineF> &lines, const QPen &pen);
// As p.fillPath(path, color).
void fillPath(QPainter &p, const QPainterPath &path, const QColor &color);
// Makes this thread's scratch picture fit shapes of up to that many pixels now: its first write
// costs the system's page faults, which a turn before the painting can take.
void reserve(QSize pixels);

} // namespace translucent_paint
