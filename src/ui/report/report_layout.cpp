/*
 * Builds a report from a tree of blocks that measure and paint themselves, then spreads it over
 * pages. A parent asks each child for its height at a given width, then hands it a rectangle to
 * paint in, so both passes must use the same widths and metrics; fonts are therefore measured
 * against one shared 72 dpi device. The pagination step places whole blocks, asks spanning ones
 * for slices that fit the room left, and records placements. Painting a page later replays those
 * placements without measuring the page again.
 */
#include "ui/report/report_layout.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace report {

namespace {

// Slack for rounding in width and height comparisons: a block 100.005 high still fits a room of
// 100, while one of 100.02 does not.
constexpr qreal kEpsilon = 0.01;
// The smallest share of its size a one-line text is set at to fit its room.
constexpr qreal kMinFit = 0.8;

// Text of one or more styled runs, either wrapped over lines or held to a single line. Measuring
// and painting share one cached layout, so the painted lines are the ones that were measured.
class TextBlock final : public Block {
public:
    // The runs are joined in order into one string, because the format ranges set in layoutAt are
    // offsets into that joined text.
    TextBlock(QList<TextRun> runs, Qt::Alignment align, bool wrap, int maxLines)
        : m_runs(std::move(runs)), m_align(align), m_wrap(wrap), m_maxLines(maxLines)
    {
        for (const TextRun &run : m_runs)
            m_text += run.text;
    }

    qreal height(qreal width) const override { return layoutAt(width).height; }

    void paint(QPainter &p, const QRectF &rect) const override
    {
        // The reference points into m_laid, which a layoutAt call at another width overwrites, so
        // it must not be kept across such a call.
        const Laid &laid = layoutAt(rect.width());
        p.save();
        // A single line can still be wider than its rectangle, for instance when it has several
        // runs, which are neither shrunk nor elided. The clip cuts it there, with one unit of
        // margin for glyph edges.
        if (!m_wrap)
            p.setClipRect(rect.adjusted(-1, -1, 1, 1));
        laid.layout->draw(&p, rect.topLeft());
        p.restore();
    }

private:
    // The last layout made and the width it was made for. A null layout means nothing has been
    // laid out yet.
    struct Laid {
        qreal width = -1;
        qreal height = 0;
        std::shared_ptr<QTextLayout> layout;
    };

    // Lays the text out for a width and keeps the result in m_laid. Only the latest width is
    // remembered, so alternating between two widths lays the text out anew each time.
    const Laid &layoutAt(qreal width) const
    {
        if (m_laid.layout && std::abs(m_laid.width - width) < kEpsilon)
            return m_laid;
        QString shown = m_text;
        // A one-line run a little too wide for its room is set smaller; only one far too wide is cut.
        std::optional<QFont> fitted;
        // Shrinking and eliding are limited to a single run, since one font and one elided string
        // must stand for the whole text.
        if (!m_wrap && m_runs.size() == 1 && width > 0) {
            QFont font = m_runs.constFirst().style.font;
            const qreal natural = QFontMetricsF(font, measureDevice()).horizontalAdvance(m_text);
            if (natural > width) {
                // The ratio is rounded down to a whole percent so the smaller text stays within
                // the room. With 100 of room, a natural width of 110 gives 0.90, about 99 wide; a
                // natural width of 200 gives 0.50, raised to 0.8, which is still about 160 wide
                // and gets elided.
                const qreal scale = std::max(kMinFit, std::floor(width / natural * 100) / 100);
                font.setPointSizeF(font.pointSizeF() * scale);
                fitted = font;
                // Elision is measured with the reduced font; when the reduced text already fits,
                // this returns it whole.
                shown = QFontMetricsF(font, measureDevice()).elidedText(m_text, Qt::ElideRight, width);
            }
        }
        auto layout = std::make_shared<QTextLayout>(shown, m_runs.isEmpty() ? QFont() : m_runs.constFirst().style.font,
                                                    measureDevice());
        QList<QTextLayout::FormatRange> formats;
        int at = 0;
        // Turns runs into ranges over the shown text: runs of 5 and 4 characters become 0 to 5 and
        // 5 to 9. Lengths are capped at the end of the shown text, which elision may have made
        // shorter than the run.
        for (const TextRun &run : m_runs) {
            QTextLayout::FormatRange range;
            range.start = at;
            range.length = std::min<int>(int(run.text.size()), int(shown.size()) - at);
            // The fitted font must replace the run's own here, because a format's font overrides
            // the base font given to the layout.
            range.format.setFont(fitted ? *fitted : run.style.font);
            range.format.setForeground(run.style.color);
            if (!run.href.isEmpty()) {
                range.format.setAnchor(true);
                range.format.setAnchorHref(run.href);
            }
            if (range.length > 0)
                formats.append(range);
            at += int(run.text.size());
            if (at >= shown.size())
                break;
        }
        // An elided single run takes the ellipsis in its own format.
        if (!formats.isEmpty())
            formats.last().length = int(shown.size()) - formats.last().start;
        layout->setFormats(formats);
        QTextOption option(m_align);
        option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        qreal y = 0;
        int lines = 0;
        while (true) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            // Setting the width is what fills the line with text, so it has to come before
            // height() is read.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++lines;
            // A maxLines of zero or less means no limit. Text beyond the last permitted line is
            // dropped without an ellipsis.
            if (!m_wrap || (m_maxLines > 0 && lines >= m_maxLines)) {
                break;
            }
        }
        layout->endLayout();
        // The height is rounded up to a hundredth, so 12.341 becomes 12.35 and the reserved space
        // is not less than the lines need.
        m_laid = {width, std::ceil(y * 100) / 100, layout};
        return m_laid;
    }

