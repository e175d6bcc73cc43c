/*
 * Stacks layers over a window's content, gives focus and Esc to the topmost one that is not
 * closing, and delivers each layer's result to the code awaiting it. addLayer() sorts a layer into
 * the stack and shows it; close() resolves its result, lets the host pick the next top layer and
 * only then starts the transition, whose end removes and deletes the layer. A layer's back pointer
 * to the host is cleared once it has left the list or the host is going, so its destructor does
 * not call back. FadeScaleLayer draws its panel from a picture during transitions and shows the
 * real widget at rest.
 */
#include "ui/nav/overlay_host.h"

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/nav/snack_bar.h"
#include "ui/widgets/keyboard_focus.h"

#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

// Copies of a result share one state, so resolving any copy resolves them all. The state holds a
// single waiter handle: only one coroutine may be suspended on a result at a time.
void OverlayResult::resolve(const QVariant &value) const
{
    if (m_state->done)
        return;
    m_state->done = true;
    m_state->value = value;
    const std::coroutine_handle<> waiter = std::exchange(m_state->waiter, nullptr);
    // Nobody is waiting yet: a later co_await finds the result done and takes the value without
    // suspending.
    if (!waiter)
        return;
    // Resumed from the event loop: the resolving call (often a layer's own event handler or the
    // host's destructor) must not run the awaiting code in the middle of its teardown.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        waiter.resume();
        return;
    }
    QMetaObject::invokeMethod(
        app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

OverlayHost::OverlayHost(QWidget *parent) : QWidget(parent)
{
    Q_ASSERT(parent);
    setObjectName(QStringLiteral("overlay_host"));
    // No layer is open yet, so clicks must reach the content below; layerChanged() switches this
    // as layers come and go.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    // Esc closes the top layer wherever the focus is inside the window, even in a field that
    // keeps the key to itself.
    keyboard_focus::install();
    qApp->installEventFilter(this);
    raise();
    show();
}

OverlayHost::~OverlayHost()
{
    // The layers are children and are deleted by the QWidget base destructor, after this class's
    // members are gone. Clearing their host pointer here keeps their destructors from calling
    // removeLayer() on it.
    m_dying = true;
    const QList<OverlayLayer *> layers = m_layers;
    m_layers.clear();
    for (OverlayLayer *layer : layers) {
        layer->m_host = nullptr;
        layer->m_result.resolve({});
    }
}

OverlayHost *OverlayHost::of(const QWidget *context)
{
    // The host around the context is looked for over the whole parent chain first; only then does
    // the second loop search for a host beside it, nearest ancestor first.
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<OverlayHost *>(const_cast<QWidget *>(w)))
            return host;
    }
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *host = w->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

void OverlayHost::addLayer(OverlayLayer *layer)
{
    Q_ASSERT(layer && layer->parentWidget() == this);
    if (!m_layers.contains(layer))
        m_layers.append(layer);
    layer->setGeometry(rect());
    if (!topLayer() || topLayer() == layer) {
        QWidget *focus = QApplication::focusWidget();
        // A focus widget inside the host belongs to an earlier layer, so the one remembered from
        // outside is kept for when the last layer closes.
        if (!focus || !isAncestorOf(focus))
            m_focusBefore = focus;
    }
    restack();
    layer->show();
    layer->setFocus(Qt::OtherFocusReason);
    // When the new layer was sorted below an open one, such as a sheet under a dialog, this hands
    // the focus back to the layer really on top.
    layerChanged();
}

QList<OverlayLayer *> OverlayHost::layers() const
{
    return m_layers;
}

OverlayLayer *OverlayHost::topLayer() const
{
    // Closing layers stay in the list until their transition ends but are skipped here, so the
    // layer below becomes the top one as soon as close() is called.
    for (auto it = m_layers.crbegin(); it != m_layers.crend(); ++it) {
        if (!(*it)->isClosing())
            return *it;
    }
    return nullptr;
}

bool OverlayHost::dismissTop()
{
    OverlayLayer *top = topLayer();
    if (!top)
        return false;
    top->dismiss();
    return true;
}

