/*
 * Maps input to one of two outcomes: jumpTo, which moves the value along with a drag, and foldTo,
 * which picks an end state and runs to it. Blocked list movement arrives through the BandPhysics
 * callbacks, the rest through onScroll, wheelOpen and the mouse methods. m_folded holds the chosen
 * end as soon as it is decided, while value() may still be on its way, so the two can disagree
 * during a run.
 */
#include "ui/band/band_fold_logic.h"

#include "data/engines/tolerance.h"
#include "ui/design/app_layout.h"

#include <algorithm>
#include <cmath>

using namespace band_fold;

namespace band_fold {

// While locked, an upward offset may only bring an overscrolled list back to topLimit; the rest
// goes to the fold. Offset -30 at pixels -10 and topLimit 0 returns -10 and reports 20.
qreal BandPhysics::applyUserOffset(qreal offset, qreal pixels, qreal topLimit) const
{
    if (offset >= 0 || !isLocked || !isLocked())
        return offset;
    const qreal room = topLimit - pixels;
    if (room <= 0) {
        if (onBlockedDrag)
            onBlockedDrag(-offset);
        return 0;
    }
    const qreal moved = std::min(room, -offset);
    const qreal rest = -offset - moved;
    if (rest > 0 && onBlockedDrag)
        onBlockedDrag(rest);
    return -moved;
}

BandPhysics::Release BandPhysics::release(qreal velocity, qreal pixels, qreal topLimit) const
{
    if (velocity <= 0 || !isLocked || !isLocked())
        return Release::parent;
    if (tolerance::gt(velocity, kFlingSpeed) && onBlockedDrag)
        onBlockedDrag(kFlingMarker);
    return pixels >= topLimit ? Release::noCoast : Release::backToTop;
}

} // namespace band_fold

// m_travel is the divisor that turns pixels into value, so a travel of zero or less is replaced by
// 110.
BandFoldLogic::BandFoldLogic(BandFoldMotion &motion, Options options)
    : m_motion(motion),
      m_followFinger(options.followFinger),
      m_travel(options.travel > 0 ? options.travel : 110),
      m_folded(options.folded)
{
    m_motion.jumpTo(options.folded ? 1 : 0);
}

void BandFoldLogic::run(std::function<void()> action)
{
    if (m_run)
        m_run(std::move(action));
    else
        action();
}

bool BandFoldLogic::locked() const
{
    return m_enabled && !m_shortLandscape && tolerance::lt(value(), kLockedBelow);
}

void BandFoldLogic::sync(QSizeF windowSize, bool reducedMotion)
{
    m_noMotion = reducedMotion;
    const bool shortLandscape = AppLayout::shortLandscape(windowSize);
    // Entering short landscape opens the band and leaving it folds the band, both at once and
    // without run().
    if (shortLandscape != m_shortLandscape) {
        m_shortLandscape = shortLandscape;
        m_folded = !shortLandscape;
        m_motion.jumpTo(shortLandscape ? 0 : 1);
    }
    if (!m_synced) {
        m_synced = true;
        if (!m_shortLandscape && windowSize.height() < kShortWindow) {
            m_folded = true;
            m_motion.jumpTo(1);
        }
    }
}

// Acts once per window size, so a band opened by hand at an unchanged size is not folded again by
// the next layout.
void BandFoldLogic::ensureRoom(QSizeF windowSize, qreal availableHeight)
{
    if (m_lastSize && *m_lastSize == windowSize)
        return;
    m_lastSize = windowSize;
    if (m_enabled && !m_shortLandscape && !m_folded && availableHeight < kMinRoom) {
        m_folded = true;
        run([this] { m_motion.jumpTo(1); });
    }
}

void BandFoldLogic::foldTo(bool folded)
{
    // Set outside run() so that callers checking m_folded see the decision even when the motion is
    // postponed.
    m_folded = folded;
    run([this, folded] {
        if (m_noMotion)
            m_motion.jumpTo(folded ? 1 : 0);
        else
            m_motion.animateTo(folded ? 1 : 0);
    });
}

