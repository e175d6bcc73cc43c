#pragma once

// BandDragArea: wraps the identity band so that a vertical mouse drag anywhere on it moves the band
// with the pointer (BandFold::dragBy) and settles it on release (BandFold::dragEnd). The drag takes
// every hit: it starts on the band's own cards too, once the pointer has moved vertically by the
// platform's drag distance, and the card's press is then cancelled.

#include "ui/band/drag_velocity.h"

#include <QPointer>
#include <QWidget>


class BandFold;

class BandDragArea : public QWidget {
    Q_OBJECT

public:
    // Owns band.
    BandDragArea(BandFold *fold, QWidget *band, QWidget *parent = nullptr);

    QWidget *band() const { return m_band; }
    bool dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void watch(QObject *object);
    void press(QPointF global, qint64 ms);
    // True when the move belongs to a band drag.
    bool move(QPointF global, qint64 ms, QWidget *source);
    bool release(QPointF global, qint64 ms);

    QPointer<BandFold> m_fold;
    QWidget *m_band;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_sendingAway = false;
    QPointF m_pressAt;
    qreal m_lastY = 0;
    band_fold::DragVelocity m_velocity;
};
