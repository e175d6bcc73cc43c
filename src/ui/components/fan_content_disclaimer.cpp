/*
 * Draws the notice as a single widget with no child views: a card, an icon and wrapped text, all
 * put down in paintEvent. The text is assembled from the current language each time it is asked
 * for, so a language change only needs a new layout pass and a repaint. Measuring and painting
 * subtract the same paddings, icon size and gap, so the height given to the layout matches the
 * room the text gets.
 */
#include "ui/components/fan_content_disclaimer.h"

#include "core/app_config.h"
#include "core/l10n.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const TextStyle &textStyle()
{
    return Hub::body(10, Hub::textDim(), 700, 1.35);
}

// Width the text is measured at when nothing constrains it.
constexpr int kNaturalWidth = 560;

} // namespace

FanContentDisclaimer::FanContentDisclaimer(bool compact, QWidget *parent)
    : QWidget(parent), m_compact(compact)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setObjectName(QStringLiteral("fan_content_disclaimer"));
    const auto refresh = [this] {
        // New wording or a new text scale can change the number of wrapped lines, so the layout
        // must ask for the height again before the repaint.
        updateGeometry();
        update();
    };
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, refresh);
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, refresh);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
}

QString FanContentDisclaimer::text()
{
    const QString opening = L10n::tr(
        QStringLiteral("Este material não é oficial e não é endossado pela Orvane. Para mais informações, "
                       "consulte a Política de Conteúdos para Fãs da Orvane: "),
        QStringLiteral("This material is unofficial and is not endorsed by Orvane. For more information, see "
                       "Orvane\u2019s Fan Content Policy: "),
        QStringLiteral(
            "Este material no es oficial y no está avalado por Orvane. Para más información, consulte "
            "la Política de Contenido de Fans de Orvane: "));
    return opening + AppConfig::fanContentPolicyUrl();
}

qreal FanContentDisclaimer::textWidth(int width) const
{
    // At the natural width this leaves 560 - 32 - 15 - 10 = 503 px. The floor of 1 keeps a very
    // narrow widget from measuring at a zero or negative width.
    return std::max<qreal>(1, width - 2 * kPadH - kIconSize - kIconGap);
}

int FanContentDisclaimer::heightForWidth(int width) const
{
    const qreal textHeight = measureText(textStyle(), text(), textWidth(width)).height();
    // The taller of text and icon decides, rounded up so that a fraction of a pixel is not cut
    // off: a text 27.2 px high in a compact box gives 28 + 20 = 48.
    return int(std::ceil(std::max(textHeight, kIconSize))) + 2 * padV();
}

QSize FanContentDisclaimer::sizeHint() const
{
    return {kNaturalWidth, heightForWidth(kNaturalWidth)};
}

QSize FanContentDisclaimer::minimumSizeHint() const
{
    // The height follows the width (heightForWidth); a layout must not take the height of the
    // narrowest width as its floor.
    return {2 * kPadH + int(kIconSize) + kIconGap + 40, int(kIconSize) + 2 * padV()};
}

void FanContentDisclaimer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Hub::card(Hub::surface(), kRadius).paint(p, QRectF(rect()));

    const QRectF inner = QRectF(rect()).adjusted(kPadH, padV(), -kPadH, -padV());
    const QRectF iconRect(inner.left(), inner.center().y() - kIconSize / 2, kIconSize, kIconSize);
    icons::paint(p, iconRect, QStringLiteral("gavel_rounded"), Hub::accent(), kIconSize);
    // Starts 16 + 15 + 10 = 41 px from the left edge and ends kPadH before the right one, which is
    // the width textWidth() measures with.
    const QRectF textRect(iconRect.right() + kIconGap, inner.top(),
                          inner.right() - iconRect.right() - kIconGap, inner.height());
    drawText(p, textRect, textStyle(), text(), Qt::AlignLeft | Qt::AlignVCenter);
}
