#pragma once

// One dot per war of a player by attack time (seconds, across) and destruction (percent, up),
// coloured by stars; in a duel the rival's wars as squares drawn after. Maximising opens a taller
// copy.
//
//   [⁘] Critical Performance: Time vs Destruction                     76
//   ■ 3★ (PT)  ■ 2★ (Safe)  ■ 1★ / Fail                              6 below
//   ┌ chart box 215 (full screen: offered height − 190, at least 200) ┐ 14 below
//   │ Destruction (%) 16 │ 36 labels │ plot │                        │
//   │                    Attack Time (Seconds) 18, labels 24          │
//   └─────────────────────────────────────────────────────────────────┘

#include "data/models/performance.h"
#include "ui/charts/cached_chart.h"

class AnimationController;

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>


struct ScatterScale {
    double lowTime = 40;
    double highTime = 185;
    double lowDestruction = 0;
    double highDestruction = 105;
    double timeStep = 30;
    double destructionStep = 25;

    static ScatterScale of(const QList<ScatterPoint> &points);
    bool operator==(const ScatterScale &) const = default;
};

namespace scatter_chart {

// A dot: its clamped place and its colour class (0 fewer than 2 stars, 2 two stars, 3 three or more).
struct Dot {
    double time = 0;
    double destruction = 0;
    int tier = 0;
    bool rival = false;
    bool operator==(const Dot &) const = default;
};

QList<Dot> dots(const QList<ScatterPoint> &points, const std::optional<QList<ScatterPoint>> &rival,
                const ScatterScale &scale);
QColor tierColor(int tier);
// "87% · 95s".
QString tooltipText(const Dot &dot);
// The chart box: 215 in the card, else the offered height less 190, at least 200 (300 without a size).
int boxHeight(bool fullscreen, std::optional<QSizeF> available);

} // namespace scatter_chart

class ScatterChart : public CachedChart {
    Q_OBJECT

public:
    ScatterChart(QList<scatter_chart::Dot> dots, ScatterScale scale, bool duel, QWidget *parent = nullptr);
    ~ScatterChart() override;

    QRectF plot() const;
    QPointF pixelOf(const scatter_chart::Dot &dot) const;
    const QList<scatter_chart::Dot> &dots() const { return m_dots; }
    std::optional<int> hovered() const { return m_hover; }
    // Draws the dots where `old` draws them first and moves them here over 150 ms (a chart rebuilt
    // over an older one); dots the old one did not have grow in place.
    void animateFrom(const ScatterChart &old);
    // 0..1 through a change.
    qreal change() const;
    // Where dot i is drawn now, through a change.
    QPointF drawnAt(int i) const;

protected:
    void paintLayer(QPainter &p, QSizeF size) const override;
    void paintOverlay(QPainter &p, QSizeF size) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void hoverAt(std::optional<QPointF> at);

    QList<scatter_chart::Dot> m_dots;
    ScatterScale m_scale;
    bool m_duel;
    std::optional<int> m_hover;
    // Where a change starts: each old dot as fractions of the plot.
    QList<QPointF> m_from;
    AnimationController *m_change;
};

class TimeVsDestructionScatterCard : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        QList<ScatterPoint> points;
        std::optional<QList<ScatterPoint>> rivalPoints;
        std::optional<QString> subjectName;
        std::optional<QString> rivalLabel;
        bool fullscreen = false;
        std::optional<QSizeF> availableSize;
    };

    explicit TimeVsDestructionScatterCard(Fields fields, QWidget *parent = nullptr);

    ScatterChart *chart() const { return m_chart; }
    // The full-screen page's subtitle.
    QString fullscreenSubtitle() const;
    void openFullscreen();

private:
    Fields m_fields;
    ScatterChart *m_chart = nullptr;
};
