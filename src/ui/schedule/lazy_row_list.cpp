#include "ui/schedule/lazy_row_list.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Watches the viewport's height, which sets how tall the list must at least be.
class LazyRowViewportWatch : public QObject {
public:
    // Owned by the list, so that it stops watching when the list goes.
    LazyRowViewportWatch(QObject *viewport, QObject *owner, std::function<void()> onResize)
        : QObject(owner), m_onResize(std::move(onResize))
    {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

LazyRowList::LazyRowList(QScrollArea *area) : QWidget(nullptr), m_area(area)
{
    setObjectName(QStringLiteral("lazy_row_list"));
    area->setWidget(this);
    setAutoFillBackground(false);
    new LazyRowViewportWatch(area->viewport(), this, [this] {
        if (m_area->widget() != this)
            return;
        relayout();
        fill();
    });
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
}

LazyRowList::~LazyRowList() = default;

void LazyRowList::setRows(QList<Row> rows, BuildFn build, int anchor, int topGap, int bottomGap, int fromAnchor)
{
    // Rows whose key comes back keep their widgets; the others go.
    QHash<QString, Built> byKey;
    for (auto it = m_built.cbegin(); it != m_built.cend(); ++it) {
        if (!it->widget)
            continue;
        const QString &key = m_rows[it.key()].key;
        if (byKey.contains(key))
            drop(it->widget);
        else
            byKey.insert(key, *it);
    }
    m_built.clear();
    m_rows = std::move(rows);
    m_build = std::move(build);
    m_anchor = anchor;
    m_topGap = topGap;
    m_bottomGap = bottomGap;
    for (int i = 0; i < m_rows.size() && !byKey.isEmpty(); ++i) {
        const auto found = byKey.find(m_rows[i].key);
        if (found != byKey.end()) {
            m_built.insert(i, *found);
            byKey.erase(found);
        }
    }
    for (const Built &gone : std::as_const(byKey))
        drop(gone.widget);
    relayout();
    setScroll(anchorY() + fromAnchor);
    fill();
}

QWidget *LazyRowList::rowWidget(int index) const
{
    const auto it = m_built.constFind(index);
    return it == m_built.cend() ? nullptr : it->widget.data();
}

QWidget *LazyRowList::showRow(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    const int vh = viewportHeight();
    const int top = rowTop(index);
    if (top < scroll() || top + rowHeight(index) > scroll() + vh)
        setScroll(std::max(0, top - m_topGap));
    fill();
    if (!rowWidget(index))
        build(index);
    fill();
    return rowWidget(index);
}

int LazyRowList::rowTop(int index) const
{
    return index >= 0 && index < m_tops.size() ? m_tops[index] : 0;
}

int LazyRowList::rowHeight(int index) const
{
    return index >= 0 && index < count() ? heightOf(index) : 0;
}

int LazyRowList::anchorY() const
{
    return m_anchor > 0 && m_anchor < count() ? std::max(0, m_tops[m_anchor] - m_topGap) : 0;
}

int LazyRowList::fromAnchor() const
{
    return scroll() - anchorY();
}

bool LazyRowList::event(QEvent *event)
{
    // A built row asks for another size (a card that unfolds): measure the rows again.
    if (event->type() == QEvent::LayoutRequest) {
        fill();
        return true;
    }
    return QWidget::event(event);
}

void LazyRowList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
    fill();
}

void LazyRowList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compared with the last width seen, not the event's old size: a list resized while hidden
    // gets one event on show whose old size is already the new one.
    if (width() == m_seenWidth)
        return;
    m_seenWidth = width();
    // A scroll bar that comes or goes while rows are placed: answered once they are.
    if (m_filling) {
        m_widthPending = true;
        return;
    }
    emit widthChanged(width());
    fill();
}

int LazyRowList::sideMargin() const
{
    return m_margin ? m_margin(width()) : 0;
}

int LazyRowList::rowWidth() const
{
    return std::max(0, width() - 2 * sideMargin());
}

int LazyRowList::heightOf(int index) const
{
    const auto built = m_built.constFind(index);
    if (built != m_built.cend() && built->widget)
        return built->height;
    const auto measured = m_heights.constFind(m_rows[index].key);
    return measured != m_heights.cend() ? *measured : m_rows[index].estimate;
}

int LazyRowList::measure(QWidget *w) const
{
    const int width = rowWidth();
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    return std::clamp(h, w->minimumHeight(), w->maximumHeight());
}

void LazyRowList::relayout()
{
    m_tops.resize(m_rows.size());
    int y = m_topGap;
    for (int i = 0; i < m_rows.size(); ++i) {
        y += m_rows[i].gapAbove;
        m_tops[i] = y;
        y += heightOf(i) + m_rows[i].gapBelow;
    }
    m_total = y + m_bottomGap;
    const int h = m_rows.isEmpty() ? 0 : std::max(m_total, anchorY() + viewportHeight());
    if (h != height() || minimumHeight() != h)
        setFixedHeight(h);
}

