#include "ui/widgets/pressable.h"

#include "platform/haptics.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/motion.h"

#include <QFocusEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPressMs = 120;

// Draws the focus ring over the Pressable's child; never takes a mouse event.
class PressableFocusRing : public QWidget {
public:
    explicit PressableFocusRing(const Pressable *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        focus_ring::paint(p, QRectF(rect()), m_owner->focusRadius());
    }

private:
    const Pressable *m_owner;
};

} // namespace

// Draws its widget scaled by a factor about the centre of the widget's rectangle. At factor 1 the
// source is drawn as is.
class PressScaleEffect : public QGraphicsEffect {
public:
    explicit PressScaleEffect(std::function<qreal()> factor, QObject *parent = nullptr)
        : QGraphicsEffect(parent), m_factor(std::move(factor))
    {}

protected:
    void draw(QPainter *painter) override
    {
        const qreal factor = m_factor();
        if (qFuzzyCompare(factor, qreal(1))) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(centre);
        painter->scale(factor, factor);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    std::function<qreal()> m_factor;
};

Pressable::Pressable(QWidget *child, TapFn onTap, qreal scale, QWidget *parent)
    : QWidget(parent), m_stage(new QWidget(this)), m_child(child), m_onTap(std::move(onTap)), m_scale(scale),
      m_press(new AnimationController(kPressMs, this)), m_ring(new PressableFocusRing(this, this))
{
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
    applyTappable();
}

Pressable::~Pressable() = default;

qreal Pressable::currentFactor() const
{
    if (!m_onTap || motion::reduced())
        return 1;
    return anim::lerp(1, m_scale, m_press->value());
}

void Pressable::setFocusRadius(qreal radius)
{
    m_focusRadius = radius;
    m_ring->update();
}

bool Pressable::showsFocusRing() const
{
    return m_ring->isVisibleTo(this);
}

void Pressable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_ring->setGeometry(rect());
}

void Pressable::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_ring->setVisible(m_onTap && focus_ring::byKeyboard(event));
    m_ring->raise();
}

void Pressable::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_ring->hide();
}

void Pressable::setOnTap(TapFn onTap)
{
    m_onTap = std::move(onTap);
    applyTappable();
}

void Pressable::applyTappable()
{
    if (m_onTap) {
        setFocusPolicy(Qt::TabFocus);
        if (!m_effect) {
            m_effect = new PressScaleEffect([this] { return currentFactor(); });
            m_stage->setGraphicsEffect(m_effect);
        }
        return;
    }
    // Inert: exactly the child.
    setFocusPolicy(Qt::NoFocus);
    m_ring->hide();
    m_pressed = false;
    m_press->setValue(0);
    if (m_effect) {
        m_stage->setGraphicsEffect(nullptr); // deletes it
        m_effect = nullptr;
    }
}

void Pressable::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_press->animateTo(pressed ? 1 : 0, kPressMs, anim::Curve::easeOut);
}

void Pressable::tap()
{
    haptics::selectionClick();
    // onTap may replace itself or delete this Pressable: call a copy.
    const TapFn onTap = m_onTap;
    if (onTap)
        onTap();
}

void Pressable::mousePressEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setPressed(true);
    event->accept();
}

void Pressable::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a quick double click is a press of its own.
    mousePressEvent(event);
}

void Pressable::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_onTap) {
        event->ignore();
        return;
    }
    if (m_pressed && !rect().contains(event->position().toPoint()))
        setPressed(false);
    event->accept();
}

void Pressable::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_onTap || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    const bool completed = m_pressed && rect().contains(event->position().toPoint());
    setPressed(false);
    if (completed)
        tap();
}

void Pressable::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_onTap && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Pressable::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setPressed(false);
    QWidget::changeEvent(event);
}

void Pressable::hideEvent(QHideEvent *event)
{
    setPressed(false);
    QWidget::hideEvent(event);
}