    QList<TextRun> m_runs;
    QString m_text;
    Qt::Alignment m_align;
    bool m_wrap;
    int m_maxLines;
    mutable Laid m_laid;
};

// A single unwrapped row of text pieces and drawn icons. A piece counts as an icon when its
// iconSize is above zero, and its text is then ignored.
class InlineRow final : public Block {
public:
    InlineRow(QList<InlinePiece> pieces, Qt::Alignment align) : m_pieces(std::move(pieces)), m_align(align) {}

    // The tallest piece decides; the width is ignored because the row does not wrap. An icon's
    // baseline shift adds nothing to this height.
    qreal height(qreal) const override
    {
        qreal h = 0;
        for (const InlinePiece &piece : m_pieces) {
            if (piece.iconSize > 0)
                h = std::max(h, piece.iconSize);
            else
                h = std::max(h, QFontMetricsF(piece.style.font, measureDevice()).height());
        }
        return h;
    }

    void paint(QPainter &p, const QRectF &rect) const override
    {
        // The natural width includes the gapAfter of the last piece, so a right-aligned row ends
        // that far before the edge. A row wider than its rectangle is not cut.
        const qreal natural = inlineRowWidth(m_pieces);
        qreal x = rect.left();
        if (m_align & Qt::AlignRight)
            x = rect.right() - natural;
        else if (m_align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - natural) / 2;
        // Text pieces share one baseline, centred in the row.
        qreal ascent = 0, descent = 0;
        for (const InlinePiece &piece : m_pieces) {
            if (piece.iconSize > 0)
                continue;
            const QFontMetricsF metrics(piece.style.font, measureDevice());
            ascent = std::max(ascent, metrics.ascent());
            descent = std::max(descent, metrics.descent());
        }
        // The common text height is centred and the baseline lies one ascent below its top. In a
        // row 20 high with ascent 9 and descent 3, that is 4 + 9 = 13 below the top.
        const qreal baseline = rect.top() + (rect.height() - (ascent + descent)) / 2 + ascent;
        p.save();
        for (const InlinePiece &piece : m_pieces) {
            if (piece.iconSize > 0) {
                const qreal side = piece.iconSize;
                // Beside text an icon with a baseline shift sits on the text line; others are centred.
                const qreal top = piece.baselineShift != 0 && ascent > 0 ? baseline - side - piece.baselineShift
                                                                         : rect.top() + (rect.height() - side) / 2;
                const QRectF iconRect(x, top, side, side);
                if (piece.icon == InlinePiece::Icon::star)
                    paintStar(p, iconRect, piece.style.color);
                else
                    paintArrow(p, iconRect, piece.icon == InlinePiece::Icon::arrowUp, piece.style.color);
                x += side + piece.gapAfter;
                continue;
            }
            p.setFont(piece.style.font);
            p.setPen(piece.style.color);
            p.drawText(QPointF(x, baseline), piece.text);
            // This advance must match the sum in inlineRowWidth, or centred and right-aligned rows
            // would be placed off.
            x += QFontMetricsF(piece.style.font, measureDevice()).horizontalAdvance(piece.text) + piece.gapAfter;
        }
        p.restore();
    }

private:
    QList<InlinePiece> m_pieces;
    Qt::Alignment m_align;
};

// Stacks its children downwards with equal spacing. The children must not be null, as they are
// called without a check.
class ColumnBlock final : public Block {
public:
    ColumnBlock(BlockList children, qreal spacing, bool kept)
        : m_children(std::move(children)), m_spacing(spacing), m_kept(kept)
    {
    }

    qreal height(qreal width) const override
    {
        qreal h = 0;
        for (const BlockPtr &child : m_children)
            h += child->height(width);
        // The lower bound of zero matters for an empty column, which would otherwise subtract one
        // spacing.
        return h + m_spacing * std::max<qsizetype>(0, m_children.size() - 1);
    }

