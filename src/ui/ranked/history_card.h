#pragma once

// "Other seasons": every finished week (in Legend I every tournament), five a page; a tap on an
// entry opens its detail (trophies from attacks and defences, the five most used armies).
//
//   ┌ Other seasons / subtitle ……………………………………… [⤢] ┐
//   │ Legend II                               5,120  ⌄   │
//   │ 12/11 → 19/11                           #12        │
//   │ ▇▇▇▇▇▇▇▇▇▇▇▇▇▇▇▇▇▇▇░░░░░░░░  (6 px)                │
//   │ Attacks 12V/3D · 30★   Defenses 8V/7D · 20★   · max 30
//   │ [detail when open]                                 │
//   │ [← Previous]          1/3          [Next →]        │
//   └────────────────────────────────────────────────────┘

#include "data/ranked/ranked_overview.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class AnimationController;
class QVBoxLayout;

namespace ranked_league_screen {

namespace history_card {
inline constexpr int kPerPage = 5;
inline constexpr int kTurnMs = 200;

struct ArmyTally {
    QString label;
    int count = 0;
    qint64 trophies = 0;
};

bool isTournament(const RankedHistoryEntry &e);
// The best trophies among the entries of that kind, at least 1.
qint64 bestOf(const QList<RankedHistoryEntry> &entries, bool tournament);
QString resultsLine(const RankedHistoryEntry &e);
QString historyDates(const RankedHistoryEntry &e);
// The window of an entry: the cycle of a tournament, else the week; the other when that one is missing.
std::optional<RankedWindow> windowOf(const RankedHistoryEntry &e);
// The battles inside the window (start inclusive, end exclusive).
QList<RankedBattle> battlesOf(const RankedHistoryEntry &e, const QList<RankedBattle> &battles);
// At most five labelled armies, most battles first, equal counts by label.
QList<ArmyTally> topOf(const QList<RankedBattle> &battles);
// "+n" from 1 up; 0 and negatives as num gives them.
QString signedText(qint64 value);
QString title();
QString subtitle();
} // namespace history_card

// One entry's detail: two trophy tiles and the two army lists, or the no-battles note.
class HistoryDetail : public QWidget {
    Q_OBJECT

public:
    HistoryDetail(const RankedHistoryEntry &entry, const QList<RankedBattle> &battles, QWidget *parent = nullptr);
};

class HistoryCard : public QWidget {
    Q_OBJECT

public:
    HistoryCard(QList<RankedHistoryEntry> entries, QList<RankedBattle> battles, bool fullscreen,
                QWidget *parent = nullptr);

    // A refresh: the page and the open entries stay.
    void setData(QList<RankedHistoryEntry> entries, QList<RankedBattle> battles);
    int shownPage() const;
    int pages() const;
    // The entry blocks on the page now.
    QList<QWidget *> blocks() const { return m_blocks; }
    bool isExpanded(qint64 leagueSeasonId) const { return m_expanded.contains(leagueSeasonId); }
    void toggle(qint64 leagueSeasonId);
    QWidget *pager() const { return m_pager; }
    QWidget *card() const { return m_card; }

private:
    void rebuild();

    QList<RankedHistoryEntry> m_entries;
    QList<RankedBattle> m_battles;
    bool m_fullscreen;
    int m_page = 0;
    QSet<qint64> m_expanded;
    QWidget *m_card;
    QWidget *m_body;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    QWidget *m_pager = nullptr;
    QList<QWidget *> m_blocks;
};

} // namespace ranked_league_screen
