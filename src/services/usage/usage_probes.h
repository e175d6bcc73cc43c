#pragma once

// The registered seen probes of one recorder and the poll that watches them: a probe that stays
// visible for a second counts as seen once per session, recording a "seen" event when its name is
// allow-listed and running its callback either way. The poll runs only while some probe is unseen,
// the recorder has started and the app is in the foreground.

#include "core/time/clock.h"

#include <QDateTime>
#include <QObject>

#include <map>
#include <optional>

class Usage;
class UsageProbe;

class UsageProbes : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kPollMs = 500;
    static constexpr qint64 kSeenAfterMs = 1000;

    // Over Usage::instance(), made on first use.
    static UsageProbes &instance();

    // Timers come from the Scheduler current at construction.
    explicit UsageProbes(Usage &usage);
    ~UsageProbes() override;

    Usage &usage() const { return m_usage; }
    // Enters the probe with no visible-since moment; the probe must be removed before it dies.
    void addProbe(UsageProbe *probe);
    void removeProbe(UsageProbe *probe);
    // Starts the poll when it is due (see the class comment).
    void watchProbes();
    // One poll.
    void checkProbes();

    bool isSeen(const QString &name) const;
    bool isPolling() const { return m_poll != 0; }
    bool contains(UsageProbe *probe) const { return m_probes.count(probe) != 0; }

private:
    void stopPoll();

    Usage &m_usage;
    Scheduler &m_scheduler;
    std::map<UsageProbe *, std::optional<QDateTime>> m_probes;
    Scheduler::Handle m_poll = 0;
};
