/*
 * Loads one player's ranked overview and, beside it, a comparison with the other players of a
 * stored list. open() restores that list, shows the cached overview and then awaits fetch(), which
 * pull and retry use too. Overview and comparison loads each have their own counter, raised at the
 * start of a load, and a reply whose number is no longer current is dropped. The list keeps its
 * order in m_others and its colours in m_slots, so both must change together.
 */
#include "services/ranked/ranked_screen_state.h"

#include "core/int_notifier.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/api_exception.h"
#include "data/repositories/stats_repository.h"
#include "services/usage/usage.h"
#include "state/ranked_prefs.h"
#include "state/saved_tags_state.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

// The tag rule of the stored compare list and of the saved names: the request form, at least 4
// characters with its "#".
std::optional<QString> listedTag(const QString &text)
{
    const QString tag = tag_form::request(text);
    if (tag.size() < 4)
        return std::nullopt;
    return tag;
}

// At most seven slots are taken when this is asked, the reserved one and six players' own, so one
// of the eight is free and the final 0 is not reached.
int lowestFree(const QSet<int> &used)
{
    for (int slot = 0; slot < 8; ++slot) {
        if (!used.contains(slot))
            return slot;
    }
    return 0;
}

} // namespace

// Members initialise in declaration order and m_tag stands before m_mainTag, so the normalised tag
// comes from the filled member, not the moved-from parameter.
RankedScreenState::RankedScreenState(QString tag, QString playerName, StatsRepository &repo, SavedTagsState &saved,
                                     QObject *parent)
    : QObject(parent), m_tag(std::move(tag)), m_mainTag(tag_form::request(m_tag)), m_playerName(std::move(playerName)),
      m_repo(repo), m_saved(saved), m_compareRevision(std::make_unique<IntNotifier>())
{
}

// Defined here because unique_ptr needs the complete IntNotifier to delete it, and the header only
// declares that class.
RankedScreenState::~RankedScreenState() = default;

QCoro::Task<void> RankedScreenState::open()
{
    QPointer<RankedScreenState> self(this);
    RankedPrefs::load();
    restore();
    const std::optional<RankedOverview> cached = co_await m_repo.cachedRankedOverview(m_tag);
    if (!self)
        co_return;
    // Another load may have finished during the wait, and its fresher overview must not be
    // replaced by the cached one.
    if (cached && !m_overview) {
        // Loading stays on: the page says it is updating.
        m_overview = cached;
        ++m_overviewRevision;
        emit changed();
    }
    co_await fetch(false);
}

QCoro::Task<void> RankedScreenState::fetch(bool force)
{
    // If a pull starts load 2 while load 1 waits, the reply of load 1 finds m_requests at 2 and
    // ends without touching the page.
    const int request = ++m_requests;
    QPointer<RankedScreenState> self(this);
    try {
        RankedOverview fresh = co_await m_repo.getRankedOverview(m_tag, force);
        if (!self || m_requests != request)
            co_return;
        noteVisit(fresh);
        m_overview = std::move(fresh);
        ++m_overviewRevision;
        m_error.reset();
        m_errorIsNetwork = false;
        m_loading = false;
    } catch (const ApiException &e) {
        if (!self || m_requests != request)
            co_return;
        // The overview already shown stays, so error and overview can both be set.
        m_error = e.message();
        m_errorIsNetwork = e.network();
        m_loading = false;
    } catch (const std::exception &e) {
        if (!self || m_requests != request)
            co_return;
        m_error = QString::fromUtf8(e.what());
        m_errorIsNetwork = false;
        m_loading = false;
    }
    emit changed();
}

void RankedScreenState::noteVisit(const RankedOverview &overview)
{
    const QString key = RankedPrefs::visit(m_mainTag);
    // Only the first fresh overview is compared with the stored snapshot, before the write below
    // replaces it. Later loads renew the snapshot but keep the delta, so a refresh does not erase
    // it.
    if (!m_visitNoted) {
        m_visitNoted = true;
        m_visitDelta = ranked_screen_logic::rankedVisitDelta(RankedPrefs::get(key), overview.current);
    }
    RankedPrefs::set(key, ranked_screen_logic::rankedVisitSnapshot(overview.current));
}

// Unlike reload(), leaves m_loading as it is and awaits the load, so the caller's task lasts until
// the reply is handled.
QCoro::Task<void> RankedScreenState::pullToRefresh()
{
    Usage::instance().action(QStringLiteral("pull_refresh"), QStringLiteral("other"));
    m_error.reset();
    m_errorIsNetwork = false;
    if (!m_others.isEmpty())
        renewCompare();
    emit changed();
    co_await fetch(true);
}

void RankedScreenState::reload()
{
    Usage::instance().action(QStringLiteral("retry"), QStringLiteral("ranked"));
    m_loading = true;
    m_error.reset();
    m_errorIsNetwork = false;
    if (!m_others.isEmpty())
        renewCompare();
    emit changed();
    fetch(true);
}