    void paint(QPainter &p, const QRectF &rect) const override
    {
        const qreal natural = height(rect.width());
        int flexCount = 0;
        for (const BlockPtr &child : m_children)
            flexCount += child->flexible() ? 1 : 0;
        // Height beyond the natural one is shared equally among flexible children: a rectangle of
        // 100 for 70 of content and two flexible children gives each 15 more. In a rectangle that
        // is too short nothing shrinks, and the children run past its end.
        const qreal extra = flexCount ? std::max<qreal>(0, rect.height() - natural) / flexCount : 0;
        qreal y = rect.top();
        for (const BlockPtr &child : m_children) {
            const qreal h = child->height(rect.width()) + (child->flexible() ? extra : 0);
            child->paint(p, QRectF(rect.left(), y, rect.width(), h));
            y += h + m_spacing;
        }
    }

    // Tells the paginator where the block may be split. A plain column reports no parts, so when
    // it is taller than a page it is clipped rather than divided.
    BlockList parts() const override { return m_kept ? m_children : BlockList{}; }

private:
    BlockList m_children;
    qreal m_spacing;
    bool m_kept;
};

// Sets its items side by side and takes the height of the tallest. Both measuring and painting get
// the item widths from widthsAt, which keeps them in agreement.
class RowBlock final : public Block {
public:
    RowBlock(QList<RowItem> items, qreal gap, Qt::Alignment valign)
        : m_items(std::move(items)), m_gap(gap), m_valign(valign)
    {
    }

    qreal height(qreal width) const override
    {
        const QList<qreal> widths = widthsAt(width);
        qreal h = 0;
        for (int i = 0; i < m_items.size(); ++i)
            h = std::max(h, m_items[i].block->height(widths[i]));
        return h;
    }

    void paint(QPainter &p, const QRectF &rect) const override
    {
        const QList<qreal> widths = widthsAt(rect.width());
        qreal x = rect.left();
        for (int i = 0; i < m_items.size(); ++i) {
            const BlockPtr &child = m_items[i].block;
            // A flexible child gets the full row height and so is not moved by the vertical
            // alignment; others keep their own height and are placed by it.
            const qreal h = child->flexible() ? rect.height() : child->height(widths[i]);
            qreal y = rect.top();
            if (m_valign & Qt::AlignVCenter)
                y += (rect.height() - h) / 2;
            else if (m_valign & Qt::AlignBottom)
                y += rect.height() - h;
            child->paint(p, QRectF(x, y, widths[i], h));
            x += widths[i] + m_gap;
        }
    }

private:
    // Fixed items take their width, and the rest share what is left in proportion to flex. For
    // width 100, gap 10, one fixed item of 30 and flex values 1 and 3, 50 is free and splits into
    // 12.5 and 37.5. Fixed widths are not reduced in a narrow row, so the row may then run over.
    QList<qreal> widthsAt(qreal width) const
    {
        qreal fixed = 0, flex = 0;
        for (const RowItem &item : m_items) {
            if (item.fixedWidth > 0)
                fixed += item.fixedWidth;
            else
                flex += item.flex;
        }
        const qreal free = std::max<qreal>(0, width - fixed - m_gap * std::max<qsizetype>(0, m_items.size() - 1));
        QList<qreal> out;
        for (const RowItem &item : m_items)
            out.append(item.fixedWidth > 0 ? item.fixedWidth : (flex > 0 ? free * item.flex / flex : 0));
        return out;
    }

    QList<RowItem> m_items;
    qreal m_gap;
    Qt::Alignment m_valign;
};

// Paints nothing and takes up height. When flexible, it lets a column push its other children
// apart with the spare height.
class SpacerBlock final : public Block {
public:
    SpacerBlock(qreal h, bool flex) : m_height(h), m_flex(flex) {}
    qreal height(qreal) const override { return m_height; }
    void paint(QPainter &, const QRectF &) const override {}
    bool flexible() const override { return m_flex; }

private:
    qreal m_height;
    bool m_flex;
};

// Wraps a drawing callback as a block of fixed height. Whatever pen, brush, hint or clip the
// callback sets is undone by the save and restore around it.
class PaintedBlock final : public Block {
public:
    PaintedBlock(QSizeF size, std::function<void(QPainter &, const QRectF &)> fn, bool fullWidth)
        : m_size(size), m_paint(std::move(fn)), m_fullWidth(fullWidth)
    {
    }
    qreal height(qreal) const override { return m_size.height(); }
    void paint(QPainter &p, const QRectF &rect) const override
    {
        // The callback receives the block's own height even when the rectangle is taller. Its
        // width is the full rectangle or at most the stated size.
        const qreal w = m_fullWidth ? rect.width() : std::min(m_size.width(), rect.width());
        p.save();
        m_paint(p, QRectF(rect.left(), rect.top(), w, m_size.height()));
        p.restore();
    }

private:
    QSizeF m_size;
    std::function<void(QPainter &, const QRectF &)> m_paint;
    bool m_fullWidth;
};

