/*
 * Drives the loading and the texts of a metric detail view from a private FilterState. A filter
 * change reaches ensureLoaded, which compares load keys, moves to the loading state and hands a
 * task to run; run stores the snapshot or the error and emits stateChanged. A generation counter
 * ties each result to the load that asked for it, so a late answer cannot overwrite a newer one.
 * In a duel two sides are loaded without a comparison period and mergeDuel folds them into one
 * snapshot.
 */
#include "services/analytics/metric_detail_controller.h"

#include "core/async/shared_task.h"
#include "core/format.h"
#include "core/l10n.h"
#include "data/api_exception.h"
#include "services/usage/usage.h"
#include "state/filter_state.h"

#include <QDebug>
#include <QPointer>

namespace {

const QLatin1String kExceptionPrefix("Exception: ");

// Awaits a filter write and logs a failure instead of passing it on. The callers drop the returned
// task, so an exception leaving here would reach nobody.
QCoro::Task<void> persist(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qDebug() << "Falha ao salvar os filtros:" << e.what();
    }
}

// Removes the first occurrence only, wherever it stands: "Exception: Exception: x" becomes
// "Exception: x". Text without the prefix comes back unchanged.
QString withoutExceptionPrefix(QString text)
{
    const qsizetype at = text.indexOf(kExceptionPrefix);
    if (at >= 0)
        text.remove(at, kExceptionPrefix.size());
    return text;
}

} // namespace

MetricDetailController::MetricDetailController(MetricDetailArgs args, HubSource source, PreferencesStore *store,
                                               Usage *usage, QObject *parent)
    : QObject(parent), m_args(std::move(args)), m_source(std::move(source)),
      m_usage(usage ? usage : &Usage::instance()),
      m_filters(store ? new FilterState(*store, this) : new FilterState(this)), m_metric(m_args.metric)
{
    m_filters->modality = m_args.modality;
    m_filters->teamSize = m_args.teamSize;
    m_filters->warType = m_args.warType;
    if (m_args.monthFallbackApplied)
        m_filters->applyMonthFallback();
    else
        persist(m_filters->setPreset(m_args.preset));
    m_filters->compareEnabled = true;
    // Connected after the filters are filled in, so changes signalled before this point start no
    // load. The constructor does not call ensureLoaded itself.
    connect(m_filters, &FilterState::changed, this, &MetricDetailController::ensureLoaded);
}

MetricDetailController::~MetricDetailController() = default;

QString MetricDetailController::rivalLabel() const
{
    if (!m_args.compareTag)
        return {};
    if (m_args.compareName && !m_args.compareName->isEmpty())
        return *m_args.compareName;
    return *m_args.compareTag;
}

void MetricDetailController::setMetric(HubMetric metric)
{
    if (metric == m_metric)
        return;
    m_metric = metric;
    emit metricChanged();
}

QList<HubMetric> MetricDetailController::metricList(bool isClan, bool duel)
{
    QList<HubMetric> list = isClan ? HubMetric::clanSet() : HubMetric::playerSet();
    // Index 1 puts the triple rate right after the first metric, so both base sets must hold at
    // least one entry.
    if (!duel)
        list.insert(1, HubMetric::tripleRate);
    return list;
}

// Joins everything that decides what is fetched. Unset values leave an empty field rather than
// being left out, so each value keeps its position: with no modality, team size, clans or rival
// the key reads from|to|||war type||true|. A new filter that affects loading has to be added here,
// or changing it will not trigger a load.
QString MetricDetailController::loadKey() const
{
    const FilterState &f = *m_filters;
    QString clans;
    // The list of clans wins over the single clan when both are given.
    if (m_args.clanTags)
        clans = m_args.clanTags->join(QLatin1Char(','));
    else if (m_args.clanTag)
        clans = *m_args.clanTag;
    QStringList parts{f.period.fromQuery(),
                      f.period.toQuery(),
                      f.modality ? modality::name(*f.modality) : QString(),
                      f.teamSize ? QString::number(*f.teamSize) : QString(),
                      war_type_filter::name(f.warType),
                      clans,
                      f.compareEnabled ? QStringLiteral("true") : QStringLiteral("false"),
                      m_args.compareTag.value_or(QString())};
    return parts.join(QLatin1Char('|'));
}

