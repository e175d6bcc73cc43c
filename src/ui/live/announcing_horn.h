#pragma once

// A megaphone that swings: shown, it swings once (t from 0 to 1 over 720 ms, linearly), then again
// every 2400 ms, turned about the middle of its right edge by sin(4πt) × 0.18 × (1 − t) radians, two
// quick swings that die out. A plain view on a layer of its own: its host repaints only the horn's
// square (1.3 × size) on each frame.

#include <QRectF>
#include <QString>

#include <functional>

class AnimationController;
class QObject;
class QPainter;

class AnnouncingHorn {
public:
    static constexpr int kSwingMs = 720;
    static constexpr int kPeriodMs = 2400;

    // The swing's controller becomes a child of owner; changed runs on every frame of a swing.
    AnnouncingHorn(qreal size, QObject *owner, std::function<void()> changed);
    ~AnnouncingHorn();

    qreal size() const { return m_size; }
    // The square the horn takes: 1.3 × size a side.
    qreal extent() const { return m_size * 1.3; }

    // Shown: swings now and every 2400 ms until stop() (removal).
    void start();
    void stop();
    bool isRunning() const { return m_timer != 0; }

    // The swing's t (1 at rest) and the angle in radians at t.
    qreal swing() const;
    static qreal angleAt(qreal t);

    // The icon font's name of the drawing.
    static QString glyph();
    // Paints the horn in the square at topLeft, in Hub.onAccent.
    void paint(QPainter &p, const QPointF &topLeft) const;

private:
    qreal m_size;
    AnimationController *m_swing;
    quint64 m_timer = 0;
};
