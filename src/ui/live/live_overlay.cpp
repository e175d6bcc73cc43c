/*
 * Animates the live overlay and the cards within it. Each animated widget derives opacity and
 * geometry from its AnimationController's value, so a tick only recomputes placement or repaints.
 * LiveOverlayTransition builds its content when it leaves the closed state and deletes it on
 * return; LiveFadeSwitch fades between pictures of two children and shows the live child again at
 * the end; RevealOnShow moves and fades a card that it keeps alive. ReportSize has no animation
 * and passes heights on from a later turn of the event loop. Work put off by a timer or a worker
 * checks that its widget still exists.
 */
#include "ui/live/live_overlay.h"

#include "core/async/worker.h"
#include "ui/design/animation.h"
#include "ui/design/ui_events.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QResizeEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace live_overlay {

// The two end tests come before the division, so a equal to b never divides by zero. Between the
// ends the share is eased: a = 0.3, b = 1.0 and t = 0.65 ease 0.5.
qreal interval(qreal a, qreal b, qreal t, int curve)
{
    if (t <= a)
        return 0;
    if (t >= b)
        return 1;
    return anim::ease(anim::Curve(curve), (t - a) / (b - a));
}

// A closing run takes t from 1 down to 0, so its interval reads backwards: the scrim starts to
// fade at once and is gone by t = 0.3. An opening run has it full from t = 0.6.
qreal scrimOpacity(qreal t, bool opening)
{
    return opening ? interval(0.0, 0.6, t, int(anim::Curve::easeOut)) : interval(0.3, 1.0, t, int(anim::Curve::easeIn));
}

// When closing, the content stays full until t has fallen to 0.8 and then fades until 0; when
// opening, it stays invisible up to 0.15.
qreal contentOpacity(qreal t, bool opening)
{
    return opening ? interval(0.15, 1.0, t, int(anim::Curve::easeOutCubic))
                   : interval(0.0, 0.8, t, int(anim::Curve::easeInCubic));
}

} // namespace live_overlay

// --- LiveOverlayTransition ---

LiveOverlayTransition::LiveOverlayTransition(bool open, ColorFn scrimColor, Builder builder,
                                             std::function<void(bool)> onCovered, QWidget *parent)
    : QWidget(parent), m_scrimColor(std::move(scrimColor)), m_builder(std::move(builder)),
      m_onCovered(std::move(onCovered)), m_c(new AnimationController(kOpenMs, this)), m_open(open)
{
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    m_c->setFollowsReducedMotion(false);
    // Set before the signals are connected, so the starting position runs neither onValue() nor
    // onStatus().
    m_c->setValue(open ? 1 : 0);
    connect(m_c, &AnimationController::valueChanged, this, &LiveOverlayTransition::onValue);
    connect(m_c, &AnimationController::statusChanged, this, &LiveOverlayTransition::onStatus);
    syncContent();
    // No status change will announce an overlay created open, so it is reported here, on the next
    // turn and outside the constructor. The phase is checked again because setOpen(false) may have
    // come first.
    if (open) {
        QPointer<LiveOverlayTransition> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->phase() == Phase::open && self->m_onCovered)
                self->m_onCovered(true);
        });
    }
}

LiveOverlayTransition::~LiveOverlayTransition() = default;

// While the controller runs, m_open tells the direction; at rest only the value counts, and
// anything below 1 reads as closed.
LiveOverlayTransition::Phase LiveOverlayTransition::phase() const
{
    if (m_c->isAnimating())
        return m_open ? Phase::opening : Phase::closing;
    return m_c->value() >= 1 ? Phase::open : Phase::closed;
}

qreal LiveOverlayTransition::position() const
{
    return m_c->value();
}