void MetricDetailController::ensureLoaded()
{
    const QString key = loadKey();
    if (m_loadKey && *m_loadKey == key)
        return;
    // The key is stored before the load starts, so further calls with the same filters return
    // early while it runs. It also stays after a failure, which is why retry has to reset it.
    m_loadKey = key;
    // From here on, the result of any load still running is ignored, because run compares its own
    // number with this one.
    const int generation = ++m_generation;
    ++m_loadsStarted;
    m_status = Status::loading;
    // The old snapshot and error are dropped before the signal, so listeners see the loading state
    // without leftovers from the previous load.
    m_snapshot.reset();
    m_error.clear();
    emit stateChanged();
    if (isDuel()) {
        run(loadComparison(), generation);
    } else {
        std::optional<DatePeriod> compare;
        if (m_filters->compareEnabled)
            compare = m_filters->comparePeriod();
        run(loadSide(m_args.tag, true, compare), generation);
    }
}

void MetricDetailController::retry()
{
    m_usage->action(QStringLiteral("retry"), QStringLiteral("other"));
    m_loadKey.reset();
    ensureLoaded();
}

void MetricDetailController::clearFilters()
{
    // No direct load here: a reload comes through the changed signal, and only if the resulting
    // key differs from the last one.
    persist(m_filters->resetAll());
}

bool MetricDetailController::canClearFilters() const
{
    return m_filters->activeFilterCount() > 0;
}

std::optional<QString> MetricDetailController::usageResult() const
{
    switch (m_status) {
    case Status::loading:
        return std::nullopt;
    case Status::failed:
        return QStringLiteral("error");
    case Status::ready:
        // A snapshot with an empty series counts as empty even if it carries metrics.
        return m_snapshot && !m_snapshot->series.isEmpty() ? QStringLiteral("ok") : QStringLiteral("empty");
    }
    return std::nullopt;
}

// Builds the request for one side from the filters as they are at the time of the call. The
// subject keeps the clan scope from the arguments. A rival clan is scoped to its own tag alone,
// and a rival player gets no clan scope, since the subject's clans need not be the rival's.
QCoro::Task<HubSnapshot> MetricDetailController::loadSide(QString tag, bool subject,
                                                          std::optional<DatePeriod> comparePeriod) const
{
    const FilterState &f = *m_filters;
    if (m_args.isClan) {
        std::optional<QStringList> clanTags = subject ? m_args.clanTags : std::optional<QStringList>(QStringList{tag});
        return HubLoader::clan(m_source, tag, clanTags, f.modality, f.period, f.teamSize, f.warType,
                               comparePeriod);
    }
    HubPlayerOptions options;
    if (subject) {
        options.clanTag = m_args.clanTag.value_or(QString());
        options.clanTags = m_args.clanTags;
    }
    options.comparePeriod = comparePeriod;
    return HubLoader::player(m_source, tag, f.modality, f.period, f.teamSize, f.warType, options);
}

QCoro::Task<HubSnapshot> MetricDetailController::loadComparison() const
{
    // Both run at once; either failing fails the duel.
    SharedTask<HubSnapshot> a(loadSide(m_args.tag, true, std::nullopt));
    // Dereferences compareTag unchecked, so this may run only in a duel; ensureLoaded tests isDuel
    // first. After the first await the coroutine uses just its locals and the static mergeDuel,
    // not the controller's members.
    SharedTask<HubSnapshot> b(loadSide(*m_args.compareTag, false, std::nullopt));
    const HubSnapshot subject = co_await a;
    const HubSnapshot rival = co_await b;
    co_return mergeDuel(subject, rival);
}