// Draws an optional fill and border around one child. The border takes no space of its own in the
// measurement, so the padding has to leave room for it.
class BoxBlock final : public Block {
public:
    BoxBlock(BlockPtr child, BoxStyle style) : m_child(std::move(child)), m_style(std::move(style)) {}

    qreal height(qreal width) const override
    {
        return m_child->height(innerWidth(width)) + m_style.padding.top() + m_style.padding.bottom();
    }

    void paint(QPainter &p, const QRectF &rect) const override
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its outline, so the frame is moved in by half the border: a border
        // of 2 moves it in by 1 and the stroke ends at the rectangle's edge.
        const qreal half = m_style.border ? m_style.borderWidth / 2 : 0;
        const QRectF frame = rect.adjusted(half, half, -half, -half);
        p.setPen(m_style.border ? QPen(*m_style.border, m_style.borderWidth) : QPen(Qt::NoPen));
        p.setBrush(m_style.fill ? QBrush(*m_style.fill) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(frame, m_style.radius, m_style.radius);
        p.restore();
        // The child is painted after restore, so it does not inherit the box's pen, brush or
        // render hint.
        m_child->paint(p, rect.marginsRemoved(m_style.padding));
    }

private:
    qreal innerWidth(qreal width) const { return width - m_style.padding.left() - m_style.padding.right(); }

    BlockPtr m_child;
    BoxStyle m_style;
};

} // namespace

// Default for blocks that cannot be divided: they count as one unit, placed whole or not at all.
// An empty result with more set asks for another page; a start above zero means the unit is
// already placed. With force the block is taken at its full height, even beyond the room.
Slice Block::slice(qreal width, qreal maxHeight, int start, bool force) const
{
    const qreal h = height(width);
    if (start > 0)
        return {start, start, 0, false};
    if (h <= maxHeight + kEpsilon || force)
        return {0, 1, h, false};
    return {0, 0, 0, true};
}

void Block::paintSlice(QPainter &p, const QRectF &rect, const Slice &) const
{
    paint(p, rect);
}

// Changes the block in place and returns the same pointer, so other holders of that block see the
// name too. The block must not be null.
BlockPtr named(BlockPtr block, const QString &name)
{
    const_cast<Block *>(block.get())->name = name;
    return block;
}

// Gives each thread its own one-pixel image for font metrics. At 72 dpi a point equals one unit,
// so measured sizes are in points whatever the screen's resolution. The pointer belongs to the
// calling thread and must not outlive it.
QPaintDevice *measureDevice()
{
    // 2835 dots per metre reads back as exactly 72 dpi.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

// The extra half unit keeps a one-line text given exactly this width from being shrunk by a
// rounding difference.
qreal textWidth(const QString &text, const TextStyle &style)
{
    return QFontMetricsF(style.font, measureDevice()).horizontalAdvance(text) + 0.5;
}

BlockPtr paragraph(QList<TextRun> runs, Qt::Alignment align, bool wrap, int maxLines)
{
    return std::make_shared<TextBlock>(std::move(runs), align, wrap, maxLines);
}

BlockPtr paragraph(const QString &value, const TextStyle &style, Qt::Alignment align, bool wrap, int maxLines)
{
    return paragraph(QList<TextRun>{{value, style, {}}}, align, wrap, maxLines);
}

BlockPtr inlineRow(QList<InlinePiece> pieces, Qt::Alignment align)
{
    return std::make_shared<InlineRow>(std::move(pieces), align);
}

// Adds up pieces and gaps as InlineRow::paint advances; icons are square, so their size is also
// their width.
qreal inlineRowWidth(const QList<InlinePiece> &pieces)
{
    qreal w = 0;
    for (const InlinePiece &piece : pieces)
        w += piece.gapAfter
             + (piece.iconSize > 0 ? piece.iconSize
                                   : QFontMetricsF(piece.style.font, measureDevice()).horizontalAdvance(piece.text));
    return w;
}

// The colour is written as plain RGB, so any transparency in it is lost.
QByteArray starSvg(const QColor &fill)
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill=\"")
           + fill.name(QColor::HexRgb).toLatin1()
           + QByteArrayLiteral("\" d=\"M12 2l3.09 6.26L22 9.27l-5 4.87 1.18 6.88L12 17.77l-6.18 3.25L7 14.14 2 "
                               "9.27l6.91-1.01z\"/></svg>");
}

// Keeping the aspect ratio fits the star inside a rectangle that is not square instead of
// stretching it.
void paintStar(QPainter &p, const QRectF &rect, const QColor &fill)
{
    QSvgRenderer renderer(starSvg(fill));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&p, rect);
}

