#pragma once

// The efficiency matrix: every army against every enemy layout that occur together in the tagged
// attacks, each cell coloured by its star efficiency or its average destruction (a switch picks),
// a tap on a cell opening a sheet with its numbers and first attacks, and a row of best counters
// per layout above the table. Only the switch is state; a fullscreen copy starts on stars.
//
//   Hub::card 20, margin 20, in a chart capture "velloran"                    [⤓][⛶]
//   [flame] title (title 15) [Star efficiency (%) | Destruction (%)]   (76 clear on the right)
//   10 diagnostics box (info 0.1, radius 10)
//   10 "Best Counters:" chip chip …  (scrolls sideways)
//   12 table: header row (surfaceHi), then one row per army; cells r high, 4 px each side
//   "No attacks with both army and layout set yet." / left-out sentence

#include "data/engines/tactical_insights.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class TextLabel;

namespace efficiency_matrix {

// The text with its first character upper-cased.
QString cap(const QString &text);

struct MatrixData {
    QStringList armies;  // text order
    QStringList layouts; // text order
    QHash<QString, qsizetype> armyCounts;
    // (army, layout) → the places of the pair's records in the derived list, in record order.
    QHash<QPair<QString, QString>, QList<qsizetype>> cells;
    qsizetype leftOut = 0;
};
// The records whose army and layout are both tagged; the others are only counted.
MatrixData derive(const QList<TacticalAttackRecord> &records);

struct CellNumbers {
    qsizetype n = 0;
    double starEfficiency = 0; // percent
    double destruction = 0;    // percent
    double avgTime = 0;        // seconds, unknown as 0
    qsizetype triples = 0;
    qsizetype twoStars = 0;
    qsizetype fails = 0;
};
CellNumbers cellNumbers(const QList<TacticalAttackRecord> &records);
// Over the records at the given places.
CellNumbers cellNumbers(const QList<TacticalAttackRecord> &records, const QList<qsizetype> &places);

enum class Band { green, amber, red };
// Stars: green from 75, amber from 50. Destruction: green from 90, amber from 75.
Band band(double value, bool destruction);
QColor bandTextColor(Band band);
QColor bandFillColor(Band band); // with the theme's opacity

struct TableGeometry {
    qreal rowHeader = 0; // a
    qreal width = 0;     // b
    qreal column = 0;    // e
    bool scrolls = false;
};
TableGeometry tableGeometry(qreal offered, qsizetype layouts);
// 54, or on the fullscreen copy with a size ((height − 300) / armies − 12) within 54..96.
qreal rowHeight(bool fullscreen, std::optional<QSizeF> available, qsizetype armies);

// "55.6%" with a point in every language.
QString percentText(double value);
// "(3 atks)".
QString countText(qsizetype n);
QString leftOutSentence(qsizetype n);
// "3×3★ · 2×2★ · 1×Fail".
QString conversionText(const CellNumbers &numbers);
// "3★ (87%) · 95s".
QString attackLine(const TacticalAttackRecord &record);

QColor counterColor(const tactical_insights::CounterPick &pick);
QString counterTooltip(const tactical_insights::CounterPick &pick);
// "Hybrid (50% · 4)".
QString counterText(const tactical_insights::CounterPick &pick);

} // namespace efficiency_matrix

// A pill holding a label: accent-filled while selected, else transparent with a dim label. A tap
// calls onTap, also when selected.
class MiniSegmentButton : public QWidget {
    Q_OBJECT

public:
    MiniSegmentButton(std::function<QString()> label, bool selected, std::function<void()> onTap,
                      QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }

private:
    bool m_selected;
};

// A tinted box with a dim label over a coloured value.
class MiniStatBadge : public QWidget {
    Q_OBJECT

public:
    MiniStatBadge(std::function<QString()> label, QString value, QColor color, QWidget *parent = nullptr);
    QString value() const { return m_value; }

private:
    QString m_value;
};

// One cell r high: "-" on a dim box without records, else the value over its count, tappable.
QWidget *buildMatrixCell(QWidget *context, const QString &army, const QString &layout,
                         const QList<TacticalAttackRecord> &records, const QList<qsizetype> &places, qreal rowHeight,
                         bool showDestruction);
// Opens the cell's sheet; returns at once.
void showCellBreakdownDialog(QWidget *context, const QString &army, const QString &layout,
                             const QList<TacticalAttackRecord> &records, double starEfficiency, double destruction);

class TacticalEfficiencyMatrixCard : public QWidget {
    Q_OBJECT

public:
    explicit TacticalEfficiencyMatrixCard(QList<TacticalAttackRecord> records, bool fullscreen = false,
                                          std::optional<QSizeF> availableSize = std::nullopt,
                                          QWidget *parent = nullptr);

    static QString title();
    bool showDestruction() const { return m_showDestruction; }
    void setShowDestruction(bool on);
    // New records keep the switch.
    void setRecords(QList<TacticalAttackRecord> records);
    QScrollArea *tableScroll() const { return m_scroll; }
    QWidget *table() const { return m_table; }
    const efficiency_matrix::TableGeometry &geometry() const { return m_geometry; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Frame;
    void rebuild();
    void rebuildTable();
    void fitCounters();

    QList<TacticalAttackRecord> m_records;
    bool m_fullscreen;
    std::optional<QSizeF> m_available;
    bool m_showDestruction = false;
    efficiency_matrix::MatrixData m_data;
    efficiency_matrix::TableGeometry m_geometry;
    qreal m_tableWidthFor = -1;
    QWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QScrollArea *m_counters = nullptr;
    QWidget *m_table = nullptr;
    QWidget *m_corner = nullptr;
};
