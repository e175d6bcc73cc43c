/*
 * Swaps one account chip for another. setChip turns the old chip into a picture, deletes it, and
 * runs two controllers from 0 to 1. Each step of the incoming one calls place, which moves the
 * live chip and sets its opacity effect, while each step of the outgoing one only repaints the
 * picture. At rest both controllers stand at 1, no picture is held and the effect is gone.
 */
#include "ui/shell/shell_chip_switcher.h"

#include "ui/design/animation.h"
#include "ui/shell/shell_account.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>

ShellChipSwitcher::ShellChipSwitcher(QWidget *parent, const ShellHeaderStyle &st)
    : QWidget(parent), m_st(st), m_in(new AnimationController(st.chipInMs, this)),
      m_out(new AnimationController(st.chipOutMs, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // 1 is the resting value, so a switcher that has not yet animated gives its chip no offset and
    // full opacity.
    m_in->setValue(1);
    m_out->setValue(1);
    connect(m_in, &AnimationController::valueChanged, this, &ShellChipSwitcher::place);
    connect(m_out, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_in, &AnimationController::finished, this, &ShellChipSwitcher::finish);
    connect(m_out, &AnimationController::finished, this, [this] {
        m_outgoing = QPixmap();
        update();
    });
}

ShellChipSwitcher::~ShellChipSwitcher() = default;

void ShellChipSwitcher::setChip(ShellAccount *chip, bool animate)
{
    ShellAccount *old = m_chip;
    m_chip = chip;
    m_chip->setParent(this);
    m_outgoing = QPixmap();
    if (old && animate && isVisible()) {
        m_outgoingRect = old->geometry();
        // The picture has to be taken before the delete below. A chip of zero size gives a null
        // picture, and the new chip is then shown at once.
        m_outgoing = old->grab();
    }
    delete old;
    if (!m_outgoing.isNull()) {
        // The new chip fades through an effect of its own; the old one is only a picture now.
        auto *effect = new QGraphicsOpacityEffect(m_chip);
        m_chip->setGraphicsEffect(effect);
        m_in->setValue(0);
        m_out->setValue(0);
        m_in->animateTo(1, m_st.chipInMs, anim::Curve::easeOutCubic);
        m_out->animateTo(1, m_st.chipOutMs, anim::Curve::easeInCubic);
    } else {
        m_in->setValue(1);
        m_out->setValue(1);
    }
    m_chip->show();
    updateGeometry();
    place();
    update();
}

bool ShellChipSwitcher::isSwitching() const
{
    return m_in->isAnimating() || m_out->isAnimating();
}

qreal ShellChipSwitcher::incomingOffset() const
{
    // With chipSlide at 0.5 and a chip 40 px high, it starts 20 px low and is 10 px low when m_in
    // reaches 0.5.
    return m_chip ? m_st.chipSlide * m_chip->height() * (1 - m_in->value()) : 0;
}

qreal ShellChipSwitcher::incomingOpacity() const
{
    return m_in->value();
}

qreal ShellChipSwitcher::outgoingOpacity() const
{
    return m_outgoing.isNull() ? 0 : 1 - m_out->value();
}

void ShellChipSwitcher::finish()
{
    // Setting null makes Qt delete the effect, so place finds none from here on.
    if (m_chip)
        m_chip->setGraphicsEffect(nullptr);
    place();
}

void ShellChipSwitcher::place()
{
    if (!m_chip)
        return;
    // A 40 px chip in a 50 px switcher rests at y = 5; a taller chip is cut to the switcher's
    // height.
    const int h = std::min(height(), m_chip->sizeHint().height());
    const int y = (height() - h) / 2 + int(std::lround(incomingOffset()));
    m_chip->setGeometry(0, y, width(), h);
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_chip->graphicsEffect()))
        effect->setOpacity(incomingOpacity());
}

QSize ShellChipSwitcher::sizeHint() const
{
    return m_chip ? m_chip->sizeHint() : QSize(0, 0);
}

QSize ShellChipSwitcher::minimumSizeHint() const
{
    return m_chip ? m_chip->minimumSizeHint() : QSize(0, 0);
}

void ShellChipSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ShellChipSwitcher::paintEvent(QPaintEvent *)
{
    const qreal opacity = outgoingOpacity();
    if (opacity <= 0)
        return;
    QPainter p(this);
    p.setOpacity(opacity);
    // Both chips are stacked at the left and centred vertically.
    const QSize size = m_outgoing.deviceIndependentSize().toSize();
    p.drawPixmap(QPoint(0, (height() - size.height()) / 2), m_outgoing);
}
