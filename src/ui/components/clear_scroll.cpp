#include "ui/components/clear_scroll.h"

#include <QScrollArea>

namespace clear_scroll {

QScrollArea *area(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Tab stops on the controls inside (the area scrolls to them), not on the area, which has no ring.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

void setContent(QScrollArea *area, QWidget *content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

} // namespace clear_scroll