void BandFoldLogic::dragBy(qreal dy)
{
    // value() is read inside the action, so postponed steps add up. With travel 110, dy 55 takes a
    // folded band from 1 to 0.5.
    run([this, dy] { m_motion.jumpTo(std::clamp(value() - dy / m_travel, 0.0, 1.0)); });
}

void BandFoldLogic::dragEnd(qreal velocity)
{
    if (tolerance::gt(std::abs(velocity), kFlingSpeed))
        foldTo(velocity < 0);
    else
        foldTo(tolerance::gt(value(), kDragSettle));
}

void BandFoldLogic::follow(qreal d)
{
    m_settlePending = true;
    run([this, d] { m_motion.jumpTo(std::clamp(value() + d / m_travel, 0.0, 1.0)); });
}

// With travel 110, a slow release after 40 pixels (0.364) folds and after 38 (0.345) opens again;
// a velocity beyond the fling speed decides by its sign alone.
void BandFoldLogic::settleAfterFollow(qreal velocity)
{
    m_settlePending = false;
    if (tolerance::gt(std::abs(velocity), kFlingSpeed))
        foldTo(velocity < 0);
    else
        foldTo(tolerance::gt(value(), kFollowSettle));
}

// Without followFinger, blocked pixels add up until they reach 40, for example 25 then 15, and the
// sum restarts with the next scroll or mouse drag. With it, the value follows directly, except for
// flings and wheel steps, which fold completely.
void BandFoldLogic::onBlockedDrag(qreal d)
{
    if (m_pullingPastTop)
        return;
    if (m_followFinger) {
        if (tolerance::geq(d, kFlingMarker) || m_wheelActive) {
            m_settlePending = false;
            if (!m_folded)
                foldTo(true);
        } else {
            follow(d);
        }
        return;
    }
    m_blockedSum += d;
    if (tolerance::geq(m_blockedSum, kBlockedToFold) && !m_folded)
        foldTo(true);
}

void BandFoldLogic::onBandBlocked(qreal d)
{
    if (m_pullingPastTop)
        return;
    if (tolerance::geq(d, kFlingMarker)) {
        m_settlePending = false;
        if (!m_folded)
            foldTo(true);
        return;
    }
    follow(d);
}

bool BandFoldLogic::onScroll(const ScrollNote &note)
{
    if (note.depth != 0 || note.axis != Qt::Vertical)
        return false;
    using Kind = ScrollNote::Kind;
    // Recorded before the enabled check, so the list's position stays current while the fold is
    // inactive.
    m_atTop = note.offset <= 0;
    if (!m_enabled || m_shortLandscape)
        return false;
    if (m_settlePending && note.kind == Kind::end)
        settleAfterFollow(note.endVelocity.value_or(0));
    if (note.kind == Kind::start) {
        m_blockedSum = 0;
        m_pullingPastTop = false;
        m_openingDrag = note.fromDrag && tolerance::gt(value(), kDragSettle);
        if (m_openingDrag)
            run([this] { m_motion.stop(); });
    }
    if ((note.kind == Kind::update && note.fromDrag && note.offset < 0) ||
        (note.kind == Kind::overscroll && note.fromDrag && note.overscroll < 0))
        m_pullingPastTop = true;
    if (note.kind == Kind::end)
        m_pullingPastTop = false;
    if (m_openingDrag) {
        std::optional<qreal> pull;
        if (note.kind == Kind::update && m_atTop)
            pull = -note.delta;
        else if (note.kind == Kind::overscroll && note.overscroll < 0)
            pull = -note.overscroll;
        if (pull && *pull > 0) {
            const qreal p = *pull;
            run([this, p] { m_motion.jumpTo(std::clamp(value() - p / m_travel, 0.0, 1.0)); });
        }
        if (note.kind == Kind::end) {
            m_openingDrag = false;
            // With travel 110, pulling 50 pixels from fully folded leaves 0.545 and opens; 40
            // leaves 0.636 and folds back.
            foldTo(tolerance::gt(value(), kOpeningSettle));
        }
        return true;
    }
    if (m_wheelActive && note.kind == Kind::update && !note.fromDrag && locked() && note.offset > 0 &&
        note.delta > 0) {
        if (m_correctToTop)
            m_correctToTop();
        // kWheelToOpen equals kBlockedToFold (both 40), so one wheel step is enough to fold in the
        // mode that sums.
        onBlockedDrag(kWheelToOpen);
    }
    return false;
}

