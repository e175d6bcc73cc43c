#pragma once

// The leading attackers of a clan, each with his average destruction (ceiling) over the destruction
// of his worst attack (floor) as two horizontal bars; a wide gap marks an inconsistent attacker.
// Draws nothing without a member who attacked.
//
//   [▥] Individual Consistency: Ceiling (Avg. Destruction) vs Floor (Worst Attack)
//   ■ Avg. Destruction (%)  ■ Worst Attack (%)                         8
//   ┌ [CV 15] name ……………………………………… 12 attacks ┐                       16, then one per member
//   │ Avg   ███████████████░░░░░░   86.4%          │
//   │ Floor ████████░░░░░░░░░░░░░   41.0%          │
//   └───────────────────────────────────────────────┘

#include "data/models/clan_member_scouting.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace ceiling_floor {

// Members who attacked, highest average first (ties keep their order), at most 8.
QList<ClanMemberScouting> select(const QList<ClanMemberScouting> &members);
// "12 attacks", "1 attack" (English), "1 ataque" / "12 ataques".
QString attacksText(qint64 attacks);

} // namespace ceiling_floor

class ConsistencyCeilingFloorChart : public QWidget {
    Q_OBJECT

public:
    explicit ConsistencyCeilingFloorChart(QList<ClanMemberScouting> members, QWidget *parent = nullptr);

    const QList<ClanMemberScouting> &shown() const { return m_shown; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QList<ClanMemberScouting> m_shown;
};
