#pragma once

// The upcoming matches of one clan, taken as a team by its name: the load, the match it is playing
// now (against the opponent of its live war), the matches still to show, the report of the live
// match to the profile tab, and whether the tile's icon is to pulse. Widget-free; the section reads
// it and follows `changed`. Event-loop thread only.

#include "data/models/schedule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ScheduleSource;

class UpcomingMatchesState : public QObject {
    Q_OBJECT

public:
    using LiveMatchFn = std::function<void(const std::optional<UpcomingMatch> &)>;

    static constexpr int kMaxVisible = 8;
    // A match counts as live within this distance of its start, both ways (inclusive).
    static constexpr qint64 kLiveWindowSecs = 24 * 3600;
    // Matches that started at least this long ago are no longer shown.
    static constexpr qint64 kShownPastSecs = 3600;

    // reportedLiveId: the id the profile tab last heard of (so that a state made anew reports only a
    // change). A load keeps the source alive until it ends. The first load starts at once.
    UpcomingMatchesState(std::shared_ptr<ScheduleSource> source, QString teamName, std::optional<QString> liveOpponent,
                         LiveMatchFn onLiveMatch, std::optional<QString> reportedLiveId = std::nullopt,
                         QObject *parent = nullptr);

    const QString &teamName() const { return m_teamName; }
    // A new name empties the list and loads again; an answer for the old name is dropped.
    void setTeamName(const QString &teamName);
    const std::optional<QString> &liveOpponent() const { return m_liveOpponent; }
    // Reports the live match again when it changed.
    void setLiveOpponent(const std::optional<QString> &opponent);

    bool loading() const { return m_loading; }
    const QList<UpcomingMatch> &matches() const { return m_matches; }
    // The first match against the live opponent starting within kLiveWindowSecs of now.
    std::optional<UpcomingMatch> liveMatch() const;
    // The matches starting after now − kShownPastSecs that are not the live one, at most kMaxVisible.
    QList<UpcomingMatch> visible() const;
    // 0 while loading, else the number of visible matches.
    int count() const;
    // Whether the icon pulses: loaded, something visible and motion not reduced.
    bool pulses(bool reducedMotion) const;
    const std::optional<QString> &lastLiveId() const { return m_lastLiveId; }

    // Calls onLiveMatch when the live match's id differs from the last one reported.
    void notify();

signals:
    void changed();

private:
    QCoro::Task<void> load();

    std::shared_ptr<ScheduleSource> m_source;
    QString m_teamName;
    std::optional<QString> m_liveOpponent;
    LiveMatchFn m_onLiveMatch;
    std::optional<QString> m_lastLiveId;
    QList<UpcomingMatch> m_matches;
    bool m_loading = true;
};
