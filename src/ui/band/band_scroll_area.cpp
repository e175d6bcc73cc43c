/*
 * Turns wheel, mouse, scroll bar and focus input into movement of one list and reports it through
 * notify(), first to the fold and then to the views around. Viewport events enter at
 * viewportEvent(); a wheel step that wheel() does not take goes on to QScrollArea, whose scroll
 * bar calls onAction() before its value moves and onValueChanged() after. Pulling is separate from
 * the bar: setPull() shifts the content inside the stage, and offset() joins both into one number.
 * m_pullStarted pairs a pull's start note with its end note, sent by the spring's finish or by
 * releasePull().
 */
#include "ui/band/band_scroll_area.h"

#include "ui/band/band_fold.h"
#include "ui/components/clear_scroll.h"
#include "ui/design/animation.h"
#include "ui/widgets/keyboard_focus.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The widget the area scrolls: as tall as the content wants (at least the viewport), with the
// content placed `pull` pixels below its top.
class BandScrollStage : public QWidget {
public:
    explicit BandScrollStage(BandScrollArea *area) : QWidget(nullptr), m_area(area)
    {
        // The stage has no layout, so QScrollArea asks for its heightForWidth() only when the size
        // policy carries this flag. Without it the scroll range would not follow the content's
        // height at the current width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QWidget *c = m_area->m_content;
        if (!c)
            return 0;
        return c->hasHeightForWidth() ? c->heightForWidth(width) : wish(c).height();
    }
    QSize sizeHint() const override
    {
        QWidget *c = m_area->m_content;
        return c ? wish(c) : QSize();
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { m_area->placeContent(); }
    bool event(QEvent *e) override
    {
        // The content's size wish changed: the area recomputes its range.
        if (e->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::event(e);
    }

private:
    // The size hint within the content's limits (a plain widget of fixed size has no hint).
    static QSize wish(const QWidget *c)
    {
        return c->sizeHint().expandedTo(c->minimumSize()).boundedTo(c->maximumSize());
    }

    BandScrollArea *m_area;
};

BandScrollArea::BandScrollArea(QWidget *parent)
    : QScrollArea(parent),
      m_spring(new AnimationController(kSpringMs, this)),
      m_scroll(new AnimationController(0, this)),
      m_wheelRelease(new QTimer(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    // Tab stops on the controls inside (the area scrolls to them), not on the area, which has no ring.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    m_stage = new BandScrollStage(this);
    // The sheet below paints the background.
    clear_scroll::setContent(this, m_stage);
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(kLineStep);
    connect(bar, &QAbstractSlider::actionTriggered, this, &BandScrollArea::onAction);
    connect(bar, &QAbstractSlider::valueChanged, this, &BandScrollArea::onValueChanged);
    connect(bar, &QAbstractSlider::sliderPressed, this, [this] {
        stopScrollAnimation();
        notify(ScrollNote::Kind::start);
    });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this] { notify(ScrollNote::Kind::end); });

    // v runs from 0 to 1, so a pull released at 80 stands at 60 when v is 0.25.
    connect(m_spring, &AnimationController::valueChanged, this,
            [this](qreal v) { setPull(m_springFrom * (1 - v), false); });
    connect(m_spring, &AnimationController::finished, this, [this] {
        setPull(0, false);
        if (m_pullStarted) {
            m_pullStarted = false;
            notify(ScrollNote::Kind::end, 0, false, std::exchange(m_releaseVelocity, std::nullopt));
        }
    });
    connect(m_scroll, &AnimationController::valueChanged, this, [this](qreal v) {
        verticalScrollBar()->setValue(int(std::lround(anim::lerp(m_scrollFrom, m_scrollTarget, v))));
    });
    connect(m_scroll, &AnimationController::finished, this, [this] {
        notify(ScrollNote::Kind::end);
        emit scrollFinished();
    });

    // QScrollArea follows Tab only between its own controls: one that takes the keyboard focus from
    // outside (the band's buttons above) comes into view too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && keyboard_focus::keyboardInUse())
            showFocused(now);
    });

    m_wheelRelease->setSingleShot(true);
    m_wheelRelease->setInterval(kWheelReleaseMs);
    connect(m_wheelRelease, &QTimer::timeout, this, [this] {
        if (m_wheelPulling && !m_dragging)
            releasePull(std::nullopt);
    });
}

