/*
 * Shows content as a sheet over a barrier, either floating in the middle of a wide window or
 * docked to the bottom edge of a narrow one. The layer builds the content, wraps it in a panel and
 * opens by animating a snapshot of that panel; when the run ends, the live panel takes its place.
 * One animation value from 0 to 1 drives the barrier, the snapshot and the docked panel's offset,
 * and closing runs it back before finishClose(). A docked panel turns drags into dragTo() and
 * endDrag() calls, which set that value directly. While m_snapshotShown is set, paintEvent() draws
 * the sheet and the real panel stays hidden.
 */
#include "ui/nav/hub_sheet.h"

#include "ui/design/animation.h"
#include "ui/design/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {
constexpr int kFloatingMargin = 24;
constexpr int kFloatingMaxWidth = 680;
constexpr qreal kFloatingRadius = 28;
constexpr qreal kFloatingScaleFrom = 0.95;
constexpr int kFloatingMs = 260;
constexpr int kDockedInMs = 250;
constexpr int kDockedOutMs = 200;
// A release moving down faster than this (px/s) closes a docked sheet whatever its offset.
constexpr qreal kFlingVelocity = 700;
// Only the pointer's last moves count for the release velocity.
constexpr qint64 kVelocityWindowMs = 100;

// A content that reports no usable height for the width falls back to its size hint. A plain
// widget without a layout hints -1, which becomes 0.
int contentHeightFor(QWidget *content, int width)
{
    if (content->hasHeightForWidth()) {
        const int h = content->heightForWidth(width);
        if (h >= 0)
            return h;
    }
    return std::max(0, content->sizeHint().height());
}

// The border of the shape, drawn above the content as a framed surface would.
class SheetBorder : public QWidget {
public:
    SheetBorder(CornerRadii radii, BorderSide side, QWidget *parent)
        : QWidget(parent), m_radii(radii), m_side(side)
    {
        // The border covers the whole panel, so without this it would swallow the clicks meant for
        // the content below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        BoxDecoration{Qt::transparent, m_radii, m_side, std::nullopt}.paint(p, QRectF(rect()));
    }

private:
    CornerRadii m_radii;
    BorderSide m_side;
};

} // namespace

// The sheet's surface: an optional fill in the given colour, the content clipped to the corners
// with anti-aliasing, and the shape's border on top.
class SheetPanel : public QWidget {
public:
    SheetPanel(HubSheetLayer *layer, QWidget *content, QColor color, CornerRadii radii,
               std::optional<BorderSide> border)
        : QWidget(layer), m_layer(layer), m_content(content), m_color(color), m_radii(radii)
    {
        setObjectName(QStringLiteral("hub_sheet_panel"));
        m_clip = new QWidget(this);
        // The clip sits on a wrapper because a widget holds a single graphics effect; the
        // content's own stays free. The border is a sibling of the wrapper, so the clip does not
        // cut it.
        m_clip->setGraphicsEffect(new RoundedClipEffect(radii, m_clip));
        content->setParent(m_clip);
        // Changing the parent hides a widget, so the content has to be shown again.
        content->show();
        if (border)
            m_border = new SheetBorder(radii, *border, this);
    }

    // Fully transparent: the content paints the panel's background itself.
    bool paintsSurface() const { return !m_color.isValid() || m_color.alpha() > 0; }

protected:
    void dragLayerTo(qreal offset) { m_layer->dragTo(offset); }
    void endLayerDrag(qreal velocity) { m_layer->endDrag(velocity); }

    void resizeEvent(QResizeEvent *) override
    {
        m_clip->setGeometry(rect());
        m_content->setGeometry(m_clip->rect());
        if (m_border) {
            m_border->setGeometry(rect());
            // Keeps the border above the clip wrapper, whatever was stacked since.
            m_border->raise();
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!paintsSurface())
            return;
        QPainter p(this);
        // An invalid colour means the theme's, looked up at each paint, so a repaint after a theme
        // change picks up the new one.
        const QColor color = m_color.isValid() ? m_color : AppTheme::current().sheetBackground;
        BoxDecoration{color, m_radii, std::nullopt, std::nullopt}.paint(p, QRectF(rect()));
    }

