/*
 * Implements one tappable navigation item: an icon on a pill, with a label beneath. Mouse,
 * keyboard and accessibility presses all end in tap, which only calls the owner's callback;
 * selection changes when the owner calls setSelected. That starts the pill animation, whose every
 * value change repaints the item. Label text is cached by retranslate and measured again for
 * layout and painting, so a new language or text scale also requires new geometry.
 */
#include "ui/shell/nav_item.h"

#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// One button, named by the label, selected or not; its press action taps the item.
class NavItemAccessible final : public QAccessibleWidget {
public:
    explicit NavItemAccessible(NavItem *item) : QAccessibleWidget(item, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        // The name comes from the item's current label; other text kinds keep Qt's default.
        if (t == QAccessible::Name)
            return item()->label();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = item()->isSelected();
        return s;
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString &name) override
    {
        // Assistive tools take the same route as a click, so the owner's callback cannot tell them
        // apart.
        if (name == QAccessibleActionInterface::pressAction())
            item()->tap();
    }

private:
    NavItem *item() const { return static_cast<NavItem *>(widget()); }
};

// Qt asks installed factories by class name. Returning null for other classes lets it continue its
// search, and the name check is what makes the cast to NavItem valid.
QAccessibleInterface *navItemAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("NavItem") && object && object->isWidgetType())
        return new NavItemAccessible(static_cast<NavItem *>(object));
    return nullptr;
}

const TextStyle &labelStyle(bool selected)
{
    return selected ? Hub::body(NavItem::kLabelSize, Hub::text(), NavItem::kSelectedWeight)
                    : Hub::body(NavItem::kLabelSize, Hub::textDim(), NavItem::kIdleWeight);
}

} // namespace

NavItem::NavItem(QString icon, TextFn label, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_icon(std::move(icon)), m_labelSource(std::move(label)), m_onTap(std::move(onTap)),
      m_pill(new AnimationController(kPillMs, this))
{
    // A function-local static runs its initialiser once, so the factory is installed by the first
    // item and not again by later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&navItemAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_pill, &AnimationController::valueChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &NavItem::retranslate);
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    // A new text scale changes the label's height and width, so the layout is told before the
    // repaint.
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] {
        updateGeometry();
        update();
    });
    retranslate();
}

void NavItem::setIconPainter(IconPainter painter)
{
    m_iconPainter = std::move(painter);
    update();
}

