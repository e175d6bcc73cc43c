#pragma once

// The History tab's previous-season group: a header that folds open (180 ms, also under reduced
// motion) the previous week or tournament in full: its trophy curve, result, and its attack and
// defence cards. Whether it is open is remembered under "ranked.previousOpen".
//
//   Previous season  06/10 → 13/10 ……………………………… ⌃
//   ┃ ┌ Performance · previous / Previous season · dates ……… [⭳][⤢] ┐
//   ┃ │ chart (240)                                                  │
//   ┃ │ ⟲ 5,120 trophies · #12                                       │
//   ┃ └──────────────────────────────────────────────────────────────┘
//   ┃ Attack · previous …      Defense · previous …

#include "data/ranked/ranked_overview.h"
#include "ui/widgets/keyboard_focus.h"

#include <QString>
#include <QWidget>

class AnimationController;

namespace ranked_league_screen {

class AttackCard;
class DefenseCard;
class ExpandedChartBody;
class TrophyLineChart;

namespace previous_season {
inline constexpr int kFoldMs = 180;
// "Previous week" when both seasons share their cycle's start, else "Previous tournament" or
// "Previous season".
QString label(const RankedSeason &previous, const RankedSeason &current);
// The dates: the week's when both seasons share their cycle's start, else the cycle's.
QString dates(const RankedSeason &previous, const RankedSeason &current);
QString trophiesLine(const RankedSeason &previous);
// The Legend I note: a tournament in which some day has no cumulative value.
bool showsLegendNote(const RankedSeason &previous);
QString legendNote();
QString cardTitle();
} // namespace previous_season

class PreviousSeasonCard : public QWidget {
    Q_OBJECT

public:
    PreviousSeasonCard(RankedSeason previous, RankedSeason current, std::optional<RankedInstant> fetchedAt,
                       bool fullscreen, QWidget *parent = nullptr);
    TrophyLineChart *chart() const { return m_chart; }

private:
    TrophyLineChart *m_chart;
};

class PreviousSeasonGroup : public QWidget {
    Q_OBJECT

public:
    // Nothing is shown without a previous season.
    explicit PreviousSeasonGroup(RankedOverview overview, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    void toggle();
    // 0 closed … 1 open, as drawn now.
    qreal openness() const;
    QWidget *header() const { return m_header; }
    // The chart and the cards: none until the group is first opened.
    QWidget *content() const { return m_content; }
    AttackCard *attackCard() const { return m_attack; }
    DefenseCard *defenseCard() const { return m_defense; }
    AnimationController *fold() const { return m_fold; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void buildContent();
    int contentHeight(int width) const;

    RankedOverview m_overview;
    bool m_open = false;
    QWidget *m_header = nullptr;
    QWidget *m_content = nullptr;
    AttackCard *m_attack = nullptr;
    DefenseCard *m_defense = nullptr;
    AnimationController *m_fold;
};

} // namespace ranked_league_screen
