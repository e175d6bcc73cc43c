#include "ui/widgets/show_in_parent.h"

#include <QWidget>

void showInParent(QWidget *widget, bool shown)
{
    if (widget->parentWidget()) {
        widget->setVisible(shown);
        return;
    }
    // Without a parent the widget is hidden as a window; the explicit flag alone decides whether a
    // layout shows it once it is placed.
    widget->setAttribute(Qt::WA_WState_ExplicitShowHide, !shown);
}
