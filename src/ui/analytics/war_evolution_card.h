#pragma once

// One bar per recent war of a player, oldest on the left: its height the war's average destruction,
// its colour the stars won. Maximising opens a taller copy, as wide as its bars need.
//
//   [↗] War-by-War Evolution (Destruction % & Stars)                  76
//   ■ 3★ (100%)  ■ 2★ (Safe)  ■ <2★ / Fail                           6 below
//   BarChart 215 (full screen: offered height − 190, at least 200)    14 below

#include "data/models/recent_player_war.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class BarChart;

namespace war_evolution {

// good when every attack (at least one assumed) took 3 stars, bad under 2 stars, else info.
QColor barColor(const RecentPlayerWar &war);
// 220 / max(wars, 4), held to 10..22.
qreal barWidth(int wars);
// "07/03 · 5★ (92%)" with the war's own destruction.
QString tooltipText(const RecentPlayerWar &war);
// The full-screen strip: the larger of the offered width and 38 px per war.
int fullscreenWidth(int offered, int wars);

} // namespace war_evolution

class PlayerWarEvolutionBarCard : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QList<RecentPlayerWar> wars; // newest first
        bool fullscreen = false;
        std::optional<QSizeF> availableSize;
    };

    explicit PlayerWarEvolutionBarCard(Fields fields, QWidget *parent = nullptr);

    BarChart *chart() const { return m_chart; }
    // The wars in bar order, oldest first.
    const QList<RecentPlayerWar> &bars() const { return m_bars; }
    void openFullscreen();

private:
    Fields m_fields;
    QList<RecentPlayerWar> m_bars;
    BarChart *m_chart = nullptr;
};
