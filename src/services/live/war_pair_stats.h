#pragma once

// Both clans' 90-day summaries for a live war, shared process-wide for 600 s per clan, modality and
// team size, so that every card of the same clan reads them once.

#include "core/async/shared_task.h"
#include "data/models/clan_summary.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <utility>

class LiveWarSource;

class WarPairStats {
public:
    static constexpr qint64 kKeepMs = 600 * 1000;

    // The clan's summary and the opponent's, read at the same time; fails when either fails.
    static QCoro::Task<std::pair<ClanSummary, ClanSummary>> load(LiveWarSource &source, QString clanTag,
                                                                 QString opponentTag, QString modality,
                                                                 qint64 teamSize);
    static QCoro::Task<ClanSummary> side(LiveWarSource &source, QString tag, QString modality, qint64 teamSize);
    // Clan tag, modality and team size joined by "|", upper case; "NULL" for what is not recognised.
    static QString keyOf(const QString &tag, const QString &modality, qint64 teamSize);
    static void reset();
    static bool contains(const QString &key);

private:
    struct Entry {
        QDateTime at;
        SharedTask<ClanSummary> data;
    };
    static QCoro::Task<ClanSummary> settle(QString key, SharedTask<ClanSummary> data);
    static QHash<QString, Entry> &cache();
};