void LiveOverlayTransition::setOpen(bool open)
{
    if (open == m_open)
        return;
    // Must be read before forward() or reverse() starts the controller. A run turned round midway
    // keeps its curves, as the two pairs differ at the same t: at 0.5 the scrim's share before
    // easing is 0.83 opening but 0.29 closing, and a swap would show as a jump.
    const bool atRest = !m_c->isAnimating();
    m_open = open;
    if (atRest)
        m_openingCurves = open;
    if (open) {
        m_c->setDuration(kOpenMs);
        m_c->forward();
    } else {
        m_c->setDuration(kCloseMs);
        m_c->reverse();
    }
    // The phase has changed already, so opening builds the content and closing lets the mouse
    // through without waiting for the first tick.
    syncContent();
    onValue();
}

void LiveOverlayTransition::onStatus()
{
    const AnimationController::Status s = m_c->status();
    // At rest the curves for the next run are set: opening after dismissed, closing after
    // completed. Both pairs give 0 at t = 0 and 1 at t = 1, so the swap is not visible.
    if (s == AnimationController::Status::dismissed || s == AnimationController::Status::completed)
        m_openingCurves = s == AnimationController::Status::dismissed;
    syncContent();
    onValue();
    // Each status change reports, with true for completed and false for every other status.
    if (m_onCovered)
        m_onCovered(s == AnimationController::Status::completed);
}

void LiveOverlayTransition::onValue()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, phase() == Phase::closing);
    placeContent();
    update();
}

void LiveOverlayTransition::syncContent()
{
    const bool closed = phase() == Phase::closed;
    if (closed) {
        // The effect belongs to the content and dies with it, so m_fade has to be cleared too;
        // m_content is a QPointer and clears itself.
        delete m_content;
        m_fade = nullptr;
    } else if (!m_content && m_builder) {
        m_content = m_builder(this);
        if (m_content) {
            m_fade = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_fade);
            m_content->show();
        }
    }
    setVisible(!closed && !m_suspended);
    placeContent();
}

// Deletes the content immediately, so call it from outside the content's own event handlers. With
// no content there is nothing to replace, and the next opening builds it anyway.
void LiveOverlayTransition::rebuild()
{
    if (!m_content)
        return;
    delete m_content;
    m_fade = nullptr;
    syncContent();
}

void LiveOverlayTransition::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    // Resuming picks up a run stopped part way, in the direction m_open asks for. At 0 or 1 there
    // is nothing left to run.
    if (suspended)
        m_c->stop();
    else if (m_c->value() > 0 && m_c->value() < 1)
        m_open ? m_c->forward() : m_c->reverse();
    syncContent();
}

// Follows the content's opacity instead of t, so slide and fade end together: at opacity 0.25 and
// a width of 1000 the shift is 0.75 * 0.12 * 1000 = 90 px.
qreal LiveOverlayTransition::contentShift() const
{
    const qreal c = live_overlay::contentOpacity(m_c->value(), m_openingCurves);
    return (1 - c) * kSlideShare * width();
}

void LiveOverlayTransition::placeContent()
{
    if (!m_content)
        return;
    m_content->setGeometry(rect().translated(qRound(contentShift()), 0));
    if (m_fade) {
        const qreal c = live_overlay::contentOpacity(m_c->value(), m_openingCurves);
        m_fade->setOpacity(c);
        // At full opacity the content paints straight to the window.
        m_fade->setEnabled(c < 1);
    }
}

void LiveOverlayTransition::paintEvent(QPaintEvent *)
{
    const qreal a = live_overlay::scrimOpacity(m_c->value(), m_openingCurves);
    if (a <= 0)
        return;
    QPainter p(this);
    p.setOpacity(a);
    p.fillRect(rect(), m_scrimColor());
}

void LiveOverlayTransition::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

// --- LiveFadeSwitch ---

