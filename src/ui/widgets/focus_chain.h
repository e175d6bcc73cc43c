#pragma once

// Widgets built into a card after the card joined its window join the window's focus chain at its
// end, whatever their place on screen. These put a card's Tab stops back where the card stands.

#include <QList>

class QWidget;

namespace focus_chain {

// The Tab stops of root and its descendants in the order of the widget tree (a focus proxy's owner
// left out).
QList<QWidget *> tabStops(QWidget *root);
// The last Tab stop before w in its window's focus chain that is not w or inside it; null when none.
QWidget *stopBefore(QWidget *w);
// Chains the stops in their order right after anchor (after the first of them when anchor is null).
void placeAfter(QWidget *anchor, const QList<QWidget *> &stops);
// Puts root's Tab stops, in tree order, right after the last Tab stop before root.
void settle(QWidget *root);

} // namespace focus_chain
