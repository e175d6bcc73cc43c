/*
 * Gives a header's middle content a position centred on the whole header, shifted only as far as
 * the groups at its sides force it. Two free functions hold the arithmetic, and two layouts apply
 * it to real widgets. The layouts never call each other: MeasureWidth writes a width into a shared
 * WidthProbe and CenterInGapLayout reads it, so the row has to be placed before the middle in
 * every pass.
 */
#include "ui/widgets/center_in_gap.h"

#include "ui/design/app_layout.h"

#include <algorithm>

// A 400 wide header with groups of 60 and 120 and a margin of 10 leaves 400 - 70 - 130 = 200.
qreal centerInGapMaxWidth(qreal headerWidth, qreal left, qreal right, qreal margin)
{
    return std::max<qreal>(0, headerWidth - (left + margin) - (right + margin));
}

QRectF placeCenterInGap(QSizeF header, QSizeF child, qreal left, qreal right, qreal margin)
{
    const qreal width =
        std::clamp<qreal>(child.width(), 0, centerInGapMaxWidth(header.width(), left, right, margin));
    const qreal height = std::clamp<qreal>(child.height(), 0, std::max<qreal>(0, header.height()));
    const qreal lowest = left + margin;
    // The outer max keeps highest from falling below lowest, which std::clamp requires; when the
    // groups overfill the header, x stays at lowest.
    const qreal highest = std::max(lowest, header.width() - (right + margin) - width);
    // With the 400 wide header above and a child of 180, the centred x is 110, but highest is 400
    // - 130 - 180 = 90, so the child moves left to 90.
    const qreal x = std::clamp((header.width() - width) / 2, lowest, highest);
    const qreal y = (header.height() - height) / 2;
    return QRectF(x, y, width, height);
}

MeasureWidth::MeasureWidth(WidthProbe *probe, QWidget *child) : m_probe(probe)
{
    setContentsMargins(0, 0, 0, 0);
    addWidget(child);
}

MeasureWidth::~MeasureWidth()
{
    // QLayout does not delete its items, so the subclass must; the widget itself belongs to its
    // parent widget.
    delete m_item;
}

void MeasureWidth::setProbe(WidthProbe *probe)
{
    m_probe = probe;
    invalidate();
}

void MeasureWidth::addItem(QLayoutItem *item)
{
    delete m_item;
    m_item = item;
    invalidate();
}

int MeasureWidth::count() const
{
    return m_item ? 1 : 0;
}

QLayoutItem *MeasureWidth::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem *MeasureWidth::takeAt(int index)
{
    // The null return tells Qt's item loops to stop. On success, ownership passes to the caller.
    if (index != 0 || !m_item)
        return nullptr;
    QLayoutItem *item = m_item;
    m_item = nullptr;
    invalidate();
    return item;
}

Qt::Orientations MeasureWidth::expandingDirections() const
{
    return m_item ? m_item->expandingDirections() : Qt::Orientations();
}

bool MeasureWidth::hasHeightForWidth() const
{
    return m_item && m_item->hasHeightForWidth();
}

int MeasureWidth::heightForWidth(int width) const
{
    return m_item ? m_item->heightForWidth(width) : -1;
}

QSize MeasureWidth::sizeHint() const
{
    return m_item ? m_item->sizeHint() : QSize();
}

QSize MeasureWidth::minimumSize() const
{
    return m_item ? m_item->minimumSize() : QSize();
}

QSize MeasureWidth::maximumSize() const
{
    return m_item ? m_item->maximumSize() : QSize();
}

void MeasureWidth::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    m_item->setGeometry(rect);
    // Reads the geometry the child took, since its maximum size or alignment can make it narrower
    // than rect. A hidden child counts as 0, which frees its space for the middle.
    if (m_probe)
        m_probe->width = m_item->isEmpty() ? 0 : m_item->geometry().width();
}

CenterInGapLayout::CenterInGapLayout(WidthProbe *left, WidthProbe *right, QLayout *row, QWidget *middle,
                                     qreal margin)
    : m_left(left), m_right(right), m_margin(margin), m_row(row)
{
    setContentsMargins(0, 0, 0, 0);
    addChildLayout(row);
    if (middle) {
        addChildWidget(middle);
        m_middle = new QWidgetItem(middle);
    }
}

CenterInGapLayout::~CenterInGapLayout()
{
    delete m_middle;
    delete m_row;
}

void CenterInGapLayout::addItem(QLayoutItem *item)
{
    delete m_middle;
    m_middle = item;
    invalidate();
}

int CenterInGapLayout::count() const
{
    return (m_row ? 1 : 0) + (m_middle ? 1 : 0);
}

QLayoutItem *CenterInGapLayout::itemAt(int index) const
{
    const QList<QLayoutItem *> items = this->items();
    // value() yields null for an index out of range, as Qt expects from itemAt.
    return items.value(index);
}

QLayoutItem *CenterInGapLayout::takeAt(int index)
{
    QLayoutItem *item = itemAt(index);
    if (item == m_row)
        m_row = nullptr;
    else if (item == m_middle)
        m_middle = nullptr;
    if (item)
        invalidate();
    return item;
}

Qt::Orientations CenterInGapLayout::expandingDirections() const
{
    return Qt::Horizontal;
}

QSize CenterInGapLayout::sizeHint() const
{
    QSize hint = m_row ? m_row->sizeHint() : QSize(0, 0);
    if (m_middle) {
        const QSize middle = m_middle->sizeHint();
        // Uses the widths of the last pass, or the starting values before one. Groups of 60 and
        // 120 with a margin of 10 add 200 to the middle's width.
        const qreal sides = m_left->width + m_right->width + 2 * m_margin;
        hint = hint.expandedTo(QSize(middle.width() + qRound(sides), middle.height()));
    }
    return hint;
}

QSize CenterInGapLayout::minimumSize() const
{
    // The middle is left out, so the header can shrink below its hint and the middle gives way
    // first.
    return m_row ? m_row->minimumSize() : QSize(0, 0);
}

void CenterInGapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    // The row first: its MeasureWidths write the probes the middle is placed by.
    if (m_row)
        m_row->setGeometry(area);
    if (!m_middle)
        return;
    const qreal maxWidth = centerInGapMaxWidth(area.width(), m_left->width, m_right->width, m_margin);
    // Truncation keeps the width within the room; the height is then asked for at this final
    // width.
    const int width = std::min(m_middle->sizeHint().width(), int(maxWidth));
    const int height = AppLayout::itemHeightForWidth(m_middle, width);
    const QRectF box =
        placeCenterInGap(QSizeF(area.size()), QSizeF(width, height), m_left->width, m_right->width, m_margin);
    // The box is computed from a zero origin, so it is moved to the area's corner.
    m_middle->setGeometry(AppLayout::pixelRect(box.translated(area.topLeft())));
}

QList<QLayoutItem *> CenterInGapLayout::items() const
{
    QList<QLayoutItem *> items;
    if (m_row)
        items.append(m_row);
    if (m_middle)
        items.append(m_middle);
    return items;
}
