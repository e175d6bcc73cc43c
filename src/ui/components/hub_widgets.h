#pragma once

// The hub widgets' free functions: chart heights on the fullscreen page, a card telling its host
// whether it shows anything, and the address of a badge or league image.

#include <QSizeF>
#include <QString>

#include <limits>
#include <optional>

class BoolNotifier;
class QObject;

namespace hub_widgets {

// Without a screen size (the chart is not on the fullscreen page) the fallback. Otherwise the
// screen height less the reserved space, raised to min and then limited to max (min wins when
// the two cross).
qreal fullscreenChartHeight(std::optional<QSizeF> screen, qreal fallback, qreal reserved, qreal min = 200,
                            qreal max = std::numeric_limits<qreal>::infinity());

// Sets holder to shown just after the current frame, never synchronously, so that the host's
// listeners do not run inside the caller's build. Nothing is scheduled when holder is null or
// already holds shown; the deferred set is dropped when view (or holder) is gone by then.
void reportCardShown(QObject *view, BoolNotifier *holder, bool shown);

// The address with surrounding white space removed; "" for a null or blank text. No other check.
QString resolveTarvokImageUrl(const QString &url);

} // namespace hub_widgets
