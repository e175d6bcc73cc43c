/*
 * Draws an icon shifted in the direction its name points to, by a distance that follows an
 * animation value. The offset functions work only from icon name, size and value; the widget adds
 * the controller, the burst that drives it and the reduced-motion check. Each new value repaints
 * the widget. syncMotion decides whether the burst runs, and is called on construction, on show
 * and on palette or text scale changes.
 */
#include "ui/widgets/nudge_icon.h"

#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/design/overflow_layer.h"
#include "ui/design/ui_events.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kMaxAmplitude = 4;

// Accepts the exact name or the name with _rounded, so chevron_left and chevron_left_rounded both
// match.
bool isOneOf(const QString &icon, std::initializer_list<const char *> bases)
{
    for (const char *base : bases) {
        const QString name = QLatin1String(base);
        if (icon == name || icon == name + QLatin1String("_rounded"))
            return true;
    }
    return false;
}

} // namespace

NudgeIcon::NudgeIcon(const QString &icon, qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(std::move(color)), m_direction(directionOf(icon)),
      m_controller(new AnimationController(kDurationMs, this)), m_burst(m_controller, 2, true, 0.0)
{
    const int s = int(std::ceil(size));
    setFixedSize(s, s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widget is no larger than the icon, so a shifted icon leaves its bounds. The value passed
    // is 4 + 1 = 5, one pixel more than the largest shift.
    setGraphicsEffect(new OverflowLayer(
        int(std::ceil(kMaxAmplitude)) + 1, [this](QPainter &p) { paintLayer(p); }, this));
    connect(m_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // The palette or the text scale changing is a change of the view's surroundings: the
    // reduced-motion setting is read again then.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, [this] {
        syncMotion();
        update();
    });
    connect(&UiEvents::instance(), &UiEvents::textScaleChanged, this, [this] { syncMotion(); });
    syncMotion();
}

NudgeIcon::~NudgeIcon()
{
    // The burst works on the controller, so it is ended before the controller goes. Deleting the
    // controller here also takes it off the child list, so QObject does not delete it again.
    m_burst.dispose();
    delete m_controller;
}

NudgeIcon::Direction NudgeIcon::directionOf(const QString &icon)
{
    if (isOneOf(icon, {"expand_more", "keyboard_arrow_down"}))
        return Direction::down;
    if (isOneOf(icon, {"expand_less", "keyboard_arrow_up"}))
        return Direction::up;
    if (isOneOf(icon, {"chevron_left", "arrow_back_ios"}))
        return Direction::left;
    // Other names, known or not, count as pointing right.
    return Direction::right;
}

qreal NudgeIcon::amplitude(qreal size)
{
    // Size 18 gives 3.24; size 10 is raised from 1.8 to 2, and size 24 is cut from 4.32 to 4.
    return std::clamp<qreal>(size * 0.18, 2, kMaxAmplitude);
}

QPointF NudgeIcon::offsetAt(Direction direction, qreal size, qreal v)
{
    const qreal d = amplitude(size) * anim::ease(anim::Curve::easeOut, v);
    switch (direction) {
    case Direction::right:
        return {d, 0};
    case Direction::left:
        return {-d, 0};
    // y grows downwards, so up is negative.
    case Direction::up:
        return {0, -d};
    case Direction::down:
        return {0, d};
    }
    return {};
}

void NudgeIcon::paint(QPainter &p, const QRectF &box, const QString &icon, const QColor &color, qreal size,
                      qreal v)
{
    icons::paint(p, box.translated(offsetAt(directionOf(icon), size, v)), icon, color, size);
}

QPointF NudgeIcon::offset() const
{
    return offsetAt(m_direction, m_size, m_controller->value());
}

QSize NudgeIcon::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void NudgeIcon::syncMotion()
{
    if (motion::reduced()) {
        // Stopped first, then set to 0, so that the icon rests in its own place and not partway
        // through a shift.
        m_burst.stop();
        m_controller->setValue(0);
    } else {
        m_burst.start();
    }
}

void NudgeIcon::paintLayer(QPainter &p) const
{
    // The colour is asked for at each paint, so a palette change needs only a repaint; without a
    // colour function the Hub text colour is used.
    paint(p, QRectF(0, 0, m_size, m_size), m_icon, m_color ? m_color() : Hub::text(), m_size,
          m_controller->value());
}

void NudgeIcon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The reduced-motion setting may have changed while the widget was hidden.
    syncMotion();
}

void NudgeIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Shares paintLayer with the overflow layer, so both draw the icon at the same offset.
    paintLayer(p);
}
