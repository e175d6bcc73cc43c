#pragma once

// Four war-performance axes of one subject on a radar, optionally against a second series (the
// previous period, or a rival). Under the radar one chip per axis and a panel: with no axis selected
// the competitiveness index (the mean of the axes) and its change, else the axis's value, meaning
// and change. The legend hides and shows the series, never both.
//
//   [◎] Competitiveness Comparison Radar                               76
//   ■ Current Period   ■ Previous Period                               8, toggles
//   radar 262 (290 filling a row; full screen 330..520)                8
//   (◎ Star efficiency 61%) (🔥 Destruction 72%) (✓ Safety 88%) (🛡 Defense 40%)
//   ┌ panel ─ 65  Competitiveness Index … [▲ +2.1 pp] ────────────────┐ 10

#include "ui/charts/cached_chart.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class AnimationController;
class PillChip;

struct RadarAxis {
    QString shortLabel;
    QString title;
    QString description;
    QString icon;
    QColor color;
    double value = 0;
    std::optional<double> previous;
};

namespace radar_model {

struct Values {
    double hitRate = 0;
    double destruction = 0;
    double safety = 0;
    double defense = 0;
    std::optional<double> prevHitRate;
    std::optional<double> prevDestruction;
    std::optional<double> prevSafety;
    std::optional<double> prevDefense;
    std::optional<bool> hasData;
    std::optional<QString> currentLabel;
    std::optional<QString> previousLabel;
};

struct View {
    std::optional<int> selectedAxis;
    bool showCurrent = true;
    bool showPrevious = true;
    bool operator==(const View &) const = default;
};

enum class Series { current, previous };

bool hasPrev(const Values &v);
bool hasData(const Values &v);
QList<RadarAxis> axes(const Values &v);
bool previousVisible(const Values &v, const View &view);
bool currentVisible(const Values &v, const View &view);
// The view after a legend tap; the last shown series stays.
View toggleSeries(const View &view, Series series);
QString currentCaption(const Values &v);
QString previousCaption(const Values &v);
// The value rounded half away from zero and "%".
QString percentText(double value);
// What the radar plots: held to 5..100.
double plotted(double value);
// The mean of the four current values (unclamped).
double index(const QList<RadarAxis> &axes);
// index − mean of the previous values, only when the previous series is visible and every axis has one.
std::optional<double> indexChange(const Values &v, const View &view, const QList<RadarAxis> &axes);
// The axis title under the radar: the short label and the current value, or the previous one when
// the current series is hidden.
QString axisTitle(const RadarAxis &axis, bool currentShown);
// The full-screen subtitle: "current vs previous", or the current label alone (none without one).
std::optional<QString> fullscreenSubtitle(const Values &v);
// -1 down, 0 flat, 1 up (beyond ±0.05).
int deltaTone(double d);
// The chart box: 262, 290 when filling a row, full screen the offered height less 300 in 330..520.
int chartHeight(bool fullscreen, bool fill, std::optional<QSizeF> available);

} // namespace radar_model

class RadarChart : public CachedChart {
    Q_OBJECT

public:
    explicit RadarChart(QWidget *parent = nullptr);

    // A new state after the first moves the series there over 150 ms; a series shown or hidden fades.
    void setState(QList<RadarAxis> axes, bool currentShown, bool previousShown);
    // Draws what `old` draws first and moves to this chart's state (a chart rebuilt over an older one).
    void animateFrom(const RadarChart &old);
    // 0..1 through a change.
    qreal change() const;
    // The pixel of an axis's point of a series.
    QPointF pointOf(int axis, bool previous) const;
    std::function<void(int)> onSelect;

protected:
    void paintLayer(QPainter &p, QSizeF size) const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF centre() const;
    qreal radius() const;
    void touch(QPointF at);
    // The plotted value and the opacity of a series as drawn now, through a change.
    double drawnValue(int axis, bool previous) const;
    qreal seriesOpacity(bool previous) const;

    // Where a change starts: the plotted values and the series' opacities.
    struct Drawn {
        QList<double> current;
        QList<double> previous;
        qreal currentOpacity = 0;
        qreal previousOpacity = 0;
    };

    QList<RadarAxis> m_axes;
    bool m_current = true;
    bool m_previous = false;
    Drawn m_from;
    AnimationController *m_change;
};

class CompetitivenessRadarCard : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        radar_model::Values values;
        bool fullscreen = false;
        bool fill = false;
        std::optional<QSizeF> fullscreenSize;
    };

    explicit CompetitivenessRadarCard(Fields fields, QWidget *parent = nullptr);

    const radar_model::View &view() const { return m_view; }
    // Keeps the selection and visibility of another card (a rebuilt one standing in its place).
    void setView(const radar_model::View &view);
    // Standing in a shared row: the taller chart.
    void setFill(bool fill);
    void select(std::optional<int> axis);
    void toggleSeries(radar_model::Series series);
    RadarChart *chart() const { return m_chart; }
    QList<PillChip *> chips() const { return m_chips; }
    QString panelKey() const { return m_panelKey; }
    // 0..1 through the cross-fade from one panel to another.
    qreal panelFade() const;
    void openFullscreen();

private:
    void rebuild();
    void fadeOut(QWidget &panel);

    Fields m_fields;
    radar_model::View m_view;
    RadarChart *m_chart = nullptr;
    QWidget *m_legend = nullptr;
    QWidget *m_lower = nullptr;
    QList<PillChip *> m_chips;
    QWidget *m_panel = nullptr;
    // The panels built so far, by key, while the shown series stay the same.
    QHash<QString, QWidget *> m_panels;
    // The pictures of the kept panels as they last left, by key.
    QHash<QString, QPixmap> m_pictures;
    bool m_built = false;
    bool m_chartCurrent = false;
    bool m_chartPrevious = false;
    QString m_panelKey;
    QWidget *m_ghost = nullptr;
    AnimationController *m_panelFade = nullptr;
};
