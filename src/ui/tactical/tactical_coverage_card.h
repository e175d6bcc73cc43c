#pragma once

// How many of the attacks carry both an army and a layout tag: a progress bar, the untagged counts,
// one chip per war that still has untagged attacks (tapping it opens the war when the opener is
// given) and, for a clan, the members with the most untagged attacks. No card at all without
// attacks or when everything is tagged.
//
//   TacticalCardShell checklist "Tagging coverage" / "t of n attacks with army and layout. …"
//     bar 8 (radius 4; good from 80 %, else warn)
//     note "a without army · b without layout"
//     [sub-title "Wars with untagged attacks", chips "dd/MM · Opponent (m/t)" wrapping 8 × 8]
//     [clan, 2+ players: sub-title "Players with the most untagged attacks", 5 rows name … m/t]

#include "data/engines/tactical_war_insights.h"

#include <QWidget>

#include <functional>

class TacticalCardShell;

class TacticalCoverageCard : public QWidget {
    Q_OBJECT

public:
    using OpenWarFn = std::function<void(const QString &warKey)>;

    TacticalCoverageCard(const tactical_insights::Records &records, bool isClan, OpenWarFn onOpenWar = {},
                         QWidget *parent = nullptr);

    const tactical_war_insights::CoverageReport &report() const { return m_report; }
    // False when the card shows nothing (and takes no space).
    bool hasContent() const { return m_shell != nullptr; }
    TacticalCardShell *shell() const { return m_shell; }

    static QString subtitleText(qint64 tagged, qint64 attacks);
    static QString noteText(qint64 armyMissing, qint64 baseMissing);
    // "14/03 · Night Owls (3/15)", or "14/03 (3/15)" without an opponent name.
    static QString chipText(const tactical_war_insights::WarGap &gap);

private:
    tactical_war_insights::CoverageReport m_report;
    TacticalCardShell *m_shell = nullptr;
};