QCoro::Task<void> MetricDetailController::run(QCoro::Task<HubSnapshot> task, int generation)
{
    // The controller can be destroyed while the load is pending. The guard is tested before the
    // generation is read, and after the await the members are reached only through self.
    QPointer<MetricDetailController> self(this);
    std::optional<HubSnapshot> snapshot;
    QString error;
    try {
        snapshot = co_await std::move(task);
    } catch (const ApiException &e) {
        error = withoutExceptionPrefix(e.message());
    } catch (const std::exception &e) {
        error = withoutExceptionPrefix(QString::fromUtf8(e.what()));
    }
    // Example: a filter change during load 4 starts load 5; when 4 finishes, 4 != 5 and its result
    // or error is discarded without a signal.
    if (!self || generation != self->m_generation)
        co_return;
    // An empty snapshot here means one of the handlers above ran, so error holds the message.
    if (snapshot) {
        self->m_snapshot = std::move(snapshot);
        self->m_status = Status::ready;
    } else {
        self->m_error = error;
        self->m_status = Status::failed;
    }
    emit self->stateChanged();
}

QString MetricDetailController::periodLabel(const QString &code)
{
    if (code == FilterState::kPresetMonth)
        return L10n::tr("Mês atual", "Current month", "Mes actual");
    if (code == FilterState::kPresetLast)
        return L10n::tr("Mês anterior", "Previous month", "Mes anterior");
    if (code == FilterState::kPresetWeek)
        return L10n::tr("7 dias", "7 days", "7 días");
    if (code == FilterState::kPresetThirty)
        return L10n::tr("30 dias", "30 days", "30 días");
    return L10n::periodPresetLabel(code);
}

QString MetricDetailController::filterSummary() const
{
    const FilterState &f = *m_filters;
    // The preset is always shown; the other parts appear only when they narrow the selection.
    QStringList parts{periodLabel(f.preset)};
    if (f.modality)
        parts << modality::label(f.modality);
    if (f.warType != WarTypeFilter::all)
        parts << war_type_filter::label(f.warType);
    if (f.teamSize)
        parts << L10n::teamSizeLabel(f.teamSize);
    return parts.join(QStringLiteral(" · "));
}

QString MetricDetailController::comparisonText() const
{
    if (m_filters->compareEnabled) {
        const DatePeriod &c = m_filters->comparePeriod();
        return L10n::tr("Comparando com ", "Comparing with ", "Comparando con ") + Format::dateRange(c.from(), c.to());
    }
    return L10n::tr("Comparar com o período anterior", "Compare with the previous period",
                    "Comparar con el período anterior");
}

HubSnapshot MetricDetailController::mergeDuel(const HubSnapshot &a, const HubSnapshot &b)
{
    HubSnapshot out;
    out.metrics = a.metrics;
    out.compareMetrics = b.metrics;
    out.series = a.series;
    out.compareSeries = b.series;
    // Built when either side has player data, so a duel still shows one side if the other has
    // none.
    if (a.playerPerformance || b.playerPerformance) {
        const std::optional<PlayerPerformance> &pa = a.playerPerformance;
        const std::optional<PlayerPerformance> &pb = b.playerPerformance;
        PlayerPerformance p;
        p.series = a.series;
        p.compareSeries = b.series;
        if (pa)
            p.scatter = pa->scatter;
        if (pb)
            p.compareScatter = pb->scatter;
        // Without the subject's data the rival's fills the main fields as well, so both sides then
        // show the rival's consistency and metrics.
        p.consistency = pa ? pa->consistency : pb ? pb->consistency : PlayerConsistency{};
        if (pb)
            p.compareConsistency = pb->consistency;
        p.metrics = pa ? pa->metrics : pb ? pb->metrics : PlayerStatMetrics{};
        if (pb)
            p.compareMetrics = pb->metrics;
        out.playerPerformance = std::move(p);
    }
    if (a.clanPerformance) {
        // Starts as a copy of the subject's data, so fields not replaced below stay the subject's.
        // Unlike the player branch, a rival with clan data alone produces nothing.
        ClanPerformance c = *a.clanPerformance;
        c.series = a.series;
        c.compareSeries = b.series;
        // Assigned even when the rival has no clan data, so a comparison already in the copied
        // value does not survive.
        c.compareMetrics = b.clanPerformance ? std::optional<ClanStatMetrics>(b.clanPerformance->metrics)
                                             : std::nullopt;
        out.clanPerformance = std::move(c);
    }
    return out;
}
