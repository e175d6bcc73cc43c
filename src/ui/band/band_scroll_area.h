#pragma once

// BandScrollArea: the vertical scroll area of a data screen's list. It tells the views around it
// about its scrolling through ScrollNotes and, since Qt scroll areas stop hard at their top,
// emulates pulling the content past the top: a mouse drag down at the top, or a wheel turned up at
// the top while the band above is open, moves the content down by the pull and lets it spring back
// on release (the pull-to-refresh gesture). Mouse drags do not scroll the list otherwise.
//
// With a fold attached (BandFold::wheelListener) the wheel and mouse drags also feed the fold, and
// no user action (wheel, keys, the scroll bar) may scroll the content up while the fold is locked:
// the movement goes to the band instead. Programmatic scrolling (setValue, scrollTo) is not held.
//
//   viewport
//   ┌────────────────────────────┐
//   │ stage (the scrolled widget)│
//   │   ↕ pull                   │
//   │ ┌────────────────────────┐ │
//   │ │ content                │ │
//   └─┴────────────────────────┴─┘

#include "ui/band/drag_velocity.h"
#include "ui/widgets/scroll_note.h"

#include <QPointer>
#include <QScrollArea>


class AnimationController;
class BandFold;
class QTimer;

class BandScrollArea : public QScrollArea {
    Q_OBJECT

public:
    // Pixels the content scrolls per wheel line.
    static constexpr int kLineStep = 20;
    // A pull follows the pointer at this rate, and a wheel pull at half of it.
    static constexpr qreal kPullRate = 1.0;
    static constexpr qreal kWheelPullRate = 0.5;
    // The deepest pull.
    static constexpr qreal kMaxPull = 160;
    // The spring back to the top after a release.
    static constexpr int kSpringMs = 300;
    // The wheel pull ends when no wheel step has come for this long.
    static constexpr int kWheelReleaseMs = 250;
    // Room kept above and below a control scrolled into view for the keyboard.
    static constexpr int kFocusMargin = 8;

    explicit BandScrollArea(QWidget *parent = nullptr);
    ~BandScrollArea() override;

    // The scrolled content; the area owns it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void setFold(BandFold *fold);
    BandFold *fold() const;

    // Offset from the top in pixels; negative while pulled past it.
    qreal offset() const;
    qreal pull() const { return m_pull; }
    bool dragging() const { return m_dragging; }

    // Scrolls so that offset y is at the top, over durationMs with the curve's ease-out cubic (at
    // once with 0). Sends start, updates and end; not held by the fold.
    void scrollTo(int y, int durationMs);
    bool isScrollAnimating() const;
    // Puts the list at offset 0 at once, without notes.
    void jumpToTopQuietly();

signals:
    // A scrollTo run ended (reached its target or was overtaken by the user).
    void scrollFinished();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    friend class BandScrollStage;

    void onAction(int action);
    void onValueChanged(int value);
    void notify(ScrollNote::Kind kind, qreal delta = 0, bool fromDrag = false,
                std::optional<qreal> endVelocity = std::nullopt);
    void setPull(qreal pull, bool fromDrag);
    void releasePull(std::optional<qreal> velocity);
    void placeContent();
    bool wheel(QWheelEvent *event);
    void mousePress(QMouseEvent *event);
    void mouseMove(QMouseEvent *event);
    void mouseRelease(QMouseEvent *event, bool cancelled);
    void stopScrollAnimation();
    // Scrolls the control of the content that took the keyboard focus into view.
    void showFocused(QWidget *control);

    QPointer<BandFold> m_fold;
    QWidget *m_stage;
    QPointer<QWidget> m_content;
    qreal m_pull = 0;
    qreal m_lastOffset = 0;
    bool m_quiet = false;
    // The value change under way comes from one discrete user action (a wheel step, a key).
    bool m_discrete = false;
    std::optional<qreal> m_releaseVelocity;
    bool m_dragging = false;
    bool m_pullStarted = false;
    bool m_wheelPulling = false;
    bool m_wheelPullAllowed = false;
    qint64 m_lastWheelMs = -1;
    qreal m_lastY = 0;
    band_fold::DragVelocity m_velocity;
    AnimationController *m_spring;
    qreal m_springFrom = 0;
    AnimationController *m_scroll;
    int m_scrollFrom = 0;
    int m_scrollTarget = 0;
    QTimer *m_wheelRelease;
};
