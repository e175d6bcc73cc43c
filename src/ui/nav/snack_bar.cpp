/*
 * Draws a short message bar that slides up from the bottom of its parent, waits, fades out and
 * deletes itself. Two animation controllers drive it: m_enter moves the bar and fades it in
 * through follow(), while m_exit only scales the opacity and asks for a repaint. start() has to
 * run first, since it begins the entry and schedules leave(). showSnackBar() finds the host and
 * hands it a new bar.
 */
#include "ui/nav/snack_bar.h"

#include "core/time/clock.h"
#include "ui/design/animation.h"
#include "ui/design/app_text.h"
#include "ui/design/app_theme.h"
#include "ui/design/decoration.h"
#include "ui/design/icons.h"
#include "ui/nav/overlay_host.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kEdge = 16;
constexpr int kSnackMaxWidth = 560;
constexpr int kPadH = 16;
constexpr int kPadV = 14;
constexpr int kMinHeight = 48;
constexpr int kEnterMs = 250;
constexpr int kExitMs = 200;

const TextStyle &snackText()
{
    return AppText::body(AppTheme::current().snackText);
}
} // namespace

SnackBar::SnackBar(const QString &text, int durationMs, QWidget *parent)
    : QWidget(parent), m_text(text), m_durationMs(durationMs),
      m_enter(new AnimationController(kEnterMs, this)), m_exit(new AnimationController(kExitMs, this))
{
    setObjectName(QStringLiteral("snack_bar"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The exit share multiplies opacity(), so it has to begin at 1; at 0 the bar would stay
    // invisible through its whole entry.
    m_exit->setValue(1);
    connect(m_enter, &AnimationController::valueChanged, this, [this] { follow(); });
    connect(m_exit, &AnimationController::valueChanged, this, [this] { update(); });
    // deleteLater() puts the deletion off to the event loop, so the controller, a child of the
    // bar, isn't destroyed while it is still emitting finished.
    connect(m_exit, &AnimationController::finished, this, [this] {
        hide();
        deleteLater();
    });
}

qreal SnackBar::opacity() const
{
    return anim::ease(anim::Curve::easeOutCubic, m_enter->value()) * m_exit->value();
}

void SnackBar::setLeadingIcon(const QString &name, int size, int iconGap, std::function<QColor()> color)
{
    m_icon = name;
    m_iconSize = size;
    m_iconGap = iconGap;
    m_iconColor = std::move(color);
}

void SnackBar::setFrame(qreal radius, std::function<QColor()> border, qreal borderWidth)
{
    m_radius = radius;
    m_border = std::move(border);
    m_borderWidth = borderWidth;
}

const TextStyle &SnackBar::textStyle() const
{
    return m_style ? m_style() : snackText();
}

int SnackBar::contentHeight(int width) const
{
    const int iconRoom = m_icon.isEmpty() ? 0 : m_iconSize + m_iconGap;
    // This width has to match the text rectangle in paintEvent(), or the text would wrap
    // differently from how it was measured. The lower bound of 1 covers tiny hosts: 60 px wide
    // gives a 28 px bar, and 28 - 32 is negative.
    const QSizeF text = measureText(textStyle(), m_text, std::max(1, width - 2 * kPadH - iconRoom));
    return std::max(kMinHeight, int(std::ceil(text.height())) + 2 * kPadV);
}

QRect SnackBar::targetGeometry(const QSize &hostSize) const
{
    // A 1000 px host gives 560 and x = 220, a 400 px one 368 and x = 16.
    const int width = std::max(0, std::min(hostSize.width() - 2 * kEdge, kSnackMaxWidth));
    const int height = contentHeight(width);
    const int x = (hostSize.width() - width) / 2;
    const int restY = hostSize.height() - m_bottomInset - kEdge - height;
    // Slides up from just below the window's bottom edge.
    const qreal t = anim::ease(anim::Curve::easeOutCubic, m_enter->value());
    // At t = 0 a 48 px bar is 64 px below its resting place, its top at the host's bottom edge
    // less the inset.
    const int y = restY + int(std::round((1 - t) * (height + kEdge)));
    return {x, y, width, height};
}

void SnackBar::setBottomInset(int inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    follow();
}

void SnackBar::follow()
{
    if (parentWidget())
        setGeometry(targetGeometry(parentWidget()->size()));
    update();
}

void SnackBar::start()
{
    if (m_started)
        return;
    m_started = true;
    // Linear, because opacity() and targetGeometry() ease the value themselves; a curve here too
    // would ease it twice.
    m_enter->forward(anim::Curve::linear, 0);
    follow();
    QPointer<SnackBar> guard(this);
    // The time counts from here, entry included: of 4000 ms, 250 go to sliding in. Nothing here
    // cancels the callback, so the guard covers a bar deleted earlier.
    Scheduler::current().schedule(m_durationMs, [guard] {
        if (guard)
            guard->leave();
    });
}

void SnackBar::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_exit->animateTo(0, kExitMs, anim::Curve::easeInCubic);
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = AppTheme::current();
    const qreal opacity = this->opacity();
    if (opacity <= 0)
        return;
    p.setOpacity(opacity);
    BoxDecoration box;
    box.color = m_background ? m_background() : theme.snackBackground;
    box.radii = CornerRadii::all(m_radius.value_or(theme.snackRadius));
    if (m_border)
        box.border = BorderSide{m_border(), m_borderWidth};
    box.paint(p, QRectF(rect()));
    QRectF textRect = QRectF(rect()).adjusted(kPadH, kPadV, -kPadH, -kPadV);
    if (!m_icon.isEmpty()) {
        const QRectF iconRect(textRect.left(), textRect.center().y() - m_iconSize / 2.0, m_iconSize, m_iconSize);
        icons::paint(p, iconRect, m_icon, m_iconColor ? m_iconColor() : theme.snackText, m_iconSize);
        textRect.setLeft(textRect.left() + m_iconSize + m_iconGap);
    }
    drawText(p, textRect, textStyle(), m_text, Qt::AlignLeft | Qt::AlignVCenter);
}

void showSnackBar(QWidget *context, const QString &text, int durationMs)
{
    // Looked up before the bar is created, so that no bar without an owner is left behind when
    // there is no host.
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        return;
    host->showSnack(new SnackBar(text, durationMs));
}
