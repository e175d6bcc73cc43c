/*
 * Moves the fold's value for BandFoldLogic through an AnimationController, and hands the logic two
 * callbacks: one that postpones value changes while a FrameScope is alive, and one that returns
 * the list to its top. After dispose the value reads 0, and jumpTo, animateTo and stop do nothing.
 */
#include "ui/band/band_fold.h"

#include "ui/band/band_drag_area.h"
#include "ui/band/band_scroll_area.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace band_fold {

namespace {
// A count, not a flag, so that leaving an inner scope (2 to 1) keeps the outer one active.
int &frameDepth()
{
    static int s_depth = 0;
    return s_depth;
}
} // namespace

FrameScope::FrameScope()
{
    ++frameDepth();
}

FrameScope::~FrameScope()
{
    --frameDepth();
}

bool FrameScope::active()
{
    return frameDepth() > 0;
}

} // namespace band_fold

// m_logic's constructor already calls jumpTo on this object, so m_controller must be declared, and
// thereby initialised, before m_logic.
BandFold::BandFold(QObject *frameSource, band_fold::Options options)
    : QObject(frameSource),
      m_controller(new AnimationController(options.durationMs, this)),
      m_durationMs(options.durationMs),
      m_logic(*this, options)
{
    m_logic.setRun([guard = QPointer<BandFold>(this)](std::function<void()> action) {
        if (!band_fold::FrameScope::active()) {
            action();
            return;
        }
        // A zero timer fires once control is back in the event loop; the guard drops the action if
        // the fold is gone by then.
        QTimer::singleShot(0, guard.data(), [guard, action = std::move(action)] {
            if (guard)
                action();
        });
    });
}

BandFold::~BandFold() = default;

qreal BandFold::value() const
{
    return m_controller ? m_controller->value() : 0;
}

void BandFold::jumpTo(qreal value)
{
    if (m_controller)
        m_controller->setValue(value);
}

void BandFold::animateTo(qreal target)
{
    if (m_controller)
        m_controller->animateTo(target, m_durationMs, anim::Curve::easeInOutCubic);
}

void BandFold::stop()
{
    if (m_controller)
        m_controller->stop();
}

void BandFold::sync(const QWidget *context)
{
    const QSizeF size = context ? QSizeF(context->window()->size()) : QSizeF();
    m_logic.sync(size, motion::reduced());
}

BandScrollArea *BandFold::wheelListener(BandScrollArea *list)
{
    m_list = list;
    list->setFold(this);
    m_logic.setCorrectToTop([guard = QPointer<BandScrollArea>(list)] {
        if (guard)
            guard->jumpToTopQuietly();
    });
    return list;
}

BandDragArea *BandFold::bandDrag(QWidget *band)
{
    return new BandDragArea(this, band);
}

void BandFold::dispose()
{
    if (m_controller) {
        m_controller->stop();
        delete m_controller;
        m_controller = nullptr;
    }
}
