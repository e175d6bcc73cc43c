/*
 * Two text widgets that shrink by scaling the painter instead of picking a smaller font. Both
 * measure with the unscaled style and derive a factor of at most 1: FitText from its whole line,
 * WordFitText from its widest word, after which the text wraps in the width divided by that
 * factor. The string is kept from the text function and fetched again when the language changes,
 * while the style function is called at each use.
 */
#include "ui/components/fit_text.h"

#include "ui/design/ui_events.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

FitText::FitText(TextFn text, StyleFn style, QWidget *parent)
    : QWidget(parent), m_source(std::move(text)), m_style(std::move(style))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_text = m_source ? m_source() : QString();
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        m_text = m_source ? m_source() : QString();
        updateGeometry();
        update();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { updateGeometry(); });
}

qreal FitText::fitScale() const
{
    const qreal natural = measureText(m_style(), m_text).width();
    // Leaving here also keeps a zero width out of the division below. A text 200 px wide gets 0.75
    // in a 150 px widget and stays at 1 in a 300 px one.
    if (natural <= 0 || natural <= width())
        return 1;
    return std::max(0.0, qreal(width()) / natural);
}

QSize FitText::sizeHint() const
{
    const QSizeF natural = measureText(m_style(), m_text);
    return {int(std::ceil(natural.width())), int(std::ceil(m_style().lineSpacing()))};
}

QSize FitText::minimumSizeHint() const
{
    // A zero width lets a layout squeeze the widget as far as it likes, since the text shrinks
    // along; the height stays that of a full-size line.
    return {0, int(std::ceil(m_style().lineSpacing()))};
}

void FitText::paintEvent(QPaintEvent *)
{
    const TextStyle &style = m_style();
    const QSizeF natural = measureText(style, m_text);
    const qreal k = fitScale();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The size after scaling, so that the alignment below is worked out in widget pixels.
    const qreal w = natural.width() * k;
    const qreal h = natural.height() * k;
    qreal x = 0;
    if (m_align & Qt::AlignRight)
        x = width() - w;
    else if (m_align & Qt::AlignHCenter)
        x = (width() - w) / 2;
    qreal y = (height() - h) / 2;
    if (m_align & Qt::AlignBottom)
        y = height() - h;
    // The move comes before the scaling; the other way round x and y would be shrunk by k as well.
    p.translate(x, y);
    p.scale(k, k);
    drawText(p, QRectF(QPointF(0, 0), natural), style, m_text);
}

namespace {

// The width of the widest space-separated word, unwrapped.
qreal widestWordWidth(const TextStyle &style, const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    qreal widest = 0;
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
        widest = std::max(widest, measureText(style, word).width());
    return widest;
}

} // namespace

WordFitText::WordFitText(TextFn text, StyleFn style, QWidget *parent)
    : QWidget(parent), m_source(std::move(text)), m_style(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_text = m_source ? m_source() : QString();
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        m_text = m_source ? m_source() : QString();
        updateGeometry();
        update();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { updateGeometry(); });
}

qreal WordFitText::fitScale(int width) const
{
    const qreal widest = widestWordWidth(m_style(), m_text);
    if (widest <= 0 || widest <= width)
        return 1;
    // A widest word of 120 px in a 90 px widget gives 0.75, and the shorter words shrink with it
    // so that the text keeps one size.
    return std::max(0.0, qreal(width) / widest);
}

// Laid out at width / scale, every word fits a line of its own, so the layout's wrapping never has
// to break inside one.
QStringList WordFitText::linesAt(int width) const
{
    const qreal k = fitScale(width);
    QStringList lines;
    if (m_text.isEmpty() || k <= 0)
        return lines;
    QTextLayout layout(m_text, m_style().font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Dividing by k turns the widget's width into unscaled layout units: 90 px at 0.75 becomes
        // 120, just the widest word. Rounding up keeps a lost fraction from breaking that word.
        line.setLineWidth(std::max(1.0, std::ceil(qreal(width) / k)));
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSize WordFitText::sizeHint() const
{
    // The very large width keeps the text from wrapping, so the preferred width is that of the
    // whole text on one line.
    const QSizeF natural = measureText(m_style(), m_text, 1e6, 1);
    return {int(std::ceil(natural.width())), int(std::ceil(m_style().lineSpacing()))};
}

QSize WordFitText::minimumSizeHint() const
{
    return {0, int(std::ceil(m_style().lineSpacing()))};
}

int WordFitText::heightForWidth(int width) const
{
    const TextStyle &style = m_style();
    const qreal k = fitScale(width);
    if (m_text.isEmpty() || k <= 0)
        return int(std::ceil(style.lineSpacing()));
    // Wrapping is measured in unscaled units and the height is then scaled back: two lines of 20
    // px at 0.75 take 30 px.
    return int(std::ceil(measureText(style, m_text, std::ceil(qreal(width) / k)).height() * k));
}

void WordFitText::paintEvent(QPaintEvent *)
{
    const qreal k = fitScale();
    if (m_text.isEmpty() || k <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(k, k);
    // The same rounded width as in heightForWidth, so that the lines break where they were
    // measured.
    const qreal w = std::ceil(width() / k);
    drawText(p, QRectF(0, 0, w, height() / k), m_style(), m_text);
}
