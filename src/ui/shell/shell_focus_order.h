#pragma once

// Keyboard order of the home shell: the header, the shown tab, the notices, then the tab items,
// each read as a page is read: line by line from the top, left to right within a line. Widgets
// that appear later (a card built when its data arrives, a chip swapped in) take their place by
// where they sit, not by when they were made.

#include <QList>

class QWidget;

namespace shell_focus {

// The widgets under `zone` that Tab can stop at now: shown, enabled, taking focus from Tab.
QList<QWidget *> stopsIn(const QWidget *zone);
// The widgets in reading order of their places in `frame`: a line holds the widgets whose
// vertical extents overlap, lines from the top, left to right within a line.
QList<QWidget *> inReadingOrder(QList<QWidget *> widgets, const QWidget *frame);

} // namespace shell_focus
