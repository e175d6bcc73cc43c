#pragma once

// The two bar chart cards of the tactical section. Star conversion: one stacked bar per army (or,
// by the toggle, per attacked layout) split into triples, two-star attacks and fails. Army comfort:
// per army, its star efficiency beside its average destruction, each in front of a 0..100 track.
// Both recompute everything from their records; only the conversion card's toggle is state, and a
// fullscreen copy starts on "Army".
//
//   Hub::card 20, padding 20, in a chart capture "velloran"                   [⤓][⛶]
//   [stacked bars info] title (title 15) [Army | Base]           (76 clear on the right)
//   legend  ▬ 3★  ▬ 2★  ▬ Fails
//   chart 220 high (fullscreen: offered height − 140, at least 200; 300 without a size)
//
//   [target textDim] "Efficiency & Comfort by Army"              (normal card only)
//   legend  ▬ Star efficiency (%)  ▬ Avg Destruction (%)
//   chart 220 high (fullscreen: offered height − 100, at least 200; 300 without a size)

#include "data/engines/tactical_insights.h"
#include "ui/charts/segment_bar_chart.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class CardMaximizeButton;

namespace star_conversion {

struct Group {
    QString label; // the slug the group was formed on
    qint64 total = 0;
    qint64 c3 = 0;    // 3 stars or more
    qint64 c2 = 0;    // exactly 2
    qint64 cFail = 0; // under 2
    bool operator==(const Group &) const = default;
};

// By army slug, or by base-layout slug; the largest group first (equal totals in first appearance).
QList<Group> groups(const QList<TacticalAttackRecord> &records, bool byBase);
// Top = the largest total + 2 (4 without groups); labels and grid every ceil(top / 5), at least 1.
segment_bars::Axis axis(const QList<Group> &groups);
QList<segment_bars::Group> bars(const QList<Group> &groups);
// "hybrid (7 atks)" and "3★: 3 · 2★: 2 · Fails: 2".
QStringList tooltipLines(const Group &group);
QString title(bool byBase);

} // namespace star_conversion

namespace army_comfort {

struct Row {
    QString army;
    qint64 count = 0;
    double hitRate = 0; // stars won over stars possible, percent
    double avgDest = 0; // percent
    double avgDur = 0;  // seconds; an unknown duration counts as 0
    bool operator==(const Row &) const = default;
};

// One row per army slug (the untagged one included), most attacks first.
QList<Row> rows(const QList<TacticalAttackRecord> &records);
// Fixed 0..105, labels and grid every 20 up to 100.
segment_bars::Axis axis();
QList<segment_bars::Group> bars(const QList<Row> &rows);
// "hybrid (4 atks)" and "Star efficiency: 66.7% · 110s" (bar 0) or "Destruction: …" (bar 1).
QStringList tooltipLines(const Row &row, int bar);
QString title();

} // namespace army_comfort

namespace tactical_bars {

// A slug longer than 12 characters as its first 11 and "…".
QString shortLabel(const QString &slug);

} // namespace tactical_bars

// A 14 × 8 swatch with 3-px corners, 6 px, and the label in Hub::body 11 textDim.
class ChartLegendItem : public QWidget {
    Q_OBJECT

public:
    ChartLegendItem(std::function<QColor()> color, std::function<QString()> label, QWidget *parent = nullptr);
    QString label() const { return m_label(); }
    QColor color() const { return m_color(); }

private:
    std::function<QColor()> m_color;
    std::function<QString()> m_label;
};

class StarConversionStackedCard : public QWidget {
    Q_OBJECT

public:
    explicit StarConversionStackedCard(QList<TacticalAttackRecord> records, bool fullscreen = false,
                                       std::optional<QSizeF> availableSize = std::nullopt,
                                       QWidget *parent = nullptr);

    bool groupByBase() const { return m_byBase; }
    // Regroups and retitles; the same value changes nothing.
    void setGroupByBase(bool byBase);
    // New records keep the toggle.
    void setRecords(QList<TacticalAttackRecord> records);
    const QList<star_conversion::Group> &shownGroups() const { return m_groups; }
    SegmentBarChart *chart() const { return m_chart; }
    // Null on the fullscreen copy.
    CardMaximizeButton *corner() const { return m_corner; }
    // The chart's height: 220, or on the fullscreen copy the offered height − 140 (at least 200,
    // 300 without a size).
    static int chartHeight(bool fullscreen, std::optional<QSizeF> available);
    // The width of the fullscreen page's content: the offered width, or 56 px a group when more.
    static int fullscreenWidth(int offered, qsizetype groups);

private:
    void rebuildHeader();
    void refresh();

    QList<TacticalAttackRecord> m_records;
    bool m_fullscreen;
    std::optional<QSizeF> m_available;
    bool m_byBase = false;
    QList<star_conversion::Group> m_groups;
    QWidget *m_header;
    SegmentBarChart *m_chart;
    CardMaximizeButton *m_corner = nullptr;
};

class ArmyComfortEfficiencyCard : public QWidget {
    Q_OBJECT

public:
    explicit ArmyComfortEfficiencyCard(QList<TacticalAttackRecord> records, bool fullscreen = false,
                                       std::optional<QSizeF> availableSize = std::nullopt,
                                       QWidget *parent = nullptr);

    void setRecords(QList<TacticalAttackRecord> records);
    const QList<army_comfort::Row> &shownRows() const { return m_rows; }
    SegmentBarChart *chart() const { return m_chart; }
    CardMaximizeButton *corner() const { return m_corner; }
    // 220, or on the fullscreen copy the offered height − 100 (at least 200, 300 without a size).
    static int chartHeight(bool fullscreen, std::optional<QSizeF> available);

private:
    QList<TacticalAttackRecord> m_records;
    QList<army_comfort::Row> m_rows;
    SegmentBarChart *m_chart;
    CardMaximizeButton *m_corner = nullptr;
};
