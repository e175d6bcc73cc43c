#pragma once

// What the live board and its scan exchange with the shell that shows them: live mode, the shell's
// request to open one war live, and the values the scan publishes for the header and the Now tab.
// The home shell state is one; every call runs on the event loop, and each setter emits its
// change signal only when the value differs.

#include "data/models/live_war.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class LiveShell : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool liveMode() const = 0;
    virtual void setLiveMode(bool live) = 0;
    // The clan whose war the shell asks the board to open live, until the board takes it (sets none).
    virtual std::optional<QString> liveWarRequest() const = 0;
    virtual void setLiveWarRequest(std::optional<QString> tag) = 0;

    // What the last scan found: a followed war under way, one in battle, one near its end.
    virtual bool liveAvailable() const = 0;
    virtual void setLiveAvailable(bool available) = 0;
    virtual bool liveNow() const = 0;
    virtual void setLiveNow(bool now) = 0;
    virtual bool livePriority() const = 0;
    virtual void setLivePriority(bool priority) = 0;
    virtual const QList<LiveStripWar> &followedWars() const = 0;
    virtual void setFollowedWars(QList<LiveStripWar> wars) = 0;

signals:
    void liveModeChanged(bool live);
    void liveWarRequestChanged();
    void liveAvailableChanged(bool available);
    void liveNowChanged(bool now);
    void livePriorityChanged(bool priority);
    void followedWarsChanged();
};
