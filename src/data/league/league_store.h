#pragma once

// The clan war league seasons the application has seen, per clan: the raw group and war documents
// exactly as the service sent them (league_entry.h), at most the two newest seasons of a clan, and a
// short-lived marker that a clan is not in the current league. The only writer of this data: it
// refreshes a season on request, asking only for the wars it does not hold in final form, merges
// pushed league wars into every stored season that lists them, and raises its revision whenever
// stored data changes.
//
// Operations run one at a time, each to its end (a refresh waits for the network outside its turn
// and then merges into what is stored by then), so that two of them never interleave their reads
// and writes. A failure of the blob store ends the operation with it: nothing after a failed step
// runs.

#include "core/async/async_mutex.h"
#include "core/int_notifier.h"
#include "data/league/league_entry.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class CacheBlobStore;
struct LiveWar;

// What open() gives.
struct LeagueOpen {
    // The fresh snapshot, else the stored one.
    std::optional<LeagueSnapshot> snapshot;
    // Why the refresh failed; null when it did not.
    std::exception_ptr error;
    // The clan is known not to be in the current league.
    bool notInLeague = false;
};

class LeagueStore : public std::enable_shared_from_this<LeagueStore> {
public:
    // A marker younger than this says the clan is not in the league.
    static constexpr qint64 kMarkerLifeSecs = 3 * 3600;
    // The seasons a clan keeps.
    static constexpr int kSeasonsKept = 2;

    // The clan's league reply, given the league tag and the known ended war tags; none when the clan
    // is in no league.
    using Fetch = std::function<QCoro::Task<std::optional<LeagueResponse>>(QString tag, QStringList known)>;
    using OnCached = std::function<void(const LeagueSnapshot &)>;

    explicit LeagueStore(std::unique_ptr<CacheBlobStore> blobs);
    ~LeagueStore();

    // A store on the folder "league_cache" of the application-support folder or, when there is none,
    // on the preferences (the keys ownsKey() accepts). Every call makes a new store on the same place.
    static std::shared_ptr<LeagueStore> standard();
    static bool ownsKey(const QString &key);

    // Starts at 0; one more after every change of stored data.
    IntNotifier &revision() { return m_revision; }

    // Refreshes the clan's season: onCached receives the stored snapshot before the request; the
    // fetch gets the stored season's ended war tags. See LeagueOpen for the outcome; a fetch failure
    // and a group without season ("grupo sem temporada") write nothing.
    QCoro::Task<LeagueOpen> open(QString tag, Fetch fetch, OnCached onCached = {});
    // The newest stored season of the clan; none when there is none or it does not read.
    QCoro::Task<std::optional<LeagueSnapshot>> load(QString tag);
    // A marker of the last 3 hours; false on any failure, and for a marker dated more than 3 hours
    // ahead.
    QCoro::Task<bool> knownNotInLeague(QString tag);
    // Puts a pushed league war into every stored season of its season whose group lists it; writes
    // nothing where the stored war is already the same, and raises the revision once when anything
    // was written. Other wars are ignored.
    QCoro::Task<void> ingestLiveWar(LiveWar war);
    // Removes every entry: the folder of the file form, the "cwl." keys of the preferences form.
    QCoro::Task<void> clear();

private:
    QCoro::Task<QStringList> seasonKeys(QString tag);
    QCoro::Task<std::optional<LeagueSnapshot>> read(QString key, QString tag, QString season);
    QCoro::Task<std::optional<LeagueSnapshot>> loadNewest(QString tag);
    QCoro::Task<void> write(LeagueSnapshot snapshot);
    QCoro::Task<void> purge(QString tag);
    void notify();

    std::unique_ptr<CacheBlobStore> m_blobs;
    AsyncMutex m_turns;
    IntNotifier m_revision;
    bool m_swept = false; // the leftovers of interrupted writes of earlier runs are gone
};
