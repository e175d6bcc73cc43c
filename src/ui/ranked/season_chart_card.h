#pragma once

// "Performance": the player's trophies day by day over the current week or tournament, the
// projection, the cuts and up to seven compared players on one trophy chart, with a legend that
// highlights one player's lines, a pill and a row per compared player, the comparison with the
// previous season, the projection sentence and the Legend I note.
//
//   ┌ Performance / explanation ………………………… [👤+][⭳][⤢] ┐
//   │ chart (240)                                          │
//   │ ━ Accumulated trophies  ┅ Projection  ━ Ana …        │  legend (flowing)
//   │ (● Ana ✕) (● Bo ✕)                                    │  pills
//   │ ● Ana / Legend II · day 3/7 · #12 ……… 5,120 / → 5,480 │  compare rows
//   │ ⓘ Could not load: #AAA                               │
//   │ ↗ By the end of day 2: 1,204 × 1,150 in the previous season (+54)
//   │ ⟋ Left: 12 attacks and 10 defenses · …               │
//   └──────────────────────────────────────────────────────┘

#include "data/ranked/ranked_overview.h"
#include "services/ranked/ranked_compare_load.h"
#include "ui/ranked/trophy_line_chart.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class QVBoxLayout;

namespace ranked_league_screen {

// The screen's request for the compared players, as the card sees it.
using CompareLoad = RankedCompareLoad;

struct SeasonChartInputs {
    bool expanded = false;
    RankedSeason current;
    std::optional<RankedSeason> previous;
    std::optional<RankedInstant> fetchedAt;
    QStringList compareTags;
    QHash<QString, int> colorSlots;
    std::optional<CompareLoad> load;
    std::function<QString(const QString &tag)> nameOf;
    std::function<void()> add;
    std::function<void(const QString &tag)> remove;
    // Makes the expanded card for the fullscreen page.
    std::function<QWidget *()> fullscreen;
};

namespace season_chart {
// The colour of a compare slot (modulo 8) in the theme in force.
QColor compareColor(int slot);
QColor compareColor(int slot, bool dark);
// The first day entry's cumulative for the day; none without one.
std::optional<qint64> cumulativeAt(const RankedSeason &season, qint64 day);

struct Loaded {
    RankedCompareEntry entry;
    QString tag;
};
// One entry per compare tag whose player is among the players (tags compared in the request form).
QList<Loaded> loadedEntries(const QStringList &tags, const QList<RankedCompareEntry> &players);
// The series in drawing order.
QList<ChartSeries> seriesOf(const SeasonChartInputs &in, const QList<Loaded> &loaded, RankedInstant now);
TrophyChartData chartOf(const SeasonChartInputs &in, const QList<Loaded> &loaded, RankedInstant now,
                        std::optional<QColor> highlight);
// "By the end of day d: now × then in the previous season (+x)" and whether it is up; none when not made.
std::optional<std::pair<QString, bool>> previousComparison(const RankedSeason &current,
                                                          const std::optional<RankedSeason> &previous);
std::optional<QString> projectionSentence(const RankedSeason &season);
bool showsLegendNote(const RankedSeason &season);
QString legendNote();
QString explanation();
QString failedLine(const QStringList &failed);
QString title();
} // namespace season_chart

class SeasonChartCard : public QWidget {
    Q_OBJECT

public:
    explicit SeasonChartCard(SeasonChartInputs inputs, QWidget *parent = nullptr);

    // New inputs from the screen. While a new load is pending, the last finished outcome stays in use.
    void setInputs(SeasonChartInputs inputs);
    const SeasonChartInputs &inputs() const { return m_in; }
    std::optional<QColor> highlight() const { return m_highlight; }
    // As a tap on a legend item of that colour.
    void toggleHighlight(const QColor &color);
    TrophyLineChart *chart() const { return m_chart; }
    // The players drawn now, and whether the progress sign, the error line or the failed line show.
    const QList<season_chart::Loaded> &loaded() const { return m_loaded; }
    bool showsProgress() const { return m_progress; }
    std::optional<QString> errorLine() const { return m_error; }
    std::optional<QString> failedTagsLine() const { return m_failedLine; }
    QList<QWidget *> pills() const { return m_pills; }
    QList<QWidget *> compareRows() const { return m_rows; }
    QList<QWidget *> legendItems() const { return m_legend; }
    // The opacity a legend item is drawn with now (0.4 dimmed, 1 otherwise, fading over 150 ms).
    qreal legendOpacity(const QWidget *item) const;
    QWidget *addButton() const { return m_add; }

private:
    void rebuild();

    SeasonChartInputs m_in;
    // The outcome of the last finished load, kept while a newer one is pending.
    std::optional<CompareLoad> m_outcome;
    std::optional<QColor> m_highlight;
    QList<season_chart::Loaded> m_loaded;
    bool m_progress = false;
    std::optional<QString> m_error;
    std::optional<QString> m_failedLine;
    QList<QWidget *> m_pills;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_legend;
    TrophyLineChart *m_chart = nullptr;
    QWidget *m_details = nullptr;
    QVBoxLayout *m_detailColumn = nullptr;
    QWidget *m_add = nullptr;
};

} // namespace ranked_league_screen
