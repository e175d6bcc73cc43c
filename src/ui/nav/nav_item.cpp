/*
 * Turns presses, keys and accessibility actions into calls of the item's callback, and paints the
 * item from its selection, its press state and the pill's animated value. The mouse arms the item
 * on press and taps on release, while keys and the accessibility press action go straight to
 * tap(). tap() leaves the selection alone: it changes through setSelected(), which starts the pill
 * animation and tells accessibility clients. Label changes go through retranslate(), and sizes are
 * measured in the selected style whatever the state, so selecting an item does not move its
 * neighbours.
 */
#include "ui/nav/nav_item.h"

#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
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
    // Replaces the base class's list, so pressing is the one action offered, and doAction()
    // ignores other names.
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == QAccessibleActionInterface::pressAction())
            item()->tap();
    }

private:
    NavItem *item() const { return static_cast<NavItem *>(widget()); }
};

QAccessibleInterface *navItemAccessible(const QString &className, QObject *object)
{
    // Qt passes the class name as a string, so this literal must follow a rename of the class.
    // Returning nullptr lets Qt go on to other factories.
    if (className == QLatin1String("NavItem") && object && object->isWidgetType())
        return new NavItemAccessible(static_cast<NavItem *>(object));
    return nullptr;
}

const TextStyle &labelStyle(const NavItemStyle &st, bool selected)
{
    return selected ? Hub::body(st.labelSize, st.labelSelected(), st.labelSelectedWeight)
                    : Hub::body(st.labelSize, st.labelIdle(), st.labelIdleWeight);
}

} // namespace

// The style is kept by reference and read on every paint, so it must outlive the item.
NavItem::NavItem(QString icon, TextFn label, std::function<void()> onTap, QWidget *parent,
                 const NavItemStyle &st)
    : QWidget(parent), m_st(st), m_icon(std::move(icon)), m_labelSource(std::move(label)), m_onTap(std::move(onTap)),
      m_pill(new AnimationController(m_st.pillMs, this))
{
    // A function-local static runs its initialiser once, so the first item registers the factory
    // and later ones do not add it again.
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
    // A new text scale changes the label's line height and with it the size hint, so the layout
    // has to be told as well as the painting.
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
    // Setting the same state again must neither restart the animation nor announce a change that
    // did not happen.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_pill->animateTo(selected ? 1 : 0, m_st.pillMs);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The event names the flags that changed, not their new values, so this is true when
        // deselecting too; clients read the value from state().
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    // The icon colour and label style switch at once, while the pill follows over the animation.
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
    return std::ceil(labelStyle(m_st, true).lineSpacing());
}

QRectF NavItem::pillRect() const
{
    return {(width() - m_st.pillWidth) / 2.0, qreal(m_st.padV), qreal(m_st.pillWidth), qreal(m_st.pillHeight)};
}

QRectF NavItem::labelRect() const
{
    return {0, qreal(m_st.padV + m_st.pillHeight + m_st.labelGap), qreal(width()), labelLineHeight()};
}

// A label 120 px wide in an item 90 px wide gives 90 / 120 = 0.75. An empty label has no width and
// returns 1 before the division.
qreal NavItem::labelScale() const
{
    const qreal natural = measureText(labelStyle(m_st, m_selected), m_label).width();
    if (natural <= 0 || natural <= width())
        return 1;
    return width() / natural;
}

QSize NavItem::sizeHint() const
{
    const int labelWidth = int(std::ceil(measureText(labelStyle(m_st, true), m_label).width()));
    return {std::max(m_st.pillWidth, labelWidth),
            int(m_st.padV + m_st.pillHeight + m_st.labelGap + labelLineHeight() + m_st.padV)};
}

// Only the pill's width is insisted on: a layout may make the item narrower than its label, which
// labelScale() then shrinks.
QSize NavItem::minimumSizeHint() const
{
    return {m_st.pillWidth, sizeHint().height()};
}

void NavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pill = m_pill->value();
    const QRectF pillBox = pillRect();

    // Painted first, so the ink lies under the pill, the icon and the label.
    if (m_pressed) {
        QColor ink = m_st.ink();
        ink.setAlphaF(m_st.inkAlpha);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(rect()).center(), m_st.inkRadius, m_st.inkRadius);
    }
    if (pill > 0) {
        QColor gold = m_st.pill();
        // Multiplies the colour's own alpha instead of replacing it: a pill colour of alpha 0.8 at
        // half-way is drawn at 0.4.
        gold.setAlphaF(gold.alphaF() * pill);
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        p.drawRoundedRect(pillBox, m_st.pillRadius, m_st.pillRadius);
    }
    const QColor iconColor = m_selected ? m_st.iconSelected() : m_st.iconIdle();
    const QRectF iconBox(pillBox.center() - QPointF(m_st.iconSize / 2.0, m_st.iconSize / 2.0),
                         QSizeF(m_st.iconSize, m_st.iconSize));
    if (m_iconPainter)
        m_iconPainter(p, iconBox, iconColor);
    else
        icons::paint(p, iconBox, m_icon, iconColor, m_st.iconSize);

    const TextStyle &style = labelStyle(m_st, m_selected);
    const QRectF line = labelRect();
    const qreal scale = labelScale();
    p.save();
    if (scale < 1) {
        // Scales about the centre of the label's line, so the shrunk text stays centred under the
        // pill.
        p.translate(line.center());
        p.scale(scale, scale);
        p.translate(-line.center());
    }
    const qreal natural = measureText(style, m_label).width();
    // The box takes the unshrunk width, because the painter's scale is applied on top. With a 120
    // px label in 90 px it spans -15 to 105, which the scale of 0.75 about 45 brings to 0 to 90.
    const QRectF textBox(line.center().x() - std::max(natural, line.width()) / 2, line.top(),
                         std::max(natural, line.width()), line.height());
    drawText(p, textBox, style, m_label, Qt::AlignHCenter | Qt::AlignTop, 1);
    p.restore();

    if (m_focus->ringShown()) {
        // Around the pill and the label together.
        const qreal labelWidth = std::min<qreal>(natural * scale, width());
        // Six pixels to each side of the wider of pill and label, but never beyond the item: a 64
        // px pill over an 80 px label gives a ring of 92.
        const qreal ringWidth = std::min<qreal>(width(), std::max<qreal>(m_st.pillWidth, labelWidth) + 12);
        focus_ring::paint(p, QRectF((width() - ringWidth) / 2, 0, ringWidth, height()), m_st.pillRadius);
    }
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
        // Ignored events travel on to the parent, which can still use the other buttons.
        event->ignore();
        return;
    }
    setPressed(true);
}

void NavItem::mouseMoveEvent(QMouseEvent *event)
{
    // Leaving the item with the button held disarms it for good: coming back does not press it
    // again, so the release there does not tap.
    if (m_pressed && !rect().contains(event->position().toPoint()))
        setPressed(false);
}

void NavItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Read before setPressed() clears it, since the release counts only when the press was still
    // armed.
    const bool wasPressed = m_pressed;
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
    QWidget::keyPressEvent(event);
}

void NavItem::leaveEvent(QEvent *event)
{
    setPressed(false);
    QWidget::leaveEvent(event);
}

void NavItem::retranslate()
{
    // An item without a label source has an empty label. The tooltip, accessible name and size
    // hint all derive from this string, so they are refreshed together.
    m_label = m_labelSource ? m_labelSource() : QString();
    setToolTip(m_label);
    setAccessibleName(m_label);
    updateGeometry();
    update();
}
