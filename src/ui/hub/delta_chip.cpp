/*
 * Paints one line of text that gets its wording from profile_home::deltaText and its colour from
 * color(). Measuring and painting use the same style and text, so the fixed size fits what is
 * drawn.
 */
#include "ui/hub/delta_chip.h"

#include "services/hub/profile_home_model.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"

#include <QPainter>

#include <cmath>

namespace {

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

QColor DeltaChip::color(HubMetric metric, double delta)
{
    // Small changes are sorted out before the sign is looked at, so rounding noise is not coloured
    // as good or bad.
    if (std::abs(delta) < profile_home::kSameBelow)
        return Hub::textDim();
    // Where lower is better, -2 is an improvement and +2 is not.
    const bool improves = metric.higherIsBetter() ? delta > 0 : delta < 0;
    return improves ? Hub::good() : Hub::bad();
}

QSize DeltaChip::sizeHint() const
{
    if (!m_delta)
        return {0, 0};
    const QSizeF size =
        measureText(deltaStyleFor(color(m_metric, *m_delta)), profile_home::deltaText(m_metric, *m_delta));
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void DeltaChip::paintEvent(QPaintEvent *)
{
    if (!m_delta)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The extra pixel on the right gives the text some slack.
    drawText(p, QRectF(rect()).adjusted(0, 0, 1, 0), deltaStyleFor(color(m_metric, *m_delta)),
             profile_home::deltaText(m_metric, *m_delta), Qt::AlignLeft | Qt::AlignVCenter, 1);
}
