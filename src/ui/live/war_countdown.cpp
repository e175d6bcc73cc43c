/*
 * Works out the remaining time from the current clock whenever its text is asked for, so no
 * counter can drift; the base class, started in the constructor, handles the ticking.
 */
#include "ui/live/war_countdown.h"

#include "core/time/clock.h"
#include "services/live/live_card_rules.h"
#include "ui/design/hub.h"

WarCountdown::WarCountdown(QDateTime target, qreal size, std::optional<QString> doneText, QWidget *parent)
    : TickingText(parent), m_target(std::move(target)), m_size(size), m_doneText(std::move(doneText))
{
    start();
}

QString WarCountdown::text() const
{
    return live_card::countdownText(m_target, Clock::current().now(), m_doneText);
}

TextStyle WarCountdown::style() const
{
    return Hub::title(m_size, Hub::accent());
}
