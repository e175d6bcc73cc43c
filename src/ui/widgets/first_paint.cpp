/*
 * Watches a widget through an event filter that removes itself at the first paint event and queues
 * the callback.
 */
#include "ui/widgets/first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintHook : public QObject {
public:
    FirstPaintHook(QWidget *widget, QObject *context, std::function<void()> run)
        : QObject(widget), m_context(context), m_run(std::move(run))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            // Guards against a second run before the deferred deletion happens.
            m_done = true;
            watched->removeEventFilter(this);
            // The filter sees the event before the widget does, so the zero timer delays the
            // callback until painting is over.
            if (m_context)
                QTimer::singleShot(0, m_context.data(), std::move(m_run));
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_run;
    bool m_done = false;
};

} // namespace

void afterFirstPaint(QWidget *widget, QObject *context, std::function<void()> run)
{
    new FirstPaintHook(widget, context, std::move(run));
}
