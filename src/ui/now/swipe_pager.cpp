/*
 * Lays cards side by side in a clipping viewport and slides them by one number, m_offset, from
 * which the current stop and the dots follow. relayout measures the cards and sets the step that
 * the other methods count in; the constructor, a resize, a shown flag and a card's layout request
 * run it. Drags, the spring after them and goTo move the row through scrollTo, which limits the
 * offset, places the cards and updates the stop. Mouse input on the pager itself arrives in its
 * handlers, input on the cards through an application-wide event filter, and both share the same
 * drag methods.
 */
#include "ui/now/swipe_pager.h"

#include "core/bool_notifier.h"
#include "data/engines/tolerance.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace swipe_pager {

// Five cards at three per view give 3 stops, the last one showing cards 3 to 5. With no card, or
// fewer than fit, the result is still 1, which callers read as nothing to scroll.
int stops(int shown, int perView)
{
    return std::max(1, shown - std::max(1, perView) + 1);
}

qreal gap(int perView)
{
    return perView <= 1 ? 10 : 16;
}

qreal cardWidth(qreal width, int perView, int shown)
{
    // The share of the width depends on perView and not on shown, so a lone card at three per view
    // still takes a third: 1000 px wide gives (1000 - 2 * 16) / 3 = 322.67.
    if (perView >= 2)
        return std::max<qreal>(1, (width - (perView - 1) * gap(perView)) / perView);
    // A 360 px pager with several cards gives cards of 320, leaving 40 for the gap of 10 and 30 px
    // of the next card. A single card has no neighbour to hint at and takes the full width.
    if (shown > 1)
        return std::max<qreal>(1, width - kPeek);
    return width;
}

int stopAt(qreal offset, qreal step, qreal maxOffset, int lastStop)
{
    // With one card per view the end lies 40 px before the last stop's full step. In a pager 100
    // px wide with two cards the step is 70 and the end 30; rounding 30 / 70 would give stop 0 and
    // the last dot could not light up.
    if (offset >= maxOffset - 1)
        return lastStop;
    const int stop = int(std::round(offset / step));
    return std::clamp(stop, 0, lastStop);
}

int snapStop(qreal offset, qreal step, qreal velocity)
{
    const qreal position = offset / step;
    // With a step of 330, an offset of 450 stands at 1.36: released at rest it passes the fraction
    // and goes to stop 2, while 440 (1.33) falls back to stop 1. A fling decides by direction
    // alone, forward to base + 1 and backward to base. The result is not limited here; snapTarget
    // does that.
    const qreal base = std::floor(position);
    if (velocity > kToleranceVelocity)
        return int(base) + 1;
    if (velocity < -kToleranceVelocity)
        return int(base);
    return tolerance::gt(position - base, kSnapFraction) ? int(base) + 1 : int(base);
}

std::optional<qreal> snapTarget(qreal offset, qreal step, qreal maxOffset, qreal velocity)
{
    // At an edge with no speed back into the row there is nothing to settle. A release at the end
    // with backward speed does pass on and snaps to the stop before it.
    if ((velocity <= 0 && offset <= 0) || (velocity >= 0 && offset >= maxOffset))
        return std::nullopt;
    // Three cards in 360 px have a step of 330 and an end of 620, so stop 2 at 660 is cut to 620.
    return std::clamp(snapStop(offset, step, velocity) * step, qreal(0), maxOffset);
}

qreal springDamping()
{
    return 2 * std::sqrt(kSpringMass * kSpringStiffness) * kSpringDampingRatio;
}

// Solves the damped oscillator once, so that later calls only evaluate it at a time. The constants
// give a decay of about 20.98 and a frequency of about 8.94 per second. The root in m_omega needs
// a damping ratio below 1: at 1 it is zero and the division for m_c2 fails.
Spring::Spring(qreal from, qreal to, qreal velocity) : m_to(to)
{
    const qreal omega0 = std::sqrt(kSpringStiffness / kSpringMass);
    m_decay = springDamping() / (2 * kSpringMass);
    m_omega = std::sqrt(omega0 * omega0 - m_decay * m_decay);
    // m_c1 and m_c2 are fitted to the start: at time 0 position gives from and velocity gives the
    // release speed, so the row leaves the pointer without a jump.
    m_c1 = from - to;
    m_c2 = (velocity + m_decay * m_c1) / m_omega;
}

