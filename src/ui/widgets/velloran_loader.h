#pragma once

// VelloranLoader: the application's only loading indicator. Over one lap a shield outline is
// traced, three bars grow inside it, a rising arrow is drawn over them, and the whole mark fades out
// again. Under reduced motion it shows the complete mark still and never ends a lap.
//
//   ┌── size × size ──┐
//   │      mark       │   (its own repaint layer)
//   └─────────────────┘
//      captionGap
//   caption (Hub::caption), when given

#include "ui/design/band_style.h"

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AnimationController;
class QPainter;

// One frame of the mark for a progress value in [0, 1], on a 100 × 100 grid scaled to the rect's
// width. The bar colours are fixed whatever the colour.
class VelloranLoaderPainter {
public:
    VelloranLoaderPainter(qreal progress, QColor color, const LoaderStyle &st = LoaderStyle::standard());

    qreal progress() const { return m_progress; }
    QColor color() const { return m_color; }
    void paint(QPainter &p, const QRectF &rect) const;
    // Repaint when progress or colour differ.
    bool shouldRepaint(const VelloranLoaderPainter &previous) const;

    // The shapes, built once for the process.
    struct Contour {
        std::vector<QPointF> points; // sampled along the contour
        std::vector<qreal> lengths;  // running length at each point
        qreal length() const { return lengths.empty() ? 0 : lengths.back(); }
    };
    static const QPainterPath &shieldPath();
    static const std::vector<Contour> &shieldContours();
    static const std::vector<Contour> &arrowContours();
    // The polyline of the contour between two fractions of its length; empty below 0.2 units.
    static QPainterPath trace(const Contour &contour, qreal from, qreal to);

private:
    qreal m_progress;
    QColor m_color;
    const LoaderStyle &m_st;
};

class VelloranLoader : public QWidget {
    Q_OBJECT

public:
    using LapFn = std::function<void()>;

    VelloranLoader(qreal size, int lapMs, std::optional<QColor> color = std::nullopt, QString caption = {},
                   LapFn onLap = {}, const LoaderStyle &st = LoaderStyle::standard(), QWidget *parent = nullptr);
    ~VelloranLoader() override;

    qreal markSize() const { return m_size; }
    int lap() const { return m_lap; }
    void setLap(int lapMs);
    void setOnLap(LapFn onLap) { m_onLap = std::move(onLap); }
    // The progress painted now (stillProgress under reduced motion).
    qreal progress() const;
    // Whether a controller runs (absent while motion is reduced).
    bool animating() const;
    QColor color() const;
    QRect markRect() const;

    // Re-reads the reduced-motion flag: drops or creates the controller.
    void refreshMotion();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Every frame of the lap.
    void progressChanged(qreal progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onValue(qreal value);

    const LoaderStyle &m_st;
    qreal m_size;
    int m_lap;
    std::optional<QColor> m_color;
    QString m_caption;
    LapFn m_onLap;
    AnimationController *m_controller = nullptr;
    qreal m_lastValue = 0;
};
