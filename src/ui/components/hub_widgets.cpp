/*
 * Small helpers without state of their own: they limit a chart's height, pass a card's visibility
 * on after the current events, and trim image addresses.
 */
#include "ui/components/hub_widgets.h"

#include "core/bool_notifier.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace hub_widgets {

qreal fullscreenChartHeight(std::optional<QSizeF> screen, qreal fallback, qreal reserved, qreal min,
                            qreal max)
{
    if (!screen)
        return fallback;
    // With the default minimum, a 700 px screen with 560 px reserved leaves 140 and is raised to
    // 200.
    const qreal h = screen->height() - reserved;
    if (h < min)
        return min;
    return std::min(h, max);
}

void reportCardShown(QObject *view, BoolNotifier *holder, bool shown)
{
    if (!view || !holder || holder->value() == shown)
        return;
    // A zero timer runs once the event loop has finished the current frame's events.
    QTimer::singleShot(0, view, [holder = QPointer<BoolNotifier>(holder), shown] {
        // Tested again because the holder may have been deleted or set by someone else since the
        // timer was scheduled.
        if (holder && holder->value() != shown)
            holder->setValue(shown);
    });
}

QString resolveTarvokImageUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("") : trimmed;
}

} // namespace hub_widgets
