/*
 * Paints the whole page in one pass: a black ground, the title in a 96-pixel band, and below it a
 * sheet rounded at its top corners.
 */
#include "main/home_placeholder.h"

#include "ui/design/app_text.h"
#include "ui/design/hub.h"

#include <QPainter>

namespace {
constexpr qreal kBandHeight = 96;
constexpr qreal kSheetRadius = 28;
} // namespace

HomePlaceholder::HomePlaceholder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("home"));
}

void HomePlaceholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Black goes under the sheet too, so that the corners cut off by its rounding show the colour
    // of the band.
    p.fillRect(rect(), Qt::black);
    drawText(p, QRectF(24, 0, width() - 48, kBandHeight), Hub::title(24, Hub::onBand()),
             QStringLiteral("Velloran"), Qt::AlignLeft | Qt::AlignVCenter);
    BoxDecoration sheet;
    sheet.color = Hub::bg();
    sheet.radii = CornerRadii::top(kSheetRadius);
    sheet.paint(p, QRectF(0, kBandHeight, width(), height() - kBandHeight));
}
