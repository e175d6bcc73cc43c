#pragma once

// Box decorations: a filled rounded rectangle with an optional border and an optional blurred
// shadow. Shadows are drawn from a cached blurred picture (built once per size, shape, colour and
// pixel ratio), never with a graphics effect.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

struct BoxShadow {
    QColor color;
    qreal blur = 0; // blur radius, as in a box shadow
    QPointF offset;
    qreal spread = 0;
};

struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    static CornerRadii all(qreal r) { return {r, r, r, r}; }
    static CornerRadii top(qreal r) { return {r, r, 0, 0}; }
    bool operator==(const CornerRadii &) const = default;
};

struct BorderSide {
    QColor color;
    qreal width = 1;
};

struct BoxDecoration {
    QColor color;
    CornerRadii radii;
    std::optional<BorderSide> border;
    std::optional<BoxShadow> shadow;

    QPainterPath path(const QRectF &rect) const;
    // Shadow first, then the fill, then the border (drawn inside the rect).
    void paint(QPainter &p, const QRectF &rect) const;
};

QPainterPath roundedPath(const QRectF &rect, const CornerRadii &radii);
void paintShadow(QPainter &p, const QRectF &rect, const CornerRadii &radii, const BoxShadow &shadow);