LiveFadeSwitch::LiveFadeSwitch(QWidget *parent) : QWidget(parent), m_c(new AnimationController(kSwitchMs, this))
{
    m_c->setFollowsReducedMotion(false);
    m_c->setValue(1);
    connect(m_c, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // During a switch the new child is hidden and only pictures are drawn. The end hands both
    // pictures to the spares and shows the live child in their place.
    connect(m_c, &AnimationController::finished, this, [this] {
        retire(m_outgoing);
        retire(m_incoming);
        if (m_child)
            m_child->show();
        update();
    });
}

LiveFadeSwitch::~LiveFadeSwitch() = default;

bool LiveFadeSwitch::switching() const
{
    return m_c->isAnimating();
}

qreal LiveFadeSwitch::progress() const
{
    return m_c->value();
}

// Takes the child over and deletes the one it replaces. It fades only when the key is new, an old
// child exists and the switch has a size; otherwise the child is swapped in place.
void LiveFadeSwitch::setChild(const QString &key, QWidget *child, bool expand)
{
    m_expand = expand;
    const bool sameKey = m_child && key == m_key;
    QPointer<QWidget> old = m_child;
    m_key = key;
    m_child = child;
    if (child && child->parentWidget() != this)
        child->setParent(this);
    // Placed before any picture is taken, so that the picture has the child's final size.
    place();
    if (sameKey || !old || width() <= 0 || height() <= 0) {
        // A picture left by capture() is of no use when no switch follows; during a run it is
        // still being drawn.
        if (!m_c->isAnimating())
            retire(m_outgoing);
        // The same widget may be passed again under its key and must then survive.
        if (old && old != child)
            delete old;
        if (child)
            child->show();
        // A new key without a fade ends the run under way, whose pictures belong to earlier
        // children.
        if (!sameKey && m_c->isAnimating()) {
            m_c->stop();
            m_c->setValue(1);
        }
        return;
    }
    // Pictures of both sides: the switch lasts 280 ms, the live child comes back at its end.
    if (m_outgoing.isNull() && old->isVisible())
        m_outgoing = pictureOf(old);
    // From here only the picture stands for the old child. An outgoing picture already held, from
    // capture() or from a run cut short, is kept instead of a new one.
    delete old;
    if (child) {
        child->ensurePolished();
        // Clears the incoming side of a run cut short; the deferred drawing below skips its work
        // if a picture is already there.
        retire(m_incoming);
        child->hide();
        // Drawn on the loop's next turn: drawn here too, the two pictures and the new child's making
        // held the loop for one long event. The incoming side is all but transparent that early.
        QTimer::singleShot(0, this, [self = QPointer<LiveFadeSwitch>(this), target = QPointer<QWidget>(child)] {
            // By this turn another setChild() may have replaced the child, the run may have ended,
            // or an earlier queued turn may have drawn the picture.
            if (!self || !target || self->m_child != target.data() || !self->m_c->isAnimating() ||
                !self->m_incoming.isNull())
                return;
            self->m_incoming = self->pictureOf(target);
            self->update();
        });
    }
    m_c->setValue(0);
    m_c->forward();
}

void LiveFadeSwitch::capture()
{
    if (m_child && m_child->isVisible() && width() > 0 && height() > 0) {
        // Retired first, so that pictureOf() can draw into the same memory again.
        retire(m_outgoing);
        m_outgoing = pictureOf(m_child);
    }
}

QPixmap LiveFadeSwitch::pictureOf(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QSize size = widget->size() * ratio;
    QPixmap picture;
    // A spare fits only with the same pixel size and ratio. Swapping leaves its slot null, free
    // for retire(); the spare still holds its old picture, so it is cleared before drawing.
    for (QPixmap &spare : m_spares) {
        if (!spare.isNull() && spare.size() == size && spare.devicePixelRatio() == ratio) {
            picture.swap(spare);
            break;
        }
    }
    if (picture.isNull()) {
        picture = QPixmap(size);
        picture.setDevicePixelRatio(ratio);
    }
    // As QWidget::grab() draws it.
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return picture;
}

// Leaves the given picture null in every case: it moves to a free slot, or is dropped when both
// slots are taken.
void LiveFadeSwitch::retire(QPixmap &picture)
{
    if (picture.isNull())
        return;
    for (QPixmap &spare : m_spares) {
        if (spare.isNull()) {
            spare.swap(picture);
            return;
        }
    }
    picture = QPixmap();
}

QSize LiveFadeSwitch::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

void LiveFadeSwitch::place()
{
    if (!m_child)
        return;
    if (m_expand) {
        m_child->setGeometry(rect());
        return;
    }
    // The child is centred across and sits at the top: a hint 600 wide in a switch 1000 wide
    // starts at x = 200. A child with height for width takes that height at the bounded width,
    // even beyond the switch's own.
    QSize s = m_child->sizeHint().boundedTo(size());
    if (m_child->hasHeightForWidth())
        s.setHeight(m_child->heightForWidth(s.width()));
    m_child->setGeometry(QRect(QPoint((width() - s.width()) / 2, 0), s));
}

void LiveFadeSwitch::paintSwitched(QPainter &p, const QPixmap &picture, const QRectF &box, qreal progress)
{
    if (picture.isNull() || progress <= 0)
        return;
    const qreal scale = 0.97 + 0.03 * progress;
    p.save();
    p.setOpacity(progress);
    // Moving the centre to the origin and back makes the scaling act about the box's centre; at
    // progress 0.5 the scale is 0.985.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());
    p.drawPixmap(box, picture, QRectF(QPointF(0, 0), picture.deviceIndependentSize()));
    p.restore();
}

void LiveFadeSwitch::paintEvent(QPaintEvent *)
{
    if (!m_c->isAnimating())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    const qreal t = m_c->value();
    // Without expand a picture keeps its own size and place(), so both sides line up with where
    // their children sit.
    const auto boxOf = [this](const QPixmap &pm) {
        if (m_expand)
            return QRectF(rect());
        const QSizeF s = pm.deviceIndependentSize();
        return QRectF(QPointF((width() - s.width()) / 2, 0), s);
    };
    paintSwitched(p, m_outgoing, boxOf(m_outgoing), anim::ease(anim::Curve::easeInCubic, 1 - t));
    paintSwitched(p, m_incoming, boxOf(m_incoming), anim::ease(anim::Curve::easeOutCubic, t));
}

void LiveFadeSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
    readySpares();
}

