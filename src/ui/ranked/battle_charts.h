#pragma once

// The star and destruction charts of the attack and defence cards. Green shades for the player's
// attacks, red for the attacks against him; touching a bar or a ring section reads it out, and a
// chart repaints only when what it reads out changes.
//
//   StarsBar              [▇▇▇|▇▇|▇▇▇▇▇▇▇] 14 px, 2-px gaps; 6 px; wrapping legend "3★: 12 (50%)"
//   StarsDonut            ring (centre radius 62, 32 / 40 selected) in 220 px; number and caption
//                         in the centre; 6 px; legend
//   DestructionHistogram  title (11); 8 px; 200-px chart (28-px left labels, 24-px bottom); readout
//   DailyBattleChart      title (11); 8 px; 210-px chart of stacked bars; 6 px; legend; readout

#include "data/ranked/ranked_overview.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <cmath>
#include <optional>

class AnimationController;
class QPainter;

namespace ranked_league_screen {

using StarCounts = std::array<qint64, 4>;

// The legend entries (swatch and text) laid out in rows at a width.
struct LegendEntry {
    QColor color;
    QString text;
};
// The height the legend takes at width w; paints it when p is given.
qreal paintLegend(QPainter *p, const QRectF &rect, const QList<LegendEntry> &entries);

// A widget that paints itself at a height that depends on its width, and counts its paints. New
// data moves from the old values to the new ones over kChangeMs, linearly (at once under reduced
// motion).
class BattleChartBase : public QWidget {
    Q_OBJECT

public:
    static constexpr int kChangeMs = 150;

    explicit BattleChartBase(QWidget *parent = nullptr);
    // 1 at rest; from 0 to 1 while new data moves in.
    qreal changeValue() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(std::ceil(contentHeight(width))); }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    int paintCount() const { return m_paints; }

protected:
    virtual qreal contentHeight(qreal width) const = 0;
    virtual void paintContent(QPainter &p) = 0;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void startChange();

private:
    int m_paints = 0;
    AnimationController *m_change;
};

class StarsBar : public BattleChartBase {
    Q_OBJECT

public:
    StarsBar(StarCounts counts, bool attackColours, QWidget *parent = nullptr);

protected:
    qreal contentHeight(qreal width) const override;
    void paintContent(QPainter &p) override;

private:
    QList<LegendEntry> legend() const;
    StarCounts m_counts;
    bool m_good;
};

class StarsDonut : public BattleChartBase {
    Q_OBJECT

public:
    static constexpr qreal kChartHeight = 220;
    static constexpr qreal kHole = 62;

    StarsDonut(StarCounts counts, bool defense, QWidget *parent = nullptr);
    // New counts; the sections move to them and the selection stays.
    void setCounts(StarCounts counts);
    const StarCounts &counts() const { return m_counts; }

    // The selected star value, −1 for none.
    int selected() const { return m_selected; }
    // The section under a point of the widget (an index among the drawn sections), or −1.
    int sectionAt(const QPointF &at) const;
    QString centreNumber() const;
    QString centreCaption() const;

protected:
    qreal contentHeight(qreal width) const override;
    void paintContent(QPainter &p) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Section {
        int stars;
        qreal start; // degrees clockwise from the top
        qreal span;
    };
    QList<Section> sections() const;
    void select(int stars);
    QList<LegendEntry> legend() const;

    StarCounts m_counts;
    StarCounts m_from{};
    bool m_defense;
    int m_selected = -1;
};

// The bar charts share a readout line and a touch rule: a touch over a bar sets the readout, any
// other touch leaves it.
class ReadoutBarChart : public BattleChartBase {
    Q_OBJECT

public:
    explicit ReadoutBarChart(bool defense, QWidget *parent = nullptr);

    std::optional<QString> readout() const { return m_readout; }
    // The bar under a point of the widget, or −1.
    int barAt(const QPointF &at) const;

protected:
    qreal plotHeight() const;
    virtual int barCount() const = 0;
    virtual qreal barWidth() const = 0;
    virtual qint64 maxCount() const = 0;
    virtual QString readoutOf(int bar) const = 0;
    virtual QString bottomLabel(int bar) const = 0;
    virtual qreal chartHeight() const = 0;
    virtual QString title() const = 0;
    // Paints bar i in its rectangle (from the zero line up to its full height).
    virtual void paintBar(QPainter &p, int bar, const QRectF &column, qreal unit) const = 0;
    virtual qreal belowChart(QPainter *p, const QRectF &rect) const;

    qreal contentHeight(qreal width) const override;
    void paintContent(QPainter &p) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool m_defense;

private:
    QRectF plotRect() const;
    void touchAt(const QPointF &at);
    std::optional<QString> m_readout;
};

class DestructionHistogram : public ReadoutBarChart {
    Q_OBJECT

public:
    DestructionHistogram(const QList<RankedBattle> &battles, bool defense, QWidget *parent = nullptr);
    // New battles; the bars move to them and the readout keeps its text until the next touch.
    void setBattles(const QList<RankedBattle> &battles);
    qreal shownCount(int bar) const;

protected:
    int barCount() const override { return 5; }
    qreal barWidth() const override { return 28; }
    qint64 maxCount() const override;
    QString readoutOf(int bar) const override;
    QString bottomLabel(int bar) const override;
    qreal chartHeight() const override { return 200; }
    QString title() const override;
    void paintBar(QPainter &p, int bar, const QRectF &column, qreal unit) const override;

private:
    std::array<qint64, 5> m_bands{};
    std::array<qint64, 5> m_from{};
    qint64 m_total = 0;
};

class DailyBattleChart : public ReadoutBarChart {
    Q_OBJECT

public:
    DailyBattleChart(const QList<RankedBattle> &battles, bool defense, QWidget *parent = nullptr);
    // New battles; each day's bar grows from its old height (0 for a new day), the readout stays.
    void setBattles(const QList<RankedBattle> &battles);
    qreal shownCount(int bar) const;

protected:
    int barCount() const override { return int(m_days.size()); }
    qreal barWidth() const override { return m_days.size() <= 10 ? 24 : 14; }
    qint64 maxCount() const override;
    QString readoutOf(int bar) const override;
    QString bottomLabel(int bar) const override;
    qreal chartHeight() const override { return 210; }
    QString title() const override;
    void paintBar(QPainter &p, int bar, const QRectF &column, qreal unit) const override;
    qreal belowChart(QPainter *p, const QRectF &rect) const override;

private:
    QList<QDate> m_dates;
    QList<QList<RankedBattle>> m_days;
    QList<qint64> m_from;
};

// "Nothing to show." as the empty note of the battle charts.
QString nothingToShow();
// "Tap a bar for details."
QString readoutHint();

} // namespace ranked_league_screen