qreal Spring::position(qreal t) const
{
    return m_to + std::exp(-m_decay * t) * (m_c1 * std::cos(m_omega * t) + m_c2 * std::sin(m_omega * t));
}

// The exact derivative of position; a change to one formula must be carried into the other.
qreal Spring::velocity(qreal t) const
{
    const qreal e = std::exp(-m_decay * t);
    const qreal c = std::cos(m_omega * t);
    const qreal s = std::sin(m_omega * t);
    return e * ((m_c2 * m_omega - m_decay * m_c1) * c - (m_c1 * m_omega + m_decay * m_c2) * s);
}

// Both tests are needed, as an underdamped spring can cross its target while still moving fast.
bool Spring::done(qreal t) const
{
    return std::abs(position(t) - m_to) < kTolerancePosition && std::abs(velocity(t)) < kToleranceVelocity;
}

} // namespace swipe_pager

namespace {

constexpr qreal kIndicatorTop = 8;
constexpr qreal kArrowBox = 32; // the touch circle of radius 16
constexpr qreal kArrowSize = 20;
constexpr qreal kDotHeight = 7;
constexpr qreal kDotWide = 18;
constexpr qreal kDotNarrow = 7;
constexpr qreal kDotRadius = 4;
constexpr qreal kDotSideSpace = 4;
constexpr qreal kDragSlop = 8;
constexpr qreal kDimOnBand = 0.3;
constexpr qreal kIndicatorRingPad = 2;

// Counts the ancestor itself as inside. The application filter also sees objects that are not
// widgets; for those the cast gives null and the answer is false.
bool isInside(const QObject *object, const QWidget *ancestor)
{
    for (auto *w = qobject_cast<const QWidget *>(object); w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

} // namespace

SwipePager::SwipePager(QList<SwipePagerItem> items, qreal topPadding, bool onDark, int perView, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_topPadding(topPadding), m_onDark(onDark),
      m_perView(std::max(1, perView)), m_viewport(new QWidget(this)), m_goTo(new AnimationController(swipe_pager::kGoToMs, this)),
      m_dots(new AnimationController(swipe_pager::kDotMs, this)), m_spring(new AnimationController(1000, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const SwipePagerItem &item : m_items) {
        item.child->setParent(m_viewport);
        if (item.shown)
            connect(item.shown, &BoolNotifier::changed, this, &SwipePager::relayout);
    }
    // The dots start at the end of their animation, so the first paint shows them at rest.
    m_dots->setValue(1);
    // The controller runs linearly from 0 to 1 and the easing is applied here. Once the move
    // arrives the heading is dropped, and later steps count from m_current again.
    connect(m_goTo, &AnimationController::valueChanged, this, [this](qreal v) {
        scrollTo(anim::lerp(m_goFrom, m_goTarget, anim::ease(anim::Curve::easeOutCubic, v)));
        if (v >= 1)
            m_heading.reset();
    });
    connect(m_dots, &AnimationController::valueChanged, this, [this] { update(); });
    // The spring keeps moving under reduced motion: it is the release of the user's own drag.
    m_spring->setFollowsReducedMotion(false);
    connect(m_spring, &AnimationController::valueChanged, this, &SwipePager::onSpringTick);
    // Presses and wheel turns on a card go to the card or its children, not to the pager, so they
    // are watched from the application; eventFilter then picks out those within the viewport.
    qApp->installEventFilter(this);
    relayout();
}

SwipePager::~SwipePager() = default;

// Uses the card width from the last relayout. Three cards of 320 with two gaps of 10 make 980,
// which in a 360 px pager leaves 620 to scroll.
qreal SwipePager::maxOffset() const
{
    if (m_shown == 0)
        return 0;
    const qreal content = m_shown * m_cardWidth + (m_shown - 1) * swipe_pager::gap(m_perView);
    return std::max<qreal>(0, content - width());
}

QWidget *SwipePager::itemChild(const QString &key) const
{
    for (const SwipePagerItem &item : m_items) {
        if (item.key == key)
            return item.child;
    }
    return nullptr;
}

// Stops are counted over shown cards only: with A, B, C and B hidden, stop 1 gives C.
QString SwipePager::keyAtStop(int stop) const
{
    int index = 0;
    for (const SwipePagerItem &item : m_items) {
        if (item.shown && !item.shown->value())
            continue;
        if (index++ == stop)
            return item.key;
    }
    return {};
}

int SwipePager::stopOfKey(const QString &key) const
{
    int index = 0;
    for (const SwipePagerItem &item : m_items) {
        if (item.shown && !item.shown->value())
            continue;
        // The last cards share the last stop: of five cards at three per view, the fifth has index
        // 4 but is reached at stop 2.
        if (item.key == key)
            return std::min(index, stopCount() - 1);
        ++index;
    }
    return -1;
}

int SwipePager::rowHeightAt(qreal cardWidth) const
{
    int tallest = 0;
    for (const SwipePagerItem &item : m_items) {
        if (item.shown && !item.shown->value())
            continue;
        // Rounded as in placeCards, so a card is measured at the width it is then given.
        const int w = int(std::round(cardWidth));
        const int h = item.child->hasHeightForWidth() ? item.child->heightForWidth(w)
                                                      : std::max(item.child->sizeHint().height(), item.child->minimumHeight());
        tallest = std::max(tallest, h);
    }
    return tallest;
}

// Counts the shown cards afresh instead of using m_shown, because a layout may ask about a width
// the pager does not have yet. A row of 200 with a top padding of 16 gives 216, or 256 when the 40
// px of dots and arrows are added. With no card shown even the padding goes.
int SwipePager::heightForWidth(int width) const
{
    int shown = 0;
    for (const SwipePagerItem &item : m_items)
        shown += (!item.shown || item.shown->value()) ? 1 : 0;
    if (shown == 0)
        return 0;
    const qreal w = swipe_pager::cardWidth(width, m_perView, shown);
    qreal h = m_topPadding + rowHeightAt(w);
    if (swipe_pager::stops(shown, m_perView) > 1)
        h += kIndicatorTop + kArrowBox;
    return int(std::ceil(h));
}

QSize SwipePager::sizeHint() const
{
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

QSize SwipePager::minimumSizeHint() const
{
    return {0, 0};
}

// Order matters: the shown count gives the stops and the card width, the width gives the step and
// the row height, and the offset needs all of them.
void SwipePager::relayout()
{
    int shown = 0;
    for (const SwipePagerItem &item : m_items)
        shown += (!item.shown || item.shown->value()) ? 1 : 0;
    m_shown = shown;
    // Hiding cards can remove stops, so the current one is pulled back to the last that is left.
    const int last = stopCount() - 1;
    if (m_current > last)
        m_current = last;
    m_cardWidth = swipe_pager::cardWidth(width(), m_perView, m_shown);
    m_step = m_cardWidth + swipe_pager::gap(m_perView);
    m_rowHeight = rowHeightAt(m_cardWidth);
    if (!scrolls())
        stopMotion();
    // Only a pager that moves is a stop of the keyboard.
    setFocusPolicy(scrolls() ? Qt::StrongFocus : Qt::NoFocus);
    // The offset is derived again from the stop, not kept in pixels, so a resize leaves the same
    // card in front.
    m_offset = scrolls() ? std::clamp(m_current * m_step, qreal(0), maxOffset()) : 0;
    updateGeometry();
    placeCards();
    update();
}

void SwipePager::placeCards()
{
    const int top = m_shown > 0 ? int(m_topPadding) : 0;
    m_viewport->setGeometry(0, top, width(), m_rowHeight);
    // x stays fractional and only the geometry is rounded, so errors do not add up: cards of
    // 322.67 with gaps of 16 start at 0, 339 and 677.
    qreal x = -m_offset;
    bool first = true;
    for (const SwipePagerItem &item : m_items) {
        const bool visible = !item.shown || item.shown->value();
        item.child->setVisible(visible);
        if (!visible)
            continue;
        if (!first)
            x += swipe_pager::gap(m_perView);
        first = false;
        item.child->setGeometry(int(std::round(x)), 0, int(std::round(m_cardWidth)), m_rowHeight);
        x += m_cardWidth;
    }
}

void SwipePager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SwipePager::scrollTo(qreal offset)
{
    if (!scrolls())
        return;
    m_offset = std::clamp(offset, qreal(0), maxOffset());
    placeCards();
    followScroll();
}

// Acts only when the nearest stop changes, so the dots do not restart on each pixel of a drag. The
// old stop must be saved before it is overwritten, as dotRect shrinks that dot while the new one
// grows.
void SwipePager::followScroll()
{
    const int stop = swipe_pager::stopAt(m_offset, m_step, maxOffset(), stopCount() - 1);
    if (stop == m_current)
        return;
    m_previous = m_current;
    m_current = stop;
    m_dots->setValue(0);
    m_dots->animateTo(1, swipe_pager::kDotMs, anim::Curve::easeInOut);
    update();
}

// Ends whichever move is under way and forgets its goal. Code that starts a move calls this first
// and sets its own state afterwards.
void SwipePager::stopMotion()
{
    m_goTo->stop();
    m_spring->stop();
    m_springMotion.reset();
    m_heading.reset();
}

void SwipePager::goTo(int stop)
{
    if (stop < 0 || stop >= stopCount() || !scrolls())
        return;
    stopMotion();
    const qreal target = std::min(stop * m_step, maxOffset());
    if (motion::reduced()) {
        scrollTo(target);
        return;
    }
    // Set after stopMotion, which clears it. The start and target must also be in place before the
    // controller runs, since its handler reads them.
    m_heading = stop;
    m_goFrom = m_offset;
    m_goTarget = target;
    m_goTo->setValue(0);
    m_goTo->animateTo(1, swipe_pager::kGoToMs, anim::Curve::linear);
}

// Two quick presses of the right key at stop 0 head for stop 1 and then stop 2, even if the row
// has barely moved. A step past either end is ignored by goTo.
void SwipePager::step(int by)
{
    goTo(m_heading.value_or(m_current) + by);
}

void SwipePager::wheelBy(int angleDelta)
{
    // Whole notches move stops, smaller deltas (a touchpad) add up; a turn the other way drops
    // what was left of the last one.
    if ((angleDelta < 0) != (m_wheelRest < 0))
        m_wheelRest = 0;
    m_wheelRest += angleDelta;
    // Division drops the fraction toward zero for both signs: three deltas of -50 add up to -150,
    // which is one notch of -1 with -30 kept for the next turn.
    const int notches = m_wheelRest / swipe_pager::kWheelNotch;
    m_wheelRest -= notches * swipe_pager::kWheelNotch;
    // Wheel right (negative x on most mice) moves to the next card.
    const int from = m_heading.value_or(m_current);
    const int to = std::clamp(from - notches, 0, stopCount() - 1);
    if (to != from)
        goTo(to);
}

void SwipePager::startSpring(qreal target, qreal velocity)
{
    stopMotion();
    if (std::abs(target - m_offset) < 1e-9)
        return;
    // The spring must exist before the controller ticks. The controller only supplies the ticks;
    // the position comes from the time passed since m_springStart, so late frames do not slow the
    // motion.
    m_springMotion.emplace(m_offset, target, velocity);
    m_springStart = AnimationDriver::now();
    m_spring->setValue(0);
    m_spring->repeat(0);
}

void SwipePager::onSpringTick()
{
    if (!m_springMotion)
        return;
    const qreal t = (AnimationDriver::now() - m_springStart) / 1000.0;
    if (m_springMotion->done(t)) {
        // Copied out first, because stopMotion destroys the spring that holds it. The final
        // scrollTo then lands exactly on the target instead of within the tolerance.
        const qreal target = m_springMotion->target();
        stopMotion();
        scrollTo(target);
        return;
    }
    scrollTo(m_springMotion->position(t));
}

QRectF SwipePager::dotRect(int stop) const
{
    const int n = stopCount();
    if (n <= 1 || stop < 0 || stop >= n)
        return {};
    // While the animation runs the old dot shrinks from 18 to 7 as the new one grows from 7 to 18.
    // Their sum stays 25, so the group keeps its width and the arrows stand still.
    const qreal t = m_dots->value();
    auto widthOf = [&](int i) {
        if (i == m_current)
            return anim::lerp(m_previous == m_current ? kDotWide : kDotNarrow, kDotWide, t);
        if (i == m_previous)
            return anim::lerp(kDotWide, kDotNarrow, t);
        return kDotNarrow;
    };
    qreal total = 2 * kArrowBox;
    for (int i = 0; i < n; ++i)
        total += widthOf(i) + 2 * kDotSideSpace;
    // Centres arrows and dots as one group. Three stops in 360 px at rest take 64 + 32 + 24 = 120,
    // so the left arrow starts at 120 and the first dot, after its side space, at 156.
    qreal x = (width() - total) / 2 + kArrowBox;
    const qreal y = m_topPadding + m_rowHeight + kIndicatorTop + (kArrowBox - kDotHeight) / 2;
    for (int i = 0; i < stop; ++i)
        x += widthOf(i) + 2 * kDotSideSpace;
    return QRectF(x + kDotSideSpace, y, widthOf(stop), kDotHeight);
}

QRectF SwipePager::leftArrowRect() const
{
    if (stopCount() <= 1)
        return {};
    const QRectF first = dotRect(0);
    return QRectF(first.left() - kDotSideSpace - kArrowBox, m_topPadding + m_rowHeight + kIndicatorTop, kArrowBox,
                  kArrowBox);
}

QRectF SwipePager::rightArrowRect() const
{
    if (stopCount() <= 1)
        return {};
    const QRectF last = dotRect(stopCount() - 1);
    return QRectF(last.right() + kDotSideSpace, m_topPadding + m_rowHeight + kIndicatorTop, kArrowBox, kArrowBox);
}

QRectF SwipePager::indicatorRect() const
{
    return leftArrowRect().united(rightArrowRect());
}

void SwipePager::paintEvent(QPaintEvent *)
{
    if (stopCount() <= 1)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor dim = m_onDark ? Hub::onBand() : Hub::outline();
    if (m_onDark)
        dim.setAlphaF(kDimOnBand);
    const QColor current = m_onDark ? Hub::gold() : Hub::accent();
    const QColor enabled = m_onDark ? Hub::onBandDim() : Hub::textDim();
    for (int i = 0; i < stopCount(); ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == m_current ? current : dim);
        p.drawRoundedRect(dotRect(i), kDotRadius, kDotRadius);
    }
    const int last = stopCount() - 1;
    icons::paint(p, leftArrowRect(), QStringLiteral("chevron_left_rounded"), m_current >= 1 ? enabled : dim,
                 kArrowSize);
    icons::paint(p, rightArrowRect(), QStringLiteral("chevron_right_rounded"), m_current < last ? enabled : dim,
                 kArrowSize);
    // Keyboard focus rings the dots and arrows, which the arrow keys move.
    if (m_focus->ringShown() && hasFocus()) {
        const QRectF ring = indicatorRect().adjusted(-kIndicatorRingPad, -kIndicatorRingPad, kIndicatorRingPad,
                                                     kIndicatorRingPad);
        focus_ring::paint(p, ring, ring.height() / 2);
    }
}

void SwipePager::mousePressEvent(QMouseEvent *event)
{
    // Taken whenever there is something to move, so that the moves of the press come here.
    dragPress(event->globalPosition(), qint64(event->timestamp()));
    if (scrolls() && event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void SwipePager::mouseMoveEvent(QMouseEvent *event)
{
    if (dragMove(event->globalPosition(), qint64(event->timestamp()), event->buttons() & Qt::LeftButton, nullptr))
        event->accept();
    else
        event->ignore();
}

void SwipePager::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release that ended no drag goes on to be read as a click on the arrows or dots.
    if (dragRelease(qint64(event->timestamp()))) {
        event->accept();
        return;
    }
    const QPointF at = event->position();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (leftArrowRect().contains(at)) {
        step(-1);
    } else if (rightArrowRect().contains(at)) {
        step(1);
    } else {
        for (int i = 0; i < stopCount(); ++i) {
            // The side space belongs to the dot's target, so neighbouring targets meet without a
            // gap, and 6 px above and below make the 7 px dot easier to hit.
            if (dotRect(i).adjusted(-kDotSideSpace, -6, kDotSideSpace, 6).contains(at))
                goTo(i);
        }
    }
    event->accept();
}

// Catches a row in motion and remembers where it stood. Returns false so that the filter lets the
// press through and a tap still reaches the card.
bool SwipePager::dragPress(const QPointF &global, qint64 timestampMs)
{
    // Followed even without stops: a sideways drag over a card is not a tap.
    stopMotion();
    m_pressAt = global;
    m_pressOffset = m_offset;
    m_dragging = false;
    // Samples are row offsets, not pointer positions, so a positive speed means toward later
    // cards, the sign that snapTarget and the spring expect.
    m_velocity.start(timestampMs, m_offset);
    return false;
}

bool SwipePager::dragMove(const QPointF &global, qint64 timestampMs, bool leftHeld, QObject *target)
{
    if (!m_pressAt || !leftHeld)
        return false;
    const QPointF moved = global - *m_pressAt;
    if (!m_dragging) {
        const qreal across = std::abs(moved.x());
        const qreal down = std::abs(moved.y());
        if (across < kDragSlop && down < kDragSlop)
            return false;
        // A first move of (5, 9) is given up for the whole press, while (9, 9) counts as a swipe.
        if (across < down) {
            // Up or down first: the press is the band's or the list's, not a swipe.
            m_pressAt.reset();
            return false;
        }
        // The press under way in a card is cancelled: it sees the pointer leave. The global
        // position stays that of the press, so that no other drag reads this move as one.
        if (target && target != this) {
            QMouseEvent away(QEvent::MouseMove, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), *m_pressAt, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            m_sendingAway = true;
            QCoreApplication::sendEvent(target, &away);
            m_sendingAway = false;
        }
        if (!scrolls()) {
            m_pressAt.reset();
            return false;
        }
        m_dragging = true;
    }
    // Measured from the press and not from the last move, so the card stays under the pointer and
    // limiting at an edge leaves no drift.
    scrollTo(m_pressOffset - moved.x());
    m_velocity.add(timestampMs, m_offset);
    return true;
}

bool SwipePager::dragRelease(qint64 timestampMs)
{
    const bool wasDragging = m_dragging;
    m_pressAt.reset();
    m_dragging = false;
    if (!wasDragging)
        return false;
    // The release counts as a sample: a pointer held still before it lets go without speed.
    m_velocity.add(timestampMs, m_offset);
    const qreal velocity = m_velocity.velocity();
    if (const std::optional<qreal> target = swipe_pager::snapTarget(m_offset, m_step, maxOffset(), velocity))
        startSpring(*target, velocity);
    return true;
}

void SwipePager::wheelEvent(QWheelEvent *event)
{
    const int dx = event->angleDelta().x();
    // A purely vertical turn is ignored so that it can reach the parent, such as a scrolling list.
    if (dx == 0 || !scrolls()) {
        event->ignore();
        return;
    }
    wheelBy(dx);
    event->accept();
}

void SwipePager::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left && scrolls()) {
        step(-1);
        event->accept();
    } else if (event->key() == Qt::Key_Right && scrolls()) {
        step(1);
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

bool SwipePager::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A card's height changed (a band card folding): the row takes the tallest again.
    if (watched == m_viewport && type == QEvent::LayoutRequest) {
        relayout();
        return false;
    }
    if (m_sendingAway)
        return false;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::Wheel)
        return false;
    if (!isInside(watched, m_viewport))
        return false;
    if (type == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->angleDelta().x() == 0 || !scrolls())
            return false;
        wheelBy(wheel->angleDelta().x());
        // Consumed here, otherwise the event could travel up to wheelEvent and count twice.
        return true;
    }
    // Mouse events that other gestures make up (a drag of the band cancelling a card's press)
    // are theirs.
    if (!event->spontaneous())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton)
            dragPress(mouse->globalPosition(), qint64(mouse->timestamp()));
        return false;
    }
    // Returns true once a swipe runs, which keeps its moves from the card.
    if (type == QEvent::MouseMove)
        return dragMove(mouse->globalPosition(), qint64(mouse->timestamp()), mouse->buttons() & Qt::LeftButton,
                        watched);
    if (mouse->button() == Qt::LeftButton && dragRelease(qint64(mouse->timestamp()))) {
        // The card that took the press ends it away from itself, without a tap.
        if (auto *target = qobject_cast<QWidget *>(watched)) {
            QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier);
            m_sendingAway = true;
            QCoreApplication::sendEvent(target, &away);
            m_sendingAway = false;
        }
        return true;
    }
    return false;
}
