#pragma once

// Shows or hides a widget where it stands. A widget that has no parent yet is never made a window of
// its own: it is only marked to be shown, or not, by the layout or parent that takes it.

class QWidget;

void showInParent(QWidget *widget, bool shown);
