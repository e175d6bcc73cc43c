/*
 * Turns scroll notes into a pull distance and draws a badge from it on a layer above the child.
 * onScrollNote keeps m_pull and arms the gesture; letting go while armed runs refresh(), during
 * which m_refreshing and then m_finishing hold the badge full. These three values change through
 * setters that end in updateBadge(), which makes or drops the loader. The loader's lap in turn
 * clears m_finishing through onLap().
 */
#include "ui/band/tarvok_refresh.h"

#include "data/engines/tolerance.h"
#include "ui/band/band_fold.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/widgets/velloran_loader.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

class BadgeLayer : public QWidget {
public:
    BadgeLayer(TarvokRefresh *owner, const RefreshStyle &st) : QWidget(owner), m_owner(owner), m_st(st)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal p = m_owner->badgeProgress();
        VelloranLoader *loader = m_owner->badgeLoader();
        if (p <= 0 || !loader)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal diameter = m_st.loaderSize + 2 * m_st.padding;
        // The disc is scaled about its centre, so badgeShift() is its top edge only at full scale.
        // A loader of 20 with padding 8 makes a disc 36 across, centred 18 below the shift.
        const QPointF centre(width() / 2.0, m_owner->badgeShift() + diameter / 2);
        painter.setOpacity(m_owner->badgeOpacity());
        painter.translate(centre);
        painter.scale(m_owner->badgeScale(), m_owner->badgeScale());
        painter.setPen(QPen(m_st.ring(), m_st.ringWidth));
        painter.setBrush(m_st.badge());
        painter.drawEllipse(QPointF(0, 0), diameter / 2, diameter / 2);
        const QRectF mark(-m_st.loaderSize / 2, -m_st.loaderSize / 2, m_st.loaderSize, m_st.loaderSize);
        VelloranLoaderPainter(loader->progress(), loader->color()).paint(painter, mark);
    }

private:
    TarvokRefresh *m_owner;
    const RefreshStyle &m_st;
};

} // namespace

TarvokRefresh::TarvokRefresh(RefreshFn onRefresh, QWidget *child, qreal top, Predicate notificationPredicate,
                             const RefreshStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_onRefresh(std::move(onRefresh)), m_child(child), m_top(top),
      m_predicate(std::move(notificationPredicate))
{
    if (!m_predicate)
        m_predicate = [](const ScrollNote &note) { return note.depth == 0; };
    child->setParent(this);
    m_layer = new BadgeLayer(this, st);
    m_layer->raise();
}

TarvokRefresh::~TarvokRefresh() = default;

void TarvokRefresh::resizeEvent(QResizeEvent *)
{
    m_child->setGeometry(rect());
    // The layer starts m_top down; the clamp keeps its height from going negative when the widget
    // is shorter than that.
    m_layer->setGeometry(0, int(std::lround(m_top)), width(), std::max(0, height() - int(std::lround(m_top))));
    m_layer->raise();
}

qreal TarvokRefresh::badgeProgress() const
{
    if (m_refreshing || m_finishing)
        return 1;
    // A pull of 30 with fullPull 120 gives 0.25; pulling beyond fullPull stays at 1.
    return std::min<qreal>(1, m_pull / m_st.fullPull);
}

VelloranLoader *TarvokRefresh::badgeLoader() const
{
    return m_loader;
}

qreal TarvokRefresh::badgeScale() const
{
    // Runs from minScale to 1: with minScale 0.5, progress 0.25 gives 0.625.
    return m_st.minScale + (1 - m_st.minScale) * badgeProgress();
}

qreal TarvokRefresh::badgeShift() const
{
    // Starts at −lift, above the layer's top edge, and ends at travel − lift.
    return m_st.travel * anim::ease(anim::Curve::easeOut, badgeProgress()) - m_st.lift;
}

bool TarvokRefresh::onScrollNote(const ScrollNote &note)
{
    if (!m_predicate(note))
        return false;
    using Kind = ScrollNote::Kind;
    // Empty means the note says nothing about the pull. A negative offset is the distance itself,
    // while overscroll comes in steps that add up: a pull of 30 and an overscroll of −12 give 42.
    // An end, or an update at offset 0 or more that no drag caused, takes the pull back to 0.
    std::optional<qreal> pull;
    if (note.kind == Kind::update && note.offset < 0)
        pull = -note.offset;
    else if (note.kind == Kind::overscroll && note.overscroll < 0 && note.fromDrag)
        pull = m_pull - note.overscroll;
    else if (note.kind == Kind::end)
        pull = 0;
    else if (note.kind == Kind::update && note.offset >= 0 && m_pull > 0 && !note.fromDrag)
        pull = 0;

    // The gesture: armed by a drag past fullPull, it refreshes when the drag lets go.
    const bool dragging = note.fromDrag && (note.kind == Kind::update || note.kind == Kind::overscroll);
    // Judged anew on each dragged note that gives a pull, so easing back below fullPull before
    // letting go disarms the gesture.
    if (dragging && pull)
        m_armed = tolerance::geq(*pull, m_st.fullPull);
    else if (m_armed && (note.kind == Kind::end || (note.kind == Kind::update && !note.fromDrag))) {
        // Cleared first, because a release can bring several notes (settling updates, then an end)
        // and must start one refresh.
        m_armed = false;
        if (!m_refreshing) {
            // Nobody awaits this coroutine, so a failure is caught here and sent on as a signal.
            // The pointer and the task are passed as parameters because the coroutine's frame
            // keeps those, while captures would go with the temporary lambda.
            [](QPointer<TarvokRefresh> self, QCoro::Task<void> task) -> QCoro::Task<void> {
                try {
                    co_await std::move(task);
                } catch (...) {
                    if (self)
                        emit self->refreshFailed(std::current_exception());
                }
            }(QPointer<TarvokRefresh>(this), refresh());
        }
    }

    if (pull && *pull != m_pull) {
        const qreal value = *pull;
        // Inside an active frame scope the badge change waits for the event loop; with this as the
        // context, the call is dropped if the widget has gone by then.
        if (band_fold::FrameScope::active()) {
            QTimer::singleShot(0, this, [this, value] { setPull(value); });
        } else {
            setPull(value);
        }
    }
    return false;
}

void TarvokRefresh::setPull(qreal pull)
{
    if (pull == m_pull)
        return;
    m_pull = pull;
    updateBadge();
}

void TarvokRefresh::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    updateBadge();
}

