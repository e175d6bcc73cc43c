#include "ui/design/text_style.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QThread>

#include <cmath>
#include <cstring>
#include <vector>

TextStyle TextStyle::make(const QString &family, qreal size, int weight, QColor color,
                          qreal lineHeight, qreal scale)
{
    TextStyle s;
    s.family = family;
    s.size = size;
    s.weight = weight;
    s.color = color;
    s.lineHeight = lineHeight;
    s.scale = scale;
    s.font = QFont(family);
    s.font.setPixelSize(std::max(1, int(std::lround(size * scale))));
    s.font.setWeight(QFont::Weight(weight));
    s.font.setStyleStrategy(QFont::PreferAntialias);
    s.font.setHintingPreference(QFont::PreferNoHinting);
    s.m_keyFont = s.font;
    s.m_fontKey = s.font.key();
    return s;
}

QString TextStyle::fontKey() const
{
    // A copied font shares its data: an unchanged one compares by pointer.
    return !m_fontKey.isEmpty() && font == m_keyFont ? m_fontKey : font.key();
}

qreal TextStyle::lineSpacing() const
{
    if (lineHeight > 0)
        return size * scale * lineHeight;
    return QFontMetricsF(font).lineSpacing();
}

TextStyle TextStyle::withColor(const QColor &c) const
{
    TextStyle s = *this;
    s.color = c;
    return s;
}

namespace {

struct Laid {
    std::vector<QTextLine> lines;
    qreal width = 0;
    qreal height = 0;
};

// Lays out into `layout`; returns the shown lines (elision is applied when drawing).
Laid layoutText(QTextLayout &layout, const TextStyle &style, qreal maxWidth, int maxLines,
                bool *cut)
{
    Laid out;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(style.font);
    const qreal spacing = style.lineSpacing();
    const QFontMetricsF fm(style.font);
    // Half of the extra leading goes above the first line, as a line height does.
    const qreal lead = (spacing - fm.height()) / 2;
    layout.beginLayout();
    qreal y = 0;
    *cut = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (maxLines > 0 && int(out.lines.size()) == maxLines) {
            *cut = true;
            break;
        }
        line.setLineWidth(maxWidth);
        line.setPosition(QPointF(0, y + lead));
        out.width = std::max(out.width, line.naturalTextWidth());
        out.lines.push_back(line);
        y += spacing;
    }
    layout.endLayout();
    out.height = y;
    return out;
}

// A text laid out once, kept while its lines are drawn or measured again.
struct LaidText {
    explicit LaidText(const QString &text) : layout(text) {}
    QTextLayout layout;
    Laid laid;
    bool cut = false;
};

// A built page such as the tactical section lays out some 1,500 texts at their widths: fewer kept
// layouts would drop them before the page is built again.
constexpr int kLaidTexts = 2048;

// The text laid out at the width and line limit in the style's font and line spacing. Layouts and
// paints ask for the same texts again and again; the last kLaidTexts are kept per thread (reports
// lay out on a worker). The result stays valid until the next call on the thread.
const LaidText &laidOut(const TextStyle &style, const QString &text, qreal maxWidth, int maxLines)
{
    thread_local QCache<QString, LaidText> cache(kLaidTexts);
    // The layouts hold font engines: the main thread's go with the application, not after it.
    thread_local const bool hooked = [] {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return false;
        QObject::connect(app, &QObject::destroyed, [] { cache.clear(); });
        return true;
    }();
    Q_UNUSED(hooked);
    const qreal spacing = style.lineSpacing();
    QString key = style.fontKey();
    key.reserve(key.size() + text.size() + 16);
    key += QChar(0);
    for (const qreal v : {maxWidth, spacing}) {
        QChar raw[sizeof(qreal) / sizeof(QChar)];
        std::memcpy(raw, &v, sizeof v);
        key.append(raw, qsizetype(std::size(raw)));
    }
    key += QChar(ushort(std::clamp(maxLines, 0, 0xFFFF)));
    key += text;
    if (const LaidText *hit = cache.object(key))
        return *hit;
    auto *entry = new LaidText(text);
    entry->laid = layoutText(entry->layout, style, maxWidth, maxLines, &entry->cut);
    cache.insert(key, entry);
    return *entry;
}

} // namespace

QSizeF measureText(const TextStyle &style, const QString &text, qreal maxWidth, int maxLines)
{
    if (text.isEmpty())
        return {0, 0};
    const Laid &laid = laidOut(style, text, maxWidth, maxLines).laid;
    return {std::ceil(laid.width), std::ceil(laid.height)};
}

void drawText(QPainter &p, const QRectF &rect, const TextStyle &style, const QString &text,
              Qt::Alignment align, int maxLines)
{
    if (text.isEmpty())
        return;
    const LaidText &entry = laidOut(style, text, rect.width(), maxLines);
    const Laid &laid = entry.laid;
    const bool cut = entry.cut;
    qreal top = rect.top();
    if (align & Qt::AlignVCenter)
        top += (rect.height() - laid.height) / 2;
    else if (align & Qt::AlignBottom)
        top += rect.height() - laid.height;
    p.save();
    p.setPen(style.color);
    p.setFont(style.font);
    const QFontMetricsF fm(style.font);
    for (size_t i = 0; i < laid.lines.size(); ++i) {
        const QTextLine &line = laid.lines[i];
        const bool last = i + 1 == laid.lines.size();
        QString shown;
        qreal width = line.naturalTextWidth();
        if (last && cut) {
            shown = fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
            width = fm.horizontalAdvance(shown);
        }
        qreal x = rect.left();
        if (align & Qt::AlignHCenter)
            x += (rect.width() - width) / 2;
        else if (align & Qt::AlignRight)
            x += rect.width() - width;
        if (shown.isNull()) {
            line.draw(&p, QPointF(x, top));
        } else {
            p.drawText(QPointF(x, top + line.y() + line.ascent()), shown);
        }
    }
    p.restore();
}