    HubSheetLayer *m_layer;
    QWidget *m_content;
    QWidget *m_clip;
    SheetBorder *m_border = nullptr;
    QColor m_color;
    CornerRadii m_radii;
};

namespace {

// The floating panel of wide windows. It takes the presses its content leaves, so that they do not
// reach the barrier.
class CenteredSheet : public SheetPanel {
public:
    CenteredSheet(HubSheetLayer *layer, QWidget *content, QColor color, std::optional<BorderSide> border)
        : SheetPanel(layer, content, color, CornerRadii::all(kFloatingRadius), border)
    {}

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

// The docked sheet of narrow windows; a press its content leaves starts a drag.
class DockedSheet : public SheetPanel {
public:
    using SheetPanel::SheetPanel;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        m_dragging = true;
        // Global coordinates, because the sheet moves with the pointer: a position relative to the
        // panel would change with every move it causes.
        m_startY = event->globalPosition().y();
        m_samples.clear();
        m_samples.push_back({qint64(event->timestamp()), m_startY});
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        event->accept();
        const qreal y = event->globalPosition().y();
        m_samples.push_back({qint64(event->timestamp()), y});
        // Drops samples older than 100 ms but keeps at least two. With moves at 0, 60, 120 and 180
        // ms, those at 0 and 60 go and the speed is measured from 120 to 180.
        while (m_samples.size() > 2 && m_samples.back().t - m_samples.front().t > kVelocityWindowMs)
            m_samples.pop_front();
        dragLayerTo(std::max<qreal>(0, y - m_startY));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        event->accept();
        m_dragging = false;
        const qreal y = event->globalPosition().y();
        m_samples.push_back({qint64(event->timestamp()), y});
        while (m_samples.size() > 2 && m_samples.back().t - m_samples.front().t > kVelocityWindowMs)
            m_samples.pop_front();
        qreal velocity = 0;
        const qint64 dt = m_samples.back().t - m_samples.front().t;
        // 60 px down in 80 ms gives 750 px/s, above the fling limit; an upward move gives a
        // negative speed, which never reaches it. Samples with equal times leave 0 and avoid a
        // division by zero.
        if (dt > 0)
            velocity = (m_samples.back().y - m_samples.front().y) * 1000.0 / qreal(dt);
        // The last position goes in first, since endDrag() reads the offset back from the
        // animation value, not from the pointer.
        dragLayerTo(std::max<qreal>(0, y - m_startY));
        endLayerDrag(velocity);
    }

private:
    struct Sample {
        qint64 t;
        qreal y;
    };

    bool m_dragging = false;
    qreal m_startY = 0;
    std::deque<Sample> m_samples;
};

} // namespace

// The host's width picks the form here, and no method below changes it, so a sheet keeps its form
// when the window is resized. The animation's duration reads m_floating, which therefore has to be
// declared before m_anim.
HubSheetLayer::HubSheetLayer(OverlayHost *host, SheetOptions options)
    : OverlayLayer(Kind::sheet, host), m_floating(host->width() >= kFloatingFromWidth),
      m_anim(new AnimationController(m_floating ? kFloatingMs : kDockedInMs, this))
{
    setObjectName(QStringLiteral("hub_sheet"));
    setAccessibleName(overlay::barrierLabel());
    m_content = options.builder ? options.builder() : nullptr;
    if (!m_content)
        m_content = new QWidget;
    // Lets eventFilter() see when the content's layout asks for another size.
    m_content->installEventFilter(this);
    std::optional<BorderSide> border = options.shape ? options.shape->border : std::nullopt;
    // A floating sheet takes only the border from the given shape and keeps its own 28-px corners;
    // a docked one takes the radii as well.
    if (m_floating) {
        m_panel = new CenteredSheet(this, m_content, options.backgroundColor, border);
    } else {
        const CornerRadii radii =
            options.shape ? options.shape->radii : CornerRadii::top(AppTheme::current().sheetTopRadius);
        m_panel = new DockedSheet(this, m_content, options.backgroundColor, radii, border);
    }
    m_panel->hide();
    // During a snapshot run a repaint is enough, as paintEvent() places the picture. A live docked
    // panel has to be moved itself; a live floating one rests in one place whatever the value.
    connect(m_anim, &AnimationController::valueChanged, this, [this] {
        if (!m_floating && !m_snapshotShown)
            relayout();
        update();
    });
    connect(m_anim, &AnimationController::finished, this, [this] { onAnimationFinished(); });
    // restingGeometry() measures against the layer's own rectangle, so this comes first. Qt holds
    // back the resize event of a hidden widget until it is shown, hence the explicit relayout().
    setGeometry(host->rect());
    relayout();
    startSnapshotRun();
    // The controller runs linearly because progress() applies the curve; easing in both places
    // would bend the motion twice.
    m_anim->forward(anim::Curve::linear, 0);
}

