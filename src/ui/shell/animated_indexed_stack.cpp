/*
 * One controller value running linearly from 0 to 1 drives the whole transition. fade() and
 * slide() each ease that value, onTick() hands the opacity to the effect, and place() turns the
 * offset into slot geometry. setIndex() starts a run, and onTick() ends it by removing the effect
 * once the controller rests at 1. The children and their slots are parallel lists, so one index
 * serves both.
 */
#include "ui/shell/animated_indexed_stack.h"

#include "ui/design/animation.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>

// Draws its widget at an opacity from a picture of it. An opacity effect paints the whole widget
// offscreen at every frame of the fade; this one paints it again only when told the picture is
// stale.
class PictureFade : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setOpacity(qreal opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }
    // Takes the picture again on the next paint when the widget's children or size changed.
    void refreshFor(const QWidget &source)
    {
        // findChildren searches recursively, so a widget that joins or leaves at any depth changes
        // the count.
        const qsizetype widgets = source.findChildren<QWidget *>().size();
        if (widgets == m_widgets && source.size() == m_size)
            return;
        m_widgets = widgets;
        m_size = source.size();
        m_picture = QPixmap();
    }

protected:
    void draw(QPainter *painter) override
    {
        // At opacity 0 no picture is taken either; the first paint above 0 pays for it.
        if (m_opacity <= 0)
            return;
        // sourcePixmap also fills m_offset, so picture and offset always belong together.
        if (m_picture.isNull())
            m_picture = sourcePixmap(Qt::LogicalCoordinates, &m_offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(m_opacity);
        painter->drawPixmap(m_offset, m_picture);
        painter->restore();
    }

private:
    QPixmap m_picture;
    QPoint m_offset;
    QSize m_size;
    // No count equals -1, so the first refreshFor() always records the widget's real state.
    qsizetype m_widgets = -1;
    qreal m_opacity = 1;
};

AnimatedIndexedStack::AnimatedIndexedStack(QWidget *parent)
    : QWidget(parent), m_controller(new AnimationController(kDurationMs, this))
{
    // A value of 1 is the state of rest: full opacity and no offset before any change of index.
    m_controller->setValue(1);
    connect(m_controller, &AnimationController::valueChanged, this, &AnimatedIndexedStack::onTick);
    // The effect goes only when isAnimating() is false, which the last valueChanged need not see
    // yet.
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
    // Going from 0 to 2 gives +0.04, so in a stack 1000 px wide the slot starts 40 px to the
    // right.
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
    m_effect = new PictureFade(shown);
    shown->setGraphicsEffect(m_effect);
    // Value, opacity and position are set before show(), or the slot could flash at full opacity
    // in its final place.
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
    if (m_effect) {
        m_effect->refreshFor(*m_slots[m_index]);
        m_effect->setOpacity(fade());
    }
    // Inside setIndex() the controller can be idle at 0 before animateTo(); the test of the value
    // keeps the new effect then.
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
        // Halfway through the eased curve a stack 1000 px wide has 0.04 * 0.5 * 1000 = 20 px left
        // to slide.
        const int dx = i == m_index ? int(std::lround(slide() * width())) : 0;
        m_slots[i]->setGeometry(full.translated(dx, 0));
    }
}
