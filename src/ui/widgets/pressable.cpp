#include "ui/widgets/pressable.h"

#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPressMs = 120;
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
    applyEffect();
}

Pressable::~Pressable() = default;

qreal Pressable::currentFactor() const
{
    if (!isTappable() || motion::reduced())
        return 1;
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
        m_stage->setGraphicsEffect(nullptr); // deletes it
        m_effect = nullptr;
    }
}

void Pressable::pressChanged(bool pressed)
{
    m_press->animateTo(pressed ? 1 : 0, kPressMs, anim::Curve::easeOut);
}