QWidget *HubSheetLayer::panel() const
{
    return m_panel;
}

qreal HubSheetLayer::progress() const
{
    const qreal t = m_anim->value();
    // After a drag the raw value is the sheet's exact position under the pointer. Easing it would
    // make the sheet jump away from there, so the later runs of a dragged sheet stay linear too.
    if (m_curveSuspended)
        return t;
    return anim::ease(isClosing() ? anim::Curve::easeInCubic : anim::Curve::easeOutCubic, t);
}

qreal HubSheetLayer::panelOpacity() const
{
    // A docked sheet only slides, so its opacity and scale stay at 1.
    return m_floating ? progress() : 1;
}

qreal HubSheetLayer::panelScale() const
{
    return m_floating ? anim::lerp(kFloatingScaleFrom, 1, progress()) : 1;
}

QRect HubSheetLayer::restingGeometry() const
{
    if (m_floating) {
        // In a window of 1000 x 800 the room is 952 x 752. The sheet is 680 wide at x = 24 + 136 =
        // 160; a content 500 high sits at y = 24 + 126 = 150, and one 900 high is held to 752.
        const QRect avail =
            rect().adjusted(kFloatingMargin, kFloatingMargin, -kFloatingMargin, -kFloatingMargin);
        const int w = std::max(0, std::min(kFloatingMaxWidth, avail.width()));
        // The upper bound must not fall below 0 in a tiny window, as std::clamp needs its bounds
        // in order.
        const int h = std::clamp(contentHeightFor(m_content, w), 0, std::max(0, avail.height()));
        return {avail.x() + (avail.width() - w) / 2, avail.y() + (avail.height() - h) / 2, w, h};
    }
    const int w = width();
    const int h = std::clamp(contentHeightFor(m_content, w), 0, height());
    return {0, height() - h, w, h};
}

void HubSheetLayer::relayout()
{
    QRect r = restingGeometry();
    // The panel hangs below its resting place by the part not yet shown: at progress 0.25 a sheet
    // 300 px high is moved down 225.
    if (!m_floating)
        r.translate(0, int(std::round((1 - progress()) * r.height())));
    m_panel->setGeometry(r);
}

void HubSheetLayer::startSnapshotRun()
{
    // The picture is taken at the resting size and place, whatever the progress; paintEvent() then
    // adds the offset or the scale.
    m_panel->setGeometry(restingGeometry());
    m_snapshot = overlay::snapshot(m_panel);
    m_snapshotShown = true;
    m_panel->hide();
    update();
}

void HubSheetLayer::endSnapshotRun()
{
    // The flag goes first, because size requests are skipped while it is set. relayout() then
    // catches up with those that came during the run, before the panel is shown.
    m_snapshotShown = false;
    m_snapshot = QPixmap();
    relayout();
    m_panel->show();
    update();
}

void HubSheetLayer::onAnimationFinished()
{
    // The end of a closing run hands over to finishClose() and nothing here follows it. Otherwise
    // the sheet has just opened, or has slid back after a short drag.
    if (isClosing()) {
        finishClose();
        return;
    }
    if (m_snapshotShown)
        endSnapshotRun();
    else
        relayout();
}

