/*
 * Turns TapSurface's press state into a scale. pressChanged runs m_press towards 1 or 0, each
 * value change asks the effect to redraw, and the effect reads currentFactor while it draws. The
 * effect exists only while the surface is tappable.
 */
#include "ui/widgets/pressable.h"

#include "ui/widgets/press_scale_effect.h"

#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPressMs = 120;
} // namespace

Pressable::Pressable(QWidget *child, TapFn onTap, qreal scale, QWidget *parent)
    : TapSurface(std::move(onTap), 14, Feedback::none, parent), m_stage(new QWidget(this)), m_child(child),
      m_scale(scale), m_press(new AnimationController(kPressMs, this))
{
    setSelectionClick(true);
    const QSizePolicy policy = child ? child->sizePolicy() : sizePolicy();
    setSizePolicy(policy);
    m_stage->setSizePolicy(policy);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_stage);
    auto *inner = new QVBoxLayout(m_stage);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    if (child)
        inner->addWidget(child);

    connect(m_press, &AnimationController::valueChanged, this, [this] {
        if (m_effect)
            m_effect->update();
    });
    // The base constructor does not call tappableChanged, so the first state is applied here, once
    // m_stage and m_press exist.
    applyEffect();
}

Pressable::~Pressable() = default;

qreal Pressable::currentFactor() const
{
    if (!isTappable() || motion::reduced())
        return 1;
    // With m_scale 0.98, a press value of 0.5 gives 0.99.
    return anim::lerp(1, m_scale, m_press->value());
}

void Pressable::applyEffect()
{
    if (isTappable()) {
        if (!m_effect) {
            m_effect = new PressScaleEffect([this] { return currentFactor(); });
            m_stage->setGraphicsEffect(m_effect);
        }
        return;
    }
    // Inert: exactly the child.
    m_press->setValue(0);
    if (m_effect) {
        // The stage owns the effect, so m_effect must be cleared with it or the valueChanged
        // handler would use a dangling pointer.
        m_stage->setGraphicsEffect(nullptr); // deletes it
        m_effect = nullptr;
    }
}

void Pressable::pressChanged(bool pressed)
{
    m_press->animateTo(pressed ? 1 : 0, kPressMs, anim::Curve::easeOut);
}