void OverlayHost::showSnack(SnackBar *snack)
{
    if (m_snack && m_snack != snack) {
        m_snack->hide();
        m_snack->deleteLater();
    }
    // Set before placeSnack(), which works on this pointer. Reparenting hides a widget, hence the
    // explicit show() below.
    m_snack = snack;
    snack->setParent(this);
    snack->setBottomInset(m_snackInset);
    placeSnack();
    snack->raise();
    snack->show();
    snack->start();
}

SnackBar *OverlayHost::currentSnack() const
{
    return m_snack;
}

void OverlayHost::layerChanged()
{
    if (m_dying)
        return;
    OverlayLayer *top = topLayer();
    // With only closing layers left there is no top layer, so the content below takes clicks again
    // while they still fade out.
    setAttribute(Qt::WA_TransparentForMouseEvents, top == nullptr);
    if (top) {
        if (!top->isAncestorOf(QApplication::focusWidget()))
            top->setFocus(Qt::OtherFocusReason);
    } else if (m_focusBefore) {
        // Focus goes back once; the pointer is then cleared so that later changes do not move it
        // again. It is a QPointer, so a widget deleted meanwhile reads as null.
        m_focusBefore->setFocus(Qt::OtherFocusReason);
        m_focusBefore = nullptr;
    }
}

void OverlayHost::removeLayer(OverlayLayer *layer)
{
    m_layers.removeAll(layer);
    layerChanged();
}

void OverlayHost::restack()
{
    // Pages, then sheets, then dialogs; within a kind in the order they were opened.
    std::stable_sort(m_layers.begin(), m_layers.end(),
                     [](OverlayLayer *a, OverlayLayer *b) { return int(a->kind()) < int(b->kind()); });
    // Raising in list order leaves the last one on top. A sheet opened over a page and a dialog
    // turns page, dialog, sheet into page, sheet, dialog.
    for (OverlayLayer *layer : std::as_const(m_layers))
        layer->raise();
    // Raised last, so the snack bar stays above even the dialogs.
    if (m_snack)
        m_snack->raise();
}

void OverlayHost::setSnackInset(int inset)
{
    m_snackInset = std::max(0, inset);
    if (m_snack)
        m_snack->setBottomInset(m_snackInset);
}

void OverlayHost::placeSnack()
{
    if (m_snack)
        m_snack->setGeometry(m_snack->targetGeometry(size()));
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    // The first widget to see the key is its receiver; the copies that travel up to its parents
    // come after it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *focus = static_cast<QWidget *>(watched);
        OverlayLayer *top = topLayer();
        // Sending the copy below runs the application's filters again, this one included; the flag
        // lets the copy through instead of routing it endlessly. Being static, it covers all
        // hosts.
        static bool routingEscape = false;
        if (!routingEscape && top && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            parentWidget()->isAncestorOf(focus)) {
            // The top layer has the first say (a required notice keeps itself open); unless it
            // takes the key, it travels on to the host, which dismisses it.
            routingEscape = true;
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
            // Unless the layer accepts the key, it propagates to its parent, where the host's
            // keyPressEvent() dismisses the top layer.
            QCoreApplication::sendEvent(top, &copy);
            routingEscape = false;
            // The original is swallowed whatever the layer did, so the focused widget never sees
            // this Esc.
            return true;
        }
    }
    // The parent's events arrive twice, through the application's filter and the parent's own;
    // both steps below give the same result when repeated.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            auto *child = static_cast<QChildEvent *>(event)->child();
            // A widget added later would be stacked above the host, so the host moves back to the
            // top.
            if (child != this && child->isWidgetType())
                raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::resizeEvent(QResizeEvent *)
{
    for (OverlayLayer *layer : std::as_const(m_layers))
        layer->setGeometry(rect());
    placeSnack();
}

void OverlayHost::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && dismissTop()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

