#include "ui/hub/delta_chip.h"

#include "core/l10n.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr QChar kDeltaMinus(0x2212);

const TextStyle &deltaStyleFor(const QColor &color)
{
    return AppText::caption(color, true);
}

} // namespace

DeltaChip::DeltaChip(HubMetric metric, std::optional<double> delta, QWidget *parent)
    : PaintedWidget(parent), m_metric(metric), m_delta(delta)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString DeltaChip::text(HubMetric metric, double delta)
{
    if (std::abs(delta) < kSameBelow)
        return L10n::tr(QStringLiteral("igual"), QStringLiteral("same"), QStringLiteral("igual"));
    return withSign(metric.formatDelta(delta), delta);
}

QString DeltaChip::withSign(QString size, double delta)
{
    if (!size.isEmpty() && (size.front() == u'+' || size.front() == u'-' || size.front() == kDeltaMinus))
        size.remove(0, 1);
    return (delta > 0 ? QStringLiteral("+") : QString(kDeltaMinus)) + size;
}

QColor DeltaChip::color(HubMetric metric, double delta)
{
    if (std::abs(delta) < kSameBelow)
        return Hub::textDim();
    const bool improves = metric.higherIsBetter() ? delta > 0 : delta < 0;
    return improves ? Hub::good() : Hub::bad();
}

QSize DeltaChip::sizeHint() const
{
    if (!m_delta)
        return {0, 0};
    const QSizeF size = measureText(deltaStyleFor(color(m_metric, *m_delta)), text(m_metric, *m_delta));
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void DeltaChip::paintEvent(QPaintEvent *)
{
    if (!m_delta)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawText(p, QRectF(rect()).adjusted(0, 0, 1, 0), deltaStyleFor(color(m_metric, *m_delta)),
             text(m_metric, *m_delta), Qt::AlignLeft | Qt::AlignVCenter, 1);
}
