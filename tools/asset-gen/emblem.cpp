#include "emblem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

namespace emblem {

namespace {

constexpr qreal kRimWidth = 34;      // the gold band of the rim
constexpr qreal kRimInnerGap = 16;   // from the band to the thin inner line
constexpr qreal kArrowWidth = 27;    // the arrow's stroke
constexpr qreal kBarSideInset = 5;   // bars are narrower than their rectangles, so gaps show between them
constexpr qreal kBarRadius = 11;     // rounded tops of the bars
constexpr qreal kBarFloorInset = 12; // bars stop this far inside the panel's outline
constexpr QPointF kShadowOffset(3, 6);

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// The loader's shield (a 100-unit grid spanning x 10..90, y 6..96) stretched over r.
QPainterPath shieldPath(const QRectF &r)
{
    const auto at = [&r](qreal x, qreal y) {
        return QPointF(r.left() + (x - 10) / 80 * r.width(), r.top() + (y - 6) / 90 * r.height());
    };
    QPainterPath path(at(50, 6));
    path.cubicTo(at(62, 12), at(78, 14), at(90, 14));
    path.lineTo(at(90, 50));
    path.cubicTo(at(90, 72), at(72, 88), at(50, 96));
    path.cubicTo(at(28, 88), at(10, 72), at(10, 50));
    path.lineTo(at(10, 14));
    path.cubicTo(at(22, 14), at(38, 12), at(50, 6));
    path.closeSubpath();
    return path;
}

QPainterPath strokeOf(const QPainterPath &path, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// The area of path shrunk by inset on every side.
QPainterPath insetPath(const QPainterPath &path, qreal inset)
{
    return path.subtracted(strokeOf(path, 2 * inset)).simplified();
}

const Part &partNamed(const char *name)
{
    for (const Part &part : parts()) {
        if (qstrcmp(part.name, name) == 0)
            return part;
    }
    Q_UNREACHABLE();
}

QPainterPath panelPath()
{
    return shieldPath(QRectF(partNamed("panel").rect()));
}

// Vertical gradient of one colour, lighter at the top and darker at the bottom.
QLinearGradient shade(QRgb colour, const QRectF &r, int lighter, int darker)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor::fromRgba(colour).lighter(lighter));
    g.setColorAt(0.5, QColor::fromRgba(colour));
    g.setColorAt(1, QColor::fromRgba(colour).darker(darker));
    return g;
}

void paintRim(QPainter &p, const Part &part)
{
    const QRectF r = QRectF(part.rect()).adjusted(1, 1, -1, -1);
    const QPainterPath band =
        shieldPath(r.adjusted(kRimWidth / 2, kRimWidth / 2, -kRimWidth / 2, -kRimWidth / 2));
    const QColor gold = QColor::fromRgba(part.colour);

    // A faint glow of gold fills the shield, so the panel sits on the emblem and not on a hole.
    QRadialGradient glow(r.center() - QPointF(0, r.height() * 0.12), r.height() * 0.55);
    glow.setColorAt(0, withAlpha(gold, 88));
    glow.setColorAt(1, withAlpha(gold, 30));
    p.fillPath(band, glow);

    const QRectF inner = r.adjusted(kRimWidth + kRimInnerGap, kRimWidth + kRimInnerGap,
                                    -kRimWidth - kRimInnerGap, -kRimWidth - kRimInnerGap);
    p.setPen(QPen(withAlpha(gold, 150), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shieldPath(inner));

    QLinearGradient metal(r.topLeft(), r.bottomRight());
    metal.setColorAt(0, gold.lighter(116));
    metal.setColorAt(0.45, gold);
    metal.setColorAt(1, gold.darker(118));
    p.setPen(QPen(QBrush(metal), kRimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(band);

    // A thin light line along the middle of the band gives it an embossed edge.
    p.setPen(QPen(withAlpha(gold.lighter(135), 170), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shieldPath(r.adjusted(kRimWidth * 0.3, kRimWidth * 0.3, -kRimWidth * 0.3, -kRimWidth * 0.3)));
}

void paintPanel(QPainter &p, const Part &part)
{
    const QRectF r = QRectF(part.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath panel = shieldPath(r);
    p.fillPath(panel, shade(part.colour, r, 135, 118));
    const QColor teal = QColor::fromRgba(part.colour);
    p.setPen(QPen(withAlpha(teal.lighter(220), 110), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shieldPath(r.adjusted(7, 7, -7, -7)));
}

// The arrow's centre line, as fractions of its rectangle: a rise, a dip, then a long rise to the head.
const QList<QPointF> kArrowLine = {{0.00, 1.00}, {0.22, 0.47}, {0.40, 0.60}, {1.00, 0.00}};

QPainterPath arrowOutline(const QList<QPointF> &line)
{
    QPainterPath centre(line.first());
    for (qsizetype i = 1; i < line.size(); ++i)
        centre.lineTo(line[i]);
    QPainterPath outline = strokeOf(centre, kArrowWidth);

    // The loader's notched head, sized to the stroke and turned along the last segment.
    const QPointF from = line[line.size() - 2];
    const QPointF tip = line.last();
    QTransform head;
    head.translate(tip.x(), tip.y());
    head.rotateRadians(std::atan2(tip.y() - from.y(), tip.x() - from.x()));
    head.scale(kArrowWidth / 4.2, kArrowWidth / 4.2);
    QPainterPath headPath;
    headPath.addPolygon(head.map(QPolygonF({{7, 0}, {-4.5, -6.5}, {-2, 0}, {-4.5, 6.5}})));
    headPath.closeSubpath();
    return outline.united(headPath).simplified();
}

// The arrow's outline fitted into target: the centre line is stretched until the outline's bounds
// (which grow with the stroke and the head) fill the target.
QPainterPath fittedArrow(const QRectF &target)
{
    QList<QPointF> line;
    for (const QPointF &f : kArrowLine)
        line.append(QPointF(target.left() + f.x() * target.width(), target.top() + f.y() * target.height()));
    for (int round = 0; round < 8; ++round) {
        const QRectF bounds = arrowOutline(line).boundingRect();
        QRectF span = QPolygonF(line).boundingRect();
        const QRectF want = span.adjusted(target.left() - bounds.left(), target.top() - bounds.top(),
                                          target.right() - bounds.right(), target.bottom() - bounds.bottom());
        for (QPointF &pt : line) {
            pt = QPointF(want.left() + (pt.x() - span.left()) / span.width() * want.width(),
                         want.top() + (pt.y() - span.top()) / span.height() * want.height());
        }
    }
    return arrowOutline(line);
}

void paintArrow(QPainter &p, const Part &part)
{
    const QRectF r = QRectF(part.rect()).adjusted(1, 1, -1 - kShadowOffset.x(), -1 - kShadowOffset.y());
    const QPainterPath arrow = fittedArrow(r);
    p.fillPath(arrow.translated(kShadowOffset), QColor(0, 0, 0, 80));
    const QColor gold = QColor::fromRgba(part.colour);
    QLinearGradient g(r.bottomLeft(), r.topRight());
    g.setColorAt(0, gold.darker(112));
    g.setColorAt(0.6, gold);
    g.setColorAt(1, gold.lighter(112));
    p.fillPath(arrow, g);
}

void paintBar(QPainter &p, const Part &part)
{
    const QRectF cell = QRectF(part.rect());
    const QRectF column = cell.adjusted(kBarSideInset, 0, -kBarSideInset, kBarRadius);
    QPainterPath top;
    top.addRoundedRect(column, kBarRadius, kBarRadius);
    QPainterPath box;
    box.addRect(cell);
    const QPainterPath bar =
        top.intersected(box).intersected(insetPath(panelPath(), kBarFloorInset)).simplified();
    p.fillPath(bar, shade(part.colour, cell, 118, 116));

    // A soft gloss down the left side.
    QPainterPath gloss;
    gloss.addRect(QRectF(column.left() + 5, cell.top() + 5, 6, cell.height()));
    p.fillPath(gloss.intersected(insetPath(bar, 4)), QColor(255, 255, 255, 70));
}

} // namespace

const QList<Part> &parts()
{
    static const QList<Part> table = {
        {"rim", 37, 9, 539, 568, 0xFFE2BE60},      {"panel", 144, 126, 443, 443, 0xFF113547},
        {"arrow", 148, 122, 444, 337, 0xFFE9C55F}, {"bar1", 172, 294, 225, 412, 0xFF19DCE9},
        {"bar2", 231, 274, 285, 443, 0xFF13D7E5},  {"bar3", 292, 275, 344, 443, 0xFF4BDC60},
        {"bar4", 351, 217, 404, 409, 0xFF54E25E},
    };
    return table;
}

void paintPart(QPainter &p, const Part &part)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(part.rect());
    const QByteArray name(part.name);
    if (name == "rim")
        paintRim(p, part);
    else if (name == "panel")
        paintPanel(p, part);
    else if (name == "arrow")
        paintArrow(p, part);
    else
        paintBar(p, part);
    p.restore();
}

QImage partImage(const Part &part)
{
    QImage image(part.rect().size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(-part.left, -part.top);
    paintPart(p, part);
    return image;
}

QImage splashImage(const QList<QImage> &partImages)
{
    QImage image(kSplashSize, kSplashSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (qsizetype i = 0; i < parts().size() && i < partImages.size(); ++i)
        p.drawImage(parts()[i].rect().topLeft(), partImages[i]);
    return image;
}

QImage iconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF square(0, 0, size, size);
    QPainterPath tile;
    tile.addRoundedRect(square, size * 0.22, size * 0.22);
    QLinearGradient night(square.topLeft(), square.bottomLeft());
    night.setColorAt(0, QColor(0x15, 0x2C, 0x3C));
    night.setColorAt(1, QColor(0x07, 0x13, 0x1C));
    p.fillPath(tile, night);

    // The emblem's drawn area (the rim's rectangle) centred, 78 % of the tile high.
    const QRect rim = parts().first().rect();
    const qreal scale = size * 0.78 / rim.height();
    p.translate(square.center());
    p.scale(scale, scale);
    p.translate(-QRectF(rim).center());
    for (const Part &part : parts())
        paintPart(p, part);
    return image;
}

} // namespace emblem
