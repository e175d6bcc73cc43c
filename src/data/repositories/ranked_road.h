#pragma once

// A player's ranked overview and the ranked comparison of players. The service sends raw ranked
// replies; the overview is computed here by the ranked analysis, on a worker, and kept three ways:
// in memory for 120 s, in the stats cache (written and read on a worker), and announced through the
// revision counter.

#include "core/async/shared_task.h"
#include "data/ranked/ranked_overview.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class IntNotifier;

// The compare reply: the tags the service failed to serve and the entries that read, at most
// kMaxPlayers of each; the rest of a longer list is not looked at.
struct RankedCompare {
    static constexpr size_t kMaxPlayers = 7;

    QStringList failed;
    QList<RankedCompareEntry> players;
};

class RankedRoad : public QObject {
public:
    // An overview fetched less than this long ago is served from memory.
    static constexpr qint64 kMemoryLifetimeMs = 120 * 1000;

    // `ensureArmyCatalog` completes when the army catalog is loaded or was tried; never fails.
    RankedRoad(ApiClient &api, std::function<QCoro::Task<void>()> ensureArmyCatalog);
    ~RankedRoad() override;

    // The player's overview (tag in the request form). Unless forced, one fetched less than 120 s
    // ago comes from memory; otherwise the army catalog is ensured, the raw reply fetched and
    // analysed, the overview remembered, stored (without waiting for the write) and the revision
    // raised by one. A reply that reads as no overview fails with ApiException "Invalid ranked league
    // response." (no status, not a network failure); request failures reach the caller. A call for a
    // tag whose overview is already being fetched (forced or not) shares that fetch.
    QCoro::Task<RankedOverview> overview(QString tag, bool force);
    // The overview in memory whatever its age, else the stored one; none when there is none or it
    // does not read. Never fails and never asks the service; what is read from disk stays out of
    // memory.
    QCoro::Task<std::optional<RankedOverview>> cachedOverview(QString tag);
    // The light analysis of every compared player (tags in the request form, repeats dropped); no
    // tags gives empty lists without a request. Nothing is remembered.
    QCoro::Task<RankedCompare> compare(QStringList tags);

    // Raised by one after each fresh overview.
    IntNotifier &revision() { return *m_revision; }

private:
    QCoro::Task<RankedOverview> fetch(QString key);

    struct Held {
        QDateTime at;
        RankedOverview overview;
    };

    ApiClient &m_api;
    std::function<QCoro::Task<void>()> m_ensureArmyCatalog;
    QHash<QString, Held> m_held;
    QHash<QString, SharedTask<RankedOverview>> m_fetching;
    std::unique_ptr<IntNotifier> m_revision;
};
