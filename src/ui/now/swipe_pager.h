#pragma once

// SwipePager: a horizontal row of cards that moves card by card, with dots and arrows under it
// when there is more than one stop.
//
//   ┌ topPadding (only while a card is shown) ─────────────────────────┐
//   │ [card][gap][card][gap][ca…   cards of cardWidth, equal heights   │
//   │            8                                                     │
//   │        ‹  ● ━━ ●  ›          only with more than one stop        │
//   └──────────────────────────────────────────────────────────────────┘
//
// The row is dragged with the mouse (released, it snaps with a spring stepped on the app's
// animation driver), moved by a horizontal wheel (a stop per notch), by the arrow keys while
// focused (the dots and arrows then show the focus ring), by the arrows and by the dots (240 ms,
// ease-out cubic; a jump under reduced motion). Steps taken while such a move is under way count
// from the stop it goes to. A drag that starts up or down is left to the band or the list. The
// pure rules below give the stops, widths and snap targets.

#include "ui/band/drag_velocity.h"
#include "ui/widgets/keyboard_focus.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationController;
class BoolNotifier;

namespace swipe_pager {

inline constexpr qreal kPeek = 40;         // one per view: 30 px of the next card show beside
inline constexpr qreal kSnapFraction = 0.35;
inline constexpr qreal kToleranceVelocity = 20; // px/s: the scroll tolerance at device ratio 1
inline constexpr qreal kTolerancePosition = 1;  // px
inline constexpr qreal kSpringMass = 0.5;
inline constexpr qreal kSpringStiffness = 260;
inline constexpr qreal kSpringDampingRatio = 0.92;
inline constexpr int kGoToMs = 240;
inline constexpr int kDotMs = 180;
inline constexpr int kWheelNotch = 120; // angle delta of one stop by the wheel

// max(1, shown − perView + 1).
int stops(int shown, int perView);
// 10 px with one card per view, else 16.
qreal gap(int perView);
// The card width at the available width.
qreal cardWidth(qreal width, int perView, int shown);
// The current stop after a scroll: the last one within 1 px of the end, else the nearest.
int stopAt(qreal offset, qreal step, qreal maxOffset, int lastStop);
// The stop a release settles on: past the fraction 0.35 (or flung beyond the tolerance) the next
// one, else the one before the offset.
int snapStop(qreal offset, qreal step, qreal velocity);
// None where the parent physics hold (an overscroll release), else the target offset of the snap
// (the stop's offset limited to 0 … maxOffset).
std::optional<qreal> snapTarget(qreal offset, qreal step, qreal maxOffset, qreal velocity);
// 2 × √(mass × stiffness) × 0.92.
qreal springDamping();

// An underdamped spring from a start position and velocity to a target.
class Spring {
public:
    Spring(qreal from, qreal to, qreal velocity);
    qreal position(qreal seconds) const;
    qreal velocity(qreal seconds) const;
    // Within the position and velocity tolerances of the target.
    bool done(qreal seconds) const;
    qreal target() const { return m_to; }

private:
    qreal m_to;
    qreal m_c1;
    qreal m_c2;
    qreal m_decay;
    qreal m_omega;
};

} // namespace swipe_pager

struct SwipePagerItem {
    QWidget *child = nullptr;
    QString key;
    BoolNotifier *shown = nullptr; // none: always shown
};

class SwipePager : public QWidget {
    Q_OBJECT

public:
    // Owns the children of the items.
    SwipePager(QList<SwipePagerItem> items, qreal topPadding, bool onDark, int perView, QWidget *parent = nullptr);
    ~SwipePager() override;

    int perView() const { return m_perView; }
    int shownCount() const { return m_shown; }
    int stopCount() const { return swipe_pager::stops(m_shown, m_perView); }
    int currentStop() const { return m_current; }
    // The key of the first card a stop shows (empty without one), and the stop that shows a key's
    // card first (limited to the last stop; -1 when the key is not shown).
    QString keyAtStop(int stop) const;
    int stopOfKey(const QString &key) const;
    qreal step() const { return m_step; }
    qreal offset() const { return m_offset; }
    qreal maxOffset() const;
    qreal cardWidth() const { return m_cardWidth; }
    bool scrolls() const { return stopCount() > 1; }
    QWidget *itemChild(const QString &key) const;
    // The dots and arrows, in pager coordinates; empty without them.
    QRectF dotRect(int stop) const;
    QRectF leftArrowRect() const;
    QRectF rightArrowRect() const;

    // Moves to the stop (ignored outside 0 … stops − 1).
    void goTo(int stop);
    // Jumps the row to the offset (limited), following the stops.
    void scrollTo(qreal offset);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void placeCards();
    int rowHeightAt(qreal cardWidth) const;
    void followScroll();
    void stopMotion();
    // Moves by stops from where the pager is heading (the stop a move under way goes to).
    void step(int by);
    void wheelBy(int angleDelta);
    QRectF indicatorRect() const;
    void startSpring(qreal target, qreal velocity);
    void onSpringTick();
    bool dragPress(const QPointF &global, qint64 timestampMs);
    // target: the widget under way with the press (a card), told to let it go when a drag starts.
    bool dragMove(const QPointF &global, qint64 timestampMs, bool leftHeld, QObject *target);
    bool dragRelease(qint64 timestampMs);

    QList<SwipePagerItem> m_items;
    qreal m_topPadding;
    bool m_onDark;
    int m_perView;
    QWidget *m_viewport;
    int m_shown = 0;
    int m_current = 0;
    int m_previous = 0;
    qreal m_step = 1;
    qreal m_cardWidth = 0;
    qreal m_offset = 0;
    int m_rowHeight = 0;
    AnimationController *m_goTo;
    AnimationController *m_dots;
    AnimationController *m_spring;
    qreal m_goFrom = 0;
    qreal m_goTarget = 0;
    std::optional<int> m_heading; // the stop of the move under way by goTo
    int m_wheelRest = 0;          // wheel delta short of a stop
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    std::optional<swipe_pager::Spring> m_springMotion;
    qint64 m_springStart = 0;
    // The mouse drag: where it started, whether it moved enough to be a drag, the offsets over time.
    std::optional<QPointF> m_pressAt;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
    bool m_sendingAway = false;
    band_fold::DragVelocity m_velocity;
};
