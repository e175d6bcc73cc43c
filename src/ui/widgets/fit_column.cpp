#include "ui/widgets/fit_column.h"

#include "ui/design/app_layout.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

// Half a pixel of slack so that rounding never hides a row that fits.
constexpr qreal kFitTolerance = 0.5;

// A widget item reports no size while its widget is hidden, and the column hides rows itself: a hidden
// row is measured on its widget, the way a widget item measures a shown one.
int rowHeight(const QLayoutItem *item, int width)
{
    const QWidget *widget = item->widget();
    if (!widget || !widget->isHidden())
        return AppLayout::itemHeightForWidth(item, width);
    const int least = std::max(widget->minimumHeight(), widget->minimumSizeHint().height());
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    height = std::max(height, least);
    return std::clamp(height, widget->minimumHeight(), widget->maximumHeight());
}

} // namespace

FitColumnPlacement placeFitColumn(qreal maxHeight, const QList<qreal> &heights)
{
    FitColumnPlacement placement;
    const qsizetype n = heights.size();
    placement.tops.resize(n);
    placement.shown.resize(n);
    if (n == 0)
        return placement;
    placement.fixedPart = heights.first() + (n >= 2 ? heights.last() : 0);

    const qreal room = maxHeight - placement.fixedPart + kFitTolerance;
    qreal middle = 0;
    bool fitting = true;
    for (qsizetype i = 1; i + 1 < n; ++i) {
        fitting = fitting && middle + heights[i] <= room;
        placement.shown[i] = fitting;
        if (fitting)
            middle += heights[i];
    }
    placement.shown.first() = true;
    placement.shown.last() = true;

    // Stacks the shown children; hidden ones wait at the place of the next shown one.
    qreal y = 0;
    for (qsizetype i = 0; i < n; ++i) {
        placement.tops[i] = y;
        if (placement.shown[i])
            y += heights[i];
    }
    placement.height = placement.fixedPart + middle;
    placement.overflows = placement.height > maxHeight;
    return placement;
}

FitColumn::FitColumn(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

FitColumn::~FitColumn()
{
    for (const Entry &entry : std::as_const(m_entries))
        delete entry.item;
}

void FitColumn::addItem(QLayoutItem *item)
{
    m_entries.append(Entry{item, false});
    invalidate();
}

int FitColumn::count() const
{
    return int(m_entries.size());
}

QLayoutItem *FitColumn::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries[index].item : nullptr;
}

QLayoutItem *FitColumn::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    const Entry entry = m_entries.takeAt(index);
    if (entry.masked && entry.item->widget())
        entry.item->widget()->clearMask();
    invalidate();
    return entry.item;
}

Qt::Orientations FitColumn::expandingDirections() const
{
    return Qt::Horizontal;
}

bool FitColumn::hasHeightForWidth() const
{
    // Box layouts take an item's height-for-width as its minimum height, which would never let the column
    // be shorter than all its children: its size hint carries that height instead.
    return false;
}

int FitColumn::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const QList<qreal> heights = heightsAt(width - margins.left() - margins.right());
    const FitColumnPlacement placement = placeFitColumn(std::numeric_limits<qreal>::infinity(), heights);
    return qRound(placement.height) + margins.top() + margins.bottom();
}

QSize FitColumn::sizeHint() const
{
    int widest = 0;
    for (const Entry &entry : m_entries) {
        const QWidget *widget = entry.item->widget();
        widest = std::max(widest, widget ? widget->sizeHint().width() : entry.item->sizeHint().width());
    }
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize FitColumn::minimumSize() const
{
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FitColumn::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const QList<qreal> heights = heightsAt(area.width());
    const FitColumnPlacement placement = placeFitColumn(area.height(), heights);
    m_overflows = placement.overflows;

    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        const QRect box = AppLayout::pixelRect(
            QRectF(area.left(), area.top() + placement.tops[i], area.width(), heights[i]));
        QWidget *widget = entry.item->widget();
        if (!widget) {
            entry.item->setGeometry(box);
            continue;
        }
        // Directly: a widget item ignores geometry while its widget is hidden.
        widget->setGeometry(box);
        const bool inside = box.isEmpty() || area.contains(box);
        const bool clip = m_overflows && placement.shown[i] && !inside;
        const QRect part = box.intersected(area);
        // A child wholly outside the bounds is hidden: an empty mask would mean no mask at all.
        const bool visible = placement.shown[i] && !(clip && part.isEmpty());
        // Only real changes: every show or hide asks the parent for another layout pass. A child
        // added to a shown parent is hidden but not explicitly so, and would be shown later by Qt.
        const bool explicitlyHidden =
            widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (visible && widget->isHidden())
            widget->show();
        else if (!visible && !explicitlyHidden)
            widget->hide();
        if (clip && !part.isEmpty()) {
            widget->setMask(QRegion(part.translated(-box.topLeft())));
            entry.masked = true;
        } else if (entry.masked) {
            widget->clearMask();
            entry.masked = false;
        }
    }
}

QList<qreal> FitColumn::heightsAt(int width) const
{
    QList<qreal> heights;
    heights.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        heights.append(std::max(0, rowHeight(entry.item, width)));
    return heights;
}
