#pragma once

// The sections of the analytics module pages and their defence panel.
//
// Clan:   radar | donut (side by side from 680 px, 6 : 5; compare: radar, then both donuts)
//         12, ceiling and floor of A [and of B], 16, DefensePanel, [24, gate]
// Player: scatter | war evolution (side by side from 680 px), 12, the scouting card (expanded),
//         16, DefensePanel, [24, gate]
//
//   DefensePanel ┌ [shield] Defense ............... 12 defenses ┐
//                │ Best enemy attack each base took             │
//                │ [held share] [stars conceded] [destruction]  │  one row from 480 px, else
//                └──────────────────────────────────────────────┘  held share alone, then a pair

#include "data/models/clan_member_scouting.h"
#include "data/models/clan_summary.h"
#include "data/models/performance.h"
#include "data/models/player_summary.h"
#include "ui/analytics/player_scouting_card.h"
#include "ui/analytics/visual_analytics_widgets.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PlayerScoutingCard;

namespace visual_analytics_sections {

struct StarCounts {
    qint64 triples = 0;
    qint64 twos = 0;
    qint64 fails = 0;
    bool operator==(const StarCounts &) const = default;
};
// Summed over the member scouting list.
StarCounts stars(const QList<ClanMemberScouting> &members);
// The radar's four values of a metrics record (star efficiency, destruction, safety, defence hold).
struct RadarInputs {
    double hitRate = 0;
    double destruction = 0;
    double safety = 0;
    double defense = 0;
};
RadarInputs radarInputs(const ClanStatMetrics &m);
// One point per war with attacks: time, destruction, round(stars / attacks) held to 0..3.
QList<ScatterPoint> scatterPoints(const QList<RecentPlayerWar> &wars);
// "12 defenses", or "3 x 7 defesas" / "3 vs 7 defenses" with a second side.
QString defencesCaption(const DefenseNumbers &a, const std::optional<DefenseNumbers> &b);
// holds / defences × 100, 0 without defences.
double heldShare(const DefenseNumbers &n);

} // namespace visual_analytics_sections

class DefensePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBreakpoint = 480;

    explicit DefensePanel(DefenseNumbers numbers, std::optional<DefenseNumbers> compareNumbers = std::nullopt,
                          QWidget *parent = nullptr);

    bool isEmpty() const;

private:
    DefenseNumbers m_numbers;
    std::optional<DefenseNumbers> m_compare;
};

class ClanVisualAnalyticsSection : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        ClanSummary summary;
        std::optional<ClanSummary> compareSummary;
        std::optional<QString> label;
        std::optional<QString> compareLabel;
        // Placed last; owned.
        QWidget *gate = nullptr;
    };

    explicit ClanVisualAnalyticsSection(Fields fields, QWidget *parent = nullptr);
};

class PlayerVisualAnalyticsSection : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        PlayerSummary summary;
        ClanMemberScouting scouting;
        QWidget *gate = nullptr;
        std::optional<PlayerScoutingCard::WarsTask> teamWars;
        std::optional<PlayerSummary> compareSummary;
    };

    explicit PlayerVisualAnalyticsSection(Fields fields, QWidget *parent = nullptr);

    PlayerScoutingCard *scoutingCard() const { return m_card; }

private:
    PlayerScoutingCard *m_card = nullptr;
};