void LazyRowList::build(int index)
{
    QWidget *w = m_build ? m_build(index) : nullptr;
    if (!w)
        w = new QWidget;
    w->setParent(this);
    Built b{w, measure(w)};
    m_built.insert(index, b);
    m_heights.insert(m_rows[index].key, b.height);
}

void LazyRowList::fill()
{
    // Out of its area (the area shows something else for now), the list waits.
    if (m_filling || m_rows.isEmpty() || m_area->widget() != this)
        return;
    m_filling = true;
    const int rowW = rowWidth();
    const bool newWidth = rowW != m_measuredWidth;
    if (newWidth) {
        m_heights.clear();
        m_measuredWidth = rowW;
    }
    // The first row on screen, and its distance below the top of the viewport, stay as they are.
    const int s = scroll();
    const auto firstIt = std::upper_bound(m_tops.cbegin(), m_tops.cend(), s);
    const int first = std::max(0, int(firstIt - m_tops.cbegin()) - 1);
    const int offset = m_tops.isEmpty() ? 0 : m_tops[first] - s;

    bool changed = false;
    for (auto it = m_built.begin(); it != m_built.end(); ++it) {
        if (!it->widget)
            continue;
        const int h = measure(it->widget);
        if (h != it->height || newWidth) {
            changed = changed || h != it->height;
            it->height = h;
            m_heights.insert(m_rows[it.key()].key, h);
        }
    }
    const int vh = viewportHeight();
    const int over = int(vh * kOverscan) + 1;
    bool builtNew = false;
    // Building rows changes heights, which moves what is near the viewport: a few passes settle it.
    for (int pass = 0; pass < 4; ++pass) {
        if (changed || pass == 0) {
            relayout();
            if (!m_tops.isEmpty() && (changed || newWidth))
                setScroll(m_tops[first] - offset);
        }
        const int lo = scroll() - over;
        const int hi = scroll() + vh + over;
        const int a = std::max(0, int(std::upper_bound(m_tops.cbegin(), m_tops.cend(), lo) - m_tops.cbegin()) - 1);
        changed = false;
        for (int i = a; i < m_rows.size() && m_tops[i] < hi; ++i) {
            if (rowWidget(i))
                continue;
            m_built.remove(i);
            const int before = heightOf(i);
            build(i);
            builtNew = true;
            changed = changed || m_built[i].height != before;
        }
        if (!changed)
            break;
    }
    // Rows far from the viewport go, but for the one holding the focus.
    const int keepLo = scroll() - 3 * over;
    const int keepHi = scroll() + vh + 3 * over;
    QWidget *focus = QApplication::focusWidget();
    for (auto it = m_built.begin(); it != m_built.end();) {
        QWidget *w = it->widget;
        const int top = m_tops[it.key()];
        const bool far = top + it->height < keepLo || top > keepHi;
        if (!w || (far && !(focus && w->isAncestorOf(focus)))) {
            drop(w);
            it = m_built.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_built.cbegin(); it != m_built.cend(); ++it) {
        const QRect place(sideMargin(), m_tops[it.key()], rowW, it->height);
        if (it->widget->geometry() != place)
            it->widget->setGeometry(place);
        if (!it->widget->isVisibleTo(this))
            it->widget->show();
    }
    if (builtNew)
        fixTabOrder();
    m_filling = false;
    if (m_widthPending) {
        m_widthPending = false;
        emit widthChanged(width());
        fill();
    }
}

void LazyRowList::fixTabOrder()
{
    // Rows built later (above, after scrolling up) joined the focus chain at its end: put the
    // focusable controls back in the order of the rows.
    QList<int> order = m_built.keys();
    std::sort(order.begin(), order.end());
    QWidget *previous = nullptr;
    for (int index : order) {
        QWidget *row = m_built[index].widget;
        QList<QWidget *> controls{row};
        controls += row->findChildren<QWidget *>();
        for (QWidget *w : controls) {
            if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
                continue;
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

void LazyRowList::setScroll(int value)
{
    QScrollBar *bar = m_area->verticalScrollBar();
    // The range follows the list's height at once (the area watches its resizes).
    bar->setValue(std::clamp(value, 0, std::max(0, height() - viewportHeight())));
}

int LazyRowList::scroll() const
{
    return m_area->verticalScrollBar()->value();
}

void LazyRowList::drop(QWidget *row)
{
    if (!row)
        return;
    delete row;
}

int LazyRowList::viewportHeight() const
{
    return m_area->viewport()->height();
}
