/*
 * Draws a selectable pill whose fill fades between two colours. HubChip holds the label, the
 * selection and the fade, and its Face reads them back through the chip to measure and paint
 * itself, inside a Pressable that takes the taps. A tap only runs the callback; the selection
 * changes when the owner calls setSelected.
 */
#include "ui/hub/hub_chip.h"

#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/pressable.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {


const TextStyle &chipLabelStyle(bool selected)
{
    return Hub::title(HubChip::kLabelSize, selected ? Hub::onGold() : Hub::textDim());
}

} // namespace

// The painted box and its label.
class HubChip::Face : public QWidget {
public:
    // Only the pointer is stored, because the chip is still being constructed at this point.
    explicit Face(HubChip *chip) : m_chip(chip) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    QSize sizeHint() const override
    {
        const QSizeF text = measureText(chipLabelStyle(m_chip->isSelected()), m_chip->label());
        return {int(std::ceil(text.width() + 2 * kPaddingX)), int(std::ceil(text.height() + 2 * kPaddingY))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_chip->fillColor());
        const QRectF box = rect();
        // The radius is capped at half the height, so a low box gets round ends.
        const qreal radius = std::min(kRadius, box.height() / 2);
        p.drawRoundedRect(box, radius, radius);
        drawText(p, box.adjusted(kPaddingX - 1, kPaddingY, -kPaddingX + 1, -kPaddingY),
                 chipLabelStyle(m_chip->isSelected()), m_chip->label(), Qt::AlignCenter, 1);
    }

private:
    HubChip *m_chip;
};

HubChip::HubChip(TextFn label, bool selected, TapFn onTap, QWidget *parent)
    : PaintedWidget(parent), m_source(std::move(label)), m_selected(selected), m_face(new Face(this)),
      m_fill(new AnimationController(kFadeMs, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_label = m_source ? m_source() : QString();
    // The fade starts at its end value, so a chip created selected does not animate in.
    m_fill->setValue(selected ? 1 : 0);
    m_pressable = new Pressable(m_face, std::move(onTap), kPressScale);
    m_pressable->setAccessibleName(m_label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, int(kTrailingGap), 0);
    row->setSpacing(0);
    row->addWidget(m_pressable);
    connect(m_fill, &AnimationController::valueChanged, m_face, [this] { m_face->update(); });
}

void HubChip::onPaletteChanged()
{
    m_face->update();
}

void HubChip::onLanguageChanged()
{
    retranslate();
}

void HubChip::onTextScaleChanged()
{
    m_face->updateGeometry();
    updateGeometry();
}

HubChip::~HubChip() = default;

void HubChip::retranslate()
{
    const QString label = m_source ? m_source() : QString();
    // An unchanged label needs no new layout or repaint.
    if (label == m_label)
        return;
    m_label = label;
    m_pressable->setAccessibleName(m_label);
    m_face->updateGeometry();
    m_face->update();
}

void HubChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The label's colour switches at once and only the fill fades. A hidden chip jumps to the end
    // value, so it does not fade when it is shown later.
    if (isVisible())
        m_fill->animateTo(selected ? 1 : 0, kFadeMs, anim::Curve::linear);
    else
        m_fill->setValue(selected ? 1 : 0);
    m_face->update();
}

QColor HubChip::fillColor() const
{
    // The fade value is the share of gold: 0 is unselected, 1 is selected.
    return mixColors(Hub::bandRaised(), Hub::gold(), m_fill->value());
}

QRect HubChip::boxRect() const
{
    // Leaves out the trailing gap, which sizeHint counts as part of the chip's width.
    return QRect(m_pressable->pos(), m_pressable->size());
}

QSize HubChip::sizeHint() const
{
    const QSize face = m_face->sizeHint();
    return {face.width() + int(kTrailingGap), face.height()};
}
