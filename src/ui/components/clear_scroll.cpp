/*
 * Configures Qt scroll areas in three forms: a vertical page, a sideways row and an area that asks
 * for the height of its content. Each form turns off the frame and the viewport's fill; setContent
 * then attaches the content without a fill. A sideways row also gets an event filter on its
 * viewport, which sends mostly vertical wheel events to the nearest scroll area among its
 * ancestors.
 */
#include "ui/components/clear_scroll.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollArea>
#include <QWheelEvent>

#include <cstdlib>

namespace clear_scroll {

QScrollArea *area(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Tab stops on the controls inside (the area scrolls to them), not on the area, which has no ring.
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

namespace {

// Hands an up or down wheel over a sideways row to the scroll area around the row (the page), so
// that it scrolls the page instead of the row.
class PassVerticalWheel : public QObject {
public:
    // The row owns the filter, so m_row stays valid as long as the filter exists.
    explicit PassVerticalWheel(QScrollArea *row) : QObject(row), m_row(row) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // Only a mostly vertical wheel is passed on: (0, 120) goes to the page, while (120, 0), a
        // tie such as (60, 60) and a zero delta stay with the row.
        if (std::abs(delta.y()) <= std::abs(delta.x()))
            return false;
        for (QWidget *w = m_row->parentWidget(); w; w = w->parentWidget()) {
            if (auto *page = qobject_cast<QAbstractScrollArea *>(w)) {
                QWidget *target = page->viewport();
                // The event's local position belongs to the row's viewport, so it is recomputed
                // for the page's.
                const QPointF at = target->mapFromGlobal(wheel->globalPosition());
                QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), delta, wheel->buttons(),
                                   wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
                // sendEvent delivers before it returns, so an event on the stack is enough.
                // Returning true then keeps the row from scrolling as well.
                QCoreApplication::sendEvent(target, &passed);
                return true;
            }
        }
        // No page around it: the row lets it go on to its parents.
        wheel->ignore();
        return true;
    }

private:
    QScrollArea *m_row;
};

} // namespace

QScrollArea *sideways(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    makeSideways(scroll);
    return scroll;
}

// Leaves widgetResizable as it is, off by default, so the content keeps its own width and there is
// something to scroll. Each call installs one more filter.
void makeSideways(QScrollArea *scroll)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->installEventFilter(new PassVerticalWheel(scroll));
}

void setContent(QScrollArea *area, QWidget *content)
{
    // Must come before the fill is turned off, since setWidget turns it on. The area takes
    // ownership and deletes any earlier content; content must not be null.
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

namespace {

class FittedScroll : public QScrollArea {
public:
    explicit FittedScroll(int maxHeight, QWidget *parent) : QScrollArea(parent), m_maxHeight(maxHeight)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        // sizePolicy() returns a copy, so the changed policy has to be set back.
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMaximumHeight(maxHeight);
    }

    bool hasHeightForWidth() const override { return true; }
    // With a maximum of 400, content wanting 250 px gets 250, and content wanting 620 gets 400 and
    // scrolls. Without content the height is 0.
    int heightForWidth(int width) const override
    {
        const QWidget *content = widget();
        if (!content)
            return 0;
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return std::min(m_maxHeight, wanted);
    }
    QSize sizeHint() const override
    {
        const int w = widget() ? widget()->sizeHint().width() : 0;
        // Measures at the current width, or at the content's hinted width while there is none; the
        // floor of 1 covers a missing or invalid hint.
        return {w, heightForWidth(std::max(1, width() > 0 ? width() : w))};
    }

private:
    int m_maxHeight;
};

} // namespace

QScrollArea *fitted(int maxHeight, QWidget *parent)
{
    return new FittedScroll(maxHeight, parent);
}

} // namespace clear_scroll
