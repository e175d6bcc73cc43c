#include "ui/now/countdown.h"

#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace countdown {

qint64 remainingSecs(const QDateTime &until, const QDateTime &now)
{
    const qint64 ms = now.msecsTo(until);
    return ms > 0 ? ms / 1000 : 0;
}

QString text(qint64 remaining, bool compact)
{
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
    : QWidget(parent), m_until(std::move(until)), m_style(std::move(style)), m_compact(compact)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_shown = text();
}

Countdown::~Countdown()
{
    AlignedTicker::seconds().remove(this);
}

QString Countdown::text() const
{
    return countdown::text(countdown::remainingSecs(m_until, Clock::current().now()), m_compact);
}

QSize Countdown::sizeHint() const
{
    const TextStyle &st = m_style();
    // Wide enough for the widest digits, so that the text does not make its neighbours jump.
    const QString probe = QString(m_shown).replace(QRegularExpression(QStringLiteral("[0-9]")), QStringLiteral("0"));
    const QSizeF size = measureText(st, probe);
    return {int(std::ceil(size.width())) + 1, int(std::ceil(size.height()))};
}

void Countdown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawText(p, rect(), m_style(), m_shown, Qt::AlignLeft | Qt::AlignVCenter, 1);
}

void Countdown::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
    AlignedTicker::seconds().add(this, [this] { tick(); });
}

void Countdown::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    AlignedTicker::seconds().remove(this);
}

void Countdown::tick()
{
    const QString now = text();
    if (now == m_shown)
        return;
    const bool resize = now.size() != m_shown.size();
    m_shown = now;
    if (resize)
        updateGeometry();
    update();
}