void TarvokRefresh::setFinishing(bool finishing)
{
    if (finishing == m_finishing)
        return;
    m_finishing = finishing;
    updateBadge();
}

void TarvokRefresh::onLap()
{
    // Laps that end while the refresh still runs change nothing; the first one after it lets the
    // badge go.
    if (m_finishing)
        setFinishing(false);
}

void TarvokRefresh::updateBadge()
{
    if (badgeProgress() <= 0) {
        // The next pull starts a fresh lap. (The lap handler may be running inside the loader.)
        if (m_loader)
            m_loader->deleteLater();
        // Deletion comes later, so the pointer is cleared now; otherwise a pull starting before
        // then would keep the old loader.
        m_loader = nullptr;
    } else if (!m_loader) {
        m_loader = new VelloranLoader(m_st.loaderSize, m_st.lapMs, m_st.mark(), {}, [this] { onLap(); });
        // The layer draws the mark scaled with the disc; the loader, never shown, keeps the lap.
        m_loader->setParent(m_layer);
        m_loader->hide();
        connect(m_loader, &VelloranLoader::progressChanged, m_layer, qOverload<>(&QWidget::update));
    }
    m_layer->update();
}

QCoro::Task<void> TarvokRefresh::refresh()
{
    // The widget may be deleted while onRefresh is awaited, so members are touched afterwards only
    // through this pointer.
    QPointer<TarvokRefresh> self(this);
    setRefreshing(true);
    std::exception_ptr error;
    try {
        if (m_onRefresh)
            co_await m_onRefresh();
    } catch (...) {
        error = std::current_exception();
    }
    if (self) {
        // Finishing is set before refreshing is cleared, so progress stays 1 in between. In the
        // other order, with the pull back at 0, updateBadge() would drop the loader in the middle
        // of its lap.
        self->setFinishing(!motion::reduced());
        self->setRefreshing(false);
    }
    // Rethrown last, so a failed refresh resets the badge just as a successful one does.
    if (error)
        std::rethrow_exception(error);
}
