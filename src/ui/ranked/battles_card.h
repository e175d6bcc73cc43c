#pragma once

// "Recent battles": the current season's attacks (or defences), ten a page.
//
//   ┌ Recent battles / "≈" note ───────────────────────────────┐
//   │ [⚔] Opponent · TH 16 …………………………………………… 8 ★★☆ 85%     │  6 px above and below
//   │ 18  [#TAG ⧉]                                     ≈+16     │
//   │ 10  12/11 14:05 · Army label                               │
//   │ …                                                          │
//   │ [← Previous]            2/3               [Next →]         │
//   └────────────────────────────────────────────────────────────┘

#include "data/ranked/ranked_overview.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace ranked_league_screen {

namespace battles_card {
inline constexpr int kPerPage = 10;
// The battles of the tab's kind (attacks, or defences with the flag), in list order.
QList<RankedBattle> listed(const QList<RankedBattle> &battles, bool defense);
int pageCount(int listed, int perPage = kPerPage);
// The page shown for an index: 0 without pages, else the index held to the last page.
int shownPage(int index, int pages);
// "★★☆ 85%": stars held to 0 … 3.
QString resultText(qint64 stars, qint64 destruction);
// "≈" for an estimate, then the signed trophies.
QString trophiesText(const RankedBattle &b);
// The name (or the tag) and " · TH 16" (AH in Spanish, CV in Portuguese) when the level is known.
QString opponentLine(const RankedBattle &b);
// "dd/MM HH:mm" in local time and the army label, joined by " · ".
QString detailLine(const RankedBattle &b);
QString title();
QString subtitle();
QString emptyText(bool defense);
} // namespace battles_card

class BattlesCard : public QWidget {
    Q_OBJECT

public:
    BattlesCard(QList<RankedBattle> battles, bool defense, QWidget *parent = nullptr);

    // New battles; the page index stays, held to the new last page.
    void setBattles(QList<RankedBattle> battles);
    int pageIndex() const { return m_page; }
    int shownPage() const;
    int pages() const;
    // The rows on the page now.
    int rowCount() const { return m_rows; }
    QWidget *pager() const { return m_pager; }

private:
    void rebuild();

    QList<RankedBattle> m_battles;
    bool m_defense;
    int m_page = 0;
    int m_rows = 0;
    QWidget *m_body;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    QWidget *m_pager = nullptr;
};

} // namespace ranked_league_screen
