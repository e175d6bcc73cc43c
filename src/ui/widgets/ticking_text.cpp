/*
 * Repaints a clock-derived line when its text changes, listening to the shared seconds ticker only
 * between show and hide.
 */
#include "ui/widgets/ticking_text.h"

#include "core/time/aligned_ticker.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

TickingText::TickingText(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TickingText::~TickingText()
{
    // The base destructor can no longer reach this class's hideEvent, so the listener is removed
    // here.
    AlignedTicker::seconds().remove(this);
}

QSize TickingText::sizeHint() const
{
    // "12:47" is measured as "00:00", so changing digits leave the width alone.
    const QString probe = QString(m_shown).replace(QRegularExpression(QStringLiteral("[0-9]")), QStringLiteral("0"));
    const QSizeF size = measureText(style(), probe);
    return {int(std::ceil(size.width())) + 1, int(std::ceil(size.height()))};
}

void TickingText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawText(p, rect(), style(), m_shown, Qt::AlignLeft | Qt::AlignVCenter, 1);
}

void TickingText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up with the time that passed while hidden, without waiting for a tick.
    tick();
    AlignedTicker::seconds().add(this, [this] { tick(); });
}

void TickingText::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    AlignedTicker::seconds().remove(this);
}

void TickingText::tick()
{
    const QString now = text();
    if (now == m_shown)
        return;
    // From "9:59" to "10:00" the length changes, so the layout is asked again.
    const bool resize = now.size() != m_shown.size();
    m_shown = now;
    if (resize)
        updateGeometry();
    update();
}
