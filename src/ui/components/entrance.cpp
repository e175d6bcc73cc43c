#include "ui/components/entrance.h"

#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <algorithm>

Entrance::Entrance(int index, QWidget *child, const QString &key, QWidget *parent)
    : QWidget(parent), m_index(std::max(0, index)), m_child(child), m_enter(new AnimationController(kDurationMs, this))
{
    if (!key.isEmpty())
        setObjectName(key);
    // The layout gives the child its place; the rise only moves it while the entrance runs.
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_child);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_enter, &AnimationController::valueChanged, this, [this] { place(); });
}

qreal Entrance::progress() const
{
    // One run covers the wait and the entrance, so that both follow the animation driver's clock.
    const qreal total = delayMs() + kDurationMs;
    const qreal elapsed = m_enter->value() * total;
    return anim::ease(anim::Curve::easeOutCubic, std::clamp((elapsed - delayMs()) / kDurationMs, 0.0, 1.0));
}

void Entrance::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (motion::reduced()) {
        m_enter->setValue(1);
        place();
        return;
    }
    m_fade = new QGraphicsOpacityEffect(m_child);
    m_fade->setOpacity(0);
    m_child->setGraphicsEffect(m_fade);
    place();
    m_enter->animateTo(1, delayMs() + kDurationMs);
}

void Entrance::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void Entrance::place()
{
    const qreal t = progress();
    m_child->move(0, qRound((1 - t) * kRise));
    if (m_fade) {
        if (m_enter->value() >= 1) {
            // In place: the effect is dropped so that the child paints as usual.
            m_child->setGraphicsEffect(nullptr);
            m_fade = nullptr;
        } else {
            m_fade->setOpacity(t);
        }
    }
}