BandScrollArea::~BandScrollArea() = default;

void BandScrollArea::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(m_stage);
        content->show();
    }
    m_stage->updateGeometry();
    placeContent();
}

void BandScrollArea::setFold(BandFold *fold)
{
    m_fold = fold;
}

BandFold *BandScrollArea::fold() const
{
    return m_fold;
}

qreal BandScrollArea::offset() const
{
    return verticalScrollBar()->value() - m_pull;
}

// The content keeps the stage's full size while shifted, so a pull does not change the scroll
// range: with a stage 800 high and a pull of 30 it covers 30 to 830, and the last 30 pixels are
// clipped.
void BandScrollArea::placeContent()
{
    if (m_content)
        m_content->setGeometry(0, int(std::lround(m_pull)), m_stage->width(), m_stage->height());
}

void BandScrollArea::notify(ScrollNote::Kind kind, qreal delta, bool fromDrag, std::optional<qreal> endVelocity)
{
    ScrollNote note;
    note.kind = kind;
    note.fromDrag = fromDrag;
    note.offset = offset();
    note.delta = delta;
    note.endVelocity = endVelocity;
    note.maxExtent = verticalScrollBar()->maximum();
    note.viewport = viewport();
    // The fold listens closest to its list; what it consumes goes no further.
    if (m_fold && m_fold->logic().onScroll(note))
        return;
    scroll_note::dispatch(this, note);
}

// QAbstractSlider emits actionTriggered with sliderPosition already moved but value still old, and
// applies the position afterwards. Putting the position back here therefore cancels the step
// before anything scrolls. Actions that lead nowhere, such as a step up at the top, return early
// and leave a running animation alone.
void BandScrollArea::onAction(int)
{
    QScrollBar *bar = verticalScrollBar();
    const int position = bar->sliderPosition();
    const int value = bar->value();
    if (position == value)
        return;
    stopScrollAnimation();
    if (position > value && m_fold && m_fold->locked()) {
        // Upward movement of a locked list goes to the band.
        bar->setSliderPosition(value);
        notify(ScrollNote::Kind::user);
        BandFoldLogic &logic = m_fold->logic();
        // Outside a wheel step the band gets the refused distance: a line step from 0 hands it 20.
        logic.onBlockedDrag(logic.wheelActive() ? band_fold::kWheelToOpen : qreal(position - value));
        return;
    }
    notify(ScrollNote::Kind::user);
    // A key or wheel step has no press and release around it, so onValueChanged() must send start
    // and end itself; a held slider already has them.
    m_discrete = !bar->isSliderDown();
}

void BandScrollArea::onValueChanged(int)
{
    const qreal now = offset();
    const qreal delta = now - m_lastOffset;
    // Kept up to date even for a quiet move, or the next update would report the skipped distance
    // as part of its delta.
    m_lastOffset = now;
    if (m_quiet)
        return;
    if (std::exchange(m_discrete, false)) {
        notify(ScrollNote::Kind::start);
        notify(ScrollNote::Kind::update, delta);
        notify(ScrollNote::Kind::end);
        return;
    }
    notify(ScrollNote::Kind::update, delta);
}

void BandScrollArea::jumpToTopQuietly()
{
    stopScrollAnimation();
    m_quiet = true;
    verticalScrollBar()->setValue(0);
    m_quiet = false;
}

void BandScrollArea::setPull(qreal pull, bool fromDrag)
{
    pull = std::clamp<qreal>(pull, 0, kMaxPull);
    if (pull == m_pull)
        return;
    if (!m_pullStarted && pull > 0) {
        m_pullStarted = true;
        notify(ScrollNote::Kind::start, 0, true);
    }
    // Offsets fall as the pull grows: with the bar at 0, a pull going from 10 to 25 takes the
    // offset from -10 to -25, a delta of -15. m_lastOffset moves along so that the next scroll bar
    // change does not count the pull again.
    const qreal before = offset();
    m_pull = pull;
    m_lastOffset = offset();
    placeContent();
    notify(ScrollNote::Kind::update, offset() - before, fromDrag);
}

