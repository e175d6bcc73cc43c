#pragma once

// The state of one clan's league page: the league shown (the stored season at once, then the fresh
// one), the last failure, the not-in-league answer, the clan's profile, the selections of the
// sections, and the live subscriptions that keep the store current while the page is open. Pushed
// wars reach it through the store: a change of the store's revision reloads the clan's newest season
// 250 ms after the last change. A 30-second tick repaints the countdowns and fetches nothing. Every
// continuation checks that the state is still there before it changes anything.

#include "data/league/cwl_analyzer.h"
#include "data/league/cwl_leagues.h"
#include "data/league/league_entry.h"
#include "data/models/profiles.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class LeagueStore;
class QTimer;
class SavedTagsState;
class StatsRepository;

class LeagueScreenState : public QObject {
    Q_OBJECT

public:
    static constexpr int kRepaintMs = 30000;
    static constexpr int kDebounceMs = 250;
    static constexpr int kNoticeMs = 4000;
    // The sections the page can scroll to, in their order on the page.
    enum class SectionId { summary, standings, rounds, players };

    // saved: the clan store, or null (no favourite button, an empty picker).
    LeagueScreenState(QString clanTag, QString clanName, StatsRepository &repo, SavedTagsState *saved,
                      QObject *parent = nullptr);
    ~LeagueScreenState() override;

    // Starts the repaint tick and the first load: the store's listener, the profile, open().
    void start();
    // The refresh: the stored season through onCached, then the fresh one.
    QCoro::Task<void> open();
    // Reads the snapshot on a worker, then puts it on screen; a snapshot that does not read sets the
    // error and keeps the data. False when it was not put on screen: it did not read, the state went,
    // or a later snapshot was given meanwhile.
    QCoro::Task<bool> apply(LeagueSnapshot snapshot);
    // Subscribes the live channel to every clan of the group, unless the group is the same.
    void syncWatch();

    // The callbacks of the page.
    void chooseRound(int round);
    void choosePlayersClan(const QString &filter);
    // Sets the players filter and asks the page to show the Players section.
    void chooseStandingsClan(const QString &clanTag);
    void chooseSort(CwlPlayerSort sort);
    void toggleShowAll();
    QCoro::Task<void> refresh();
    QCoro::Task<void> retry();
    // The favourite button's step before saving: false keeps the clan out of the favourites.
    QCoro::Task<bool> registerClan();

    QString tag() const { return m_tag; }
    QString clanName() const { return m_clanName; }
    StatsRepository &repository() const { return m_repo; }
    SavedTagsState *saved() const { return m_saved; }
    const std::optional<CwlData> &data() const { return m_data; }
    // The standings of data(), worked out once per league taken.
    const QList<CwlStanding> &standings() const { return m_standings; }
    const std::optional<ClanProfile> &profile() const { return m_profile; }
    bool isLoading() const { return m_loading; }
    bool notInLeague() const { return m_notInLeague; }
    std::exception_ptr error() const { return m_error; }
    // The error as text for the page.
    QString errorText() const;
    std::optional<int> selectedRound() const { return m_selectedRound; }
    // The selected round, else the data's current one (0 without data).
    int shownRound() const;
    const std::optional<QString> &playersFilter() const { return m_playersFilter; }
    CwlPlayerSort playerSort() const { return m_sort; }
    bool showAllPlayers() const { return m_showAll; }
    QString watchKey() const { return m_watchKey; }
    int liveSubscriptions() const { return int(m_unsubscribes.size()); }

    // Of the profile: the league, its name in the current language, its icon address.
    const CwlLeague *league() const;
    std::optional<QString> leagueName() const;
    std::optional<QString> leagueIconUrl() const;
    // The header: the group's name of the clan, else the profile's, else the name given.
    QString displayName() const;
    std::optional<QString> badgeUrl() const;
    // The clan name for the favourite, the share and the refused-registration text.
    QString profileOrGivenName() const;
    // The own standing of the data; none without data or when the clan is not in the table.
    std::optional<CwlStanding> ownStanding() const;

    // What the usage screen "cwl" reports.
    bool usageLoading() const { return !m_data && m_loading; }
    std::optional<QString> usageResult() const;

    // A league name of a profile's war league (none for unranked or blank); shared with the card.
    static std::optional<QString> leagueNameOf(const ClanProfile &profile);

signals:
    // Anything shown changed.
    void changed();
    // The page should show the section (folding the band first).
    void revealRequested(LeagueScreenState::SectionId section);
    // A short message for the snack bar.
    void notice(const QString &text, int ms);
    // The service follows the clan in the league only: the private war log notice.
    void privateLogLeagueOnly();

private:
    void onStoreChanged();
    QCoro::Task<void> reloadFromStore();
    void unsubscribeAll();
    void setPlayersFilter(const QString &filter);

    QString m_tag;
    QString m_clanName;
    StatsRepository &m_repo;
    SavedTagsState *m_saved;
    LeagueStore *m_store = nullptr;
    std::optional<CwlData> m_data;
    QList<CwlStanding> m_standings;
    // Counts the snapshots given to apply(): only the last one given is put on screen.
    int m_applied = 0;
    std::optional<ClanProfile> m_profile;
    bool m_loading = true;
    bool m_notInLeague = false;
    std::exception_ptr m_error;
    std::optional<int> m_selectedRound;
    std::optional<QString> m_playersFilter;
    CwlPlayerSort m_sort = CwlPlayerSort::stars;
    bool m_showAll = false;
    QString m_watchKey;
    QList<std::function<void()>> m_unsubscribes;
    QTimer *m_repaint;
    QTimer *m_debounce;
    QMetaObject::Connection m_storeListener;
};
