#pragma once

// The decisions of the folding header band, without widgets: which scroll, wheel and drag events
// fold the band above a data screen's list, which open it, and where a drag settles. The value
// (0 open, 1 folded) lives in a BandFoldMotion; BandFold binds it to an animation controller and
// the scroll-area adapter feeds the events.

#include "ui/widgets/scroll_note.h"

#include <QSizeF>

#include <functional>
#include <optional>

// The value the fold moves and its runs.
class BandFoldMotion {
public:
    virtual ~BandFoldMotion() = default;
    virtual qreal value() const = 0;
    // Stops any run and sets the value.
    virtual void jumpTo(qreal value) = 0;
    // From the current value to target over the fold's duration, ease-in-out cubic.
    virtual void animateTo(qreal target) = 0;
    virtual void stop() = 0;
};

namespace band_fold {

inline constexpr qreal kFlingSpeed = 300;       // px/s: a faster release is a fling
inline constexpr qreal kFlingMarker = 1000;     // blocked distance that stands for a fling
inline constexpr qreal kBlockedToFold = 40;     // blocked upward pixels that fold (no followFinger)
inline constexpr qreal kWheelToOpen = 40;       // upward wheel pixels of a burst from the top
inline constexpr qint64 kBurstGapUs = 250000;   // a wheel event later than this starts a burst
inline constexpr qreal kFollowSettle = 0.35;    // after following a finger: folds above this
inline constexpr qreal kDragSettle = 0.5;       // after a drag of the band: folds above this
inline constexpr qreal kOpeningSettle = 0.6;    // after an opening drag: folds again above this
inline constexpr qreal kLockedBelow = 0.999;    // a band below this blocks the list
inline constexpr qreal kMinRoom = 120;          // sheet height below which a resize folds
inline constexpr qreal kShortWindow = 520;      // window height below which the first sync folds

enum class MouseDrag { none, fold, open };

struct Options {
    int durationMs = 550;
    bool folded = false;
    bool followFinger = false;
    qreal travel = 110;
};

// The scroll behaviour of a list (or of the band's own drag area) while a band is present.
struct BandPhysics {
    enum class Release { parent, noCoast, backToTop };

    std::function<bool()> isLocked;
    std::function<void(qreal)> onBlockedDrag;

    // The part of a drag movement the list may take; offset < 0 moves the content up. pixels is
    // the current scroll offset, topLimit its smallest resting value.
    qreal applyUserOffset(qreal offset, qreal pixels, qreal topLimit) const;
    // What a release with the velocity does (positive moves the content up).
    Release release(qreal velocity, qreal pixels, qreal topLimit) const;
};

} // namespace band_fold

class BandFoldLogic {
public:
    // Runs a change of the value now, or just after the frame being built, laid out or painted.
    using Run = std::function<void(std::function<void()>)>;

    BandFoldLogic(BandFoldMotion &motion, band_fold::Options options = {});

    void setRun(Run run) { m_run = std::move(run); }
    // Puts the list back at offset 0 at once, without notes (a wheel moved a locked list).
    void setCorrectToTop(std::function<void()> correct) { m_correctToTop = std::move(correct); }

    qreal value() const { return m_motion.value(); }
    bool enabled() const { return m_enabled; }
    // Disabled, scroll, wheel and drag handling do nothing and the list is never locked.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool shortLandscape() const { return m_shortLandscape; }
    // The target of the last decision (true folding or folded).
    bool folded() const { return m_folded; }
    bool followFinger() const { return m_followFinger; }
    qreal travel() const { return m_travel; }
    bool atTop() const { return m_atTop; }
    bool settlePending() const { return m_settlePending; }
    bool openingDrag() const { return m_openingDrag; }
    bool pullingPastTop() const { return m_pullingPastTop; }
    bool wheelActive() const { return m_wheelActive; }
    band_fold::MouseDrag mouseDrag() const { return m_mouseDrag; }
    bool bandMouseDrag() const { return m_bandMouseDrag; }

    // Whether the content may not scroll up now.
    bool locked() const;

    // At the start of every arrangement of the screen.
    void sync(QSizeF windowSize, bool reducedMotion);
    // On every layout of the sheet, with the height it may take.
    void ensureRoom(QSizeF windowSize, qreal availableHeight);

    void foldTo(bool folded);
    // dy in pixels, down positive (down opens).
    void dragBy(qreal dy);
    // velocity in pixels per second, down positive.
    void dragEnd(qreal velocity);

    // d: upward distance the list could not move, or kFlingMarker for a fling.
    void onBlockedDrag(qreal d);
    // The same for the band's own drag area (a wheel does not count).
    void onBandBlocked(qreal d);
    // The content list's scroll notes; true consumes the note.
    bool onScroll(const ScrollNote &note);
    // The band's own drag area's scroll notes; what the fold knows about the list stays.
    bool onBandScroll(const ScrollNote &note);

    band_fold::BandPhysics physics();
    band_fold::BandPhysics bandPhysics();

    // Mouse wheel: wheelActive holds between begin and end (the scroll a wheel event causes).
    void wheelBegin() { m_wheelActive = true; }
    void wheelEnd() { m_wheelActive = false; }
    // timestampUs: the event's time stamp in microseconds; dy: vertical delta, up negative.
    void wheelOpen(qint64 timestampUs, qreal dy);

    // Mouse drags on the content; dy down positive, velocity down positive.
    void mouseStart();
    void mouseUpdate(qreal dy);
    void mouseEnd(qreal velocity);
    void mouseCancel();

    // Mouse drags on the band itself.
    void bandMouseStart();
    void bandMouseUpdate(qreal dy);
    void bandMouseEnd(qreal velocity);
    void bandMouseCancel();

private:
    void run(std::function<void()> action);
    void follow(qreal d);
    void settleAfterFollow(qreal velocity);

    BandFoldMotion &m_motion;
    Run m_run;
    std::function<void()> m_correctToTop;
    bool m_followFinger;
    qreal m_travel;
    bool m_enabled = true;
    bool m_shortLandscape = false;
    bool m_folded;
    bool m_settlePending = false;
    bool m_openingDrag = false;
    qreal m_blockedSum = 0;
    bool m_wheelActive = false;
    bool m_noMotion = false;
    bool m_synced = false;
    std::optional<QSizeF> m_lastSize;
    bool m_bandMouseDrag = false;
    bool m_pullingPastTop = false;
    bool m_atTop = true;
    std::optional<qint64> m_lastWheelStamp;
    bool m_burstFromTop = false;
    qreal m_burstUp = 0;
    band_fold::MouseDrag m_mouseDrag = band_fold::MouseDrag::none;
};
