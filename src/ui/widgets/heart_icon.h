#pragma once

// The painted heart and the two views that make a heart move:
//
// - HeartIcon: a filled heart path in a size × size box.
// - HeartPulse: a heart that pulses endlessly with a given period, whatever the reduced-motion
//   setting; not tied to the attention ticker.
// - HeartBeat: an icon-font glyph that beats once on every attention tick (and at once when
//   created, unless the ticker is paused); under reduced motion it stands still at scale 1.
//
// The scaled views paint in a layer that may overflow their box by the peak scale, as a scale
// transform does; their layout size stays the box.

#include <QWidget>

#include <functional>

class AnimationController;
class QPainterPath;

class HeartIcon : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;

    HeartIcon(qreal size, ColorFn color, QWidget *parent = nullptr);

    // The heart filling box (fractions of its width and height).
    static QPainterPath path(const QRectF &box);
    // Fills the heart, anti-aliased.
    static void paint(QPainter &p, const QRectF &box, const QColor &color);

    qreal iconSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    ColorFn m_color;
};

class HeartPulse : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;
    static constexpr int kDefaultPeriodMs = 3200;
    static constexpr qreal kPeakScale = 1.28;

    // A heart of `size` in `color`, pulsing from its creation on.
    HeartPulse(qreal size, ColorFn color, int periodMs = kDefaultPeriodMs, QWidget *parent = nullptr);
    ~HeartPulse() override;

    // The heart's scale at controller value v: two beats in the first 48 % of the cycle, then
    // a hold at 1.
    static qreal scaleAt(qreal v);
    // Paints the heart of box scaled about its centre for controller value v.
    static void paint(QPainter &p, const QRectF &box, const QColor &color, qreal v);

    qreal scale() const;
    AnimationController *controller() const { return m_controller; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintLayer(QPainter &p) const;

    qreal m_size;
    ColorFn m_color;
    AnimationController *m_controller;
};

class HeartBeat : public QWidget {
    Q_OBJECT

public:
    using ColorFn = std::function<QColor()>;
    static constexpr int kDurationMs = 1540;
    static constexpr qreal kPeakScale = 1.26;

    // The glyph `icon` of the icon font at `size` in `color`.
    HeartBeat(const QString &icon, qreal size, ColorFn color, QWidget *parent = nullptr);
    ~HeartBeat() override;

    // The glyph's scale at controller value v: two beats over the whole beat.
    static qreal scaleAt(qreal v);
    static void paint(QPainter &p, const QRectF &box, const QString &icon, const QColor &color, qreal size,
                      qreal v);

    qreal scale() const;
    bool subscribed() const { return m_subscribed; }
    AnimationController *controller() const { return m_controller; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Follows the reduced-motion setting: unsubscribes and rests, or subscribes and beats.
    void syncMotion();
    void beat();
    void paintLayer(QPainter &p) const;

    QString m_icon;
    qreal m_size;
    ColorFn m_color;
    AnimationController *m_controller;
    bool m_subscribed = false;
};
