#pragma once

// The small chart at the top of the match centre: the war attack by attack on an axis that holds a
// slot for every attack the war can have. Chance mode (every play carries a win chance) draws the
// clan's chance as a shaded line against a dashed 50 % line; score mode draws both sides' running
// stars as step lines against a dashed zero line. The key play is ringed (and labelled in chance
// mode); the attacks still to come show as dots once 30 or fewer remain.

#include "data/engines/live_timeline.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

using LiveTimelinePtr = std::shared_ptr<const live_timeline::LiveTimeline>;

namespace momentum {

constexpr qreal kMargin = 8;
constexpr int kMaxFutureDots = 30;

// Where everything of one chart sits on a canvas of a given size.
struct Geometry {
    qreal width = 0;
    qreal height = 0;
    qint64 slotCount = 0; // the larger of the expected plays and the plays made
    qint64 made = 0;
    bool chance = false;
    qreal scoreTop = 0; // score mode: the star count at the top of the usable band

    // Slot i at W × i ÷ N.
    qreal x(qint64 slot) const;
    // A fraction (clamped to 0..1) in chance mode, a star count in score mode.
    qreal y(double value) const;
    // The 50 % line or the zero line.
    qreal reference() const;
};

// None when there is no play or the size is not above 0 either way.
std::optional<Geometry> geometryOf(const live_timeline::LiveTimeline &timeline, const QSizeF &size);
// The dots of the attacks still to come (none from 31 on), the last one 2 px to the left.
QList<QPointF> futureDots(const Geometry &g);
// Chance mode: the start, then one point per play.
QList<QPointF> chancePoints(const live_timeline::LiveTimeline &timeline, const Geometry &g);
// Score mode: one side's step line from the zero line.
QList<QPointF> scoreSteps(const live_timeline::LiveTimeline &timeline, const Geometry &g, bool ours);
// "+N%" above 0, else "−N%" (U+2212), N the magnitude of the change (0 without one) in whole percent.
QString keyLabel(const std::optional<double> &change);
// The key label's box for a text of that size at a point: centred and kept inside the width, above
// the point when it fits under the top edge, else below it.
QRectF labelBox(const QPointF &point, const QSizeF &text, qreal width);

} // namespace momentum

class MomentumPainter {
public:
    MomentumPainter() = default;
    // Takes the colours from the current palette.
    explicit MomentumPainter(LiveTimelinePtr timeline);

    LiveTimelinePtr timeline;
    QColor clanColor;
    QColor opponentColor;
    QColor gridColor;
    QColor surfaceColor;

    // Paints on a canvas of that size from (0, 0); nothing on an empty size or timeline.
    void paint(QPainter &p, const QSizeF &size) const;
    // A new timeline object or any colour changed.
    bool shouldRepaint(const MomentumPainter &old) const;

private:
    void dashed(QPainter &p, qreal width, qreal y) const;
};

class MomentumChart : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kAreaHeight = 92;

    explicit MomentumChart(QWidget *parent = nullptr);

    // The timeline holds at least one play; ended offers the fold control.
    void setTimeline(LiveTimelinePtr timeline, bool ended);
    const LiveTimelinePtr &timeline() const { return m_painter.timeline; }
    bool isExpanded() const { return m_expanded; }
    bool isEnded() const { return m_ended; }
    // The text assistive technology reads for the drawing.
    QString description() const;
    // The drawing area and the fold control, in widget coordinates; empty when absent.
    QRectF areaRect() const;
    QRectF foldRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The header text of the mode and the axis texts (left, middle, right).
    static QString headerText(bool chance);
    static QStringList axisTexts(const live_timeline::LiveTimeline &timeline);
    static QString descriptionOf(const live_timeline::LiveTimeline &timeline);
    // An 8-px filled circle of that colour, centred at a point.
    static void legendDot(QPainter &p, const QPointF &centre, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

signals:
    // The fold control flipped the chart: its height changed.
    void expandedChanged(bool expanded);

private:
    qreal headerHeight() const;
    void paintHeader(QPainter &p, const QRectF &row) const;

    MomentumPainter m_painter;
    bool m_ended = false;
    bool m_expanded = true;
};
