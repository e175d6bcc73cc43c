// Compare mode of the profile hub: entering it (from a war, the shell or the selector), the
// compared side's load and key, the selector's register callback, and leaving it.

#include "services/hub/hub_compare.h"
#include "services/hub/hub_profile_tab_state.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/api_exception.h"
#include "services/hub/hub_shell.h"
#include "services/hub/private_war_log_text.h"
#include "services/usage/usage.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Stands in for an unset filter, so that the later parts of the key keep their positions.
const QString kCompareNullPart = QStringLiteral("null");

// Compares the text exactly, so the tag must already be in its stored form.
bool storeHolds(const SavedTagsState &store, const QString &tag)
{
    return std::any_of(store.items().begin(), store.items().end(),
                       [&](const TagItem &item) { return item.tag == tag; });
}

} // namespace

void HubProfileTabState::recordAction(const QString &name, const QString &option) const
{
    (m_deps.usage ? *m_deps.usage : Usage::instance()).action(name, option);
}

// Joins the tag, the filters and the language into one text that identifies a load. A change in
// any of these parts gives another key, which makes loadCompare() fetch again.
QString HubProfileTabState::compareKeyFor(const QString &tag) const
{
    const FilterState &f = m_deps.filters;
    QStringList parts;
    // In the player view with no modality or team size set, the key reads
    // "<tag>|<preset>|<from>|<to>|null|null|<war type>|ALL|<language>|single". In the clan view
    // the compared tag takes the place of ALL.
    parts << tag << f.preset << f.period.fromQuery() << f.period.toQuery()
          << (f.modality ? modality::name(*f.modality) : kCompareNullPart)
          << (f.teamSize ? QString::number(*f.teamSize) : kCompareNullPart) << war_type_filter::name(f.warType)
          << (m_deps.isClan ? tag : QStringLiteral("ALL")) << L10n::lang();
    // Turning "compare with previous period" on or off asks for other deltas.
    if (f.compareEnabled)
        parts << QStringLiteral("compare") << f.comparePeriod().fromQuery() << f.comparePeriod().toQuery();
    else
        parts << QStringLiteral("single");
    return parts.join(QLatin1Char('|'));
}

SharedTask<HomeData> HubProfileTabState::loadCompare(const QString &tag, bool forceRefresh)
{
    const QString key = compareKeyFor(tag);
    // Callers with the same key share one task, whether it is still running or done. Only the
    // latest load is kept, so going back to an earlier filter fetches again.
    if (m_compareFuture.isValid() && key == m_compareKey && !forceRefresh)
        return m_compareFuture;
    m_compareKey = key;
    m_compareFuture = SharedTask<HomeData>(fetch(tag, forceRefresh, true));
    return m_compareFuture;
}

// Switches to another compared tag, or leaves compare mode when given none. All that belonged to
// the former tag is dropped before the signal, so listeners cannot read its data under the new
// one.
void HubProfileTabState::startCompare(std::optional<QString> tag)
{
    m_compareTag = std::move(tag);
    m_compareData.reset();
    // An empty key never equals a built one, which contains separators, so the next loadCompare()
    // fetches even for the same tag.
    m_compareKey.clear();
    m_compareFuture = SharedTask<HomeData>();
    emit compareChanged();
}

void HubProfileTabState::setCompareSide(int side)
{
    if (side == m_compareSide)
        return;
    m_compareSide = side;
    emit compareSideChanged();
}

// Registers the opponent, then sets the filters to the scope of the war, and only then starts the
// comparison. The order matters because compareKeyFor() reads the filters: starting earlier would
// load the compared side for the old scope.
QCoro::Task<void> HubProfileTabState::compareWithOpponent(QString tag, QString name, std::optional<QString> clanTag,
                                                          std::optional<QString> modality,
                                                          std::optional<int> teamSize)
{
    const QString normalized = tag_form::request(tag);
    // The request form of a blank text is "#" alone.
    if (normalized.size() < 2)
        co_return;
    // The state can go away during the waits below, so it is reached through this pointer
    // afterwards.
    QPointer<HubProfileTabState> self(this);
    if (m_deps.isClan && m_deps.shell)
        m_deps.shell->setLiveMode(false);
    QCoro::Task<bool> registration = registerClan(self, m_deps.source, normalized, name);
    // A registration that reports false ends the attempt with the filters and the current
    // comparison unchanged.
    if (!co_await std::move(registration))
        co_return;
    co_await self->prepareCompareScope(std::move(clanTag), std::move(modality), teamSize);
    if (!stands(self))
        co_return;
    // Recorded only here, so attempts that stopped earlier are not counted as started comparisons.
    self->recordAction(QStringLiteral("compare_start"), self->usageSide());
    self->startCompare(normalized);
}

