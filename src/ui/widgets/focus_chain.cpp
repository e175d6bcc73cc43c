#include "ui/widgets/focus_chain.h"

#include <QWidget>

namespace focus_chain {

namespace {

bool isTabStop(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

} // namespace

QList<QWidget *> tabStops(QWidget *root)
{
    QList<QWidget *> stops;
    if (!root)
        return stops;
    if (isTabStop(root))
        stops << root;
    // findChildren walks the tree depth first, children in their order.
    for (QWidget *w : root->findChildren<QWidget *>())
        if (isTabStop(w))
            stops << w;
    return stops;
}

QWidget *stopBefore(QWidget *w)
{
    if (!w)
        return nullptr;
    const QWidget *window = w->window();
    // The chain is a ring that starts at the window: stop there, before the widgets at its end.
    for (QWidget *before = w->previousInFocusChain(); before && before != w && before != window;
         before = before->previousInFocusChain()) {
        if (isTabStop(before) && !w->isAncestorOf(before))
            return before;
    }
    return nullptr;
}

void placeAfter(QWidget *anchor, const QList<QWidget *> &stops)
{
    QWidget *previous = anchor;
    for (QWidget *stop : stops) {
        if (previous && previous != stop)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void settle(QWidget *root)
{
    placeAfter(stopBefore(root), tabStops(root));
}

} // namespace focus_chain
