/*
 * Gathers the live wars from the scan, or from the tab's home data until a first scan exists, and
 * feeds them to the board, whose changes go on to the views as rebuild requests. Wars received by
 * the cards come back through onLive, which stores them in the scan, and the board, later cards
 * and score lists read them there. Each card is handed out as a description with callbacks that
 * lead back into this object. start must run before shell requests, overlay reports or floating
 * heights count, and dispose ends that for good.
 */
#include "services/live/live_hub_state.h"

#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/engines/live_recap.h"
#include "data/repositories/tactical_access.h"
#include "services/live/live_hub_tab.h"
#include "services/live/live_shell.h"
#include "services/live/live_war_source.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"

namespace {

// Trimming is only the blank test: a non-blank clan name is returned with its spaces.
QString liveHubClanNameOf(const LiveEntry &entry)
{
    return entry.war.clanName.trimmed().isEmpty() ? entry.name : entry.war.clanName;
}

QString liveHubFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The second argument must already have gone through tag_form::request, since only the stored tags
// are converted here.
std::optional<TagItem> liveHubSavedItem(const SavedTagsState &store, const QString &normalized)
{
    for (const TagItem &item : store.items())
        if (tag_form::request(item.tag) == normalized)
            return item;
    return std::nullopt;
}

} // namespace

namespace live_hub {

// Two passes put battles ahead of preparations: preparation A, battle B, preparation C gives B, A,
// C. The second pass skips wars in battle again, so a row that answers yes to both tests is listed
// once.
QList<RecentClanWar> homeWars(const HomeData &homeData)
{
    if (!homeData.clanSummary)
        return {};
    QList<RecentClanWar> wars;
    for (const RecentClanWar &w : homeData.clanSummary->recentWars)
        if (w.isInWar())
            wars.append(w);
    for (const RecentClanWar &w : homeData.clanSummary->recentWars)
        if (!w.isInWar() && w.isPreparation())
            wars.append(w);
    return wars;
}

QList<LiveEntry> homeEntries(const std::optional<HomeData> &homeData)
{
    if (!homeData)
        return {};
    QList<LiveEntry> entries;
    for (const RecentClanWar &w : homeWars(*homeData)) {
        const QString tag = TacticalAccess::clanTagFromWarKey(w.warKey);
        entries.append(LiveEntry{w.clanName.trimmed().isEmpty() ? homeData->name : w.clanName,
                                 tag.isEmpty() ? homeData->tag : tag, w});
    }
    return live_scan::byLiveName(entries);
}

} // namespace live_hub

LiveHubState::LiveHubState(LiveHubDeps deps, QObject *parent)
    : QObject(parent), m_deps(deps), m_scan(new LiveWarScan(deps.clans, deps.source, deps.shell, this)),
      m_board(new LiveBoardState(nullptr, this))
{
    QPointer<LiveShell> shell(deps.shell);
    // The guarded pointer covers both a missing shell and one destroyed before the board; either
    // reads as live mode off.
    m_board->setOverlayOpen([shell] { return shell && shell->liveMode(); });
    // The board looks its wars up in the scan, where onLive puts them.
    m_board->setBoardWars([scan = m_scan](const QString &key) { return scan->boardWar(key); });
    // The board is updated before the signal goes out, so a view that rebuilds at once finds the
    // new entries.
    connect(m_scan, &LiveWarScan::entriesChanged, this, [this] {
        syncBoardEntries();
        emit rebuildRequested();
    });
    // Home data counts only until the first scan, so later changes to it are ignored. This
    // connection is not in m_connections, hence its own test for disposal.
    connect(&deps.tab, &LiveHubTab::shownDataChanged, this, [this] {
        if (!m_scan->lastScan() && !m_disposed)
            syncBoardEntries();
    });
    connect(m_board, &LiveBoardState::changed, this, &LiveHubState::rebuildRequested);
    connect(m_board, &LiveBoardState::liveTickChanged, this, &LiveHubState::liveTickChanged);
}