// Applies only those parts of the war's scope that are given. The filter changes run one after
// another, and self is tested between them; after the last one the caller does that test.
QCoro::Task<void> HubProfileTabState::prepareCompareScope(std::optional<QString> clanTag,
                                                          std::optional<QString> modality,
                                                          std::optional<int> teamSize)
{
    QPointer<HubProfileTabState> self(this);
    FilterState &filters = m_deps.filters;
    // Without a clan tag this is empty, and the length test below skips the whole step. A clan
    // that is not in the store is skipped too, so the selection does not move to an unsaved clan.
    const QString own = clanTag ? tag_form::store(*clanTag) : QString();
    if (own.size() >= 4 && storeHolds(m_deps.tags, own)) {
        if (m_deps.tags.activeTag() != own)
            m_deps.tags.select(own, true);
        if (filters.allClans || !filters.selectedClans.isEmpty()) {
            co_await filters.setClanSelectionMode(false);
            if (!stands(self))
                co_return;
        }
    }
    // A missing or unrecognised modality leaves the current filter as it is.
    if (const std::optional<Modality> recognised = modality ? modality::fromString(*modality) : std::nullopt) {
        co_await filters.setModality(recognised);
        if (!stands(self))
            co_return;
    }
    if (teamSize) {
        const bool known = std::find(std::begin(kCompareTeamSizes), std::end(kCompareTeamSizes), *teamSize) !=
                           std::end(kCompareTeamSizes);
        // Unlike the modality, a size that is not in kCompareTeamSizes sets the filter to no size,
        // while a missing size leaves it alone.
        co_await filters.setTeamSize(known ? teamSize : std::nullopt);
    }
}

void HubProfileTabState::onCompareRequest()
{
    if (!m_deps.shell)
        return;
    const std::optional<CompareRequest> request = m_deps.shell->compareRequest();
    if (!request)
        return;
    // The request is taken out of the shell before it is acted on, so a further call finds nothing
    // and the same comparison does not start twice. The local copy stays valid.
    m_deps.shell->setCompareRequest(std::nullopt);
    compareWithOpponent(request->tag, request->name);
}

QCoro::Task<void> HubProfileTabState::openCompareModal()
{
    if (!m_compareSelectorOpener)
        co_return;
    QPointer<HubProfileTabState> self(this);
    CompareSelectorRequest request;
    request.ownTag = m_deps.tags.activeTag();
    request.compareTag = m_compareTag;
    // This lambda is not a coroutine itself: it returns the task of registerCompared(), or an
    // empty one when the state no longer stands.
    request.registerTag = [self](QString tag) -> QCoro::Task<void> {
        if (!stands(self))
            return []() -> QCoro::Task<void> { co_return; }();
        return self->registerCompared(std::move(tag));
    };
    // Holds its own copies of the source and the flag, so a search does not depend on this object.
    request.search = [source = m_deps.source, isClan = m_deps.isClan](QString query) {
        return isClan ? source->searchClans(std::move(query)) : source->searchPlayers(std::move(query));
    };
    // A local copy keeps the opener alive during the wait, even if the member is replaced or the
    // state destroyed.
    const CompareSelectorOpener opener = m_compareSelectorOpener;
    const std::optional<QString> result = co_await opener(std::move(request));
    // No result leaves the comparison as it was; leaving compare mode takes the explicit
    // kCompareClear.
    if (!stands(self) || !result)
        co_return;
    self->applyCompareChoice(*result);
}

void HubProfileTabState::applyCompareChoice(const QString &result)
{
    const bool clear = result == kCompareClear;
    // Picking the tag that is already compared is not recorded as a new start, yet it still goes
    // through startCompare() and so loads again.
    if (!clear && m_compareTag != result)
        recordAction(QStringLiteral("compare_start"), usageSide());
    startCompare(clear ? std::nullopt : std::optional<QString>(result));
}

void HubProfileTabState::endCompare()
{
    startCompare(std::nullopt);
}

