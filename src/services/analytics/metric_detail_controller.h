#pragma once

// The metric detail screen's state: one hub metric of a clan (or group of clans) or a player over
// a period, with a private copy of the filters. It loads a HubSnapshot through HubLoader, once per
// load key (period, modality, team size, war type, clans, comparison, rival), so switching metric
// or any other rebuild never reloads; a result of an older key is dropped. With a rival tag it is
// a duel: the subject and the rival load together and the rival's values take the comparison's
// place.

#include "data/hub/hub_loader.h"
#include "data/hub/hub_snapshot.h"
#include "data/models/modality.h"
#include "data/models/war_type_filter.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class FilterState;
class PreferencesStore;
class Usage;

// What the profile hub opens the screen with.
struct MetricDetailArgs {
    HubMetric metric = HubMetric::hitRate;
    bool isClan = true;
    QString tag;
    QString name;
    // Present only in the hub's compare mode: the screen is a duel.
    std::optional<QString> compareTag;
    std::optional<QString> compareName;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    WarTypeFilter warType = WarTypeFilter::all;
    std::optional<QString> clanTag;
    std::optional<QStringList> clanTags;
    QString preset = QStringLiteral("month");
    bool monthFallbackApplied = false;
};

class MetricDetailController : public QObject {
    Q_OBJECT

public:
    enum class Status { loading, ready, failed };

    // store: the preferences the filter copy writes its choices to (the global keys); the
    // process-wide store when null. usage: Usage::instance() when null.
    MetricDetailController(MetricDetailArgs args, HubSource source, PreferencesStore *store = nullptr,
                           Usage *usage = nullptr, QObject *parent = nullptr);
    ~MetricDetailController() override;

    const MetricDetailArgs &args() const { return m_args; }
    FilterState &filters() const { return *m_filters; }
    bool isDuel() const { return m_args.compareTag.has_value(); }
    // The rival's name, else its tag; empty outside a duel.
    QString rivalLabel() const;

    HubMetric metric() const { return m_metric; }
    // No reload.
    void setMetric(HubMetric metric);

    // Clan: hitRate, [tripleRate], destruction, stars, wars, winRate, missed, failRate, safetyFloor,
    // defense; player: hitRate, [tripleRate], destruction, stars, wars, missed, duration, defense;
    // tripleRate only outside a duel.
    static QList<HubMetric> metricList(bool isClan, bool duel);
    QList<HubMetric> metricList() const { return metricList(m_args.isClan, isDuel()); }

    // The key of a load under the present filters.
    QString loadKey() const;
    // Starts a load when the key differs from the last load's (or none was started).
    void ensureLoaded();
    // Records the retry and loads again with the same filters.
    void retry();
    // Back to the default filters (stored under the global keys too); reloads.
    void clearFilters();

    Status status() const { return m_status; }
    // The loaded snapshot while ready, else null.
    const HubSnapshot *snapshot() const { return m_snapshot ? &*m_snapshot : nullptr; }
    // The failure's text without its first "Exception: ".
    QString errorText() const { return m_error; }
    // "ok" (the series has points), "empty" or "error"; none while loading.
    std::optional<QString> usageResult() const;
    int loadsStarted() const { return m_loadsStarted; }
    bool canClearFilters() const;

    // The filter card's summary: period · modality · war type · NvN.
    QString filterSummary() const;
    // "Comparing with dd/MM – dd/MM" or "Compare with the previous period".
    QString comparisonText() const;
    // The period chips' label of a preset code.
    static QString periodLabel(const QString &code);

    // The duel merge: A's metrics and series, B's as the comparison.
    static HubSnapshot mergeDuel(const HubSnapshot &a, const HubSnapshot &b);

signals:
    void metricChanged();
    // Status, snapshot or error changed.
    void stateChanged();

private:
    QCoro::Task<HubSnapshot> loadSide(QString tag, bool subject, std::optional<DatePeriod> comparePeriod) const;
    QCoro::Task<HubSnapshot> loadComparison() const;
    QCoro::Task<void> run(QCoro::Task<HubSnapshot> task, int generation);

    MetricDetailArgs m_args;
    HubSource m_source;
    Usage *m_usage;
    FilterState *m_filters;
    HubMetric m_metric;
    std::optional<QString> m_loadKey;
    int m_generation = 0;
    int m_loadsStarted = 0;
    Status m_status = Status::loading;
    std::optional<HubSnapshot> m_snapshot;
    QString m_error;
};
