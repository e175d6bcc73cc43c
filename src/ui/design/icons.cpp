#include "ui/design/icons.h"

#include "ui/design/text_style.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

namespace icons {

namespace {

constexpr qreal kReferenceSize = 96;

struct Glyph {
    bool valid = false;
    QRawFont font;
    quint32 index = 0;
};

// Shapes the name once with the icon font's ligatures; one glyph means the font knows it.
const Glyph &glyphFor(const QString &glyph)
{
    static QHash<QString, Glyph> s_cache;
    auto it = s_cache.find(glyph);
    if (it != s_cache.end())
        return *it;
    Glyph g;
    QFont font(fonts::kIcons);
    font.setPixelSize(int(kReferenceSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    QTextLayout layout(glyph, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() == 1 && runs.first().glyphIndexes().size() == 1 &&
        runs.first().rawFont().familyName() == fonts::kIcons) {
        g.valid = true;
        g.font = runs.first().rawFont();
        g.index = runs.first().glyphIndexes().first();
    }
    return *s_cache.insert(glyph, g);
}

// Outline forms the regular font lacks, drawn from our own shapes on a 24-unit square; each is
// filled with the odd-even rule, so an inner contour cuts the outline out of the outer one.
const QPainterPath *drawnShape(const QString &name)
{
    static const QHash<QString, QPainterPath> s_shapes = [] {
        QHash<QString, QPainterPath> shapes;
        QPainterPath shield;
        shield.setFillRule(Qt::OddEvenFill);
        shield.moveTo(12, 1.5);
        shield.lineTo(20.5, 5);
        shield.lineTo(20.5, 11);
        shield.cubicTo(20.5, 16.3, 16.9, 21.2, 12, 22.5);
        shield.cubicTo(7.1, 21.2, 3.5, 16.3, 3.5, 11);
        shield.lineTo(3.5, 5);
        shield.closeSubpath();
        shield.moveTo(12, 3.7);
        shield.lineTo(18.5, 6.4);
        shield.lineTo(18.5, 11);
        shield.cubicTo(18.5, 15.2, 15.8, 19.1, 12, 20.4);
        shield.cubicTo(8.2, 19.1, 5.5, 15.2, 5.5, 11);
        shield.lineTo(5.5, 6.4);
        shield.closeSubpath();
        shapes.insert(QStringLiteral("shield_outlined"), shield);

        // Three bars whose walls touch: the outer outline of their union, each inside cut out.
        const auto box = [](qreal l, qreal t, qreal r, qreal b) {
            QPainterPath path;
            path.addRect(QRectF(QPointF(l, t), QPointF(r, b)));
            return path;
        };
        const QPainterPath bars = box(2, 10, 9, 21).united(box(8, 3, 16, 21)).united(box(15, 13, 22, 21));
        const QPainterPath hollows = box(4, 12, 8, 19).united(box(10, 5, 14, 19)).united(box(17, 15, 20, 19));
        shapes.insert(QStringLiteral("leaderboard_outlined"), bars.subtracted(hollows));
        return shapes;
    }();
    auto it = s_shapes.constFind(name);
    return it == s_shapes.cend() ? nullptr : &*it;
}

} // namespace

QString glyphName(const QString &name)
{
    for (const char *suffix : {"_rounded", "_outlined", "_sharp", "_two_tone"}) {
        const QLatin1String s(suffix);
        if (name.endsWith(s) && name.size() > s.size())
            return name.left(name.size() - s.size());
    }
    return name;
}

bool has(const QString &name)
{
    return drawnShape(name) || glyphFor(glyphName(name)).valid;
}

void paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color, qreal size)
{
    if (const QPainterPath *shape = drawnShape(name)) {
        if (size <= 0)
            return;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(rect.center().x() - size / 2, rect.center().y() - size / 2);
        p.scale(size / 24, size / 24);
        p.fillPath(*shape, color);
        p.restore();
        return;
    }
    const Glyph &g = glyphFor(glyphName(name));
    if (!g.valid || size <= 0)
        return;
    QRawFont font = g.font;
    font.setPixelSize(size);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({g.index});
    // The icon font's glyphs fill an em square whose top sits at the ascent above the baseline.
    const qreal left = rect.center().x() - size / 2;
    const qreal top = rect.center().y() - size / 2;
    run.setPositions({QPointF(0, 0)});
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color);
    p.drawGlyphRun(QPointF(left, top + font.ascent()), run);
    p.restore();
}

} // namespace icons
