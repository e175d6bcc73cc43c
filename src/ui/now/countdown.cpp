/*
 * Turns the time left until a moment into text: remainingSecs() clamps it, text() formats it, and
 * the widget combines both with the current clock whenever its text is asked for.
 */
#include "ui/now/countdown.h"

#include "core/time/clock.h"

namespace countdown {

qint64 remainingSecs(const QDateTime &until, const QDateTime &now)
{
    const qint64 ms = now.msecsTo(until);
    // Part seconds are cut, not rounded: 1999 ms gives 1 and 999 ms gives 0.
    return ms > 0 ? ms / 1000 : 0;
}

QString text(qint64 remaining, bool compact)
{
    // 7625 s gives 2 hours, then 425 s left over for 7 minutes, and 5 seconds.
    const qint64 hours = remaining / 3600;
    const qint64 minutes = (remaining % 3600) / 60;
    const qint64 seconds = remaining % 60;
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (compact) {
        if (remaining < 3600)
            return QString::number(remaining / 60) + QStringLiteral("m ") + two(seconds) + QLatin1Char('s');
        return QString::number(hours) + QStringLiteral("h ") + two(minutes) + QLatin1Char('m');
    }
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
}

} // namespace countdown

Countdown::Countdown(QDateTime until, StyleFn style, bool compact, QWidget *parent)
    : TickingText(parent), m_until(std::move(until)), m_style(std::move(style)), m_compact(compact)
{
    // Called in the body, once the members that text() and style() read are set.
    start();
}

QString Countdown::text() const
{
    return countdown::text(countdown::remainingSecs(m_until, Clock::current().now()), m_compact);
}