void BandScrollArea::releasePull(std::optional<qreal> velocity)
{
    m_wheelPulling = false;
    m_wheelRelease->stop();
    if (m_pull <= 0) {
        if (m_pullStarted) {
            m_pullStarted = false;
            notify(ScrollNote::Kind::end, 0, false, velocity);
        }
        return;
    }
    // The end note waits for the spring, so the velocity is stored until then. m_springFrom has to
    // be set before the controller's value, since the spring's handler multiplies by it.
    m_releaseVelocity = velocity;
    m_springFrom = m_pull;
    m_spring->setValue(0);
    m_spring->animateTo(1, kSpringMs, anim::Curve::easeOutCubic);
}

void BandScrollArea::scrollTo(int y, int durationMs)
{
    QScrollBar *bar = verticalScrollBar();
    // Closes an earlier run with its own end note before m_scrollFrom and m_scrollTarget are
    // overwritten.
    stopScrollAnimation();
    m_scrollFrom = bar->value();
    m_scrollTarget = std::clamp(y, bar->minimum(), bar->maximum());
    notify(ScrollNote::Kind::start);
    // Reaching the target at once still sends start, end and scrollFinished, so whoever waits for
    // the signal hears it even when nothing had to move.
    if (durationMs <= 0 || m_scrollFrom == m_scrollTarget) {
        bar->setValue(m_scrollTarget);
        notify(ScrollNote::Kind::end);
        emit scrollFinished();
        return;
    }
    m_scroll->setValue(0);
    m_scroll->animateTo(1, durationMs, anim::Curve::easeOutCubic);
}

void BandScrollArea::showFocused(QWidget *control)
{
    if (!m_content || !isVisible() || !m_content->isAncestorOf(control))
        return;
    const QRect box(control->mapTo(viewport(), QPoint(0, 0)), control->size());
    const int room = viewport()->height();
    // With a viewport 400 high, a control at 390 to 419 gives min(420 - 392, 382) = 28 and ends 8
    // pixels above the bottom edge. For a control taller than the room the second term wins, which
    // keeps its top in view.
    int delta = 0;
    if (box.top() < kFocusMargin)
        delta = box.top() - kFocusMargin;
    else if (box.bottom() >= room - kFocusMargin)
        delta = std::min(box.bottom() + 1 - (room - kFocusMargin), box.top() - kFocusMargin);
    if (delta == 0)
        return;
    // Further down the list: the band folds first, as when the user scrolls on.
    if (delta > 0 && m_fold && !m_fold->folded() && !m_fold->shortLandscape())
        m_fold->foldTo(true);
    scrollTo(verticalScrollBar()->value() + delta, 0);
}

bool BandScrollArea::isScrollAnimating() const
{
    return m_scroll->isAnimating();
}

void BandScrollArea::stopScrollAnimation()
{
    if (!m_scroll->isAnimating())
        return;
    m_scroll->stop();
    notify(ScrollNote::Kind::end);
    emit scrollFinished();
}

bool BandScrollArea::wheel(QWheelEvent *event)
{
    const QScrollBar *bar = verticalScrollBar();
    // Down positive, in pixels.
    qreal dy = 0;
    // Pixel deltas are used as they are. Otherwise one notch of 120 towards the user, at three
    // lines a notch, gives 3 * 20 = 60 pixels.
    if (!event->pixelDelta().isNull())
        dy = -event->pixelDelta().y();
    else
        dy = -event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * bar->singleStep();
    if (dy == 0)
        return false;
    const qint64 ms = qint64(event->timestamp());
    const bool newBurst = m_lastWheelMs < 0 || ms - m_lastWheelMs > band_fold::kBurstGapUs / 1000;
    m_lastWheelMs = ms;
    if (newBurst) {
        // A wheel pull starts only in a burst that began at the top with the band open.
        m_wheelPullAllowed = offset() <= 0 && !m_dragging &&
                             (!m_fold || (!m_fold->folded() && m_fold->value() <= 0.001));
    }
    if (m_fold)
        m_fold->logic().wheelOpen(ms * 1000, dy);
    // Turning back takes in the pull before the list may scroll; the step is consumed whole even
    // if it overshoots zero, because setPull() clamps.
    if (m_pull > 0 && dy > 0 && !m_dragging) {
        setPull(m_pull - dy * kWheelPullRate, true);
        if (m_pull <= 0)
            releasePull(std::nullopt);
        else
            m_wheelRelease->start();
        return true;
    }
    // A notch up of 60 pixels adds 30 to the pull. Each one restarts the release timer, so the
    // content springs back only after the wheel has rested.
    if (dy < 0 && bar->value() == 0 && m_wheelPullAllowed && !m_dragging) {
        m_spring->stop();
        m_wheelPulling = true;
        setPull(m_pull - dy * kWheelPullRate, true);
        m_wheelRelease->start();
        return true;
    }
    return false;
}

