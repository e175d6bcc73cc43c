/*
 * Keeps the state behind the rankings screen: every fetch, whether from the constructor,
 * setSeason, retry or a refresh, goes through run, which stores the outcome in a few flags.
 * phase() derives what to display from those flags, and shownScope() picks the selected scope out
 * of the one stored answer, so changing scope or page needs no fetch. A generation counter drops
 * answers overtaken by a newer request. A shared alive flag lets suspended coroutines notice that
 * the object has gone.
 */
#include "services/community/community_screen_state.h"

#include "data/api_exception.h"
#include "services/community/community_rules.h"
#include "services/community/community_source.h"
#include "services/usage/usage.h"

#include <exception>

CommunityScreenState::CommunityScreenState(std::shared_ptr<CommunitySource> source, Start start, QObject *parent,
                                           Usage *usage)
    : QObject(parent), m_source(std::move(source)), m_usage(usage), m_scope(community_rules::scopeFrom(start.initialScope)),
      m_previous(start.previousSeason)
{
    const int page = community_rules::pageFrom(start.initialPage);
    // The initial page applies to the initial scope's kind alone; the other kind starts at page 0.
    if (ranked())
        m_rankedPage = page;
    else
        m_competitivePage = page;
    load(false);
}

CommunityScreenState::~CommunityScreenState()
{
    *m_alive = false;
}

Usage &CommunityScreenState::usage() const
{
    return m_usage ? *m_usage : Usage::instance();
}

bool CommunityScreenState::ranked() const
{
    return community_rules::isRanked(m_scope);
}

CommunityScreenState::Phase CommunityScreenState::phase() const
{
    if (m_pending && !(m_refreshing && m_hasData))
        return Phase::loading;
    if (m_failed)
        return Phase::error;
    return m_hasData ? Phase::data : Phase::notReady;
}

const CommunityScope *CommunityScreenState::shownScope() const
{
    if (!m_stats)
        return nullptr;
    auto it = m_stats->scopes.constFind(m_scope);
    // A missing scope and an empty one look the same to the caller. The pointer refers into
    // m_stats, so it must not be kept past the next applied answer.
    if (it == m_stats->scopes.constEnd() || it->isEmpty())
        return nullptr;
    return &*it;
}

std::optional<QString> CommunityScreenState::usageResult() const
{
    switch (phase()) {
    case Phase::loading:
        return std::nullopt;
    case Phase::error:
        return QStringLiteral("error");
    case Phase::notReady:
        return QStringLiteral("empty");
    case Phase::data:
        break;
    }
    return QStringLiteral("ok");
}

void CommunityScreenState::selectScope(const QString &scope)
{
    if (scope == m_scope || !community_rules::scopes().contains(scope))
        return;
    m_scope = scope;
    emit changed();
    emit pageChanged(page());
}

void CommunityScreenState::setPage(int page)
{
    page = std::clamp(page, 0, 2);
    int &slot = ranked() ? m_rankedPage : m_competitivePage;
    if (slot == page)
        return;
    slot = page;
    emit pageChanged(page);
}

void CommunityScreenState::setSeason(bool previous)
{
    if (previous == m_previous)
        return;
    m_previous = previous;
    load(false);
}

void CommunityScreenState::load(bool force)
{
    // A QCoro task starts at once and runs on after its handle is dropped, so nobody has to wait
    // for it.
    run(force);
}

QCoro::Task<void> CommunityScreenState::refresh()
{
    m_refreshing = true;
    // Copied before suspending: afterwards this may be deleted, and only the local copy can still
    // be read.
    auto alive = m_alive;
    co_await run(true);
    if (!*alive)
        co_return;
    m_refreshing = false;
    emit changed();
}

QCoro::Task<void> CommunityScreenState::pullRefresh()
{
    usage().action(QStringLiteral("pull_refresh"), QStringLiteral("other"));
    return refresh();
}

void CommunityScreenState::retry()
{
    usage().action(QStringLiteral("retry"), QStringLiteral("community"));
    load(true);
}

QCoro::Task<void> CommunityScreenState::run(bool force)
{
    // If run 4 is still waiting when run 5 starts, run 4 later finds 4 != 5 and leaves every flag
    // to run 5.
    const quint64 generation = ++m_generation;
    m_pending = true;
    ++m_fetches;
    emit changed();
    auto alive = m_alive;
    CommunityStatsOptions options;
    options.force = force;
    options.previous = m_previous;
    std::optional<CommunityStats> result;
    QString error;
    bool failed = false;
    // The fetch keeps its source, also when the state goes first.
    const std::shared_ptr<CommunitySource> source = m_source;
    try {
        result = co_await source->communityStats(options);
    } catch (const ApiException &e) {
        failed = true;
        error = e.message();
    } catch (const std::exception &e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    }
    if (!*alive || generation != m_generation)
        co_return;
    m_pending = false;
    m_failed = failed;
    m_error = error;
    // A successful answer of none leaves both flags false, which phase() reports as notReady, not
    // error.
    m_hasData = !failed && result.has_value();
    m_stats = m_hasData ? std::move(result) : std::nullopt;
    ++m_version;
    emit changed();
}
