/*
 * Keeps one player's overview current and signals when the card has to be redrawn. A load starts
 * from a caller, a new tag or the repository's revision signal, and face turns the resulting
 * members into what to draw. The constructor only starts listening, so the first load comes from a
 * caller or a revision.
 */
#include "services/ranked/ranked_card_state.h"

#include "core/int_notifier.h"
#include "data/repositories/stats_repository.h"

RankedCardState::RankedCardState(QString tag, StatsRepository &repo, QObject *parent)
    : QObject(parent), m_tag(std::move(tag)), m_repo(&repo)
{
    listen();
}

RankedCardState::~RankedCardState()
{
    disconnect(m_revision);
}

void RankedCardState::listen()
{
    // Without this, moving to another repository would leave the old one triggering loads as well.
    disconnect(m_revision);
    // An overview fetched elsewhere (the ranked league screen) reaches the card; the card's own
    // fresh fetch answers the extra load from the repository's memory.
    m_revision = connect(&m_repo->rankedRevision(), &IntNotifier::changed, this, [this] { load(); });
}

void RankedCardState::setRepository(StatsRepository &repo)
{
    if (&repo == m_repo)
        return;
    m_repo = &repo;
    listen();
}

void RankedCardState::setTag(const QString &tag)
{
    if (tag == m_tag)
        return;
    // The tag changes before the new load starts, so a load still waiting for the old tag finds a
    // mismatch and drops its result.
    m_tag = tag;
    m_overview.reset();
    m_shownFetch.reset();
    m_loaded = false;
    m_failed = false;
    emit changed();
    load();
}

QCoro::Task<void> RankedCardState::load()
{
    const QString asked = m_tag;
    // The object may be destroyed while the coroutine is suspended, so the code after the await
    // checks this pointer before it touches a member.
    QPointer<RankedCardState> self(this);
    StatsRepository *repo = m_repo;
    try {
        RankedOverview result = co_await repo->getRankedOverview(asked);
        if (!self || self->m_tag != asked)
            co_return;
        // The repository hands out the overview it keeps until it fetches a newer one.
        const bool same = self->m_overview && self->m_shownFetch == result.fetchedAt;
        if (!same || !self->m_loaded || self->m_failed) {
            self->m_shownFetch = result.fetchedAt;
            self->m_overview = std::move(result);
            self->m_loaded = true;
            self->m_failed = false;
            ++self->m_changes;
            emit self->changed();
        }
    } catch (...) {
        if (!self || self->m_tag != asked)
            co_return;
        // A repeated failure with nothing to show changes no member, so no signal is sent.
        if (self->m_loaded && self->m_failed)
            co_return;
        self->m_loaded = true;
        // A failure counts only when there is no overview to go on showing.
        self->m_failed = !self->m_overview;
        emit self->changed();
    }
}

RankedCardState::Face RankedCardState::face(bool placeholders) const
{
    const bool supported = m_overview && m_overview->supported;
    if (placeholders && !supported) {
        const bool loading = !m_overview && !m_loaded;
        const bool shown = loading || !m_failed;
        if (!shown)
            return Face::nothing;
        return loading ? Face::loading : Face::notRanked;
    }
    return supported ? Face::detailed : Face::nothing;
}
