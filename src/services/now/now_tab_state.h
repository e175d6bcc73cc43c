#pragma once

// The state of the Now tab: the active player's profile and clan, the clan's live war and its live
// follow-up (a 45-second poll, and push updates while the war is in battle), the esports agenda,
// the community tops, the clan's war league icon, the news and a pending home-screen widget
// request. It holds no views: the screen reads the fields and follows `changed`; navigation goes
// out through the callbacks and intent signals. Every step after a wait checks that the state still
// stands and that the player (and, for the live war and the icon, the clan) is unchanged.

#include "core/time/clock.h"
#include "data/models/live_war.h"
#include "data/models/profiles.h"
#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"
#include "data/models/schedule.h"
#include "services/now/now_rules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class SavedTagsState;
class StatsRepository;
class Usage;

struct NowTabDeps {
    SavedTagsState &players;
    SavedTagsState &clans;
    StatsRepository &repository;
    Usage *usage = nullptr; // Usage::instance() when none is given
    // Opens the live view of a clan's war.
    std::function<void(const QString &clanTag)> onOpenLiveWar;
    // Opens the recap of an ended war for the player (name, tag).
    std::function<void(const RecentClanWar &clanWar, const QString &playerName, const QString &playerTag,
                       const RecentPlayerWar &playerWar)>
        onOpenRecap;
};

class NowTabState : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kPollMs = 45'000;
    static constexpr qint64 kLiveWaitMs = 20'000;
    // Shown again within this long after the last load start (included): only the live follow-up.
    static constexpr qint64 kReuseLoadMs = 120'000;

    explicit NowTabState(NowTabDeps deps, QObject *parent = nullptr);
    // Runs dispose().
    ~NowTabState() override;

    // Listens to the players and takes the active tag; loads when visible.
    void start(bool visible);
    // Stops listening and the live follow-up; no later step applies anything.
    void dispose();
    bool isMounted() const { return m_mounted; }

    // The tab became visible or hidden (within 120 s of the last load only the follow-up is set up).
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    // --- Operations ---
    QCoro::Task<void> loadAll(bool force = false);
    QCoro::Task<void> loadLive(bool force = false);
    void syncLive();
    void stopLive();
    void onPush(const LiveWar &war);
    void onPlayersChanged();
    void reset();
    bool stale(const QString &tag) const;
    // A widget request ("ranked", "cwl" or "war") taken from the shell.
    void onWidgetRequest(const QString &kind);
    void runPendingWidget();
    void openWar(const QString &clanTag);
    // With a player tag: the recap of the ended war for the active player, built from the war, the
    // clan's name and tag and the player's tag; nothing without a player tag.
    void openLiveRecap(const LiveWar &war);
    QString playerName() const;

    // --- Fields ---
    std::optional<QString> playerTag() const { return m_playerTag; }
    const std::optional<PlayerProfile> &profile() const { return m_profile; }
    bool profileLoaded() const { return m_profileLoaded; }
    QString clanTag() const { return m_clanTag; }
    QString clanName() const { return m_clanName; }
    std::optional<QString> leagueIconUrl() const { return m_leagueIconUrl; }
    const std::optional<LiveWar> &liveWar() const { return m_liveWar; }
    bool liveLoaded() const { return m_liveLoaded; }
    const QList<AgendaEntry> &agenda() const { return m_agenda; }
    const QList<NewsPost> &news() const { return m_news; }
    bool newsLoaded() const { return m_newsLoaded; }
    const CommunityTops &tops() const { return m_tops; }
    // The tops again from the rankings at hand, in the current language; changed() when there are any.
    void retranslate();
    int leagueRevision() const { return m_leagueRevision; }
    bool polling() const { return m_pollTimer != 0; }
    bool pushSubscribed() const { return bool(m_pushCancel); }
    std::optional<QString> subscribedTag() const { return m_subscribedTag; }
    std::optional<QDateTime> lastLoadAt() const { return m_lastLoadAt; }
    std::optional<QString> pendingWidget() const { return m_pendingWidget; }
    // Full loads started and finished (those that ran to their end).
    int loadCount() const { return m_loadCount; }
    int loadsFinished() const { return m_loadsFinished; }

signals:
    // After every change of the fields the screen shows.
    void changed();
    void leagueRevisionChanged(int revision);
    // A widget request asks for the player's ranked league or the clan's war league.
    void rankedRequested(const QString &playerTag);
    void leagueRequested(const QString &clanTag);

private:
    QCoro::Task<void> loadAgenda(QString tag);
    QCoro::Task<void> loadClanLeagueIcon(QString tag);
    QCoro::Task<void> loadCommunity(QString tag);
    QCoro::Task<void> loadNews();
    Usage &usage() const;

    NowTabDeps m_deps;
    QPointer<StatsRepository> m_repositoryGuard;
    QMetaObject::Connection m_playersConnection;
    bool m_mounted = true;
    bool m_started = false;
    bool m_visible = false;

    std::optional<QString> m_playerTag;
    std::optional<PlayerProfile> m_profile;
    bool m_profileLoaded = false;
    QString m_clanTag;
    QString m_clanName;
    std::optional<QString> m_leagueIconUrl;
    std::optional<LiveWar> m_liveWar;
    bool m_liveLoaded = false;
    QList<AgendaEntry> m_agenda;
    QList<NewsPost> m_news;
    bool m_newsLoaded = false;
    CommunityTops m_tops;
    // The rankings the tops were made from, and for which player.
    std::optional<CommunityStats> m_communityStats;
    QString m_communityTag;
    int m_leagueRevision = 0;
    Scheduler::Handle m_pollTimer = 0;
    std::function<void()> m_pushCancel;
    std::optional<QString> m_subscribedTag;
    std::optional<QDateTime> m_lastLoadAt;
    std::optional<QString> m_pendingWidget;
    int m_loadCount = 0;
    int m_loadsFinished = 0;
};