// Runs while the scan and the board, both children of this object, still exist; after an explicit
// dispose it does nothing.
LiveHubState::~LiveHubState()
{
    dispose();
}

void LiveHubState::start()
{
    if (m_started)
        return;
    // Set before the request check at the end, which returns early unless isMounted holds.
    m_started = true;
    if (m_deps.shell) {
        m_connections << connect(m_deps.shell, &LiveShell::liveWarRequestChanged, this,
                                 &LiveHubState::onLiveWarRequest);
    }
    m_board->loadLiveViewMode();
    syncBoardEntries();
    m_scan->start();
    // Picks up a request that was set before the connection above existed and so sent no signal
    // here.
    onLiveWarRequest();
}

void LiveHubState::dispose()
{
    if (m_disposed)
        return;
    // Set first, so isMounted is already false for anything the teardown below triggers and for
    // coroutines that resume later.
    m_disposed = true;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_scan->dispose();
    m_board->dispose();
}

void LiveHubState::setVisible(bool visible)
{
    // Kept for the cards described from now on; no rebuild is requested, so a description already
    // handed out keeps its old value.
    m_visible = visible;
    m_scan->setVisible(visible);
}

// A scan that found nothing still counts: its empty list is returned, without falling back to the
// home data.
QList<LiveEntry> LiveHubState::liveEntries() const
{
    if (std::optional<QList<LiveEntry>> scanned = m_scan->entries())
        return *std::move(scanned);
    return live_hub::homeEntries(m_deps.tab.shownData());
}

void LiveHubState::syncBoardEntries()
{
    if (!m_scan->lastScan()) {
        m_board->setEntries(liveEntries());
        return;
    }
    // The home data's wars were never a scan result: the first scan drops no square for them.
    m_board->applyScan(liveEntries(), !m_boardScanned);
    // Set after the call, so only the first scan to reach the board passes true above.
    m_boardScanned = true;
}

// A compact card of war K gives "card|K|true|false|false". Focus mode and the floating window's
// orientation are not part of it, so changing those alone keeps the card's state.
QString LiveHubState::cardIdentity(const QString &liveKey, bool compact, bool maximized, bool pip)
{
    return QStringLiteral("card|") + liveKey + QLatin1Char('|') + liveHubFlag(compact) + QLatin1Char('|') +
           liveHubFlag(maximized) + QLatin1Char('|') + liveHubFlag(pip);
}

