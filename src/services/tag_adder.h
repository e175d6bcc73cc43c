#pragma once

// Fast adding of a clan or player tag: the tag is saved under the best name known within
// kProfileWaitMs, whatever the service's speed, and completed in the background (its name, the
// player's level and clan, the clan's roster into the player store).
//
// A completion that arrives late only refreshes the data of an entry that is still saved: it never
// makes the entry active again, and never brings back an entry removed meanwhile. The 4-second
// wait and every later step run on Scheduler::current() and check that the adder and the stores
// still stand.

#include "core/async/shared_task.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/profiles.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class SavedTagsState;
class StatsRepository;

class TagAdder : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kProfileWaitMs = 4000;

    // The stores and the repository are watched: when one goes, the steps that need it stop.
    TagAdder(SavedTagsState &playerTags, StatsRepository &repository, QObject *parent = nullptr);

    // Saves the clan tag (normalised) in store with the profile's name when it comes within
    // kProfileWaitMs, else at once under its own tag; then names it and fills the roster in the
    // background. A failure of the profile request other than the wait reaches the caller.
    QCoro::Task<void> addClanFast(SavedTagsState &store, QString tag, DatePeriod period, bool shown = true);
    // The same for a player: name, town-hall level and clan name; the player's summary is fetched
    // either way (it warms the caches of the player's page or completes the entry).
    QCoro::Task<void> addPlayerFast(SavedTagsState &store, QString tag, DatePeriod period);
    // Fetches the clan's summary (forced) and hands its members to syncRosterFrom; never fails.
    QCoro::Task<void> syncClanRoster(QString clanTag, QString clanName, DatePeriod period);
    // Merges the summary's members, in order, into the player store as hidden entries.
    void syncRosterFrom(const ClanSummary &summary, const QString &clanName);

    // Background steps still running: completions, roster fills and cache warming.
    int backgroundRunning() const { return m_background; }

signals:
    // A background completion ended (whatever it found).
    void backgroundFinished(const QString &tag);

private:
    using ClanProfileTask = SharedTask<std::optional<ClanProfile>>;
    using PlayerProfileTask = SharedTask<std::optional<PlayerProfile>>;

    static QCoro::Task<void> completeClan(QPointer<TagAdder> self, QPointer<SavedTagsState> store, QString tag,
                                          DatePeriod period, ClanProfileTask profile);
    static QCoro::Task<void> completePlayer(QPointer<TagAdder> self, QPointer<SavedTagsState> store, QString tag,
                                            DatePeriod period, PlayerProfileTask profile);
    static QCoro::Task<void> rosterInBackground(QPointer<TagAdder> self, QString tag, QString name, DatePeriod period);
    static QCoro::Task<void> warmPlayerSummary(QPointer<TagAdder> self, QString tag, DatePeriod period);
    void endBackground(const QString &tag);

    QPointer<SavedTagsState> m_playerTags;
    QPointer<StatsRepository> m_repository;
    int m_background = 0;
};
