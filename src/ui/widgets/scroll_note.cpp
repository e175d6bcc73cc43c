/*
 * Carries a scroll note up the parent chain until a listener consumes it.
 */
#include "ui/widgets/scroll_note.h"

#include <QAbstractScrollArea>
#include <QVBoxLayout>

ScrollNoteHook::ScrollNoteHook(QWidget *child, Fn onNote, QWidget *parent) : QWidget(parent), m_onNote(std::move(onNote))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

namespace scroll_note {

void dispatch(QWidget *from, ScrollNote note)
{
    for (QWidget *w = from; w; w = w->parentWidget()) {
        // Counting comes before the listener check, so a scroll area that listens itself sees its
        // own level included in depth.
        if (w != from && qobject_cast<QAbstractScrollArea *>(w))
            ++note.depth;
        if (auto *listener = dynamic_cast<ScrollNoteListener *>(w)) {
            if (listener->onScrollNote(note))
                return;
        }
    }
}

} // namespace scroll_note
