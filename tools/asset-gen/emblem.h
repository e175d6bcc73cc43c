#pragma once

// The statistics emblem of the splash: a gold shield rim around a dark-teal shield panel, four rising
// bars and a gold rising arrow. Every shape is painted in splash pixels (576 x 576), so the same code
// cuts the separate part pictures, composes the whole splash and draws the product icon.

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

class QPainter;

namespace emblem {

// One row of the part table: a part's rectangle in the whole splash (right and bottom exclusive)
// and its colour.
struct Part {
    const char *name;
    int left;
    int top;
    int right;
    int bottom;
    QRgb colour;

    QRect rect() const { return QRect(QPoint(left, top), QSize(right - left, bottom - top)); }
};

constexpr int kSplashSize = 576;
constexpr int kIconSize = 264;

// The part table, in drawing order (rim first). The application reads the same rectangles.
const QList<Part> &parts();

// Paints one part in splash pixels; everything it paints lies inside part.rect().
void paintPart(QPainter &p, const Part &part);

// The part alone on transparent, exactly part.rect().size().
QImage partImage(const Part &part);

// The part pictures (in table order) placed at their rectangles on a transparent 576 x 576 canvas.
QImage splashImage(const QList<QImage> &partImages);

// The emblem on a rounded dark square, 264 x 264.
QImage iconImage(int size = kIconSize);

} // namespace emblem