void LiveFadeSwitch::readySpares()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = this->size() * ratio;
    // One job runs at a time; a resize meanwhile is picked up when makeSpares() calls back here.
    if (m_sparesPending || size.isEmpty())
        return;
    const bool ready = std::all_of(m_spares.begin(), m_spares.end(), [&](const QPixmap &spare) {
        return spare.size() == size && spare.devicePixelRatio() == ratio;
    });
    if (ready)
        return;
    m_sparesPending = true;
    makeSpares(QPointer<LiveFadeSwitch>(this), size, ratio);
}

// Static, with its arguments by value, because the switch may be destroyed while the worker runs.
// Nothing of the widget is touched until self has been checked after the wait.
QCoro::Task<void> LiveFadeSwitch::makeSpares(QPointer<LiveFadeSwitch> self, QSize size, qreal ratio)
{
    // Works on QImage, which may be used off the GUI thread, unlike QPixmap; the fill is what
    // touches the memory.
    const auto job = [size] {
        std::array<QImage, 2> images;
        for (QImage &image : images) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        return images;
    };
    std::array<QImage, 2> images;
    try {
        images = co_await worker::run(job);
    } catch (...) {
    }
    if (!self)
        co_return;
    self->m_sparesPending = false;
    // A slot that has come to hold a fitting spare during the wait, for example through retire(),
    // is left alone.
    for (size_t i = 0; i < images.size(); ++i) {
        QPixmap &spare = self->m_spares[i];
        if (images[i].isNull() || (spare.size() == size && spare.devicePixelRatio() == ratio))
            continue;
        spare = QPixmap::fromImage(std::move(images[i]));
        spare.setDevicePixelRatio(ratio);
    }
    images = {};
    // Resized meanwhile: spares of the new size.
    self->readySpares();
}