// The callbacks hold guarded pointers and their own copies of the strings, so a card may outlive
// the hub or the entry: its calls then do nothing.
LiveCardSpec LiveHubState::liveCardFor(const LiveEntry &entry, const LiveCardOptions &options)
{
    const QString key = live_scan::liveKeyOf(entry);
    const QString clanName = liveHubClanNameOf(entry);
    const RecentClanWar &row = entry.war;
    QPointer<LiveHubState> self(this);

    LiveCardSpec spec;
    spec.identity = cardIdentity(key, options.compact, options.maximized, options.pip);
    spec.liveKey = key;
    spec.options = options;
    // Needs both flags: a card maximised by hand gets 0, a focus card 64.
    spec.topInset = options.maximized && options.autoMode ? kFocusTopInset : 0;
    spec.params.war = row;
    spec.params.clanName = clanName;
    spec.params.clanTag = entry.tag;
    spec.params.visible = m_visible;
    spec.params.initialLive = m_scan->boardWar(key);
    // Points at the scan's own keys rather than a copy, so it must not be used once the scan is
    // gone.
    spec.params.seenInsightKeys = &m_scan->seenInsightKeys(key);
    spec.params.onLive = [self, key](const LiveWar &war) {
        if (self)
            self->onLive(key, war);
    };
    QPointer<LiveHubTab> tab(&m_deps.tab);
    spec.params.onEnded = [self, tab] {
        if (tab)
            tab->silentRefresh();
        if (self)
            self->m_scan->onWarEnded();
    };
    spec.streamMatch = streamMatchFor(clanName);
    const QString title = clanName + QStringLiteral(" x ") + row.opponentName;
    spec.params.onInsights = [self, key, title](const QList<win_predictor::WarInsight> &insights) {
        if (self)
            self->m_board->addLiveFeed(key, title, insights);
    };
    // A card maximised by hand does get its war's items; the board's feed mixes all wars, hence
    // the filter by key.
    if (!options.compact && !(options.maximized && options.autoMode)) {
        for (const LiveFeedItem &item : m_board->feedFor())
            if (item.key == key)
                spec.feed.append(item);
    }

    const bool isMaximized = maximizedKey() == key;
    // A maximised war keeps its toggle even when it has left battle or canMaximize is false;
    // otherwise the card would offer no way back to the board. A war in preparation that is not
    // maximised gets none.
    if (!options.autoMode && !options.pip && ((row.isInWar() && options.canMaximize) || isMaximized)) {
        spec.onToggleMaximize = [self, key, isMaximized] {
            if (self)
                self->toggleLiveMaximize(isMaximized ? std::nullopt : std::optional<QString>(key));
        };
    }
    // Floating cards leave here with the tracker's callbacks and any stream match, but without
    // actions.
    if (options.pip)
        return spec;

    const QString clanTag = entry.tag;
    spec.onOpenClan = [self, clanTag, clanName] {
        if (self)
            self->openLiveClan(clanTag, clanName);
    };
    spec.onOpenLeague = [self, clanTag, clanName] {
        if (self)
            self->openLiveLeague(clanTag, clanName);
    };
    spec.onOpenPlayer = [self, clanTag, clanName](const LiveMember &member) {
        if (self)
            self->openLivePlayer(clanTag, clanName, member);
    };
    // Evaluated at each call, so a change of the active player counts without a new description.
    spec.canRecap = [self](const LiveWar &war) { return self && self->recapPlayer(war).has_value(); };
    spec.onOpenRecap = [self, clanTag, clanName](const LiveWar &war) {
        if (self)
            self->openLiveRecap(clanTag, clanName, war);
    };
    // Without an opponent tag there is nothing to open or compare, so both actions stay empty.
    if (!row.opponentTag.trimmed().isEmpty()) {
        const QString opponentTag = row.opponentTag;
        const QString opponentName = row.opponentName;
        spec.onOpenOpponent = [self, opponentTag, opponentName] {
            if (self)
                self->openLiveClan(opponentTag, opponentName);
        };
        const QString modality = row.modality;
        const int teamSize = int(row.effectiveTeamSize());
        spec.onCompare = [tab, opponentTag, opponentName, clanTag, modality, teamSize] {
            if (tab)
                tab->compareWithOpponent(opponentTag, opponentName, clanTag, modality, teamSize);
        };
    }
    return spec;
}

// Only the own side's members are searched, with both tags in request form, so a player who fought
// for the opponent yields none.
std::optional<TagItem> LiveHubState::recapPlayer(const LiveWar &war) const
{
    const std::optional<TagItem> player = m_deps.players.activeItem();
    if (!player)
        return std::nullopt;
    const QString tag = tag_form::request(player->tag);
    for (const LiveMember &member : war.clan.members) {
        if (tag_form::request(member.tag) == tag)
            return player;
    }
    return std::nullopt;
}

void LiveHubState::openLiveRecap(const QString &clanTag, const QString &clanName, const LiveWar &war)
{
    const std::optional<TagItem> player = recapPlayer(war);
    if (!player || !m_recapOpener)
        return;
    const live_recap::LiveRecap recap = live_recap::LiveRecap::build(war, clanName, clanTag, player->tag);
    // A player saved without a name is shown by his tag.
    m_recapOpener(recap.clanWar, player->name.isEmpty() ? player->tag : player->name, player->tag, recap.playerWar);
}

void LiveHubState::openLiveLeague(const QString &clanTag, const QString &clanName)
{
    if (m_leagueOpener)
        m_leagueOpener(clanTag, clanName);
}

