#pragma once

// The sheet of one league war: the scoreboard of both clans with the score (or "VS"), the status and
// the own clan's result, a tab per clan with its stars and attacks, and the chosen clan's roster in
// lineup order with each member's attack and best defence. A member tap reports the player's tag.
// The sheet keeps the war it was opened with.

#include "data/league/cwl_model.h"

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace clan_war_league_screen {

class PillTabs;

using PlayerFn = std::function<void(const QString &playerTag)>;

// "<members> lined up".
QString linedUpText(qsizetype members);
// "<attacks>/<team size> · 87.5%" of a side outside preparation, its lined-up count in preparation.
QString sideDetail(const CwlWar &war, const CwlWarSide &side);
// The detail line of a roster member: town hall, the opponent hit by his first attack, his best
// defence; the present items joined by " · ".
QString memberDetail(const CwlWarMember &member, const CwlWarSide &opponent);

class WarSheet : public QWidget {
    Q_OBJECT

public:
    WarSheet(const CwlWar &war, const QString &ownTag, PlayerFn onPlayer, QWidget *parent = nullptr);

    int selectedSide() const { return m_side; }
    void selectSide(int index);
    PillTabs *tabs() const { return m_tabs; }
    // The roster shown now: one tile per member, named "war-member-<tag>".
    QWidget *roster() const { return m_roster; }

private:
    void buildRoster();

    CwlWar m_war;
    CwlWarSide m_left;
    CwlWarSide m_right;
    PlayerFn m_onPlayer;
    int m_side = 0;
    PillTabs *m_tabs = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_roster = nullptr;
};

// Opens the war's sheet over the context's window and returns at once.
void showWar(QWidget *context, const CwlWar &war, const QString &ownTag, PlayerFn onPlayer);

} // namespace clan_war_league_screen