// --- RevealOnShow ---

RevealOnShow::RevealOnShow(QString key, QWidget *child, bool shown, int direction, QWidget *parent)
    : QWidget(parent), m_key(std::move(key)), m_child(child), m_shown(shown), m_direction(direction),
      m_c(new AnimationController(kRevealMs, this)), m_fade(nullptr)
{
    m_c->setFollowsReducedMotion(false);
    m_c->setValue(shown ? 1 : 0);
    if (m_child) {
        m_child->setParent(this);
        m_fade = new QGraphicsOpacityEffect(m_child);
        // The effect is on only during a reveal; at rest the card paints without it.
        m_fade->setEnabled(false);
        m_child->setGraphicsEffect(m_fade);
        m_child->setVisible(shown);
    }
    // A hidden card takes no input; the shown one does, where it is drawn.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    connect(m_c, &AnimationController::valueChanged, this, &RevealOnShow::place);
}

RevealOnShow::~RevealOnShow() = default;

qreal RevealOnShow::value() const
{
    return anim::ease(anim::Curve::easeOutCubic, m_c->value());
}

// The direction's sign picks the side: with a width of 500 and value 0, direction 1 starts 30 px
// to the right and -1 starts 30 px to the left.
qreal RevealOnShow::shift() const
{
    return (1 - value()) * m_direction * kSlideShare * width();
}

// Showing always runs from 0, while hiding takes effect at once without a run. The direction is
// stored even when the shown state stays the same.
void RevealOnShow::setShown(bool shown, int direction)
{
    m_direction = direction;
    if (shown == m_shown)
        return;
    m_shown = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (shown) {
        m_c->setValue(0);
        if (m_child)
            m_child->show();
        m_c->forward();
    } else {
        m_c->setValue(0);
        if (m_child)
            m_child->hide();
    }
    // Applies the new direction and effect state even if the controller signalled no change of
    // value.
    place();
}

QSize RevealOnShow::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

void RevealOnShow::place()
{
    if (!m_child)
        return;
    m_child->setGeometry(rect().translated(qRound(shift()), 0));
    if (m_fade) {
        const qreal v = value();
        m_fade->setOpacity(v);
        m_fade->setEnabled(m_shown && v < 1);
    }
}

void RevealOnShow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// --- ReportSize ---

ReportSize::ReportSize(std::function<void(double)> onHeight, double extra, QWidget *child, QWidget *parent)
    : QWidget(parent), m_onHeight(std::move(onHeight)), m_extra(extra), m_child(child)
{
    if (m_child)
        m_child->setParent(this);
}

void ReportSize::setExtra(double extra)
{
    if (extra == m_extra)
        return;
    m_extra = extra;
    report();
}

QSize ReportSize::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize(0, 0);
}

bool ReportSize::hasHeightForWidth() const
{
    return m_child && m_child->hasHeightForWidth();
}

int ReportSize::heightForWidth(int width) const
{
    return m_child ? m_child->heightForWidth(width) : 0;
}

void ReportSize::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
    report();
}

void ReportSize::report()
{
    // The child's own height at this width: the size it needs, not the room it was given.
    const int own = m_child && m_child->hasHeightForWidth() ? m_child->heightForWidth(width()) : height();
    // With an own height of 300 and an extra of 20 the reported height is 320; the same sum again
    // is not reported.
    const double h = own + m_extra;
    if (m_lastHeight && *m_lastHeight == h)
        return;
    m_lastHeight = h;
    // Reported after the frame, never during layout; only the latest height goes out.
    if (m_reportQueued)
        return;
    // The queued call reads the height and the callback when it runs: if 320 is followed by 340
    // before that turn, only 340 goes out.
    m_reportQueued = true;
    QPointer<ReportSize> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_reportQueued = false;
        if (self->m_onHeight && self->m_lastHeight)
            self->m_onHeight(*self->m_lastHeight);
    });
}