// A saved clan is selected and live mode closes; another is shown through the tab's opponent view.
// The arguments are taken by value because the coroutine still needs them after it suspends.
QCoro::Task<void> LiveHubState::openLiveClan(QString tag, QString name)
{
    QPointer<LiveHubState> self(this);
    const QString normalized = tag_form::request(tag);
    if (const std::optional<TagItem> saved = liveHubSavedItem(m_deps.clans, normalized)) {
        setLiveMode(false);
        m_deps.clans.select(saved->tag);
        co_return;
    }
    QPointer<LiveHubTab> tab(&m_deps.tab);
    co_await m_deps.tab.viewOpponent(normalized, name);
    // The hub may have been destroyed or disposed during the wait, so members are reached through
    // the guarded pointer from here on.
    if (!self || !self->isMounted() || !tab)
        co_return;
    // Live mode closes only if the clan has become saved by now; otherwise the user returns to the
    // live board.
    if (liveHubSavedItem(self->m_deps.clans, normalized))
        self->setLiveMode(false);
}

// The order matters: the clan filter is narrowed to this clan, then an unsaved player is added,
// and only then is the selection requested, so the player is in the store by that time.
QCoro::Task<void> LiveHubState::openLivePlayer(QString clanTag, QString clanName, LiveMember member)
{
    QPointer<LiveHubState> self(this);
    const QString tag = tag_form::request(member.tag);
    QStringList only;
    only.append(tag_form::request(clanTag));
    co_await m_deps.filters.setClanSelectionMode(false, only);
    if (!self || !self->isMounted())
        co_return;
    if (!liveHubSavedItem(self->m_deps.players, tag))
        self->m_deps.players.add(tag, member.name, int(member.townhallLevel), clanName);
    emit self->m_deps.tab.selectPlayerRequested(tag);
}

void LiveHubState::openLiveWarOf(const QString &clanTag)
{
    const QString normalized = tag_form::request(clanTag);
    std::optional<QString> found;
    const QList<LiveEntry> entries = liveEntries();
    // Own clans are searched through the whole list before opponents, so a war listed under the
    // requested clan wins over an earlier entry where it is the opponent.
    for (const LiveEntry &e : entries) {
        if (e.war.isInWar() && tag_form::request(e.tag) == normalized) {
            found = live_scan::liveKeyOf(e);
            break;
        }
    }
    if (!found) {
        for (const LiveEntry &e : entries) {
            if (e.war.isInWar() && tag_form::request(e.war.opponentTag) == normalized) {
                found = live_scan::liveKeyOf(e);
                break;
            }
        }
    }
    // Done even when no war matched: live mode then opens with the rotation off and the maximised
    // war unchanged.
    setLiveAuto(false);
    setLiveMode(true);
    if (found && maximizedKey() != found)
        toggleLiveMaximize(found);
}

void LiveHubState::onLiveWarRequest()
{
    if (!m_deps.shell || !isMounted())
        return;
    const std::optional<QString> tag = m_deps.shell->liveWarRequest();
    if (!tag)
        return;
    // Cleared before acting, so a request is served once; if clearing signals a change, the nested
    // call finds no tag and returns.
    m_deps.shell->setLiveWarRequest(std::nullopt);
    openLiveWarOf(*tag);
}

void LiveHubState::setLiveMode(bool live)
{
    if (m_deps.shell)
        m_deps.shell->setLiveMode(live);
}

void LiveHubState::onLive(const QString &liveKey, const LiveWar &war)
{
    // Read before the next line overwrites it, as the board needs the old and the new war to
    // compare.
    const std::optional<LiveWar> previous = m_scan->boardWar(liveKey);
    m_scan->setBoardWar(liveKey, war);
    m_board->noteLiveWar(previous, war);
}

void LiveHubState::onLiveMatch(const std::optional<UpcomingMatch> &match)
{
    if (m_disposed)
        return;
    const auto idOf = [](const std::optional<UpcomingMatch> &m) {
        return m ? std::optional<QString>(m->matchId) : std::nullopt;
    };
    // Matches are compared by id alone: another report of the same match neither replaces the
    // stored one nor requests a rebuild.
    if (idOf(match) == idOf(m_liveMatch))
        return;
    m_liveMatch = match;
    emit rebuildRequested();
}

