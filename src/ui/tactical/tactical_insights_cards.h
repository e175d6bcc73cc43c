#pragma once

// Three context cards of the tactical section over its shown records, each in the tactical card
// frame and taking no space when its data is too thin: who attacks with what (a clan's members and
// their armies), order and target (opener, middle and closer; first hit or clean-up; the target's
// map third and town hall) and attack timing (duration classes, timed-out attacks, the fastest
// triples per army). None keeps state.
//
//   player row:  name (title 12.5) ...................... "9 attacks · 44% 3★" (body 11.5, rate)
//                4 [★ Label 2/4] [Label 1/3] …  chips wrapping 6, coloured by the army's rate
//   timing line: Label (body 12.5 w500) ......................... "1:36 · 3 3★" (body 12 dim)

#include "data/engines/tactical_insights.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace tactical_context {

// "+1 players with fewer attacks."
QString morePlayersNote(qsizetype hidden);
// "9 attacks · 44% 3★".
QString playerLine(const tactical_insights::TacticStat &overall);
// "Super Bowler 2/4".
QString armyChipText(const tactical_insights::ArmyLine &line);
// "1.4★ gained per attack", one decimal with a point in every language.
QString newStarsCaption(double average);
// "2 of 10 attacks (20%) used the full 3 minutes; 1 ended at 2★ with 90%+ (ran out of time, not attack)."
QString timedOutNote(qint64 timedOut, qint64 timed, qint64 nearTriples);
// "1:36 · 3 3★".
QString fastestText(const tactical_insights::FastestLine &line);

} // namespace tactical_context

class TacticalPlayerArmyCard : public QWidget {
    Q_OBJECT

public:
    explicit TacticalPlayerArmyCard(const tactical_insights::Records &records, QWidget *parent = nullptr);
    bool hasContent() const { return m_rows.size() >= 2; }
    const QList<tactical_insights::PlayerArmyRow> &rows() const { return m_rows; }

private:
    QList<tactical_insights::PlayerArmyRow> m_rows;
};

class TacticalOrderTargetCard : public QWidget {
    Q_OBJECT

public:
    explicit TacticalOrderTargetCard(const tactical_insights::Records &records, QWidget *parent = nullptr);
    bool hasContent() const { return m_content; }

private:
    bool m_content = false;
};

class TacticalTimingCard : public QWidget {
    Q_OBJECT

public:
    explicit TacticalTimingCard(const tactical_insights::Records &records, QWidget *parent = nullptr);
    bool hasContent() const { return m_timed >= 4; }
    // The attacks with a duration.
    qint64 timedAttacks() const { return m_timed; }

private:
    qint64 m_timed = 0;
};
