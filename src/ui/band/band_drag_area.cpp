/*
 * Turns left-button drags on the band and the widgets inside it into bandMouseStart,
 * bandMouseUpdate and bandMouseEnd on the fold's logic. An event filter on the band and its
 * descendant widgets feeds press, move and release. The press is recorded but still delivered, so
 * a card can be clicked until a move passes the drag threshold; from then on moves and the release
 * are consumed.
 */
#include "ui/band/band_drag_area.h"

#include "ui/band/band_fold.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

BandDragArea::BandDragArea(BandFold *fold, QWidget *band, QWidget *parent)
    : QWidget(parent), m_fold(fold), m_band(band)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    watch(band);
}

// Recurses so that presses on nested cards are seen too; widgets added later come in through
// ChildAdded. Qt keeps one entry when the same filter is installed on an object again.
void BandDragArea::watch(QObject *object)
{
    if (!object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

void BandDragArea::press(QPointF global, qint64 ms)
{
    m_pressed = true;
    m_dragging = false;
    m_pressAt = global;
    m_lastY = global.y();
    m_velocity.start(ms, global.y());
}

bool BandDragArea::move(QPointF global, qint64 ms, QWidget *source)
{
    // In a short landscape window the band scrolls with the list and is not dragged.
    if (!m_pressed || (m_fold && m_fold->shortLandscape() && !m_dragging))
        return false;
    m_velocity.add(ms, global.y());
    if (!m_dragging) {
        const QPointF d = global - m_pressAt;
        // With a drag distance of 10, a move of (4, 12) starts the drag, while (15, 12) does not
        // because it is more horizontal than vertical.
        if (std::abs(d.y()) < QApplication::startDragDistance() || std::abs(d.y()) < std::abs(d.x()))
            return false;
        m_dragging = true;
        // Counts from the press, so the first update carries the distance spent reaching the
        // threshold: pressed at 200 and now at 212 gives dy 12.
        m_lastY = m_pressAt.y();
        if (source && source != this) {
            // Cancel the press of the card under the pointer: it sees the pointer leave. The
            // filter lets this move pass untouched.
            QMouseEvent away(QEvent::MouseMove, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            // The synthetic move holds the left button and m_dragging is already set, so without
            // this flag the filter would take it for a huge drag step and swallow it before the
            // card.
            m_sendingAway = true;
            QCoreApplication::sendEvent(source, &away);
            m_sendingAway = false;
        }
        if (m_fold)
            m_fold->logic().bandMouseStart();
    }
    const qreal dy = global.y() - m_lastY;
    m_lastY = global.y();
    if (m_fold && dy != 0)
        m_fold->logic().bandMouseUpdate(dy);
    return true;
}

bool BandDragArea::release(QPointF global, qint64 ms)
{
    if (!m_pressed)
        return false;
    m_pressed = false;
    // Returning false lets the card receive the release of a plain click.
    if (!m_dragging)
        return false;
    m_velocity.add(ms, global.y());
    m_dragging = false;
    if (m_fold)
        m_fold->logic().bandMouseEnd(m_velocity.velocity());
    return true;
}

bool BandDragArea::eventFilter(QObject *watched, QEvent *event)
{
    if (m_sendingAway)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // An ignored press propagates to the parent and is filtered again there; the first record
        // stands.
        if (mouse->button() == Qt::LeftButton && !m_pressed)
            press(mouse->globalPosition(), qint64(mouse->timestamp()));
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->buttons() & Qt::LeftButton) &&
            move(mouse->globalPosition(), qint64(mouse->timestamp()), qobject_cast<QWidget *>(watched)))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && release(mouse->globalPosition(), qint64(mouse->timestamp())))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BandDragArea::mousePressEvent(QMouseEvent *event)
{
    // Presses that no card took land here; the filter has recorded them.
    if (event->button() == Qt::LeftButton)
        event->accept();
}

void BandDragArea::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void BandDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
