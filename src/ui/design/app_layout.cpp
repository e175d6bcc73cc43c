/*
 * Turns window sizes into column counts and column widths, and applies a width limit through a
 * layout that holds a single child. Callers get a count from columnsOf() or columnsFor(); limit()
 * then wraps a child in a container. The layout uses limitRect() both to measure the child's
 * height and to place it, so wrapped content is measured at the width it is given.
 */
#include "ui/design/app_layout.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace AppLayout {

namespace {

constexpr qreal kShortLandscapeHeight = 520;
constexpr qreal kSingleColumnBelow = 600;
constexpr qreal kColumnWidth = 300;
constexpr qreal kColumnGap = 16;
constexpr qreal kWindowMargin = 20;

QSizeF windowSize(const QWidget *widget)
{
    return QSizeF(widget->window()->size());
}

// Places one child by limitRect.
class LimitLayout : public QLayout {
public:
    explicit LimitLayout(int columns) : m_columns(columns) { setContentsMargins(0, 0, 0, 0); }
    // Frees the layout item only; the widget it refers to belongs to the container.
    ~LimitLayout() override { delete m_item; }

    void addItem(QLayoutItem *item) override
    {
        // There is one slot, so adding a second item discards the first.
        delete m_item;
        m_item = item;
        invalidate();
    }
    int count() const override { return m_item ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem *takeAt(int index) override
    {
        if (index != 0 || !m_item)
            return nullptr;
        QLayoutItem *item = m_item;
        // Ownership passes to the caller, so the destructor must no longer see the item.
        m_item = nullptr;
        invalidate();
        return item;
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        if (!m_item)
            return 0;
        // For one column and a width of 1000 the child is measured at 640 - 40 = 600.
        const int inner = qRound(limitRect(m_columns, QRectF(0, 0, width, 0)).width());
        return itemHeightForWidth(m_item, inner);
    }
    QSize sizeHint() const override
    {
        if (!m_item)
            return {};
        const QSize hint = m_item->sizeHint();
        // The child's wish is capped before the padding is added: for one column a hint of 900
        // becomes 600 + 40 = 640.
        return QSize(std::min(hint.width(), limitWidth(m_columns) - 2 * kLimitPadding) + 2 * kLimitPadding,
                     hint.height());
    }
    QSize minimumSize() const override
    {
        if (!m_item)
            return {};
        // The child's minimum width is left out, so it does not stop the container from getting
        // narrower.
        return QSize(2 * kLimitPadding, m_item->minimumSize().height());
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        if (m_item)
            m_item->setGeometry(pixelRect(limitRect(m_columns, QRectF(contentsRect()))));
    }

private:
    int m_columns;
    QLayoutItem *m_item = nullptr;
};

} // namespace

bool shortLandscape(QSizeF size)
{
    return size.width() > size.height() && size.height() < kShortLandscapeHeight;
}

bool shortLandscapeOf(const QWidget *widget)
{
    return widget && shortLandscape(windowSize(widget));
}

int columnsFor(QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (std::min(w, h) < kSingleColumnBelow || w < kSingleColumnBelow)
        return 1;
    // n columns have only n - 1 gaps, so one gap is added before dividing. A width of 1024 gives
    // (1024 - 40 + 16) / 316 = 3.16, hence 3 columns.
    const int fit = int(std::floor((w - 2 * kWindowMargin + kColumnGap) / (kColumnWidth + kColumnGap)));
    const int cap = w > h ? 3 : 2;
    return std::max(1, std::min(fit, cap));
}

int columnsOf(const QWidget *widget)
{
    return widget ? columnsFor(windowSize(widget)) : 1;
}

int limitWidth(int columns)
{
    switch (columns) {
    case 1:
        return 640;
    case 2:
        return 1040;
    default:
        return 1440;
    }
}

QRectF limitRect(int columns, const QRectF &area)
{
    const qreal width = std::min<qreal>(area.width(), limitWidth(columns));
    // For one column in an area 1000 wide starting at 0, the column starts at 180 and the child
    // spans 200 to 800.
    const qreal left = area.left() + (area.width() - width) / 2;
    const qreal inner = std::max<qreal>(0, width - 2 * kLimitPadding);
    return QRectF(left + kLimitPadding, area.top(), inner, area.height());
}

QWidget *limit(int columns, QWidget *child, QWidget *parent)
{
    auto *container = new QWidget(parent);
    auto *layout = new LimitLayout(columns);
    layout->addWidget(child);
    // The layout gets its parent widget here, and with that the child is reparented to the
    // container.
    container->setLayout(layout);
    return container;
}

int itemHeightForWidth(const QLayoutItem *item, int width)
{
    if (item->hasHeightForWidth())
        return item->heightForWidth(width);
    return item->sizeHint().height();
}

QRect pixelRect(const QRectF &rect)
{
    const int left = qRound(rect.left());
    const int top = qRound(rect.top());
    // Two neighbours 10.4 wide have edges at 0, 10.4 and 20.8, which round to 0, 10 and 21: widths
    // 10 and 11, meeting at 10.
    return QRect(left, top, std::max(0, qRound(rect.right()) - left),
                 std::max(0, qRound(rect.bottom()) - top));
}

} // namespace AppLayout