void BandScrollArea::mousePress(QMouseEvent *event)
{
    stopScrollAnimation();
    m_spring->stop();
    m_wheelRelease->stop();
    m_wheelPulling = false;
    m_dragging = true;
    m_lastY = event->globalPosition().y();
    m_velocity.start(qint64(event->timestamp()), m_lastY);
    if (m_fold)
        m_fold->logic().mouseStart();
}

void BandScrollArea::mouseMove(QMouseEvent *event)
{
    const qreal y = event->globalPosition().y();
    qreal dy = y - m_lastY;
    m_lastY = y;
    m_velocity.add(qint64(event->timestamp()), y);
    if (dy == 0)
        return;
    // Moving back up first takes back the pull.
    if (m_pull > 0 && dy < 0) {
        // Only the rest goes on to the fold: with a pull of 10 and a move of -25, the pull drops
        // to 0 and dy becomes -15.
        const qreal take = std::min(m_pull, -dy);
        setPull(m_pull - take, true);
        dy += take;
    }
    const bool opening = m_fold && m_fold->logic().mouseDrag() == band_fold::MouseDrag::open;
    if (dy > 0 && verticalScrollBar()->value() == 0 && !opening)
        setPull(m_pull + dy * kPullRate, true);
    if (dy != 0 && m_fold)
        m_fold->logic().mouseUpdate(dy);
}

void BandScrollArea::mouseRelease(QMouseEvent *event, bool cancelled)
{
    // The release itself is a sample: if the pointer rested for longer than the window of 100 ms,
    // no earlier sample counts and the velocity is 0.
    if (event)
        m_velocity.add(qint64(event->timestamp()), event->globalPosition().y());
    m_dragging = false;
    const qreal velocity = cancelled ? 0 : m_velocity.velocity();
    if (m_fold) {
        if (cancelled)
            m_fold->logic().mouseCancel();
        else
            m_fold->logic().mouseEnd(velocity);
    }
    // m_pullStarted rather than m_pull decides, so a pull already dragged back to 0 still gets its
    // end note.
    if (m_pullStarted)
        releasePull(velocity);
}

bool BandScrollArea::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *wheelEvent = static_cast<QWheelEvent *>(event);
        // wheelBegin() and wheelEnd() enclose the whole step, including the onAction() call that
        // QScrollArea's handling causes, where wheelActive() is asked.
        if (m_fold)
            m_fold->logic().wheelBegin();
        bool handled = wheel(wheelEvent);
        if (!handled)
            handled = QScrollArea::viewportEvent(event);
        else
            event->accept();
        if (m_fold)
            m_fold->logic().wheelEnd();
        return handled;
    }
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as its own event type; without this case that
    // press would start no drag.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || m_dragging)
            break;
        mousePress(mouse);
        event->accept();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_dragging)
            break;
        mouseMove(static_cast<QMouseEvent *>(event));
        event->accept();
        return true;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging || mouse->button() != Qt::LeftButton)
            break;
        mouseRelease(mouse, false);
        event->accept();
        return true;
    }
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        // A release may not arrive once the grab is lost or the area is hidden, so the drag ends
        // here as cancelled, with velocity 0.
        if (m_dragging)
            mouseRelease(nullptr, true);
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}