// Fetches what is needed to save a new tag and then adds it to the store. For a player that is the
// profile alone; for a clan it is the war registration, the profile and a fresh summary, whose
// scouting data also updates the players.
QCoro::Task<void> HubProfileTabState::registerCompared(QString tag)
{
    const QString normalized = tag_form::store(tag);
    SavedTagsState &store = m_deps.tags;
    store.ensureCanAdd(normalized);
    QPointer<HubProfileTabState> self(this);
    // A shared pointer of its own keeps the source alive through the waits, even if the state is
    // gone by then.
    const std::shared_ptr<HubProfileSource> source = m_deps.source;
    if (!m_deps.isClan) {
        QCoro::Task<std::optional<PlayerProfile>> profileTask = source->playerProfile(normalized, false);
        const std::optional<PlayerProfile> profile = co_await std::move(profileTask);
        if (!stands(self))
            co_return;
        // Without a profile the player is still added, with an empty name.
        self->m_deps.tags.addKeepingActive(normalized, profile ? profile->name : QString());
        co_return;
    }
    try {
        QCoro::Task<bool> registration = source->registerClanWars(normalized);
        const bool leagueOnly = co_await std::move(registration);
        if (leagueOnly && stands(self))
            emit self->privateWarLogLeagueNoticeRequested();
    } catch (const ApiException &e) {
        // Status 403 is passed on to the caller, which leaves the clan unsaved. Other failures of
        // the registration are swallowed, and the clan is still loaded and added.
        if (e.statusCode() == 403)
            throw;
    } catch (...) {
    }
    // Started first and awaited after the summary: the two run at the same time.
    QCoro::Task<std::optional<ClanProfile>> profileTask = source->clanProfile(normalized, false);
    ClanSummaryOptions options;
    options.forceRefresh = true;
    QCoro::Task<ClanSummary> summaryTask = source->clanSummary(normalized, DatePeriod::currentMonth(), options);
    // An exception from this wait or the next one ends the function before the store is touched.
    const ClanSummary summary = co_await std::move(summaryTask);
    const std::optional<ClanProfile> profile = co_await std::move(profileTask);
    if (!stands(self))
        co_return;
    // A missing or empty profile name falls back to the summary's name.
    const QString name = profile && !profile->name.isEmpty() ? profile->name : summary.name;
    self->m_deps.tags.addKeepingActive(normalized, name);
    self->m_deps.players.syncRosterFromClan(summary.scouting, name);
}

namespace hub_compare {

// The order here is the order of the rows. Win rate, fail rate and safety floor appear for clans
// only, duration for players only, which makes ten rows against eight.
QList<HubMetric> metricRows(bool isClan)
{
    QList<HubMetric> rows{HubMetric::tripleRate};
    if (isClan)
        rows << HubMetric::hitRate << HubMetric::destruction << HubMetric::stars << HubMetric::wars
             << HubMetric::winRate << HubMetric::missed << HubMetric::failRate << HubMetric::safetyFloor
             << HubMetric::defense;
    else
        rows << HubMetric::hitRate << HubMetric::destruction << HubMetric::stars << HubMetric::wars
             << HubMetric::missed << HubMetric::duration << HubMetric::defense;
    return rows;
}

QString valueText(const HomeData &data, HubMetric metric)
{
    static const QString dash = QStringLiteral("—");
    // This rate is not read from data.metrics like the others; it has its own accessor and may be
    // absent.
    if (metric.value() == HubMetric::tripleRate) {
        const std::optional<double> rate = data.tripleRate().rate();
        if (!rate)
            return dash;
        // 0.625 gives 62.5 and is shown as "63%". The clamp keeps the text between 0% and 100%.
        return QString::number(qint64(std::round(std::clamp(*rate * 100.0, 0.0, 100.0)))) + QLatin1Char('%');
    }
    const double *value = data.metrics.find(metric);
    return value ? metric.format(*value) : dash;
}

const HomeData &historySide(int compareSide, const HomeData &main, const HomeData &compared)
{
    // Returns a reference to one of the arguments, so both must outlive its use. Any side other
    // than 0 means the compared one.
    return compareSide != 0 ? compared : main;
}

QList<WarLine> listedLines(const HomeData &side)
{
    // A shorter list is returned whole, as mid() stops at its end.
    return side.warLines.mid(0, kWarRows);
}

bool hasHistoryLink(const HomeData &side)
{
    // With exactly kWarRows lines all of them are already listed, so the link needs at least one
    // more.
    return side.warLines.size() > kWarRows;
}

} // namespace hub_compare
