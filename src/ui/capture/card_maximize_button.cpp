/*
 * Paints icon buttons with a hover tint and a press splash, and sets a download and an optional
 * maximize button in a row tied to a ChartCaptureScope. The row looks for its scope from its
 * parent upon construction, reparenting and showing, and apply() then sets the buttons from the
 * scope's state. During a capture they are hidden but keep their space, so the layout does not
 * move. In each button m_grow drives the splash's radius and m_fade its opacity.
 */
#include "ui/capture/card_maximize_button.h"

#include "core/l10n.h"
#include "ui/capture/chart_capture_scope.h"
#include "ui/design/animation.h"
#include "ui/design/component_styles.h"
#include "ui/design/focus_ring.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/ui_events.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kGrowMs = 200;
constexpr int kFadeMs = 200;
constexpr qreal kMaximizeHoverAlpha = 0.06;

// Scales the alpha the colour already has: 0.5 with a factor of 0.06 gives 0.03.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

CardIconButton::CardIconButton(const QString &icon, TextFn tooltip, TapFn onTap, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_tooltip(std::move(tooltip)), m_onTap(std::move(onTap)),
      m_grow(new AnimationController(kGrowMs, this)), m_fade(new AnimationController(kFadeMs, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Focus comes by Tab and not by click, so pressing the button with the mouse leaves the focus
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The tooltip is a function, asked here and again on each language change, so the text follows
    // the language.
    retranslate();
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may delete this button: call a copy.
        const TapFn onTap = m_onTap;
        if (onTap)
            onTap();
    });
    connect(m_grow, &AnimationController::valueChanged, this, [this] { update(); });
    connect(m_fade, &AnimationController::valueChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] { update(); });
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, &CardIconButton::retranslate);
}

CardIconButton::~CardIconButton() = default;

void CardIconButton::retranslate()
{
    // Without a tooltip function both the tooltip and the accessible name are empty.
    const QString tip = m_tooltip ? m_tooltip() : QString();
    setToolTip(tip);
    setAccessibleName(tip);
}

qreal CardIconButton::inkOpacity() const
{
    return m_fade->value();
}

void CardIconButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_inkCentre = event->position();
    // Each left press starts a new splash at radius 0 and full opacity. Opacity then holds until
    // the release, however long the press lasts.
    m_grow->setValue(0);
    m_grow->animateTo(1, kGrowMs, anim::Curve::easeOut);
    m_fade->setValue(1);
}

void CardIconButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The ink leaves before the action runs, which may delete this button.
    if (event->button() == Qt::LeftButton)
        releaseInk();
    QAbstractButton::mouseReleaseEvent(event);
}

void CardIconButton::releaseInk()
{
    // The growth is left running, so after a quick click the splash goes on spreading while it
    // fades.
    m_fade->animateTo(0, kFadeMs, anim::Curve::easeOut);
}

void CardIconButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // The hover tint is decided in paintEvent from underMouse(), so entering and leaving must each
    // ask for a repaint.
    update();
}

void CardIconButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void CardIconButton::setCompact(qreal iconSize, int side)
{
    m_iconSize = iconSize;
    m_side = side;
    // Half the side turns the rounded face into a circle: a side of 28 gives a radius of 14.
    m_inkRadius = side / 2.0;
    setFixedSize(side, side);
    updateGeometry();
    update();
}

void CardIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath face;
    face.addRoundedRect(box, m_inkRadius, m_inkRadius);
    if (underMouse() && isEnabled())
        p.fillPath(face, withAlpha(Hub::text(), kMaximizeHoverAlpha));
    const qreal ink = m_fade->value();
    if (ink > 0) {
        // Saved so that the clip ends with the splash and does not cut the focus ring painted
        // later.
        p.save();
        p.setClipPath(face);
        // The splash grows from the press point until it covers the farthest corner.
        const qreal reach = std::hypot(std::max(m_inkCentre.x(), box.width() - m_inkCentre.x()),
                                       std::max(m_inkCentre.y(), box.height() - m_inkCentre.y()));
        // In a 40 × 40 box pressed at (10, 10) the farthest corner is 30 away on both axes, a
        // reach of about 42.4; halfway through the growth the radius is 21.2.
        const qreal radius = reach * m_grow->value();
        p.setPen(Qt::NoPen);
        p.setBrush(style::pressInk(ink));
        p.drawEllipse(m_inkCentre, radius, radius);
        p.restore();
    }
    icons::paint(p, box, m_icon, Hub::textDim(), m_iconSize);
    if (m_focus->ringShown())
        focus_ring::paint(p, box, m_inkRadius);
}

CardMaximizeButton::CardMaximizeButton(TapFn onMaximize, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Spacing falls only between shown (or place-keeping) buttons.
    row->setSpacing(kGap);
    // The scope is read at the moment of the tap, so the button serves whichever scope the row has
    // found by then, and does nothing without one.
    m_download = new CardIconButton(
        QStringLiteral("download_rounded"),
        [] { return L10n::tr("Baixar imagem", "Download image", "Descargar imagen"); },
        [this] {
            if (m_scope)
                m_scope->save();
        });
    row->addWidget(m_download);
    // Without a callback there is no maximize button, and apply() passes over the null pointer.
    if (onMaximize) {
        m_maximize = new CardIconButton(
            QStringLiteral("fullscreen_rounded"),
            [] { return L10n::tr("Maximizar Gráfico", "Maximize Chart", "Maximizar Gráfico"); },
            std::move(onMaximize));
        row->addWidget(m_maximize);
    }
    resolveScope();
}

CardMaximizeButton::~CardMaximizeButton() = default;

bool CardMaximizeButton::event(QEvent *event)
{
    // ParentChange reaches this widget only when its own parent changes. If an ancestor is moved
    // into a scope instead, Show is the chance to find it.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        resolveScope();
    return QWidget::event(event);
}

void CardMaximizeButton::resolveScope()
{
    ChartCaptureScope *scope = ChartCaptureScope::maybeOf(parentWidget());
    if (scope != m_scope) {
        // Drops the old scope's connections, so its captures no longer hide these buttons.
        if (m_scope)
            disconnect(m_scope, nullptr, this, nullptr);
        m_scope = scope;
        if (m_scope) {
            connect(m_scope, &ChartCaptureScope::capturingChanged, this, &CardMaximizeButton::apply);
            // Qt clears QPointers before it emits destroyed, so apply() already sees no scope and
            // takes the download button away.
            connect(m_scope, &QObject::destroyed, this, &CardMaximizeButton::apply);
        }
    }
    // Runs even when the scope is the same, which also gives the buttons their first state when
    // none is found.
    apply();
}

void CardMaximizeButton::apply()
{
    const bool inScope = !m_scope.isNull();
    const bool concealed = inScope && m_scope->capturing();
    const auto place = [concealed](CardIconButton *button, bool present) {
        if (!button)
            return;
        QSizePolicy policy = button->sizePolicy();
        // Two ways of being hidden: a present button concealed by a capture keeps its space, while
        // a download button without a scope gives its space up. The policy is set before the
        // visibility so that the layout has it when the button hides.
        policy.setRetainSizeWhenHidden(present);
        button->setSizePolicy(policy);
        button->setVisible(present && !concealed);
    };
    place(m_download, inScope);
    place(m_maximize, m_maximize != nullptr);
    // The row's size changes when the download button comes or goes, so the layout around it must
    // ask again.
    updateGeometry();
}
