#pragma once

// The sheet of one player's league: this season round by round from the screen's league data (his
// attack and the best attack on him in each round), and, on the second tab, the previous season
// from his war records, asked of the service once, the first time the tab is chosen.

#include "data/league/cwl_analyzer.h"
#include "data/league/cwl_history.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class StatsRepository;

namespace clan_war_league_screen {

class PillTabs;

struct YearMonth {
    int year = 0;
    int month = 0;
    bool operator==(const YearMonth &) const = default;
};

// The season's year and month of "YYYY-MM…" (month clamped to 1..12); the current local month when
// the text does not start so.
YearMonth seasonYearMonth(const CwlGroup &group);
YearMonth previousMonth(YearMonth ym);
QString monthName(int month);
// "05/03": day and month of the local time.
QString shortDate(const QDateTime &time);
// "1.7★": one decimal with a point in every language.
QString oneDecimalStars(double value);

// The request for the player's past seasons (the repository's, or a test's).
using PastSeasonsFn = std::function<QCoro::Task<QList<CwlPastSeason>>(QString playerTag, QString shownSeason)>;

class PlayerLeagueSheet : public QWidget {
    Q_OBJECT

public:
    enum class PastState { none, loading, failed, done };

    PlayerLeagueSheet(const CwlData &data, PastSeasonsFn loadPast, const QString &tag, QWidget *parent = nullptr);
    ~PlayerLeagueSheet() override;

    int tab() const { return m_tab; }
    void select(int index);
    void retry();
    PastState pastState() const { return m_pastState; }
    int pastRequests() const { return m_requests; }
    PillTabs *tabs() const { return m_tabs; }
    QWidget *body() const { return m_body; }

private:
    void loadPast();
    QCoro::Task<void> runPast(int generation);
    void rebuild();
    QWidget *currentLeague();
    QWidget *previousLeague();

    CwlData m_data;
    PastSeasonsFn m_loadPast;
    QString m_tag;
    QList<CwlPlayerRound> m_rounds;
    std::optional<CwlPlayer> m_player;
    YearMonth m_current;
    YearMonth m_previous;
    int m_tab = 0;
    PastState m_pastState = PastState::none;
    QList<CwlPastSeason> m_past;
    int m_generation = 0;
    int m_requests = 0;
    PillTabs *m_tabs = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_body = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Opens the player's league sheet over the context's window and returns at once.
void showPlayerLeague(QWidget *context, const CwlData &data, StatsRepository &repository, const QString &tag);
void showPlayerLeague(QWidget *context, const CwlData &data, PastSeasonsFn loadPast, const QString &tag);

} // namespace clan_war_league_screen
