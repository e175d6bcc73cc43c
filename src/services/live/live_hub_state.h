#pragma once

// The clan hub's live board state: it owns the scan of the saved clans for live wars, answers the
// shell's request to open one war in live mode, describes every live war card (its identity, the
// board's memory of that war and one callback per action), keeps the overlay's covered report and
// the floating window's heights, and turns the cards' actions into the hub's moves (open a clan,
// a player, compare with the opponent). Widget-free; the views read it and follow its signals.
// Event-loop thread only.

#include "data/hub/home_data.h"
#include "data/models/live_war.h"
#include "data/models/recent_player_war.h"
#include "data/models/schedule.h"
#include "services/live/live_board_state.h"
#include "services/live/live_score.h"
#include "services/live/live_war_scan.h"
#include "services/live/live_war_tracker.h"
#include "state/tag_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FilterState;
class LiveHubTab;
class LiveShell;
class LiveWarSource;
class SavedTagsState;

// What the factory is asked for: the caller's form of the card.
struct LiveCardOptions {
    // A focus card (maximised and rotating).
    bool autoMode = false;
    bool canMaximize = true;
    bool compact = false;
    bool maximized = false;
    // A floating-window card and its orientation.
    bool pip = false;
    bool pipPortrait = false;
    std::function<void(double)> onPipHeight;
    QList<LiveScore> pipScores;
};

// One card as the factory describes it; the view makes the card from it.
struct LiveCardSpec {
    // "card|<live key>|<compact>|<maximized>|<pip>": the card keeps its state while this stays.
    QString identity;
    QString liveKey;
    LiveCardOptions options;
    // Room above a focus card for the feed.
    double topInset = 0;
    // The board's recent feed items of this war, newest first; empty for squares and focus cards.
    QList<LiveFeedItem> feed;
    // The tracker's description: the row, names, the board's last war and insight keys, and the
    // live, ended and insights callbacks.
    LiveCardParams params;
    std::optional<UpcomingMatch> streamMatch;
    // Actions; empty where the card offers none.
    std::function<void()> onToggleMaximize;
    std::function<void()> onOpenClan;
    std::function<void()> onOpenOpponent;
    // The clan's war league page; the card offers it only for a league war.
    std::function<void()> onOpenLeague;
    std::function<void()> onCompare;
    std::function<void(const LiveMember &)> onOpenPlayer;
    // Whether an ended war has a recap for the active player, and opening it.
    std::function<bool(const LiveWar &)> canRecap;
    std::function<void(const LiveWar &)> onOpenRecap;
};

namespace live_hub {

// The home data's wars in battle, then those in preparation (state or result "PREPARATION"), each
// group in summary order; none without a clan summary.
QList<RecentClanWar> homeWars(const HomeData &homeData);
// The board before the first scan: one entry per home data war, named after the row's clan (the
// home data's name when blank) and tagged from the war key (the home data's tag when it has none),
// in board order; none without home data.
QList<LiveEntry> homeEntries(const std::optional<HomeData> &homeData);

} // namespace live_hub

// Shows the war recap: the clan war, the player's name and tag, and the player's war.
using LiveRecapOpener = std::function<void(const RecentClanWar &, const QString &name, const QString &tag,
                                           const RecentPlayerWar &)>;

// Opens the war league page of a clan (tag and name).
using LiveLeagueOpener = std::function<void(const QString &clanTag, const QString &clanName)>;

struct LiveHubDeps {
    LiveHubTab &tab;
    SavedTagsState &clans;
    SavedTagsState &players;
    FilterState &filters;
    // The shell's live values; may be null (nothing is published or read then).
    LiveShell *shell = nullptr;
    LiveWarSource &source;
};

class LiveHubState : public QObject {
    Q_OBJECT

public:
    static constexpr double kFocusTopInset = 64;

    explicit LiveHubState(LiveHubDeps deps, QObject *parent = nullptr);
    ~LiveHubState() override;

    // Listens to the shell's live-war request, starts the scan; dispose stops everything.
    void start();
    void dispose();
    bool isMounted() const { return m_started && !m_disposed; }
    // The hub is the tab on show (or the floating window is).
    void setVisible(bool visible);
    bool visible() const { return m_visible; }

