/*
 * Finds the capture scope that covers a widget, signals changes of its capturing flag and runs the
 * stored operation that starts a capture.
 */
#include "ui/capture/chart_capture_scope.h"

#include <QWidget>

ChartCaptureScope::ChartCaptureScope(QWidget *host, SaveFn save) : QObject(host), m_save(std::move(save)) {}

ChartCaptureScope *ChartCaptureScope::maybeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Looks at direct children only, so a scope deeper inside some other branch is not
        // mistaken for an enclosing one.
        if (auto *scope = w->findChild<ChartCaptureScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

void ChartCaptureScope::setCapturing(bool capturing)
{
    if (capturing == m_capturing)
        return;
    m_capturing = capturing;
    emit capturingChanged(capturing);
}

void ChartCaptureScope::save() const
{
    // A copy: the operation may replace itself.
    const SaveFn save = m_save;
    if (save)
        save();
}
