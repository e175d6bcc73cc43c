/*
 * Lists the widgets Tab can stop at in a zone and sorts widgets into reading order by position.
 * The sort goes by top edge first, groups overlapping widgets into lines, then sorts each line by
 * left edge.
 */
#include "ui/shell/shell_focus_order.h"

#include <QWidget>

#include <algorithm>

QList<QWidget *> shell_focus::stopsIn(const QWidget *zone)
{
    QList<QWidget *> stops;
    if (!zone || !zone->isVisible())
        return stops;
    // The search covers all descendants. A widget with a focus proxy is left out, because focus
    // given to it lands on the proxy.
    for (QWidget *w : zone->findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops.append(w);
    }
    return stops;
}

QList<QWidget *> shell_focus::inReadingOrder(QList<QWidget *> widgets, const QWidget *frame)
{
    struct Placed {
        QWidget *widget;
        QRect box;
    };
    std::vector<Placed> placed;
    placed.reserve(size_t(widgets.size()));
    for (QWidget *w : widgets)
        placed.push_back({w, QRect(w->mapTo(frame, QPoint(0, 0)), w->size())});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.box.top() < b.box.top(); });
    QList<QWidget *> out;
    out.reserve(widgets.size());
    size_t first = 0;
    while (first < placed.size()) {
        // A line grows while the next widget starts above its bottom.
        int bottom = placed[first].box.bottom();
        size_t end = first + 1;
        // Boxes spanning 0 to 19, 10 to 39 and 35 to 50 form one line: the third misses the first
        // but overlaps the second.
        while (end < placed.size() && placed[end].box.top() <= bottom) {
            bottom = std::max(bottom, placed[end].box.bottom());
            ++end;
        }
        std::stable_sort(placed.begin() + std::ptrdiff_t(first), placed.begin() + std::ptrdiff_t(end),
                         [](const Placed &a, const Placed &b) { return a.box.left() < b.box.left(); });
        for (size_t i = first; i < end; ++i)
            out.append(placed[i].widget);
        first = end;
    }
    return out;
}
