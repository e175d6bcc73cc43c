#pragma once

// The esports schedule screen's state: the load of the matches from an hour ago to a day ahead
// (shown only once the hosting page has entered), the search text, the four filter selections, the
// filters page flag, the unfolded cards, and the compare flow of a match's two teams. Widget-free;
// the screen reads it, follows `changed` and turns the requests into pages and snack bars.
// Event-loop thread only.

#include "data/models/profiles.h"
#include "data/models/schedule.h"
#include "services/schedule/esports_schedule_rules.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ScheduleSource;

class EsportsScheduleState : public QObject {
    Q_OBJECT

public:
    enum class Status { loading, loaded, failed };
    enum class Group { stream, competition, platform, streamer };

    // Nothing loads before start(). A call to the source keeps it alive until it ends; a failed
    // schedule read fails the load.
    explicit EsportsScheduleState(std::shared_ptr<ScheduleSource> source, QObject *parent = nullptr);

    // The first load.
    void start();
    // A new load replaces the current one; its outcome alone is shown.
    void refresh();
    // The hosting page has entered: a finished load shows from now on.
    void setRouteReady();
    bool routeReady() const { return m_routeReady; }

    Status status() const { return m_status; }
    // Grows with every load: the loaded data belong to the latest.
    quint64 generation() const { return m_generation; }
    // The loaded matches; empty while loading or after a failure.
    const QList<UpcomingMatch> &data() const { return m_data; }
    // The loaded matches that pass the search and the filters, in their order.
    QList<UpcomingMatch> filtered() const;
    esports_schedule::ScheduleOptions options() const { return esports_schedule::options(m_data); }
    // "error" after a failure, "empty" without matches, else "ok"; none while loading.
    std::optional<QString> usageResult() const;

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);

    const esports_schedule::ScheduleFilters &filters() const { return m_filters; }
    int activeCount() const { return m_filters.activeCount(); }
    // Sets the group's selection to the value, or turns the filter off when the value is selected.
    void choose(Group group, const QString &value);
    void chooseStream(bool withStream);
    void clearFilters();

    bool filtersOpen() const { return m_filtersOpen; }
    void setFiltersOpen(bool open);

    bool isExpanded(const QString &matchId) const { return m_expanded.contains(matchId); }
    void toggleExpanded(const QString &matchId);

    // Finds both teams' clans by exact name (ignoring case and surrounding blanks); when one has no
    // clan, requests the snack bar naming it and stops. Otherwise registers both clans for tracking
    // (failures ignored), then requests closing and the comparison.
    QCoro::Task<void> openStats(UpcomingMatch match);

signals:
    void changed();
    void snackBarRequested(const QString &text);
    void closeRequested();
    void compareRequested(const SearchHit &a, const SearchHit &b);

private:
    QCoro::Task<void> load();
    QCoro::Task<std::optional<SearchHit>> resolve(QString name);
    void applyPending();

    std::shared_ptr<ScheduleSource> m_source;
    Status m_status = Status::loading;
    QList<UpcomingMatch> m_data;
    // A finished load waiting for the page's entrance.
    std::optional<std::optional<QList<UpcomingMatch>>> m_pending;
    quint64 m_generation = 0;
    bool m_routeReady = false;
    QString m_query;
    esports_schedule::ScheduleFilters m_filters;
    bool m_filtersOpen = false;
    QSet<QString> m_expanded;
};
