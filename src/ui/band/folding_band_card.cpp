#include "ui/band/folding_band_card.h"

#include "ui/band/band_fold.h"
#include "ui/design/animation.h"
#include "ui/design/surface_look.h"
#include "ui/design/ui_events.h"
#include "ui/widgets/pressable.h"

#include <QPixmap>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace band_fold {

Fold::Fold(QWidget *child, qreal factor, const BandStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_child(child)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    child->setParent(this);
    setFactor(factor);
}

bool Fold::fading() const
{
    return !childHidden() && m_factor < 1;
}

bool Fold::childHidden() const
{
    return m_factor <= m_st.foldHiddenAt;
}

qreal Fold::opacity() const
{
    return childHidden() ? 0 : anim::ease(anim::Curve::easeIn, m_factor);
}

void Fold::setFactor(qreal factor)
{
    factor = std::clamp<qreal>(factor, 0, 1);
    if (factor == m_factor)
        return;
    m_factor = factor;
    const bool hidden = childHidden();
    // A hidden fold takes no space in its column; the child stays mounted, its views get a hide
    // event and no paints.
    if (hidden)
        hide();
    else if (parentWidget())
        show();
    placeChild();
    update();
    updateGeometry();
}

void Fold::placeChild()
{
    // While fading, the child is drawn by paintEvent; it stays shown (its views keep running) but
    // lies outside the fold, so that it neither paints itself nor takes the pointer.
    // Fully open, the child takes the fold's own height: a fold that its card stretches (a body
    // that fills the card) hands the room on, so that a column inside can fit itself to it.
    const int h = m_factor >= 1 && height() > 0 ? height() : childHeight(width());
    m_child->setGeometry(0, fading() ? kAway : 0, width(), h);
}

void Fold::paintEvent(QPaintEvent *)
{
    if (!fading() || width() <= 0 || height() <= 0)
        return;
    // Qt cannot nest graphics effects (the cards' press feedback is one), so the fade is painted
    // from a picture of the child's top part.
    const qreal dpr = devicePixelRatioF();
    QPixmap picture(QSize(width(), height()) * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    m_child->render(&picture, QPoint(), QRegion(0, 0, width(), height()), QWidget::DrawChildren);
    QPainter p(this);
    p.setOpacity(opacity());
    p.drawPixmap(0, 0, picture);
}

int Fold::childHeight(int width) const
{
    if (m_child->hasHeightForWidth())
        return m_child->heightForWidth(width);
    // A plain widget with a fixed height has no size hint of its own.
    return m_child->sizeHint().expandedTo(m_child->minimumSize()).boundedTo(m_child->maximumSize()).height();
}

int Fold::heightForWidth(int width) const
{
    if (childHidden())
        return 0;
    return int(std::lround(m_factor * childHeight(width)));
}

QSize Fold::sizeHint() const
{
    const QSize child = m_child->sizeHint().expandedTo(m_child->minimumSize()).boundedTo(m_child->maximumSize());
    return {child.width(), childHidden() ? 0 : int(std::lround(m_factor * childHeight(child.width())))};
}

QSize Fold::minimumSizeHint() const
{
    return {0, 0};
}

void Fold::resizeEvent(QResizeEvent *)
{
    placeChild();
}

} // namespace band_fold

namespace {

class CardSurface : public QWidget, public SurfaceLookSource {
public:
    CardSurface(const BandStyle &st) : m_st(st)
    {
        connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        band_fold::FrameScope frame;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Hub::card(m_st.card(), m_st.cardRadius).paint(p, QRectF(rect()));
    }

public:
    std::optional<SurfaceLook> surfaceLook() const override
    {
        const BoxDecoration card = Hub::card(m_st.card(), m_st.cardRadius);
        return SurfaceLook{SurfaceLook::Kind::box, card.color, false, card.radii.topLeft};
    }

private:
    const BandStyle &m_st;
};

} // namespace

FoldingBandCard::FoldingBandCard(AnimationController *animation, QWidget *body, QWidget *compact,
                                 std::function<void()> onTap, bool fillBody, const BandStyle &st,
                                 QWidget *parent)
    : QWidget(parent), m_st(st), m_animation(animation)
{
    m_surface = new CardSurface(st);
    m_column = new QVBoxLayout(m_surface);
    m_column->setSpacing(0);
    m_bodyFold = new band_fold::Fold(body, 1, st);
    m_compactFold = new band_fold::Fold(compact, 0, st);
    m_column->addWidget(m_bodyFold, fillBody ? 1 : 0);
    m_column->addWidget(m_compactFold);
    if (!fillBody)
        m_column->addStretch(0);
    m_pressable = new Pressable(m_surface, std::move(onTap), st.cardPressScale);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pressable);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (animation)
        connect(animation, &AnimationController::valueChanged, this, &FoldingBandCard::follow);
    follow(animation ? animation->value() : 0);
}

QMarginsF FoldingBandCard::padding() const
{
    return {qreal(m_st.cardPadH), anim::lerp(m_st.cardPadTopOpen, m_st.cardPadTopFolded, m_t),
            qreal(m_st.cardPadH), anim::lerp(m_st.cardPadBottomOpen, m_st.cardPadBottomFolded, m_t)};
}

void FoldingBandCard::follow(qreal value)
{
    const qreal t = std::clamp<qreal>(value, 0, 1);
    if (t == m_t)
        return;
    m_t = t;
    const QMarginsF pad = padding();
    m_column->setContentsMargins(int(std::lround(pad.left())), int(std::lround(pad.top())),
                                 int(std::lround(pad.right())), int(std::lround(pad.bottom())));
    m_bodyFold->setFactor(1 - t);
    m_compactFold->setFactor(t);
    // The layout items between the folds and the card keep their heights for a width: renew them
    // all, even while the card is not shown.
    m_column->invalidate();
    for (QWidget *w = m_surface; w && w != this; w = w->parentWidget())
        w->updateGeometry();
    updateGeometry();
}

int FoldingBandCard::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize FoldingBandCard::sizeHint() const
{
    return layout()->sizeHint();
}
