#pragma once

// The loader of a card that waits on the service: the mark alone at first and, once the wait has
// lasted kSayAfterMs, a caption under it saying that the server is being waited for.

#include "core/time/clock.h"

#include <QWidget>

class TextLabel;

class WaitingLoader : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 kSayAfterMs = 4000;

    WaitingLoader(qreal size, int lapMs, QWidget *parent = nullptr);
    ~WaitingLoader() override;

    // The caption shows.
    bool saying() const;
    static QString waitingText();

private:
    TextLabel *m_caption = nullptr;
    Scheduler *m_scheduler = nullptr;
    Scheduler::Handle m_say = 0;
};