std::optional<UpcomingMatch> LiveHubState::streamMatchFor(const QString &clanName) const
{
    if (!m_liveMatch || !m_liveMatch->streamed || m_liveMatch->streams.isEmpty())
        return std::nullopt;
    // Names match regardless of case and outer spaces, so " Red Team" fits "red team" on either
    // side of the match.
    const QString name = clanName.trimmed().toLower();
    if (name == m_liveMatch->teamA.trimmed().toLower() || name == m_liveMatch->teamB.trimmed().toLower())
        return m_liveMatch;
    return std::nullopt;
}

void LiveHubState::onLiveCovered(bool covered)
{
    if (!isMounted() || covered == m_overlayCovers)
        return;
    m_overlayCovers = covered;
    emit rebuildRequested();
}

QList<LiveScore> LiveHubState::scoresFor(const QList<LiveEntry> &entries) const
{
    const QString unnamed = L10n::lang() == QLatin1String("en") ? QStringLiteral("Opponent")
                                                                 : QStringLiteral("Oponente");
    QList<LiveScore> scores;
    for (const LiveEntry &e : entries) {
        if (!e.war.isInWar())
            continue;
        LiveScore s;
        s.clan = e.war.clanName.trimmed();
        if (s.clan.isEmpty())
            s.clan = e.name;
        s.opponent = e.war.opponentName.trimmed();
        if (s.opponent.isEmpty())
            s.opponent = unnamed;
        // The last received war takes precedence over the scanned row: with 30 stars in the row
        // and 33 in the received war, 33 is shown.
        if (const std::optional<LiveWar> war = m_scan->boardWar(live_scan::liveKeyOf(e))) {
            s.stars = war->clan.stars;
            s.opponentStars = war->opponent.stars;
        } else {
            s.stars = e.war.stars;
            s.opponentStars = e.war.opponentStars;
        }
        scores.append(s);
    }
    return scores;
}

// The given key wins in any war state, then the active clan's battle, then the first battle, then
// the first entry. With A in preparation and B and C in battle, C is chosen if its clan is active,
// else B.
std::optional<LiveEntry> LiveHubState::pipEntry(const QList<LiveEntry> &entries,
                                                const std::optional<QString> &key) const
{
    if (entries.isEmpty())
        return std::nullopt;
    if (key) {
        for (const LiveEntry &e : entries)
            if (live_scan::liveKeyOf(e) == *key)
                return e;
    }
    const std::optional<QString> active = m_deps.clans.activeTag();
    const LiveEntry *firstInWar = nullptr;
    for (const LiveEntry &e : entries) {
        if (!e.war.isInWar())
            continue;
        if (active && e.tag == *active)
            return e;
        if (!firstInWar)
            firstInWar = &e;
    }
    if (firstInWar)
        return *firstInWar;
    return entries.first();
}

void LiveHubState::keepPipHeights(bool portrait, const QList<QString> &keys)
{
    // Heights measured in one orientation do not hold in the other, so all are dropped at the
    // turn.
    if (portrait != m_pipHeightsPortrait) {
        m_pipHeightsPortrait = portrait;
        m_pipHeights.clear();
    }
    // Erasing returns the next position, so the iterator advances by hand only when an entry is
    // kept.
    for (auto it = m_pipHeights.begin(); it != m_pipHeights.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = m_pipHeights.erase(it);
    }
}

void LiveHubState::onPipHeight(const QString &liveKey, double height)
{
    if (!isMounted())
        return;
    const auto it = m_pipHeights.constFind(liveKey);
    // An unchanged height ends here; otherwise a rebuild that measures the same height again would
    // request the next one without end.
    if (it != m_pipHeights.cend() && *it == height)
        return;
    m_pipHeights.insert(liveKey, height);
    emit rebuildRequested();
}
