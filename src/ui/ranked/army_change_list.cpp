/*
 * Draws the changes between two armies as wrapped chips beside group labels. One routine,
 * layoutAt(), does the measuring, the painting and the listing of chip rectangles, so the three
 * cannot drift apart. The widget keeps its height fixed to what that routine returns for its
 * current width, and corrects it after a resize or a language change.
 */
#include "ui/ranked/army_change_list.h"

#include "core/l10n.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace army_change_list {

namespace {

constexpr qreal kGroupGap = 4;
constexpr qreal kLabelTop = 4;
constexpr qreal kChipGap = 4;
constexpr qreal kChipH = 6;
constexpr qreal kChipV = 2;
constexpr qreal kChipRadius = 8;


} // namespace

ChipColors chipColors(const ArmyChange &change)
{
    // The fill is a 12 % tint of the palette colour, while the text has a separate tone for light
    // and dark themes.
    const bool light = AppPalette::current().isLight;
    if (change.delta >= 1)
        return {faded(Hub::good(), 0.12), QColor::fromRgba(light ? 0xFF15803D : 0xFF4ADE80)};
    return {faded(Hub::bad(), 0.12), QColor::fromRgba(light ? 0xFFB91C1C : 0xFFFCA5A5)};
}

ArmyChangeList::ArmyChangeList(QList<ArmyChange> changes, QWidget *parent) : QWidget(parent), m_changes(std::move(changes))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A provisional height for the width sizeHint() names; resizeEvent() corrects it once the real
    // width is known.
    setFixedHeight(heightForWidth(320));
}

QList<ArmyChangeList::Group> ArmyChangeList::groups() const
{
    QList<Group> out{{L10n::tr("Tropas", "Troops", "Tropas"), {}},
                     {L10n::tr("Feitiços", "Spells", "Hechizos"), {}},
                     {L10n::tr("Heróis", "Heroes", "Héroes"), {}}};
    for (const ArmyChange &c : m_changes) {
        // Any kind other than troop or spell falls into the third group. The indexes need all
        // three groups in place, so empty ones are removed only after the loop.
        const int k = c.kind == ArmyChangeKind::troop ? 0 : (c.kind == ArmyChangeKind::spell ? 1 : 2);
        out[k].changes.append(c);
    }
    out.removeIf([](const Group &g) { return g.changes.isEmpty(); });
    return out;
}

QStringList ArmyChangeList::groupLabels() const
{
    QStringList out;
    for (const Group &g : groups())
        out.append(g.label);
    return out;
}

qreal ArmyChangeList::layoutAt(qreal width, QPainter *p, QList<QRectF> *chips) const
{
    const TextStyle &chipStyle = Hub::body(11);
    const qreal chipHeight = chipStyle.lineSpacing() + 2 * kChipV;
    qreal y = 0;
    for (const Group &g : groups()) {
        y += kGroupGap;
        if (p)
            drawText(*p, QRectF(0, y + kLabelTop, kLabelColumn, Hub::caption().lineSpacing()), Hub::caption(), g.label);
        const qreal left = kLabelColumn;
        // Kept at 1 or more, so a widget narrower than the label column still gives chips a
        // positive width.
        const qreal avail = std::max(1.0, width - left);
        qreal x = 0;
        qreal rowTop = y;
        for (const ArmyChange &c : g.changes) {
            const QString text = c.text();
            const qreal w = std::min(avail, measureText(chipStyle, text).width() + 2 * kChipH);
            // At width 320 a row has 320 - 54 = 266 px. Chips 100 px wide start at 0 and 104; a
            // third at 208 would end at 308, so it moves to the next row. A chip is never wider
            // than a row, so each fits on its own.
            if (x > 0 && x + w > avail) {
                x = 0;
                rowTop += chipHeight + kChipGap;
            }
            const QRectF r(left + x, rowTop, w, chipHeight);
            if (chips)
                chips->append(r);
            if (p) {
                const ChipColors colors = chipColors(c);
                p->setPen(Qt::NoPen);
                p->setBrush(colors.fill);
                p->drawRoundedRect(r, kChipRadius, kChipRadius);
                drawText(*p, r.adjusted(kChipH, kChipV, -kChipH, -kChipV), chipStyle.withColor(colors.text), text,
                         Qt::AlignLeft | Qt::AlignVCenter, 1);
            }
            x += w + kChipGap;
        }
        // The group ends at the lower of its last chip row and its label, so a short row cannot
        // let the next group overlap the label.
        y = std::max(rowTop + chipHeight, y + kLabelTop + Hub::caption().lineSpacing());
    }
    return y;
}

QList<QRectF> ArmyChangeList::chipRects() const
{
    QList<QRectF> out;
    layoutAt(width(), nullptr, &out);
    return out;
}

int ArmyChangeList::heightForWidth(int width) const
{
    // Rounded up, so a fractional height does not cut off the last row.
    return int(std::ceil(layoutAt(width, nullptr, nullptr)));
}

void ArmyChangeList::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    layoutAt(width(), &p, nullptr);
}

void ArmyChangeList::resizeEvent(QResizeEvent *)
{
    const int h = heightForWidth(width());
    // setFixedHeight() causes another resize event; by then the height matches and the chain
    // stops.
    if (h != height())
        setFixedHeight(h);
}

void ArmyChangeList::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Labels are translated on each layout, so the height is measured again. The update() is
        // needed because an unchanged height would not cause a repaint.
        setFixedHeight(heightForWidth(width()));
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace army_change_list
