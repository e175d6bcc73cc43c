/*
 * Measures one screen visit and hands it to the recorder as a "screen" event. update stores the
 * latest state and calls sync, which opens, pauses or resumes the visit and times its first load;
 * end turns the visit into an event, while drop discards it. The recorder's resync signal runs
 * sync again on the stored state, so a visit can open or resume without a new update. Handles
 * share the recorder's last screen, which a new visit uses as its origin when no external one
 * applies.
 */
#include "services/usage/usage_screen_handle.h"

#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "services/usage/usage_catalog.h"

#include <utility>

namespace {

bool isRankedSubScreen(const QString &name)
{
    return name == QLatin1String("ranked_attacks") || name == QLatin1String("ranked_defenses");
}

} // namespace

void UsageScreenHandle::Visit::pause(const QDateTime &at)
{
    if (!activeSince)
        return;
    activeMs += activeSince->msecsTo(at);
    activeSince.reset();
}

UsageScreenHandle::UsageScreenHandle(Usage &usage) : m_usage(&usage)
{
    connect(m_usage, &Usage::visitsEnding, this, [this](bool recorded) {
        if (recorded)
            end();
        else
            drop();
    });
    connect(m_usage, &Usage::screensResync, this, [this] {
        if (m_name)
            sync();
    });
}

UsageScreenHandle::~UsageScreenHandle()
{
    dispose();
}

void UsageScreenHandle::update(bool active, bool current, bool loading, const QString &name,
                               const std::optional<QString> &result, const std::optional<QString> &sub)
{
    // Must run before the fields are overwritten, because end reads the old name and sub-view. A
    // sub-view that first appears, from none to a value, keeps the visit.
    if (m_name != name || (m_sub && m_sub != sub))
        end();
    m_active = active;
    m_current = current;
    m_loading = loading;
    m_name = name;
    m_result = result;
    m_sub = sub;
    sync();
}

std::optional<QString> UsageScreenHandle::takeOrigin()
{
    const auto origin = m_usage->takeScreenOrigin();
    if (origin && origin->at.msecsTo(Clock::current().now()) < kOriginMaxAgeMs)
        return origin->origin;
    return std::nullopt;
}

void UsageScreenHandle::sync()
{
    if (!m_usage)
        return;
    if (!m_active) {
        end();
        return;
    }
    // Leaves an open visit untouched; nothing opens or resumes until the recorder collects in the
    // foreground.
    if (!m_usage->collecting() || !m_usage->isForeground())
        return;
    const QDateTime now = Clock::current().now();
    const QString name = m_name.value_or(QString());
    const bool rankedSub = isRankedSubScreen(name);

    if (m_current) {
        if (!m_visit) {
            Visit visit;
            // The two ranked sub-screens neither ask for an origin nor become the last screen, so
            // the screen after them still names the one before them.
            if (!rankedSub) {
                visit.from = takeOrigin();
                const QString last = m_usage->lastScreen();
                if (!visit.from && !last.isEmpty() && last != name)
                    visit.from = last;
            }
            visit.start = now;
            if (m_loading)
                visit.loadStart = now;
            m_visit = std::move(visit);
        }
        if (!m_visit->activeSince)
            m_visit->activeSince = now;
        if (!rankedSub)
            m_usage->setLastScreen(name);
    } else if (m_visit) {
        m_visit->pause(now);
    }
    if (!m_visit)
        return;

    Visit &visit = *m_visit;
    // A load reported 300 ms into the visit is timed from its start. Once a load was measured or a
    // result kept, later loads are not timed.
    if (m_loading && !visit.loadStart && !visit.loadMs && !visit.result &&
        visit.start.msecsTo(now) < kLoadGraceMs)
        visit.loadStart = visit.start;
    if (!m_loading && visit.loadStart) {
        visit.loadMs = visit.loadStart->msecsTo(now);
        visit.loadStart.reset();
    }
    if (!m_loading && m_result)
        visit.result = m_result;
}

void UsageScreenHandle::end()
{
    if (!m_visit || !m_usage)
        return;
    // Taken out before recording, so a second end finds no visit and cannot record it twice.
    Visit visit = std::move(*m_visit);
    m_visit.reset();
    const QDateTime now = Clock::current().now();
    visit.pause(now);
    std::optional<qint64> loadMs = visit.loadMs;
    // A load still running counts up to now.
    if (!loadMs && visit.loadStart)
        loadMs = visit.loadStart->msecsTo(now);

    const QString name = m_name.value_or(QString());
    if (!usage_catalog::isScreen(name))
        return;
    json::Ordered event;
    event["type"] = "screen";
    event["name"] = name.toStdString();
    if (m_sub && usage_catalog::isScreenSub(name, *m_sub))
        event["sub"] = m_sub->toStdString();
    if (visit.from)
        event["from"] = visit.from->toStdString();
    event["activeMs"] = visit.activeMs;
    if (loadMs)
        event["loadMs"] = *loadMs;
    if (visit.result)
        event["result"] = visit.result->toStdString();
    m_usage->record(std::move(event));
}

void UsageScreenHandle::drop()
{
    m_visit.reset();
}

void UsageScreenHandle::dispose()
{
    if (!m_usage)
        return;
    // Has to come before the pointer is cleared, since end records nothing without a recorder.
    end();
    disconnect(m_usage, nullptr, this, nullptr);
    m_usage = nullptr;
}