OverlayLayer::OverlayLayer(Kind kind, OverlayHost *host) : QWidget(host), m_kind(kind), m_host(host)
{
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

bool OverlayLayer::focusNextPrevChild(bool next)
{
    // Focus stays inside the top layer until it closes: Tab wraps around its controls.
    OverlayLayer *trap = m_host && m_host->topLayer() ? m_host->topLayer() : this;
    QWidget *from = QApplication::focusWidget();
    if (!from || !trap->isAncestorOf(from))
        from = trap;
    QWidget *w = from;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at the
    // start; the counter bounds it in any case.
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            break;
        // Accepts only enabled controls inside the trap that take Tab and are not hidden within
        // it.
        if (w != trap && trap->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(trap)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // True even when no control was found: false would let the focus move on out of the layer.
    return true;
}

OverlayLayer::~OverlayLayer()
{
    // The pointer is still set only when the layer is deleted without finishClose(); it must then
    // leave the host's list itself.
    if (m_host && !m_host->m_dying)
        m_host->removeLayer(this);
    m_result.resolve({});
}

void OverlayLayer::close(const QVariant &value)
{
    if (m_closing)
        return;
    // Set before anything else: layerChanged() needs it to pass over this layer, and a second
    // close() during the transition must do nothing.
    m_closing = true;
    // Resolved before the transition, so the awaiting code goes on without waiting for the
    // animation to end.
    m_result.resolve(value);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (m_host)
        m_host->layerChanged();
    startClose();
}

void OverlayLayer::finishClose()
{
    hide();
    if (m_host) {
        m_host->removeLayer(this);
        // Keeps the destructor from removing the layer a second time.
        m_host = nullptr;
    }
    // Deferred because this may run inside a signal of the layer's own animation.
    deleteLater();
}

OverlayLayer *OverlayLayer::enclosing(const QWidget *inside, Kind kind)
{
    for (const QWidget *w = inside; w; w = w->parentWidget()) {
        auto *layer = qobject_cast<OverlayLayer *>(const_cast<QWidget *>(w));
        if (layer && layer->kind() == kind)
            return layer;
    }
    return nullptr;
}

FadeScaleLayer::FadeScaleLayer(Kind kind, OverlayHost *host, Motion motion)
    : OverlayLayer(kind, host), m_motion(motion), m_anim(new AnimationController(motion.inMs, this))
{
    if (motion.barrier)
        setAccessibleName(overlay::barrierLabel());
    setGeometry(host->rect());
    connect(m_anim, &AnimationController::valueChanged, this, [this] { update(); });
    connect(m_anim, &AnimationController::finished, this, [this] { onFinished(); });
}

qreal FadeScaleLayer::progress() const
{
    // The controller runs linearly and the curve is applied here alone. With the standard cubics,
    // an entry half-way through its time is already at 1 - 0.5³ = 0.875. Both curves give 1 at
    // value 1, so closing from rest starts without a jump.
    return anim::ease(isClosing() ? anim::Curve::easeInCubic : anim::Curve::easeOutCubic, m_anim->value());
}

qreal FadeScaleLayer::panelScale() const
{
    return anim::lerp(m_motion.scaleFrom, 1, progress());
}

void FadeScaleLayer::setPanel(QWidget *panel)
{
    Q_ASSERT(!m_panel && panel->parentWidget() == this);
    m_panel = panel;
}

void FadeScaleLayer::begin()
{
    // Must come first: the picture is taken at the size the panel gets here.
    relayout();
    if (m_panel && !m_snapshotShown) {
        // The entry's first frame shows nothing of the panel yet: its picture is taken on the
        // turns after the one that opened it, which leaves the opening's event short.
        m_snapshotShown = true;
        m_warmTop = 0;
        m_panel->hide();
        // Tied to the layer as its context, so a pending turn is dropped when the layer is
        // deleted.
        QTimer::singleShot(0, this, [this] { warmSnapshot(); });
    }
    m_anim->setDuration(m_motion.inMs);
    m_anim->forward(anim::Curve::linear, 0);
}

void FadeScaleLayer::relayout()
{
    if (m_panel)
        m_panel->setGeometry(panelGeometry());
    update();
}

// The first picture of a page paints it for the first time (fonts loaded, glyphs rendered, chart
// layers painted): the panel is painted band by band over turns of a few ms, into a band that is
// thrown away, and the picture itself is taken on the turn after, from what is warm by then. Its
// pixmap is made and written slice by slice on the same turns: the first write to a fresh
// window-sized buffer costs the system's page faults, some 10 ms in one go.
void FadeScaleLayer::warmSnapshot()
{
    // A turn already queued can arrive after the entry ended or closing began; both set m_warmTop
    // to -1, which stops it here.
    if (!m_panel || !m_snapshotShown || m_warmTop < 0)
        return;
    // A hidden widget's layout is not necessarily up to date, so it is settled before the size is
    // used for painting.
    if (auto *layout = m_panel->layout())
        layout->activate();
    const QSize size = m_panel->size();
    const qreal dpr = m_panel->devicePixelRatioF();
    const QSize pixels = (QSizeF(size) * dpr).toSize().expandedTo(QSize(1, 1));
    // Checked on every turn, because the panel can be resized or change its pixel ratio between
    // turns; the new pixmap has no rows written yet.
    if (m_picture.size() != pixels || m_picture.devicePixelRatio() != dpr) {
        m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(dpr);
        m_pictureTop = 0;
    }
    if (m_warmTop < size.height()) {
        const QSize bandPixels = (QSizeF(size.width(), kWarmBand) * dpr).toSize().expandedTo(QSize(1, 1));
        if (m_warmBand.size() != bandPixels || m_warmBand.devicePixelRatio() != dpr) {
            m_warmBand = QPixmap(bandPixels);
            m_warmBand.setDevicePixelRatio(dpr);
        }
        QElapsedTimer turn;
        turn.start();
        // The time is checked between bands, so one slow band can overrun the 4 ms. A panel 200 px
        // high takes bands at 0, 96 and 192, after which m_warmTop is 288 and the loop ends.
        while (m_warmTop < size.height() && turn.nsecsElapsed() < kWarmTurnNs) {
            // Each band is drawn at the top of the same small pixmap, over the one before.
            m_panel->render(&m_warmBand, QPoint(), QRegion(0, m_warmTop, size.width(), kWarmBand),
                            QWidget::DrawChildren);
            m_warmTop += kWarmBand;
            clearPictureTo(m_warmTop);
        }
        QTimer::singleShot(0, this, [this] { warmSnapshot(); });
        return;
    }
    m_warmBand = QPixmap();
    m_warmTop = -1;
    // As QWidget::grab() paints, into the pixmap written already.
    m_picture.fill(Qt::transparent);
    m_panel->render(&m_picture);
    // Until this point m_snapshot is null and paintScaled() draws nothing, so only the barrier
    // shows.
    m_snapshot = std::exchange(m_picture, QPixmap());
    update();
}

void FadeScaleLayer::clearPictureTo(int top)
{
    if (m_pictureTop >= top || m_picture.isNull())
        return;
    QPainter p(&m_picture);
    // Blending a transparent colour normally would leave the pixels as they are; Source mode
    // really writes them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, m_pictureTop, m_panel->width(), top - m_pictureTop), Qt::transparent);
    m_pictureTop = top;
}

void FadeScaleLayer::startSnapshotRun()
{
    if (m_panel && m_snapshotShown && m_snapshot.isNull()) {
        // Closing before the entry's picture was taken.
        m_warmTop = -1;
        m_warmBand = QPixmap();
        m_picture = QPixmap();
        m_snapshot = overlay::snapshot(m_panel);
        update();
        return;
    }
    // Closing in the middle of the entry reuses the picture already on screen.
    if (!m_panel || m_snapshotShown)
        return;
    // Taken while the panel is still shown, then the panel is hidden so that it is not painted
    // beneath its own picture.
    m_snapshot = overlay::snapshot(m_panel);
    m_snapshotShown = true;
    m_panel->hide();
    update();
}

void FadeScaleLayer::onFinished()
{
    if (isClosing()) {
        finishClose();
        return;
    }
    m_snapshotShown = false;
    m_snapshot = QPixmap();
    m_warmBand = QPixmap();
    m_picture = QPixmap();
    // If the entry ended before the picture was ready, this cancels the remaining turns; the real
    // panel is shown from here on.
    m_warmTop = -1;
    if (m_panel) {
        m_panel->show();
        if (!m_panel->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
    }
    update();
}

void FadeScaleLayer::startClose()
{
    m_barrierPressed = false;
    startSnapshotRun();
    m_anim->setDuration(m_motion.outMs);
    m_anim->reverse(anim::Curve::linear);
}

void FadeScaleLayer::resizeEvent(QResizeEvent *)
{
    relayout();
}

void FadeScaleLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal t = progress();
    if (m_motion.barrier)
        overlay::paintBarrier(p, QRectF(rect()), t);
    if (m_snapshotShown)
        overlay::paintScaled(p, m_snapshot, QRectF(panelGeometry()), panelScale(), panelOpacity());
}

void FadeScaleLayer::mousePressEvent(QMouseEvent *event)
{
    // Accepted even without a barrier, so a click on the layer does not travel on to the host and
    // its parents.
    event->accept();
    m_barrierPressed = m_motion.barrier && event->button() == Qt::LeftButton;
}

void FadeScaleLayer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool wasPressed = std::exchange(m_barrierPressed, false);
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        dismiss();
}

RoundedClipEffect::RoundedClipEffect(CornerRadii radii, QObject *parent)
    : QGraphicsEffect(parent), m_radii(radii)
{}

void RoundedClipEffect::setRadii(CornerRadii radii)
{
    if (radii == m_radii)
        return;
    m_radii = radii;
    update();
}

void RoundedClipEffect::draw(QPainter *painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    // The format needs an alpha channel, or the corners could not be erased.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(source.devicePixelRatio());
    {
        QPainter mask(&image);
        mask.setRenderHint(QPainter::Antialiasing);
        // Erases what lies outside the outline (a composition mode acts only where one paints).
        mask.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // The outline is in the widget's coordinates, while the image starts at `offset`.
        mask.translate(-offset);
        QPainterPath outside;
        // With the odd-even rule the area inside both the rectangle and the outline counts twice
        // and stays unfilled, so just the corners are erased, partially along the smoothed edge.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(QPointF(offset), source.deviceIndependentSize()));
        outside.addPath(roundedPath(sourceBoundingRect(Qt::LogicalCoordinates), m_radii));
        mask.fillPath(outside, Qt::black);
    }
    painter->drawImage(offset, image);
}

namespace overlay {

QString barrierLabel()
{
    return L10n::tr("Dispensar", "Dismiss", "Descartar");
}

void paintBarrier(QPainter &p, const QRectF &rect, qreal t)
{
    if (t <= 0)
        return;
    // Half-way, t = 0.5 gives an opacity of 0.27; values above 1 are held at the full 0.54.
    p.fillRect(rect, QColor::fromRgbF(0, 0, 0, float(kBarrierOpacity * std::min<qreal>(t, 1))));
}

QPixmap snapshot(QWidget *widget)
{
    if (auto *layout = widget->layout())
        layout->activate();
    return widget->grab();
}

void paintScaled(QPainter &p, const QPixmap &pixmap, const QRectF &rect, qreal scale, qreal opacity)
{
    if (pixmap.isNull() || opacity <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplied, so an opacity already set on the painter still counts.
    p.setOpacity(p.opacity() * std::min<qreal>(opacity, 1));
    p.translate(rect.center());
    // Scaling between the two translations keeps the centre fixed: a 200 × 100 rectangle at 0.9 is
    // drawn 180 × 90, inset by 10 px at the sides and 5 px at top and bottom.
    p.scale(scale, scale);
    p.translate(-rect.width() / 2, -rect.height() / 2);
    // The source rectangle is in the pixmap's own pixels and the target in logical ones, so
    // pictures of any pixel ratio fill the same area.
    p.drawPixmap(QRectF(QPointF(0, 0), rect.size()), pixmap, QRectF(pixmap.rect()));
    p.restore();
}

} // namespace overlay