    LiveWarScan &scan() const { return *m_scan; }
    // The board's squares, maximised war, focus rotation and feed.
    LiveBoardState &board() const { return *m_board; }
    LiveWarSource &source() const { return m_deps.source; }
    // The board's entries: the last scan's in board order; before the first scan, the wars of the
    // tab's home data.
    QList<LiveEntry> liveEntries() const;

    // --- Card factory ---
    LiveCardSpec liveCardFor(const LiveEntry &entry, const LiveCardOptions &options = {});
    static QString cardIdentity(const QString &liveKey, bool compact, bool maximized, bool pip);

    // --- Actions ---
    QCoro::Task<void> openLiveClan(QString tag, QString name);
    QCoro::Task<void> openLivePlayer(QString clanTag, QString clanName, LiveMember member);
    void openLiveWarOf(const QString &clanTag);
    // The active saved player when he fought in the war for the own clan; none otherwise.
    std::optional<TagItem> recapPlayer(const LiveWar &war) const;
    // Builds the recap of the ended war for that player and hands it to the opener; nothing
    // without such a player or an opener.
    void openLiveRecap(const QString &clanTag, const QString &clanName, const LiveWar &war);
    void setRecapOpener(LiveRecapOpener opener) { m_recapOpener = std::move(opener); }
    // Opens the clan's war league page through the opener; nothing without one.
    void openLiveLeague(const QString &clanTag, const QString &clanName);
    void setLeagueOpener(LiveLeagueOpener opener) { m_leagueOpener = std::move(opener); }
    // The card's board memory of a received war: bumps liveTick when the stars changed.
    void onLive(const QString &liveKey, const LiveWar &war);

    // --- Streams ---
    void onLiveMatch(const std::optional<UpcomingMatch> &match);
    const std::optional<UpcomingMatch> &liveMatch() const { return m_liveMatch; }
    std::optional<UpcomingMatch> streamMatchFor(const QString &clanName) const;

    // --- Board view mode (the board's) ---
    const std::optional<QString> &maximizedKey() const { return m_board->maximizedKey(); }
    // Maximises the war, or returns to the board with none.
    void toggleLiveMaximize(const std::optional<QString> &liveKey) { m_board->toggleLiveMaximize(liveKey); }
    bool liveAuto() const { return m_board->liveAuto(); }
    void setLiveAuto(bool on) { m_board->setLiveAuto(on); }

    // --- Overlay ---
    bool overlayCovers() const { return m_overlayCovers; }
    void onLiveCovered(bool covered);
    int liveTick() const { return m_board->liveTick(); }

    // --- Floating window ---
    QList<LiveScore> scoresFor(const QList<LiveEntry> &entries) const;
    // The war the floating window shows; focusKey is the focus war when focus mode is on, else the
    // maximised war.
    std::optional<LiveEntry> pipEntry(const QList<LiveEntry> &entries, const std::optional<QString> &key) const;
    const QHash<QString, double> &pipHeights() const { return m_pipHeights; }
    bool pipHeightsPortrait() const { return m_pipHeightsPortrait; }
    // Drops the heights of the other orientation and of the wars not in keys.
    void keepPipHeights(bool portrait, const QList<QString> &keys);
    void onPipHeight(const QString &liveKey, double height);

signals:
    // The board is to be rebuilt (entries, overlay cover, live match, floating heights).
    void rebuildRequested();
    void liveTickChanged(int tick);

private:
    void onLiveWarRequest();
    void setLiveMode(bool live);
    // Hands the board the scan's entries, or the home data's before the first scan.
    void syncBoardEntries();

    LiveHubDeps m_deps;
    LiveWarScan *m_scan;
    LiveBoardState *m_board;
    bool m_started = false;
    bool m_disposed = false;
    bool m_visible = true;
    bool m_overlayCovers = false;
    // A scan result has reached the board: the home data's wars no longer stand in.
    bool m_boardScanned = false;
    std::optional<UpcomingMatch> m_liveMatch;
    LiveRecapOpener m_recapOpener;
    LiveLeagueOpener m_leagueOpener;
    QHash<QString, double> m_pipHeights;
    bool m_pipHeightsPortrait = false;
    QList<QMetaObject::Connection> m_connections;
};
