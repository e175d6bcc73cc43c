#pragma once

// The state of one player's ranked league page: the overview shown (from the cache at once, then
// fresh), the last failure, what changed since the previous visit, and the up to seven players
// compared with him, each with a colour slot (never 3). Only the reply of the latest load is
// applied; every await is followed by a check that the page is still there.

#include "data/ranked/ranked_overview.h"
#include "data/ranked/ranked_screen_logic.h"
#include "services/ranked/ranked_compare_load.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IntNotifier;
class SavedTagsState;
class StatsRepository;

class RankedScreenState : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxOthers = 7;
    static_assert(size_t(kMaxOthers) <= RankedCompare::kMaxPlayers, "the compare reply holds every compared player");
    static constexpr int kReservedSlot = 3;
    static constexpr int kNoticeMs = 4000;

    RankedScreenState(QString tag, QString playerName, StatsRepository &repo, SavedTagsState &saved,
                      QObject *parent = nullptr);
    ~RankedScreenState() override;

    // The start-up sequence: preferences, the stored compare list, the cached overview, a fetch.
    QCoro::Task<void> open();
    // One load of the overview; only the latest one's reply is applied.
    QCoro::Task<void> fetch(bool force);
    // The visit delta (the first time only) and the new snapshot.
    void noteVisit(const RankedOverview &overview);
    // The pull gesture: clears the error, renews the compare request and loads with force.
    QCoro::Task<void> pullToRefresh();
    // The error view's retry: loading again, the compare request renewed, a forced load started.
    void reload();
    // Reads the compare list of the main tag.
    void restore();
    // Adds a player (refused with the notice past seven) / removes one; both store the list.
    void addToCompare(const QString &tag);
    void removeFromCompare(const QString &tag);
    void saveCompare() const;
    // The tab in view, for the usage statistics.
    void onTab(const QString &name);
    // The saved name of a normalised tag, or the tag itself.
    QString savedName(const QString &tag) const;
    // A saved player's name for the page's title when switching to him: empty when he has none.
    QString nameForSwitch(const QString &tag) const;

    QString inputTag() const { return m_tag; }
    QString mainTag() const { return m_mainTag; }
    QString playerName() const { return m_playerName; }
    const std::optional<RankedOverview> &overview() const { return m_overview; }
    // Raised each time another overview is shown.
    int overviewRevision() const { return m_overviewRevision; }
    // The failure of the last load: its text and whether it was the network.
    const std::optional<QString> &error() const { return m_error; }
    bool errorIsNetwork() const { return m_errorIsNetwork; }
    bool isLoading() const { return m_loading; }
    int requestCounter() const { return m_requests; }
    const std::optional<ranked_screen_logic::RankedVisitDelta> &visitDelta() const { return m_visitDelta; }
    const QStringList &others() const { return m_others; }
    const QHash<QString, int> &colorSlots() const { return m_slots; }
    const std::optional<RankedCompareLoad> &compare() const { return m_compare; }
    IntNotifier &compareRevision() { return *m_compareRevision; }
    const std::optional<QString> &tabName() const { return m_tab; }

    // What the page's usage screen reports.
    std::optional<QString> usageSub() const;
    bool usageLoading() const;
    std::optional<QString> usageResult() const;

signals:
    // Anything shown changed.
    void changed();
    // A short message for the snack bar, shown for `ms`.
    void notice(const QString &text, int ms);

private:
    void renewCompare();

    QString m_tag;
    QString m_mainTag;
    QString m_playerName;
    StatsRepository &m_repo;
    SavedTagsState &m_saved;
    std::optional<RankedOverview> m_overview;
    int m_overviewRevision = 0;
    std::optional<QString> m_error;
    bool m_errorIsNetwork = false;
    bool m_loading = true;
    int m_requests = 0;
    bool m_visitNoted = false;
    std::optional<ranked_screen_logic::RankedVisitDelta> m_visitDelta;
    QStringList m_others;
    QHash<QString, int> m_slots;
    std::optional<RankedCompareLoad> m_compare;
    int m_compareRequests = 0;
    std::unique_ptr<IntNotifier> m_compareRevision;
    std::optional<QString> m_tab;
};
