#include "ui/design/icons.h"

#include "ui/design/text_style.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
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
    return glyphFor(glyphName(name)).valid;
}

void paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color, qreal size)
{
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
