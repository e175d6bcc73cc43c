#include "ui/shell/animated_indexed_stack.h"

#include "ui/design/animation.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

AnimatedIndexedStack::AnimatedIndexedStack(QWidget *parent)
    : QWidget(parent), m_controller(new AnimationController(kDurationMs, this))
{
    m_controller->setValue(1);
    connect(m_controller, &AnimationController::valueChanged, this, &AnimatedIndexedStack::onTick);
    connect(m_controller, &AnimationController::finished, this, &AnimatedIndexedStack::onTick);
}

void AnimatedIndexedStack::addWidget(QWidget *child)
{
    auto *slot = new QWidget(this);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_children.append(child);
    m_slots.append(slot);
    slot->setVisible(m_slots.size() - 1 == m_index);
    place();
}

QWidget *AnimatedIndexedStack::widget(int index) const
{
    return index >= 0 && index < m_children.size() ? m_children[index] : nullptr;
}

void AnimatedIndexedStack::setIndex(int index)
{
    if (index == m_index || index < 0 || index >= m_children.size())
        return;
    const int old = m_index;
    m_index = index;
    m_from = index > old ? kSlide : -kSlide;
    for (int i = 0; i < m_slots.size(); ++i) {
        if (i != m_index)
            m_slots[i]->hide();
    }
    // The fade runs on the shown slot only; setting the effect deletes the one it replaces.
    if (m_effect) {
        for (QWidget *slot : std::as_const(m_slots)) {
            if (slot->graphicsEffect() == m_effect)
                slot->setGraphicsEffect(nullptr);
        }
    }
    QWidget *shown = m_slots[m_index];
    m_effect = new QGraphicsOpacityEffect(shown);
    shown->setGraphicsEffect(m_effect);
    m_controller->setValue(0);
    m_effect->setOpacity(fade());
    place();
    shown->show();
    m_controller->animateTo(1, kDurationMs, anim::Curve::linear);
    onTick();
}

qreal AnimatedIndexedStack::fade() const
{
    return anim::ease(anim::Curve::easeOutCubic, m_controller->value());
}

qreal AnimatedIndexedStack::slide() const
{
    return m_from * (1 - anim::ease(anim::Curve::easeOutCubic, m_controller->value()));
}

bool AnimatedIndexedStack::isAnimating() const
{
    return m_controller->isAnimating();
}

void AnimatedIndexedStack::onTick()
{
    if (m_effect)
        m_effect->setOpacity(fade());
    if (!isAnimating() && m_controller->value() >= 1 && m_effect) {
        // At rest the shown slot draws without an effect.
        for (QWidget *slot : std::as_const(m_slots)) {
            if (slot->graphicsEffect() == m_effect)
                slot->setGraphicsEffect(nullptr);
        }
        m_effect = nullptr;
    }
    place();
}

void AnimatedIndexedStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AnimatedIndexedStack::place()
{
    const QRect full = rect();
    for (int i = 0; i < m_slots.size(); ++i) {
        const int dx = i == m_index ? int(std::lround(slide() * width())) : 0;
        m_slots[i]->setGeometry(full.translated(dx, 0));
    }
}
