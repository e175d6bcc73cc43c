/*
 * Turns continuous visibility of registered probes into one-time seen marks. The recorder's
 * signals and addProbe start a periodic check, which stamps when an unseen probe became visible
 * and clears the stamp once it is hidden. The check stops itself when nothing is left to wait for.
 * The marks live in the recorder, so removing a probe does not undo them.
 */
#include "services/usage/usage_probes.h"

#include "services/usage/usage.h"
#include "services/usage/usage_catalog.h"
#include "services/usage/usage_probe.h"

#include <vector>

UsageProbes &UsageProbes::instance()
{
    static UsageProbes probes(Usage::instance());
    return probes;
}

UsageProbes::UsageProbes(Usage &usage) : m_usage(usage), m_scheduler(Scheduler::current())
{
    connect(&m_usage, &Usage::sessionOpened, this, &UsageProbes::watchProbes);
    connect(&m_usage, &Usage::screensResync, this, &UsageProbes::watchProbes);
    // Clearing the stamps keeps visible time from before the stop from counting after a restart.
    connect(&m_usage, &Usage::probesStopped, this, [this] {
        stopPoll();
        for (auto &entry : m_probes)
            entry.second.reset();
    });
}

UsageProbes::~UsageProbes()
{
    stopPoll();
}

void UsageProbes::addProbe(UsageProbe *probe)
{
    m_probes[probe] = std::nullopt;
    watchProbes();
}

void UsageProbes::removeProbe(UsageProbe *probe)
{
    m_probes.erase(probe);
    if (m_probes.empty())
        stopPoll();
}

void UsageProbes::watchProbes()
{
    // A nonzero handle means the poll already runs, so repeated calls cannot start a second one.
    if (!m_usage.isStarted() || !m_usage.isForeground() || m_poll != 0)
        return;
    bool unseen = false;
    for (const auto &entry : m_probes)
        unseen = unseen || !m_usage.hasSeen(entry.first->usageName());
    if (unseen)
        m_poll = m_scheduler.schedulePeriodic(kPollMs, [this] { checkProbes(); });
}

void UsageProbes::checkProbes()
{
    const QDateTime now = Clock::current().now();
    std::vector<UsageProbe *> toCheck;
    if (m_usage.collecting())
        for (const auto &entry : m_probes)
            toCheck.push_back(entry.first);

    bool pending = false;
    // Works on a copy of the pointers and looks each one up before using it, since a removed probe
    // may already be destroyed.
    for (UsageProbe *probe : toCheck) {
        // A seen callback may have removed probes.
        const auto it = m_probes.find(probe);
        if (it == m_probes.end())
            continue;
        const QString name = probe->usageName();
        if (m_usage.hasSeen(name))
            continue;
        if (!probe->usageVisible()) {
            it->second.reset();
            pending = true;
            continue;
        }
        if (!it->second)
            it->second = now;
        // With polls 500 ms apart, a probe first found visible at 0 ms waits at 500 and passes at
        // 1000.
        if (it->second->msecsTo(now) < kSeenAfterMs) {
            pending = true;
            continue;
        }
        // Marked before the callback, so another probe of the same name is skipped later in this
        // pass.
        m_usage.markSeen(name);
        if (usage_catalog::isProbe(name)) {
            json::Ordered event;
            event["type"] = "seen";
            event["name"] = name.toStdString();
            m_usage.record(std::move(event));
        }
        probe->onUsageSeen();
    }
    if (!pending)
        stopPoll();
}

void UsageProbes::stopPoll()
{
    if (m_poll == 0)
        return;
    m_scheduler.cancel(m_poll);
    m_poll = 0;
}

bool UsageProbes::isSeen(const QString &name) const
{
    return m_usage.hasSeen(name);
}
