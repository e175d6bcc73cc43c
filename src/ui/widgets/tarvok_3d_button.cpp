/*
 * Draws a rounded button whose face fades between idle, pressed and disabled colours and whose
 * height changes smoothly. Press and release signals and the setters for the action and the
 * colours end in faceChanged, which starts a fade when the state differs from the one shown;
 * paintEvent then mixes the colour for the fade's current value. A height change runs a second
 * animation that sets the fixed height at each step, and the resize that follows lays out the icon
 * and text again. Having an action decides the enabled state, the face and the label colour
 * together.
 */
#include "ui/widgets/tarvok_3d_button.h"

#include "core/palette_flag.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr QRgb kInk = 0xFF111114;

Tarvok3DButton::ColorFn fixedColor(const QColor &color)
{
    return [color] { return color; };
}

// White on the light theme's saturated faces, ink on the dark theme's pale ones.
QColor onFace()
{
    return PaletteFlag::isLight() ? QColor(Qt::white) : QColor::fromRgba(kInk);
}

} // namespace

Tarvok3DButton::Tarvok3DButton(Label label, TapFn onTap, ColorFn faceColor, ColorFn labelColor, qreal height,
                               QWidget *parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap)), m_faceColor(std::move(faceColor)),
      m_labelColor(std::move(labelColor)), m_height(height), m_heightFrom(height),
      m_fade(new AnimationController(kFadeMs, this)), m_grow(new AnimationController(kFadeMs, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
    // The fades run whatever the motion setting.
    m_fade->setFollowsReducedMotion(false);
    m_grow->setFollowsReducedMotion(false);
    // At 1 both animations count as finished: paintedFaceColor returns the target without reading
    // m_fadeFrom, which holds no colour before the first fade, and sizeHint gives the full height.
    m_fade->setValue(1);
    m_grow->setValue(1);

    const auto labelColorFn = [this] { return currentLabelColor(); };
    if (!label.icon.isEmpty())
        m_icon = new GlyphIcon(label.icon, kIconSize, labelColorFn, this);
    m_text = new TextLabel(
        label.text, [this]() -> const TextStyle & { return Hub::title(kTextSize, currentLabelColor()); },
        this);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(m_text->text()); // for accessibility

    m_shownFace = faceState();
    // QAbstractButton changes isDown before it emits these signals, so faceState already sees the
    // new state. Dragging out of the button and back emits them too, and the face follows.
    connect(this, &QAbstractButton::pressed, this, &Tarvok3DButton::faceChanged);
    connect(this, &QAbstractButton::released, this, &Tarvok3DButton::faceChanged);
    connect(this, &QAbstractButton::clicked, this, &Tarvok3DButton::tap);
    connect(m_fade, &AnimationController::valueChanged, this, [this] { update(); });
    connect(m_grow, &AnimationController::valueChanged, this,
            [this](qreal t) { setFixedHeight(int(std::ceil(anim::lerp(m_heightFrom, m_height, t)))); });
    setEnabled(bool(m_onTap));
    layoutLabel();
}

Tarvok3DButton::Tarvok3DButton(Label label, TapFn onTap, const QColor &faceColor, const QColor &labelColor,
                               qreal height, QWidget *parent)
    : Tarvok3DButton(std::move(label), std::move(onTap), fixedColor(faceColor), fixedColor(labelColor),
                     height, parent)
{}

Tarvok3DButton *Tarvok3DButton::gold(Label label, TapFn onTap, QWidget *parent)
{
    return new Tarvok3DButton(std::move(label), std::move(onTap), Hub::gold(), Hub::onGold(), 48,
                              parent);
}

Tarvok3DButton *Tarvok3DButton::blue(Label label, TapFn onTap, qreal height, QWidget *parent)
{
    return new Tarvok3DButton(std::move(label), std::move(onTap), Hub::info(), onFace(), height, parent);
}

Tarvok3DButton *Tarvok3DButton::green(Label label, TapFn onTap, QWidget *parent)
{
    return new Tarvok3DButton(std::move(label), std::move(onTap), Hub::good(), onFace(), 48, parent);
}

QColor Tarvok3DButton::towardBlack(const QColor &color, qreal amount)
{
    // Linear step rounded to the nearest integer: with amount 0.12 a component of 200 becomes 176,
    // and an alpha of 128 becomes 143 because its target is 255.
    const auto move = [amount](int v, int target) { return int(std::lround(v + (target - v) * amount)); };
    return QColor(move(color.red(), 0), move(color.green(), 0), move(color.blue(), 0),
                  move(color.alpha(), 255));
}

void Tarvok3DButton::setOnTap(TapFn onTap)
{
    m_onTap = std::move(onTap);
    applyTappable();
}

void Tarvok3DButton::applyTappable()
{
    // Disabling ends a press under way (QAbstractButton releases without a click).
    setEnabled(bool(m_onTap));
    // With no press under way, disabling emits no released signal, so the fade has to start here.
    // After one, this call finds the face already switched and just repaints.
    faceChanged();
}

void Tarvok3DButton::setFaceColor(ColorFn faceColor)
{
    m_faceColor = std::move(faceColor);
    faceChanged();
}

void Tarvok3DButton::setLabelColor(ColorFn labelColor)
{
    m_labelColor = std::move(labelColor);
    faceChanged();
}

void Tarvok3DButton::setFaceHeight(qreal height)
{
    if (height == m_height)
        return;
    // Takes the height reached so far as the new start, before m_height is overwritten. Halfway
    // from 48 to 60 that is 54, so a change to 40 then runs from 54 to 40 without a jump.
    m_heightFrom = anim::lerp(m_heightFrom, m_height, m_grow->value());
    m_height = height;
    m_grow->setValue(0);
    m_grow->animateTo(1, kFadeMs, anim::Curve::linear);
    updateGeometry();
}

Tarvok3DButton::Face Tarvok3DButton::faceState() const
{
    if (!m_onTap)
        return Face::disabled;
    return isDown() ? Face::pressed : Face::idle;
}

QColor Tarvok3DButton::colorOf(Face face) const
{
    switch (face) {
    case Face::disabled:
        return Hub::surfaceHi();
    case Face::pressed:
        return towardBlack(m_faceColor(), kPressedDarken);
    case Face::idle:
        break;
    }
    return m_faceColor();
}

QColor Tarvok3DButton::targetFaceColor() const
{
    return colorOf(faceState());
}

QColor Tarvok3DButton::currentLabelColor() const
{
    return m_onTap ? m_labelColor() : Hub::textDim();
}

std::optional<SurfaceLook> Tarvok3DButton::surfaceLook() const
{
    return SurfaceLook{SurfaceLook::Kind::box, targetFaceColor(), false, Hub::snapCardRadius(kRadius)};
}

QColor Tarvok3DButton::paintedFaceColor() const
{
    // The target is read live and the start is a snapshot, so after a palette change during the
    // fade the face moves toward the new colour.
    const qreal t = m_fade->value();
    const QColor target = colorOf(m_shownFace);
    return t >= 1 ? target : mixColors(m_fadeFrom, target, t);
}

void Tarvok3DButton::faceChanged()
{
    const Face target = faceState();
    if (target != m_shownFace) {
        // The order matters: paintedFaceColor depends on m_shownFace and on the fade's value, so
        // the snapshot comes before both change. A press released midway then fades back from the
        // half-darkened colour instead of jumping to the full one first.
        m_fadeFrom = paintedFaceColor();
        m_shownFace = target;
        m_fade->setValue(0);
        m_fade->animateTo(1, kFadeMs, anim::Curve::linear);
    }
    // Needed even when the face stays the same, as after setLabelColor.
    m_text->update();
    if (m_icon)
        m_icon->update();
    update();
}

void Tarvok3DButton::tap()
{
    // onTap may replace itself or delete this button: call a copy.
    const TapFn onTap = m_onTap;
    if (onTap)
        onTap();
}

QSize Tarvok3DButton::sizeHint() const
{
    const qreal iconPart = m_icon ? kIconSize + kIconGap : 0;
    const int width = int(std::ceil(2 * kPaddingX + iconPart)) + m_text->sizeHint().width();
    return {width, int(std::ceil(anim::lerp(m_heightFrom, m_height, m_grow->value())))};
}

QSize Tarvok3DButton::minimumSizeHint() const
{
    return {int(std::ceil(2 * kPaddingX)), sizeHint().height()};
}

bool Tarvok3DButton::event(QEvent *event)
{
    // The label asks for a new layout when its text changes (a new language).
    if (event->type() == QEvent::LayoutRequest) {
        setText(m_text->text());
        layoutLabel();
    }
    return QAbstractButton::event(event);
}

void Tarvok3DButton::resizeEvent(QResizeEvent *event)
{
    layoutLabel();
    QAbstractButton::resizeEvent(event);
}

// ┌──────────────── full width, height tall, radius 14 ───────────────┐
// │ kPaddingX │   [icon 20] kIconGap [text, wrapping]   │ kPaddingX │   row centred both ways;
// └───────────────────────────────────────────────────────────────────┘   overflow clipped
void Tarvok3DButton::layoutLabel()
{
    // In a button 300 wide with an icon, 300 - 32 - 28 leaves 240 for the text. A text 100 wide
    // makes a row of 128, so the icon starts at 86 and the text at 114.
    const qreal iconPart = m_icon ? kIconSize + kIconGap : 0;
    const int available = std::max(0, int(width() - 2 * kPaddingX - iconPart));
    // At least 1, so heightForWidth gets a positive width even when padding and icon use up the
    // button.
    const int textWidth = std::max(1, std::min(m_text->sizeHint().width(), available));
    const int textHeight = m_text->heightForWidth(textWidth);
    const int rowWidth = int(iconPart) + textWidth;
    const int left = (width() - rowWidth) / 2;
    if (m_icon) {
        const int side = int(std::ceil(kIconSize));
        m_icon->setGeometry(left, (height() - side) / 2, side, side);
    }
    m_text->setGeometry(left + int(iconPart), (height() - textHeight) / 2, textWidth, textHeight);
}

void Tarvok3DButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon and the text are child widgets, which Qt paints after this method, so they lie over
    // the face and the ring.
    Hub::card(paintedFaceColor(), kRadius).paint(p, QRectF(rect()));
    if (m_focus->ringShown())
        focus_ring::paint(p, QRectF(rect()), Hub::snapCardRadius(kRadius));
}