void NavItem::setSelected(bool selected)
{
    // An unchanged value must not restart the animation or announce a state change to
    // accessibility clients.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_pill->animateTo(selected ? 1 : 0, kPillMs);
    if (QAccessible::isActive()) {
        // The state passed here marks which flags changed, not their new values; clients read the
        // current value from the accessible object's state.
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    update();
}

qreal NavItem::pillValue() const
{
    return m_pill->value();
}

void NavItem::tap()
{
    if (m_onTap)
        m_onTap();
}

qreal NavItem::labelLineHeight() const
{
    // Measured with the selected style whatever the current state, so the item keeps its height
    // when selection changes. Rounding up avoids cutting off a fraction of a pixel.
    return std::ceil(labelStyle(true).lineSpacing());
}

QRectF NavItem::pillRect() const
{
    return {(width() - kPillWidth) / 2.0, qreal(kPadV), qreal(kPillWidth), qreal(kPillHeight)};
}

QRectF NavItem::labelRect() const
{
    return {0, qreal(kPadV + kPillHeight + kLabelGap), qreal(width()), labelLineHeight()};
}

qreal NavItem::labelScale() const
{
    // Gives the factor that makes the label fit the width, never above 1. A label 100 px wide in
    // an 80-px item gets 0.8; an empty label returns 1 and so avoids a division by zero.
    const qreal natural = measureText(labelStyle(m_selected), m_label).width();
    if (natural <= 0 || natural <= width())
        return 1;
    return width() / natural;
}

QSize NavItem::sizeHint() const
{
    // The selected weight is used here too, so selecting an item does not change the width it asks
    // for.
    const int labelWidth = int(std::ceil(measureText(labelStyle(true), m_label).width()));
    return {std::max(kPillWidth, labelWidth),
            int(kPadV + kPillHeight + kLabelGap + labelLineHeight() + kPadV)};
}

QSize NavItem::minimumSizeHint() const
{
    // The width may shrink to that of the pill, because a longer label is scaled down; the height
    // may not shrink.
    return {kPillWidth, sizeHint().height()};
}

void NavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pill = m_pill->value();
    const QRectF pillBox = pillRect();

    // The press highlight is drawn first, so the pill, icon and label lie on top of it.
    if (m_pressed) {
        QColor ink = Hub::text();
        ink.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(rect()).center(), kInkRadius, kInkRadius);
    }
    if (pill > 0) {
        QColor gold = Hub::gold();
        // The animation value multiplies the colour's own alpha, so the pill fades in place: at
        // 0.5 it has half its final opacity.
        gold.setAlphaF(gold.alphaF() * pill);
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        p.drawRoundedRect(pillBox, kPillRadius, kPillRadius);
    }
    // The icon colour follows the selected flag at once, while the pill behind it is still fading.
    const QColor iconColor = m_selected ? Hub::onGold() : Hub::textDim();
    const QRectF iconBox(pillBox.center() - QPointF(kIconSize / 2.0, kIconSize / 2.0),
                         QSizeF(kIconSize, kIconSize));
    if (m_iconPainter)
        m_iconPainter(p, iconBox, iconColor);
    else
        icons::paint(p, iconBox, m_icon, iconColor, kIconSize);

    const TextStyle &style = labelStyle(m_selected);
    const QRectF line = labelRect();
    const qreal scale = labelScale();
    p.save();
    if (scale < 1) {
        // Moving the centre to the origin, scaling and moving back shrinks the label around its
        // own centre, which keeps it under the icon.
        p.translate(line.center());
        p.scale(scale, scale);
        p.translate(-line.center());
    }
    const qreal natural = measureText(style, m_label).width();
    // The box is as wide as the unscaled text, so the text is laid out at full length before
    // shrinking. For 100 px in an 80-px item it runs from -10 to 90, and scaling by 0.8 around 40
    // brings it to 0 to 80.
    const QRectF textBox(line.center().x() - std::max(natural, line.width()) / 2, line.top(),
                         std::max(natural, line.width()), line.height());
    drawText(p, textBox, style, m_label, Qt::AlignHCenter | Qt::AlignTop, 1);
    p.restore();
}

void NavItem::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
}

void NavItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        // Ignoring the event passes other buttons on to the parent widget.
        event->ignore();
        return;
    }
    setPressed(true);
}

void NavItem::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging outside cancels the press. Coming back does not restore it, because only
    // mousePressEvent sets the flag.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        setPressed(false);
}

void NavItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool wasPressed = m_pressed;
    // The flag is saved and then cleared before tap, so the callback finds the item already at
    // rest. A tap needs both a press that was not cancelled and a release inside the item.
    setPressed(false);
    if (wasPressed && rect().contains(event->position().toPoint()))
        tap();
}

void NavItem::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        tap();
        return;
    }
    // Other keys go to the base class, so Tab navigation and the parent's shortcuts keep working.
    QWidget::keyPressEvent(event);
}

void NavItem::leaveEvent(QEvent *event)
{
    setPressed(false);
    QWidget::leaveEvent(event);
}

void NavItem::retranslate()
{
    // Asks the label source again and refreshes everything derived from it: tooltip, accessible
    // name, size hint and painting. Without a source the label is empty.
    m_label = m_labelSource ? m_labelSource() : QString();
    setToolTip(m_label);
    setAccessibleName(m_label);
    updateGeometry();
    update();
}
