#pragma once

// A player's best war, overall average and worst war in star efficiency and destruction, as three
// groups of two bars; in a duel the player against the rival in one measure at a time, chosen with
// two toggle chips. Maximising opens a taller copy with its own toggle.
//
//   [≡] Consistency: Ceiling vs Average vs Floor   [eff][destr]   76
//   ● Star efficiency  ● Destruction                                    8 below the title
//   BarChart 200 (full screen: offered height − 170, at least 200)     14 below the legend

#include "data/models/performance.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class BarChart;
class PillChip;

namespace consistency_bars {

// Best, average and worst star efficiency as percentages: a figure in (0, 1] times 100, then held
// to 0..100.
QList<double> efficiency(const PlayerConsistency &c);
// Best, average and worst destruction held to 0..100 (never scaled).
QList<double> destruction(const PlayerConsistency &c);
// Any of the shown values above 0.
bool hasData(const PlayerConsistency &c, const std::optional<PlayerConsistency> &rival);
// The chart's height: 200 in the card, else the offered height less 170, at least 200 (300 without
// a size).
int chartHeight(bool fullscreen, std::optional<QSizeF> available);

} // namespace consistency_bars

class PlayerConsistencyBarChart : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        bool fullscreen = false;
        std::optional<QSizeF> availableSize;
        PlayerConsistency consistency;
        std::optional<PlayerConsistency> rival;
        QString subjectName;
        std::optional<QString> rivalLabel;
        bool initialDestruction = false;
    };

    explicit PlayerConsistencyBarChart(Fields fields, QWidget *parent = nullptr);

    bool showDestruction() const { return m_showDestruction; }
    void setShowDestruction(bool on);
    const Fields &fields() const { return m_fields; }
    BarChart *chart() const { return m_chart; }
    // The toggle chips of a duel (efficiency, destruction), else empty.
    QList<PillChip *> chips() const { return m_chips; }
    void openFullscreen();

private:
    void rebuildChips();

    Fields m_fields;
    bool m_showDestruction;
    BarChart *m_chart = nullptr;
    QList<PillChip *> m_chips;
    QWidget *m_chipBox = nullptr;
};