QByteArray arrowSvg(bool up, const QColor &fill)
{
    // In SVG y grows downwards, so the path for up has its tip at y 1 and its base at y 9; the
    // other path mirrors it.
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><path fill=\"")
           + fill.name(QColor::HexRgb).toLatin1() + QByteArrayLiteral("\" d=\"")
           + (up ? QByteArrayLiteral("M5 1L9.5 9H0.5z") : QByteArrayLiteral("M5 9L0.5 1H9.5z"))
           + QByteArrayLiteral("\"/></svg>");
}

void paintArrow(QPainter &p, const QRectF &rect, bool up, const QColor &fill)
{
    QSvgRenderer renderer(arrowSvg(up, fill));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(&p, rect);
}

BlockPtr column(BlockList children, qreal spacing)
{
    return std::make_shared<ColumnBlock>(std::move(children), spacing, false);
}

// Like column, but it exposes its children as parts: it moves to the next page whole if it can,
// and is split between children only when a full page body is too short.
BlockPtr keep(BlockList children, qreal spacing)
{
    return std::make_shared<ColumnBlock>(std::move(children), spacing, true);
}

BlockPtr row(QList<RowItem> items, qreal gap, Qt::Alignment valign)
{
    return std::make_shared<RowBlock>(std::move(items), gap, valign);
}

BlockPtr spacer(qreal height)
{
    return std::make_shared<SpacerBlock>(height, false);
}

BlockPtr flexSpace()
{
    return std::make_shared<SpacerBlock>(0, true);
}

// The zero width in the size has no effect, since the block is painted at full width.
BlockPtr hairline(qreal thickness, const QColor &color)
{
    return std::make_shared<PaintedBlock>(
        QSizeF(0, thickness), [thickness, color](QPainter &p, const QRectF &r) {
            p.fillRect(QRectF(r.left(), r.top(), r.width(), thickness), color);
        },
        true);
}

BlockPtr box(BlockPtr child, const BoxStyle &style)
{
    return std::make_shared<BoxBlock>(std::move(child), style);
}

BlockPtr dot(qreal diameter, const QColor &color)
{
    return painted(QSizeF(diameter, diameter), [color](QPainter &p, const QRectF &r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(r);
    });
}

// The width is an upper limit: in a narrower rectangle the callback gets less. Use canvas for
// drawings that should take the whole width.
BlockPtr painted(QSizeF size, std::function<void(QPainter &, const QRectF &)> paint)
{
    return std::make_shared<PaintedBlock>(size, std::move(paint), false);
}

BlockPtr canvas(qreal height, std::function<void(QPainter &, const QRectF &)> paint)
{
    return std::make_shared<PaintedBlock>(QSizeF(0, height), std::move(paint), true);
}

Flow::Flow(QList<FlowItem> items, qreal spacing, qreal runSpacing)
    : m_items(std::move(items)), m_spacing(spacing), m_runSpacing(runSpacing)
{
}

// Places items from left to right and opens a new line when the next one does not fit, returning
// rectangles relative to the flow's own corner, in item order. With width 100, spacing 10 and
// three items of 40, they start at 0 and 50, and the third, at 100, moves to the next line.
QList<QRectF> Flow::arrange(qreal width) const
{
    QList<QRectF> out;
    qreal x = 0, y = 0, line = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const FlowItem &item = m_items[i];
        // An item wider than the flow is narrowed to it before it is measured, so its height
        // matches the width it is painted at.
        const qreal w = std::min(item.width, width);
        const qreal h = item.height > 0 ? item.height : item.block->height(w);
        // An item at the start of a line is not wrapped, which avoids an empty line above one that
        // fills the width.
        if (x > 0 && x + w > width + kEpsilon) {
            y += line + m_runSpacing;
            x = 0;
            line = 0;
        }
        out.append(QRectF(x, y, w, h));
        x += w + m_spacing;
        line = std::max(line, h);
    }
    return out;
}

qreal Flow::height(qreal width) const
{
    qreal h = 0;
    // The lowest edge counts, not the last item's, because an earlier item in the last line may be
    // taller.
    for (const QRectF &r : arrange(width))
        h = std::max(h, r.bottom());
    return h;
}

void Flow::paint(QPainter &p, const QRectF &rect) const
{
    const QList<QRectF> rects = arrange(rect.width());
    for (int i = 0; i < rects.size(); ++i)
        m_items[i].block->paint(p, rects[i].translated(rect.topLeft()));
}

BlockPtr flow(QList<FlowItem> items, qreal spacing, qreal runSpacing)
{
    return std::make_shared<Flow>(std::move(items), spacing, runSpacing);
}

