#pragma once

// An arrow or chevron glyph of the icon font that nudges in its own direction on every attention
// tick: two out-and-back nudges (4 × 260 ms), then an ease back to rest. Under reduced motion it
// stands still at rest. The nudge may overflow the box by its amplitude; the layout size stays
// the box.

#include "ui/design/animation_burst.h"

#include <QWidget>

#include <functional>

class AnimationController;

class NudgeIcon : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;
    enum class Direction { right, left, up, down };
    static constexpr int kDurationMs = 260;

    NudgeIcon(const QString &icon, qreal size, ColorFn color, QWidget *parent = nullptr);
    ~NudgeIcon() override;

    // Down for the expand-more and keyboard-arrow-down glyphs, up for expand-less and
    // keyboard-arrow-up, left for chevron-left and arrow-back-ios (each also "_rounded"); right
    // for every other glyph.
    static Direction directionOf(const QString &icon);
    // size × 0.18, clamped to [2, 4] pixels.
    static qreal amplitude(qreal size);
    // The glyph's displacement at controller value v (eased out).
    static QPointF offsetAt(Direction direction, qreal size, qreal v);
    static void paint(QPainter &p, const QRectF &box, const QString &icon, const QColor &color, qreal size,
                      qreal v);

    QString icon() const { return m_icon; }
    Direction direction() const { return m_direction; }
    QPointF offset() const;
    AnimationController *controller() const { return m_controller; }
    bool nudging() const { return m_burst.running(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Follows the reduced-motion setting: stops at rest, or starts the burst.
    void syncMotion();
    void paintLayer(QPainter &p) const;

    QString m_icon;
    qreal m_size;
    ColorFn m_color;
    Direction m_direction;
    AnimationController *m_controller;
    AnimationBurst m_burst;
};
