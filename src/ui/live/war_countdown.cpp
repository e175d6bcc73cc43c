#include "ui/live/war_countdown.h"

#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "services/live/live_card_rules.h"
#include "ui/design/hub.h"
#include "ui/design/text_style.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

WarCountdown::WarCountdown(QDateTime target, qreal size, std::optional<QString> doneText, QWidget *parent)
    : QWidget(parent), m_target(std::move(target)), m_size(size), m_doneText(std::move(doneText))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_shown = text();
}

WarCountdown::~WarCountdown()
{
    AlignedTicker::seconds().remove(this);
}

QString WarCountdown::text() const
{
    return live_card::countdownText(m_target, Clock::current().now(), m_doneText);
}

QSize WarCountdown::sizeHint() const
{
    // Measured with zeros for digits, so that the ticking text does not make its neighbours jump.
    const QString probe = QString(m_shown).replace(QRegularExpression(QStringLiteral("[0-9]")), QStringLiteral("0"));
    const QSizeF size = measureText(Hub::title(m_size, Hub::accent()), probe);
    return {int(std::ceil(size.width())) + 1, int(std::ceil(size.height()))};
}

void WarCountdown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawText(p, rect(), Hub::title(m_size, Hub::accent()), m_shown, Qt::AlignLeft | Qt::AlignVCenter, 1);
}

void WarCountdown::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
    AlignedTicker::seconds().add(this, [this] { tick(); });
}

void WarCountdown::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    AlignedTicker::seconds().remove(this);
}

void WarCountdown::tick()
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