BlockPtr image(const QImage &picture, qreal side, qreal radius)
{
    return painted(QSizeF(side, side), [picture, radius](QPainter &p, const QRectF &r) {
        // The picture is scaled to fit and centred: 200 by 100 in a square of 50 becomes 50 by 25,
        // with 12.5 above and below. The rounded corners follow this fitted area, not the square.
        const QSizeF fitted = QSizeF(picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.left() + (r.width() - fitted.width()) / 2, r.top() + (r.height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (radius > 0) {
            QPainterPath clip;
            clip.addRoundedRect(target, radius, radius);
            p.setClipPath(clip);
        }
        p.drawImage(target, picture);
    });
}

// ---------------------------------------------------------------------------------------------
// Tables

Table::Table(QList<TableColumn> columns, QList<TableRow> rows, bool repeatHeader, TableStyle style)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_repeatHeader(repeatHeader), m_style(std::move(style))
{
}

// Shares the width as a row does, but without gaps: width 300, one fixed column of 60 and flex
// values 1 and 3 give 60, 60 and 180.
QList<qreal> Table::columnWidths(qreal width) const
{
    qreal fixed = 0, flex = 0;
    for (const TableColumn &c : m_columns) {
        if (c.fixedWidth > 0)
            fixed += c.fixedWidth;
        else
            flex += c.flex;
    }
    const qreal free = std::max<qreal>(0, width - fixed);
    QList<qreal> out;
    for (const TableColumn &c : m_columns)
        out.append(c.fixedWidth > 0 ? c.fixedWidth : (flex > 0 ? free * c.flex / flex : 0));
    return out;
}

// The tallest cell at its padded width, plus the vertical padding. Null cells and cells beyond the
// last column count for nothing, so a row without content is still twice padY high.
qreal Table::rowHeight(int row, qreal width) const
{
    const QList<qreal> widths = columnWidths(width);
    qreal h = 0;
    const BlockList &cells = m_rows[row].cells;
    for (int c = 0; c < cells.size() && c < widths.size(); ++c)
        if (cells[c])
            h = std::max(h, cells[c]->height(std::max<qreal>(0, widths[c] - 2 * m_style.padX)));
    return h + 2 * m_style.padY;
}

qreal Table::height(qreal width) const
{
    qreal h = 0;
    for (int r = 0; r < m_rows.size(); ++r)
        h += rowHeight(r, width);
    return h;
}

// Takes as many whole rows from start as fit. With a header of 20, five rows of 30 and a room of
// 100, the first slice holds the header and two rows, 80 high, and ends at 3. The next starts at 3
// with the repeated header and two rows, again 80, and ends at 5; the last holds one row.
Slice Table::slice(qreal width, qreal maxHeight, int start, bool force) const
{
    Slice out{start, start, 0, false};
    const int total = rowCount();
    if (start >= total)
        return out;
    qreal used = 0;
    // A later slice starts with the repeated header row.
    if (m_repeatHeader && start > 0) {
        const qreal header = rowHeight(0, width);
        // If the repeated header alone does not fit, the result is empty with more set, so the
        // caller tries again with more room.
        if (header > maxHeight + kEpsilon && !force) {
            out.more = true;
            return out;
        }
        used = header;
    }
    // The first data row this slice must hold to show anything.
    const int firstData = m_repeatHeader ? std::max(start, 1) : start;
    // With a repeated header, row 0 does not count as data, so a slice starting at 0 has to reach
    // row 1.
    int r = start;
    while (r < total) {
        const qreal h = rowHeight(r, width);
        // A forced slice goes on until it holds one data row, whatever the heights.
        if (used + h > maxHeight + kEpsilon && !(force && r <= firstData))
            break;
        used += h;
        ++r;
    }
    // A header without data rows is not left alone at the foot of a page.
    if (r <= firstData && firstData < total) {
        out.more = true;
        return out;
    }
    out.end = r;
    // When no row was taken the height is zero, so the caller reserves nothing.
    out.height = r > start ? used : 0;
    out.more = r < total;
    return out;
}

// Fills the row background first, then paints the cells over it. A missing cell stays blank but
// still moves on by its column width, so later cells keep their columns.
void Table::paintRow(QPainter &p, int row, const QList<qreal> &widths, qreal x, qreal y, qreal h) const
{
    const TableRow &tr = m_rows[row];
    qreal total = 0;
    for (qreal w : widths)
        total += w;
    if (tr.fill)
        p.fillRect(QRectF(x, y, total, h), *tr.fill);
    qreal cx = x;
    for (int c = 0; c < widths.size(); ++c) {
        if (c < tr.cells.size() && tr.cells[c]) {
            const qreal innerW = std::max<qreal>(0, widths[c] - 2 * m_style.padX);
            const qreal ch = tr.cells[c]->height(innerW);
            // Cells are centred vertically in their row.
            tr.cells[c]->paint(p, QRectF(cx + m_style.padX, y + (h - ch) / 2, innerW, ch));
        }
        cx += widths[c];
    }
}

void Table::paintSlice(QPainter &p, const QRectF &rect, const Slice &slice) const
{
    const QList<qreal> widths = columnWidths(rect.width());
    qreal y = rect.top();
    QList<int> rows;
    // The header is repeated under the same condition in which slice() counted its height; the two
    // must stay in step or rows would run past the reserved space.
    if (m_repeatHeader && slice.start > 0 && slice.end > slice.start)
        rows.append(0);
    for (int r = slice.start; r < slice.end; ++r)
        rows.append(r);
    for (int i = 0; i < rows.size(); ++i) {
        const qreal h = rowHeight(rows[i], rect.width());
        paintRow(p, rows[i], widths, rect.left(), y, h);
        y += h;
        // Rules between rows, none around the table.
        if (i + 1 < rows.size() && m_style.ruleWidth > 0)
            p.fillRect(QRectF(rect.left(), y - m_style.ruleWidth / 2, rect.width(), m_style.ruleWidth),
                       m_style.ruleColor);
    }
}

void Table::paint(QPainter &p, const QRectF &rect) const
{
    paintSlice(p, rect, {0, rowCount(), height(rect.width()), false});
}

// The title and the table are required and are used without a null check; the footer may be null.
TitledTable::TitledTable(BlockPtr title, std::shared_ptr<const Table> table, BlockPtr footer)
    : m_title(std::move(title)), m_table(std::move(table)), m_footer(std::move(footer))
{
}

qreal TitledTable::height(qreal width) const
{
    return m_title->height(width) + m_table->height(width) + (m_footer ? m_footer->height(width) : 0);
}

void TitledTable::paint(QPainter &p, const QRectF &rect) const
{
    paintSlice(p, rect, {0, m_table->rowCount(), height(rect.width()), false});
}

// Fits the title and the table rows into the room, leaving the footer to slice(). The title's
// height is charged when start is 0 or 1, and paintSlice must paint it for those same slices.
Slice TitledTable::tableSlice(qreal width, qreal maxHeight, int start, bool force) const
{
    const bool first = start <= 1;
    const qreal t = first ? m_title->height(width) : 0;
    // Without data rows, the heading and the header row are the whole table.
    if (m_table->rowCount() <= 1) {
        const qreal h = t + m_table->height(width);
        if (start > 0 || (h > maxHeight + kEpsilon && !force))
            return {start, start, 0, start == 0};
        return {0, m_table->rowCount(), h, false};
    }
    // kUnbounded is recognised by comparison, so it is passed on unchanged; subtracting from it
    // would lose the marker.
    const qreal room = maxHeight == kUnbounded ? kUnbounded : std::max<qreal>(0, maxHeight - t);
    Slice s = m_table->slice(width, room, start, force);
    // Nothing but the header would stand here: show nothing, start again on the next page.
    if (start == 0 && s.end <= 1)
        return {0, 0, 0, true};
    s.height += t;
    return s;
}

// Keeps the footer together with at least one row where it can. It first tries the room less the
// footer; if that finishes the table, the footer goes below. Otherwise it tries the full room, and
// if rows remain for a later page, this slice goes without a footer.
Slice TitledTable::slice(qreal width, qreal maxHeight, int start, bool force) const
{
    if (!m_footer)
        return tableSlice(width, maxHeight, start, force);
    const qreal f = m_footer->height(width);
    const qreal reduced = maxHeight == kUnbounded ? kUnbounded : std::max<qreal>(0, maxHeight - f);
    Slice withFooter = tableSlice(width, reduced, start, false);
    if (withFooter.end > withFooter.start && !withFooter.more) {
        withFooter.height += f;
        return withFooter;
    }
    Slice s = tableSlice(width, maxHeight, start, force);
    // Every row would fit, but not the footer: the last rows go on with it.
    if (!s.more && s.end > s.start) {
        // With a room of 100, a footer of 30 and three rows of 30 left, and no title or header to
        // count, all rows fit but the footer does not. The reduced room of 70 gives two rows, and
        // the third moves on with the footer.
        if (withFooter.end > withFooter.start)
            return withFooter;
        // Not even one row goes with the footer here: all of it on the next page, or, on a fresh
        // page, the rows with the footer clipped below them.
        if (!force)
            return {start, start, 0, true};
        // The height may now exceed the room; the paginator notices this and clips the placement.
        s.height += f;
    }
    return s;
}

void TitledTable::paintSlice(QPainter &p, const QRectF &rect, const Slice &slice) const
{
    if (slice.end <= slice.start)
        return;
    qreal top = rect.top();
    if (isFirstSlice(slice)) {
        const qreal t = m_title->height(rect.width());
        m_title->paint(p, QRectF(rect.left(), top, rect.width(), t));
        top += t;
    }
    // No more rows after this slice means the footer belongs here, matching the height added in
    // slice().
    const qreal footer = m_footer && !slice.more ? m_footer->height(rect.width()) : 0;
    m_table->paintSlice(p, QRectF(rect.left(), top, rect.width(), rect.bottom() - top - footer), slice);
    // The footer is placed from the slice's full height, not from the bottom of the rectangle,
    // which is shorter when clipped. For a height of 120 in a room of 100, a footer of 30 starts
    // at 90 below the rows and loses its lower 20.
    if (footer > 0)
        m_footer->paint(p, QRectF(rect.left(), rect.top() + slice.height - footer, rect.width(), footer));
}

// ---------------------------------------------------------------------------------------------
// Pagination

QRectF PageFrame::bodyRect(int pageIndex) const
{
    const qreal top = margins.top() + (pageIndex > 0 ? headerHeight + gap : 0);
    const qreal bottom = page.height() - margins.bottom() - footerHeight - gap;
    return QRectF(margins.left(), top, page.width() - margins.left() - margins.right(), bottom - top);
}

// Places blocks from top to bottom and opens pages as needed. The list always has at least one
// page, even without blocks, and reaching the page cap throws, so no partial result is returned.
QList<Page> paginate(const BlockList &blocks, const PageFrame &frame)
{
    QList<Page> pages;
    auto newPage = [&] {
        if (pages.size() >= frame.pageCap)
            throw std::runtime_error("Relatório passou do limite de páginas");
        pages.append(Page{frame.bodyRect(int(pages.size())), {}});
    };
    newPage();
    qreal y = pages.last().body.top();
    // True while nothing has been placed on the current page. It tells a block that merely needs a
    // new page from one that no page can hold.
    bool fresh = true;
    // One width serves all pages, because bodyRect varies only the top with the page index.
    const qreal width = pages.last().body.width();

    // Blocks still to place, front first; a too tall kept block is replaced by its children.
    QList<BlockPtr> queue(blocks.begin(), blocks.end());
    while (!queue.isEmpty()) {
        const BlockPtr block = queue.takeFirst();
        if (!block)
            continue;
        // The gap is added after each block, so y can pass the bottom of the body and the room
        // left can be negative.
        auto advance = [&](qreal h) {
            y += h + frame.gap;
            fresh = false;
        };
        auto turn = [&] {
            newPage();
            y = pages.last().body.top();
            fresh = true;
        };
        if (block->spans()) {
            int start = 0;
            while (true) {
                const qreal room = pages.last().body.bottom() - y;
                // On a fresh page the slice is forced, since turning again would offer no more
                // room.
                Slice s = block->slice(width, std::max<qreal>(0, room), start, fresh);
                if (s.end > s.start) {
                    // The rectangle is cut to the room, but the slice keeps its full height, which
                    // TitledTable needs to place its footer.
                    const bool clipped = s.height > room + kEpsilon;
                    pages.last().items.append(
                        {block, QRectF(pages.last().body.left(), y, width, clipped ? room : s.height), s, clipped});
                    advance(s.height);
                    start = s.end;
                }
                // An empty slice with nothing more to come ends the block without leaving a
                // placement.
                if (!s.more)
                    break;
                turn();
            }
            continue;
        }
        const qreal h = block->height(width);
        const qreal room = pages.last().body.bottom() - y;
        if (h <= room + kEpsilon) {
            pages.last().items.append({block, QRectF(pages.last().body.left(), y, width, h), std::nullopt, false});
            advance(h);
            continue;
        }
        // The block goes back to the front of the queue and is tried again on the new page,
        // keeping the order.
        if (!fresh) {
            turn();
            queue.prepend(block);
            continue;
        }
        // Taller than a whole page body: split at its children, or clip.
        const BlockList parts = block->parts();
        if (!parts.isEmpty()) {
            // Prepending in reverse keeps the children in order: for a, b, c the last one
            // prepended is a. They are then placed as separate blocks, set apart by the frame's
            // gap instead of their column's spacing.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                queue.prepend(*it);
            continue;
        }
        pages.last().items.append({block, QRectF(pages.last().body.left(), y, width, room), std::nullopt, true});
        // Uses up the rest of the page, so the following block starts on a new one when the gap is
        // above the tolerance.
        advance(room);
    }
    return pages;
}

// Each item is painted between save and restore, so a clip or pen from one does not reach the
// next. Items placed with a slice paint only that part.
void paintPage(QPainter &p, const Page &page)
{
    for (const Placement &item : page.items) {
        p.save();
        if (item.clipped)
            p.setClipRect(item.rect);
        if (item.slice)
            item.block->paintSlice(p, item.rect, *item.slice);
        else
            item.block->paint(p, item.rect);
        p.restore();
    }
}

} // namespace report