void HubSheetLayer::startClose()
{
    m_barrierPressed = false;
    // A docked sheet that was dragged closes as a live panel, moved by relayout() on each value.
    // The others close as a snapshot, and a close during the opening run keeps the picture already
    // there.
    if (m_floating || !m_curveSuspended) {
        if (!m_snapshotShown)
            startSnapshotRun();
    }
    m_anim->setDuration(m_floating ? kFloatingMs : kDockedOutMs);
    m_anim->reverse(anim::Curve::linear);
}

void HubSheetLayer::dragTo(qreal offset)
{
    // A snapshot run or a close owns the animation value, so a drag must not overwrite it.
    if (isClosing() || m_snapshotShown)
        return;
    const int h = std::max(1, restingGeometry().height());
    m_curveSuspended = true;
    // With a sheet 400 px high, a pull of 100 gives 0.75. The flag above is set first so that a
    // relayout caused by the new value already reads it without easing.
    m_anim->setValue(std::clamp(1 - offset / h, 0.0, 1.0));
    relayout();
    update();
}

void HubSheetLayer::endDrag(qreal velocity)
{
    if (isClosing() || m_snapshotShown)
        return;
    const int h = std::max(1, restingGeometry().height());
    const qreal offset = (1 - m_anim->value()) * h;
    // A sheet 300 px high left at 0.6 is 120 px down, over its third of 100, and closes. At 0.7 it
    // is 90 px down and slides back, unless it was released in a fling.
    if (offset > h / 3.0 || velocity > kFlingVelocity) {
        dismiss();
        return;
    }
    m_anim->setDuration(kDockedInMs);
    m_anim->forward(anim::Curve::linear);
}

void HubSheetLayer::resizeEvent(QResizeEvent *)
{
    relayout();
}

// Watches without consuming, so the content still gets its event. A request during a snapshot run
// is left to endSnapshotRun().
bool HubSheetLayer::eventFilter(QObject *watched, QEvent *event)
{
    // The content asked for another size: its height decides the panel's.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && !m_snapshotShown)
        relayout();
    return OverlayLayer::eventFilter(watched, event);
}

void HubSheetLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal t = progress();
    // The barrier follows the sheet's progress, so it also lightens while a docked sheet is
    // dragged down.
    overlay::paintBarrier(p, QRectF(rect()), t);
    if (!m_snapshotShown)
        return;
    const QRect rest = restingGeometry();
    if (m_floating) {
        overlay::paintScaled(p, m_snapshot, QRectF(rest), panelScale(), panelOpacity());
    } else {
        const QRectF at = QRectF(rest).translated(0, (1 - t) * rest.height());
        // The source is given in the pixmap's own pixels and the target in the layer's
        // coordinates, so a picture of double density, 800 x 600, still fills a sheet of 400 x
        // 300.
        p.drawPixmap(at, m_snapshot, QRectF(m_snapshot.rect()));
    }
}

void HubSheetLayer::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_barrierPressed = event->button() == Qt::LeftButton;
}

void HubSheetLayer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Both ends of the click must fall on the layer: a press that began on the panel leaves the
    // flag unset, so releasing it over the barrier does not dismiss.
    const bool wasPressed = std::exchange(m_barrierPressed, false);
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        dismiss();
}

QCoro::Task<QVariant> showHubSheet(QWidget *context, SheetOptions options)
{
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        co_return QVariant();
    // The constructor runs the options' builder, so without a host no content is created. As in
    // HubPage::push, the result is taken before the layer is handed over.
    auto *layer = new HubSheetLayer(host, std::move(options));
    const OverlayResult result = layer->result();
    host->addLayer(layer);
    co_return co_await result;
}

void closeHubSheet(QWidget *inside, QVariant result)
{
    // A widget that is in no sheet makes this do nothing, so content shared between sheets and
    // pages may call it from either.
    if (OverlayLayer *layer = OverlayLayer::enclosing(inside, OverlayLayer::Kind::sheet))
        layer->close(result);
}