bool BandFoldLogic::onBandScroll(const ScrollNote &note)
{
    // wheelOpen and mouseStart judge by the list's position, which a note from the band must not
    // replace.
    const bool atTop = m_atTop;
    const bool consumed = onScroll(note);
    m_atTop = atTop;
    return consumed;
}

BandPhysics BandFoldLogic::physics()
{
    return {[this] { return locked(); }, [this](qreal d) { onBlockedDrag(d); }};
}

BandPhysics BandFoldLogic::bandPhysics()
{
    return {[this] { return locked(); }, [this](qreal d) { onBandBlocked(d); }};
}

void BandFoldLogic::wheelOpen(qint64 timestampUs, qreal dy)
{
    const std::optional<qint64> previous = m_lastWheelStamp;
    m_lastWheelStamp = timestampUs;
    // Three steps of -15 within the gap reach 45 and open the band. A burst that began further
    // down and then reaches the top does not open it, because m_burstFromTop is fixed at its first
    // event.
    if (!previous || timestampUs - *previous > kBurstGapUs) {
        m_burstFromTop = m_atTop;
        m_burstUp = 0;
    }
    if (!(m_enabled && !m_shortLandscape && m_folded && m_atTop && m_burstFromTop && dy < 0))
        return;
    m_burstUp += -dy;
    if (tolerance::geq(m_burstUp, kWheelToOpen))
        foldTo(false);
}

// The role chosen here holds until mouseEnd: a locked list folds the band, an unlocked one at its
// top opens it, and elsewhere the drag leaves the fold alone.
void BandFoldLogic::mouseStart()
{
    m_blockedSum = 0;
    m_pullingPastTop = false;
    if (!m_enabled || m_shortLandscape)
        m_mouseDrag = MouseDrag::none;
    else if (locked())
        m_mouseDrag = MouseDrag::fold;
    else
        m_mouseDrag = m_atTop ? MouseDrag::open : MouseDrag::none;
    if (m_mouseDrag == MouseDrag::open)
        run([this] { m_motion.stop(); });
}

void BandFoldLogic::mouseUpdate(qreal dy)
{
    switch (m_mouseDrag) {
    case MouseDrag::open:
        dragBy(dy);
        break;
    case MouseDrag::fold:
        if (dy < 0 && locked())
            onBlockedDrag(-dy);
        break;
    case MouseDrag::none:
        break;
    }
}

void BandFoldLogic::mouseEnd(qreal velocity)
{
    switch (m_mouseDrag) {
    case MouseDrag::open:
        foldTo(tolerance::gt(value(), kOpeningSettle));
        break;
    case MouseDrag::fold:
        if (m_settlePending)
            settleAfterFollow(velocity);
        else if (tolerance::lt(velocity, -kFlingSpeed) && !m_folded)
            foldTo(true);
        break;
    case MouseDrag::none:
        break;
    }
    m_mouseDrag = MouseDrag::none;
}

void BandFoldLogic::mouseCancel()
{
    if (m_mouseDrag != MouseDrag::none)
        mouseEnd(0);
}

void BandFoldLogic::bandMouseStart()
{
    // A folded band is dragged too: pulling it down is how the mouse opens it again.
    m_bandMouseDrag = m_enabled && !m_shortLandscape;
}

void BandFoldLogic::bandMouseUpdate(qreal dy)
{
    if (m_bandMouseDrag)
        dragBy(dy);
}

// A drag refused by bandMouseStart stays refused here, even if the fold was enabled meanwhile.
void BandFoldLogic::bandMouseEnd(qreal velocity)
{
    if (m_bandMouseDrag)
        dragEnd(velocity);
    m_bandMouseDrag = false;
}

void BandFoldLogic::bandMouseCancel()
{
    m_bandMouseDrag = false;
}