// Reads entries of the form tag:slot, separated by commas, and has to run before any player is
// added, as used starts with the reserved slot alone. Valid stored slots are claimed first: with
// A:3,B,C:0, C keeps 0, then A, whose 3 is reserved, gets 1 and B gets 2, while the order stays A,
// B, C.
void RankedScreenState::restore()
{
    const std::optional<QString> text = RankedPrefs::get(RankedPrefs::compare(m_mainTag));
    if (!text || text->isEmpty())
        return;
    QSet<int> used{kReservedSlot};
    QStringList pending;
    for (const QString &entry : text->split(QLatin1Char(','))) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        const std::optional<QString> tag = listedTag(parts.value(0).trimmed());
        if (!tag || *tag == m_mainTag || m_others.contains(*tag) || m_others.size() >= kMaxOthers)
            continue;
        bool read = false;
        const int slot = parts.size() > 1 ? parts[1].trimmed().toInt(&read, 10) : 0;
        if (!read || slot < 0 || slot > 7 || used.contains(slot)) {
            pending.append(*tag);
        } else {
            m_slots.insert(*tag, slot);
            used.insert(slot);
        }
        m_others.append(*tag);
    }
    for (const QString &tag : pending) {
        const int slot = lowestFree(used);
        m_slots.insert(tag, slot);
        used.insert(slot);
    }
    if (!m_others.isEmpty())
        renewCompare();
}

void RankedScreenState::addToCompare(const QString &tag)
{
    const QString t = tag_form::request(tag);
    if (t.size() < 4 || t == m_mainTag || m_others.contains(t))
        return;
    if (m_others.size() >= kMaxOthers) {
        emit notice(L10n::tr("Compare até %1 jogadores com o da tela.", "Compare up to %1 players with the one on screen.",
                             "Compara hasta %1 jugadores con el de la pantalla.")
                        .arg(kMaxOthers),
                    kNoticeMs);
        return;
    }
    QSet<int> used{kReservedSlot};
    for (const QString &other : std::as_const(m_others))
        used.insert(m_slots.value(other));
    // Players already listed keep their colours: with 0 and 2 taken and 3 reserved, the new one
    // gets 1.
    m_slots.insert(t, lowestFree(used));
    m_others.append(t);
    saveCompare();
    renewCompare();
    emit changed();
    m_compareRevision->increment();
}

void RankedScreenState::removeFromCompare(const QString &tag)
{
    if (!m_others.removeOne(tag))
        return;
    m_slots.remove(tag);
    if (m_others.isEmpty()) {
        // Raising the counter makes a reply still on its way stale, so it cannot bring back a
        // comparison for the emptied list.
        ++m_compareRequests;
        m_compare.reset();
    } else {
        renewCompare();
    }
    emit changed();
    saveCompare();
    m_compareRevision->increment();
}

void RankedScreenState::saveCompare() const
{
    QStringList entries;
    for (const QString &other : m_others)
        entries.append(other + QLatin1Char(':') + QString::number(m_slots.value(other, 0)));
    RankedPrefs::set(RankedPrefs::compare(m_mainTag),
                     entries.isEmpty() ? std::nullopt : std::optional<QString>(entries.join(QLatin1Char(','))));
}

void RankedScreenState::onTab(const QString &name)
{
    if (m_tab == name)
        return;
    m_tab = name;
    QPointer<RankedScreenState> self(this);
    // The tab is stored at once but announced from a later pass of the event loop, after the
    // caller has returned.
    QTimer::singleShot(0, this, [self] {
        if (self)
            emit self->changed();
    });
}

QString RankedScreenState::savedName(const QString &tag) const
{
    for (const TagItem &item : m_saved.items()) {
        // A saved tag that is too short gives no value and matches nothing; an entry without a
        // name is passed over, so a later one can still supply it.
        if (listedTag(item.tag) == tag && !item.name.isEmpty())
            return item.name;
    }
    return tag;
}

QString RankedScreenState::nameForSwitch(const QString &tag) const
{
    const QString name = savedName(tag);
    return name == tag ? QString() : name;
}

std::optional<QString> RankedScreenState::usageSub() const
{
    return m_overview ? m_tab : std::nullopt;
}

bool RankedScreenState::usageLoading() const
{
    // A cached overview ends this state even while the fresh load is running.
    return !m_overview && m_loading;
}

std::optional<QString> RankedScreenState::usageResult() const
{
    if (m_overview)
        return m_overview->supported ? QStringLiteral("ok") : QStringLiteral("empty");
    if (!m_loading)
        return QStringLiteral("error");
    return std::nullopt;
}

void RankedScreenState::renewCompare()
{
    const int request = ++m_compareRequests;
    m_compare = RankedCompareLoad{};
    QPointer<RankedScreenState> self(this);
    const QStringList tags = m_others;
    // The lambda captures nothing because it is destroyed at the end of this statement, while the
    // coroutine may still be suspended; its parameters are kept in the coroutine's own frame.
    [](QPointer<RankedScreenState> self, StatsRepository *repo, QStringList tags, int request) -> QCoro::Task<void> {
        RankedCompareLoad load;
        try {
            load.result = co_await repo->getRankedCompare(tags);
            load.state = RankedCompareLoad::State::done;
        } catch (const ApiException &e) {
            load.state = RankedCompareLoad::State::failed;
            load.error = e.message();
        } catch (const std::exception &e) {
            load.state = RankedCompareLoad::State::failed;
            load.error = QString::fromUtf8(e.what());
        }
        // Replaced, never merged: only the latest request's outcome is kept.
        if (!self || self->m_compareRequests != request)
            co_return;
        self->m_compare = std::move(load);
        emit self->changed();
    }(self, &m_repo, tags, request);
}
