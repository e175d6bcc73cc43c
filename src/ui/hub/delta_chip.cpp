#include "ui/hub/delta_chip.h"

#include "core/l10n.h"
#include "ui/design/app_text.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr QChar kMinus(0x2212);

const TextStyle &styleFor(const QColor &color)
{
    return AppText::caption(color, true);
}

} // namespace

DeltaChip::DeltaChip(Metric metric, std::optional<double> delta, QWidget *parent)
    : QWidget(parent), m_metric(std::move(metric)), m_delta(delta)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, [this] {
        updateGeometry();
        update();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { updateGeometry(); });
}

QString DeltaChip::text(const Metric &metric, double delta)
{
    if (std::abs(delta) < kSameBelow)
        return L10n::tr(QStringLiteral("igual"), QStringLiteral("same"), QStringLiteral("igual"));
    QString size = metric.formatDelta ? metric.formatDelta(delta) : QString();
    if (!size.isEmpty() && (size.front() == u'+' || size.front() == u'-' || size.front() == kMinus))
        size.remove(0, 1);
    return (delta > 0 ? QStringLiteral("+") : QString(kMinus)) + size;
}

QColor DeltaChip::color(const Metric &metric, double delta)
{
    if (std::abs(delta) < kSameBelow)
        return Hub::textDim();
    const bool improves = metric.higherIsBetter ? delta > 0 : delta < 0;
    return improves ? Hub::good() : Hub::bad();
}

QSize DeltaChip::sizeHint() const
{
    if (!m_delta)
        return {0, 0};
    const QSizeF size = measureText(styleFor(color(m_metric, *m_delta)), text(m_metric, *m_delta));
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void DeltaChip::paintEvent(QPaintEvent *)
{
    if (!m_delta)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawText(p, QRectF(rect()).adjusted(0, 0, 1, 0), styleFor(color(m_metric, *m_delta)),
             text(m_metric, *m_delta), Qt::AlignLeft | Qt::AlignVCenter, 1);
}
