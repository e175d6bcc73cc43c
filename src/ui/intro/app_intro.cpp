/*
 * Covers the app with a black page on which the splash picture breathes, then breaks into parts
 * that fly to places in the app while the black fades away. AppIntro holds the state and the two
 * animation controllers, and IntroPainter draws one moment from a Frame without keeping anything.
 * The first paint starts the breathing, its end starts the main run, and during that run the
 * targets are measured once and turned into flights. Times in the drawing code are shares of the
 * main run from 0 to 1. At the end the overlay hides, reports it, and deletes itself with the
 * pictures.
 */
#include "ui/intro/app_intro.h"

#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app_intro {

// Progress of x through the stretch from a to b, held at 0 before and 1 after: span(0.115, 0.1,
// 0.13) is 0.5. The two ends must differ, as their distance is the divisor.
qreal span(qreal x, qreal a, qreal b)
{
    return std::clamp((x - a) / (b - a), qreal(0), qreal(1));
}

QList<FlightWindow> flightWindows(const QList<IntroFlight> &flights)
{
    const qsizetype n = flights.size();
    // Starts are spread over 0.33 of the run whatever the number of flights, so the last of
    // several ends at 0.12 + 0.33 + 0.4 = 0.85. Four flights start at 0.12, 0.23, 0.34 and 0.45. A
    // single one has no stagger and ends at 0.52.
    const qreal stagger = n > 1 ? 0.33 / qreal(n - 1) : 0;
    const qreal lastEnd = 0.12 + qreal(n - 1) * stagger + 0.4;
    QList<FlightWindow> windows;
    windows.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qreal start = 0.12 + qreal(i) * stagger;
        const qreal end = start + 0.4;
        // A container starts to give way when the last flight has landed, not at its own landing,
        // so it stays beneath the flights that arrive later.
        windows.append({start, end, flights[i].container ? lastEnd : end});
    }
    return windows;
}

} // namespace app_intro

namespace {

using anim::Curve;
using anim::ease;
using app_intro::span;

constexpr qreal kFlightLift = 0.14;
constexpr qreal kFlightFade = 0.06;
constexpr qreal kIconSwell = 0.04;
constexpr qreal kStartRadius = 6;
constexpr qreal kPanelBlend = 0.45;
constexpr qreal kGlowWidth = 1.2;

// The centre may lie outside the rectangle. Scaling each part about the icon's centre moves and
// resizes them together, so the picture stays assembled.
QRectF scaledAbout(const QRectF &r, const QPointF &centre, qreal f)
{
    return {centre + (r.topLeft() - centre) * f, r.size() * f};
}

QRectF lerpRect(const QRectF &a, const QRectF &b, qreal t)
{
    return {anim::lerp(a.left(), b.left(), t), anim::lerp(a.top(), b.top(), t), anim::lerp(a.width(), b.width(), t),
            anim::lerp(a.height(), b.height(), t)};
}

QColor lerpColor(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(anim::lerp(a.redF(), b.redF(), t)), float(anim::lerp(a.greenF(), b.greenF(), t)),
                            float(anim::lerp(a.blueF(), b.blueF(), t)), float(anim::lerp(a.alphaF(), b.alphaF(), t)));
}

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The overlay's face toward accessibility: nothing to see, nothing inside.
class HiddenIntroAccessible : public QAccessibleWidget {
public:
    explicit HiddenIntroAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        // Keeps the other state bits of the widget and changes just these two, so assistive tools
        // pass over the overlay and stay with the app under it.
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface *introAccessible(const QString &key, QObject *object)
{
    // Qt asks with a class name, so renaming AppIntro means changing this string too. Null for
    // other classes lets Qt use its usual interfaces.
    if (key == QLatin1String("AppIntro") && object && object->isWidgetType())
        return new HiddenIntroAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

QRectF IntroPainter::iconRect(const QSizeF &area, const IntroSplash &splash)
{
    return {(area.width() - splash.size) / 2, (area.height() - splash.size) / 2, splash.size, splash.size};
}

QRectF IntroPainter::partRect(const QRectF &icon, const IntroSplash &splash, int part)
{
    // Part rectangles are in pixels of the splash image, and a missing image counts as three
    // pixels per unit of size. At size 100 and 300 pixels the scale is 1/3, so a part at (30, 60)
    // sized 90 x 90 lands 10 right and 20 down in the icon, 30 x 30 large.
    const qreal pictureWidth = splash.image.isNull() ? splash.size * 3 : qreal(splash.image.width());
    const qreal scale = icon.width() / pictureWidth;
    const QRectF r = splash.parts[part].spec.rect;
    return {icon.left() + r.left() * scale, icon.top() + r.top() * scale, r.width() * scale, r.height() * scale};
}

qreal IntroPainter::backdrop(qreal t)
{
    // Fully black until 0.74, then clear at 1.
    return 1 - ease(Curve::easeInOut, span(t, 0.74, 1));
}

void IntroPainter::paint(QPainter &p, const QSizeF &area, const Frame &frame)
{
    // The splash pointer must be set, while flights may be null.
    const IntroSplash &splash = *frame.splash;
    const QRectF icon = iconRect(area, splash);
    const QRectF whole(QPointF(0, 0), area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);

    // Reduced motion has no flights: black and picture fade out together over the whole run.
    if (frame.reducedMotion) {
        p.setOpacity(1 - ease(Curve::easeOut, frame.t));
        p.fillRect(whole, Qt::black);
        p.drawImage(icon, splash.image);
        return;
    }

    const qreal t = frame.t;
    const qreal back = backdrop(t);
    p.setOpacity(back);
    p.fillRect(whole, Qt::black);
    p.setOpacity(1);

    // Grows the picture by 4 % during the first tenth and then holds. Parts and flights use the
    // same factor, so nothing jumps when they take over from the whole picture.
    const qreal f = 1 + kIconSwell * ease(Curve::easeOut, span(t, 0, 0.1));
    const QPointF centre = icon.center();
    const QRectF scaledIcon = scaledAbout(icon, centre, f);

    // The whole picture stays up until 0.1, and beyond that for as long as no flights have been
    // planned.
    if (!frame.flights || t < 0.1) {
        // Breathing shows only while the main run has not started. At the far end of a breath the
        // picture is at 40 % opacity and 92 % size.
        if (t == 0 && frame.breath > 0) {
            p.setOpacity(1 - 0.6 * frame.breath);
            p.drawImage(scaledAbout(icon, centre, 1 - 0.08 * frame.breath), splash.image);
        } else {
            p.drawImage(scaledIcon, splash.image);
        }
        return;
    }

    const QList<IntroFlight> &flights = *frame.flights;
    const QList<app_intro::FlightWindow> windows = app_intro::flightWindows(flights);
    QList<qreal> progress;
    QList<qreal> fade;
    for (const app_intro::FlightWindow &w : windows) {
        progress.append(span(t, w.start, w.end));
        // Each flight fades around its fadeAt, from 0.06 before to 0.06 after. The backdrop's
        // factor makes sure that nothing is left at the end of the run.
        fade.append(back * (1 - ease(Curve::easeIn, span(t, w.fadeAt - kFlightFade, w.fadeAt + kFlightFade))));
    }
    // Containers come first so that the resting parts and the other flights are painted over them.
    for (qsizetype i = 0; i < flights.size(); ++i) {
        if (flights[i].container && progress[i] > 0)
            drawFlight(p, flights[i], progress[i], fade[i], f, icon, frame);
    }
    QList<int> waiting;
    for (qsizetype i = 0; i < flights.size(); ++i) {
        // The exact comparison holds because span() clamps to 0 until the flight's start.
        if (progress[i] == 0)
            waiting += flights[i].parts;
    }
    // Flights may group parts in any order; sorting by index gives the resting parts one fixed
    // painting order that does not change as others leave.
    std::sort(waiting.begin(), waiting.end());
    p.setOpacity(1);
    for (const int part : waiting)
        p.drawImage(scaledAbout(partRect(icon, splash, part), centre, f), splash.parts[part].image);
    // The whole picture dissolves over the resting parts, which lie in the same place, so the
    // change to single parts is hard to see.
    const qreal dissolve = span(t, 0.1, 0.13);
    if (dissolve < 1) {
        p.setOpacity(1 - dissolve);
        p.drawImage(scaledIcon, splash.image);
    }
    for (qsizetype i = 0; i < flights.size(); ++i) {
        if (!flights[i].container && progress[i] > 0)
            drawFlight(p, flights[i], progress[i], fade[i], f, icon, frame);
    }
    p.setOpacity(1);
}

void IntroPainter::drawFlight(QPainter &p, const IntroFlight &flight, qreal progress, qreal fade, qreal iconScale,
                              const QRectF &icon, const Frame &frame)
{
    const IntroSplash &splash = *frame.splash;
    const QPointF iconCentre = icon.center();
    const qreal f = iconScale;

    // A short pop before departure, then the travel.
    const QRectF start = scaledAbout(flight.from, iconCentre, f);
    // The pop takes the first 18 % of the flight and then holds its full 14 %. Halfway, at 0.09,
    // sin(45°) gives about 0.71, a growth of roughly 10 %.
    const qreal lift = std::sin(span(progress, 0, 0.18) * std::numbers::pi / 2);
    const QRectF popped = scaledAbout(start, start.center(), 1 + kFlightLift * lift);
    // Travel begins exactly where the pop ends, so the box first grows in place and then moves.
    const qreal m = ease(Curve::easeInOutCubic, span(progress, 0.18, 1));
    const QRectF r = lerpRect(popped, flight.to, m);
    // Limited to half the shorter side, beyond which the corners would overlap.
    const qreal radius = std::min(anim::lerp(kStartRadius, flight.radius, m), std::min(r.width(), r.height()) / 2);
    const QPainterPath shape = roundedRect(r, std::max(radius, qreal(0)));

    // The panel takes the target's colour as it forms.
    const QColor base = flight.end.value_or(frame.surface);
    QColor tint = flight.color;
    // A faint target still gets a visible tint. The panel starts as a 45 % mix with the flight's
    // colour and reaches the pure target colour at 0.95.
    tint.setAlphaF(std::max(base.alphaF(), 0.45f));
    const QColor panel = lerpColor(lerpColor(base, tint, kPanelBlend), base, ease(Curve::easeIn, span(progress, 0.5, 0.95)));
    // The colour's alpha goes into the painter's opacity and the fill itself is made solid, so
    // transparency is applied once.
    const qreal panelOpacity = span(progress, 0.32, 0.6) * fade * panel.alphaF();
    if (panelOpacity > 0) {
        QColor solid = panel;
        solid.setAlphaF(1);
        p.setOpacity(panelOpacity);
        p.fillPath(shape, solid);
    }

    // The pieces fade from 0.5 to 0.85, while the panel has been coming in since 0.32, so the two
    // overlap and the box is not empty in between.
    const qreal pieces = (1 - span(progress, 0.5, 0.85)) * fade;
    // The source size is a divisor below, so an empty source draws no pieces.
    if (pieces > 0 && flight.from.width() > 0 && flight.from.height() > 0) {
        // The smaller ratio fits the group into the box without distortion: 60 x 30 going to 240 x
        // 60 gives min(4, 2) = 2.
        const qreal k = std::min(r.width() / flight.from.width(), r.height() / flight.from.height());
        const qreal u = anim::lerp((1 + kFlightLift * lift) * f, k, m);
        const auto drawPieces = [&](QPainter &into, const QPointF &origin) {
            into.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const int part : flight.parts) {
                const QRectF scaledPart = scaledAbout(IntroPainter::partRect(icon, splash, part), iconCentre, f);
                // The part rectangle already contains f, hence the division. Before the travel
                // starts, u / f is just the pop, which places the pieces exactly where the popped
                // picture has them.
                const QPointF centre = r.center() + (u / f) * (scaledPart.center() - start.center()) - origin;
                const QSizeF size = scaledPart.size() * (u / f);
                into.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size),
                               splash.parts[part].image);
            }
        };
        const QRect layerRect = r.toAlignedRect();
        if (m > 0.3 && !layerRect.isEmpty()) {
            // Clip paths of the raster painter are aliased: the pieces are drawn on a layer that
            // the rounded shape then cuts with smooth edges.
            const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
            // Sized in device pixels and then given the ratio, so drawing on it uses the same
            // logical units as outside: 100 x 40 at 1.5 becomes 150 x 60.
            QImage layer((QSizeF(layerRect.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(dpr);
            layer.fill(Qt::transparent);
            {
                // The inner scope ends this painter before the layer is drawn as an image.
                QPainter lp(&layer);
                drawPieces(lp, layerRect.topLeft());
                lp.setRenderHint(QPainter::Antialiasing);
                lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                lp.fillPath(shape.translated(-QPointF(layerRect.topLeft())), Qt::black);
            }
            p.setOpacity(pieces);
            p.drawImage(QPointF(layerRect.topLeft()), layer);
        } else {
            p.setOpacity(pieces);
            drawPieces(p, QPointF(0, 0));
        }
    }

    // The outline's glow rises from nothing at 0.2 to half strength at 0.6 and is gone again on
    // landing.
    const qreal glow = 0.5 * std::sin(span(progress, 0.2, 1) * std::numbers::pi) * fade;
    if (glow > 0.01) {
        p.setOpacity(glow);
        p.strokePath(shape, QPen(frame.accent, kGlowWidth));
    }
    p.setOpacity(1);
}

AppIntro::AppIntro(std::shared_ptr<IntroSplash> splash, QWidget *app, int durationMs, int holdMs, QWidget *parent,
                   app_intro::RandomSource random)
    : QWidget(parent), m_splash(std::move(splash)), m_app(app), m_hold(holdMs), m_random(std::move(random)),
      m_reduced(motion::reduced())
{
    setObjectName(QStringLiteral("app-intro"));
    // Clicks go through to the app while the intro is still playing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The factory is global to the process, so the static installs it once however many overlays
    // are made.
    static const bool accessibleHidden = [] {
        QAccessible::installFactory(&introAccessible);
        return true;
    }();
    Q_UNUSED(accessibleHidden);

    // The intro keeps its own timing: reduced motion shortens it to a fade instead of a jump.
    m_c = new AnimationController(m_reduced ? kReducedMs : durationMs, this);
    m_c->setFollowsReducedMotion(false);
    m_pulse = new AnimationController(kBreathMs, this);
    m_pulse->setFollowsReducedMotion(false);
    // The order matters: flights are planned before the repaint is requested, so the frame of this
    // step can already use them.
    connect(m_c, &AnimationController::valueChanged, this, [this] {
        measure();
        followBackdrop();
        update();
    });
    connect(m_pulse, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_c, &AnimationController::finished, this, &AppIntro::finish);
    followBackdrop();
    if (parent)
        setGeometry(parent->rect());
    raise();
}

AppIntro::~AppIntro() = default;

// The pointers are borrowed from members and valid for the paint that follows. The hub colours are
// read anew for each frame.
IntroPainter::Frame AppIntro::frame() const
{
    IntroPainter::Frame frame;
    frame.t = m_c->value();
    frame.breath = ease(Curve::easeInOut, m_pulse->value());
    frame.splash = m_splash.get();
    frame.flights = m_flights ? &*m_flights : nullptr;
    frame.reducedMotion = m_reduced;
    frame.surface = Hub::surface();
    frame.accent = Hub::accent();
    return frame;
}

void AppIntro::paintEvent(QPaintEvent *)
{
    if (m_done || !m_splash)
        return;
    QPainter p(this);
    IntroPainter::paint(p, QSizeF(size()), frame());
    // The animation starts from the first paint, not from construction, so slow startup work does
    // not eat into it. The flag keeps later paints from starting it again.
    if (!m_started) {
        m_started = true;
        // After the first frame.
        QTimer::singleShot(0, this, &AppIntro::begin);
    }
    // A paint can also come from rendering a hidden window into an image, so visibility is checked
    // before the first frame is reported. The timer moves the report out of the paint event.
    if (!m_shown && window()->isVisible()) {
        m_shown = true;
        QTimer::singleShot(0, this, &AppIntro::firstFrameShown);
    }
}

void AppIntro::begin()
{
    // Whole half-passes only: a hold of 1600 ms gives 1600 / 750 = 2, one breath out and back. A
    // hold shorter than one half-pass goes straight to the flight.
    m_breathsLeft = m_hold / kBreathMs;
    if (m_breathsLeft < 1 || m_reduced) {
        m_breathsLeft = 0;
        m_c->forward();
        return;
    }
    connect(m_pulse, &AnimationController::finished, this, &AppIntro::breathe);
    breathe();
}

// Breathing: forward and back, one half-pass of 750 ms at a time, then the flight.
void AppIntro::breathe()
{
    // Reached when the last half-pass reports its end. The chain depends on the controller
    // reporting both directions.
    if (m_breathsLeft == 0) {
        disconnect(m_pulse, &AnimationController::finished, this, &AppIntro::breathe);
        m_c->forward();
        return;
    }
    --m_breathsLeft;
    if (m_pulse->value() >= 1)
        m_pulse->reverse();
    else
        m_pulse->forward();
}

void AppIntro::measure()
{
    // Runs once, at the first step from 0.06 on, ahead of 0.1 where the painter begins to use the
    // flights. A size that is still empty is tried again at the next step.
    if (m_flights || m_reduced || m_c->value() < 0.06)
        return;
    if (width() <= 0 || height() <= 0 || !m_splash)
        return;
    QList<QRectF> cards;
    QList<IntroElement> elements;
    try {
        const QList<IntroCard> found = app_intro::findCards(m_app, this);
        for (const IntroCard &card : found)
            cards.append(card.rect);
        // Elements inside a card are looked for only if it is the sole one. A failure there costs
        // just the elements, while a failure in the card search drops all cards and leads to the
        // fallback.
        if (found.size() == 1) {
            try {
                elements = app_intro::findIntroElements(found.first().widget, this);
            } catch (const std::exception &) {
                elements.clear();
            }
        }
    } catch (const std::exception &) {
        cards.clear();
    }
    // The desktop window has no insets.
    const QMarginsF insets;
    if (cards.isEmpty())
        cards = app_intro::fallbackCards(QSizeF(size()), insets);
    const QRectF icon = IntroPainter::iconRect(QSizeF(size()), *m_splash);
    QList<QRectF> partRects;
    QList<IntroPartSpec> specs;
    for (qsizetype i = 0; i < m_splash->parts.size(); ++i) {
        // Both lists keep the order of the splash parts, because flights refer to parts by that
        // index. The rectangles are those of the unswollen icon, as the painter adds the swelling
        // itself.
        partRects.append(IntroPainter::partRect(icon, *m_splash, int(i)));
        specs.append(m_splash->parts[i].spec);
    }
    m_flights = app_intro::planIntroFlights(app_intro::scatterArea(QSizeF(size()), insets), cards, elements, partRects,
                                            specs, m_random);
}

// While the backdrop is wholly black nothing underneath needs painting for the overlay's frames.
void AppIntro::followBackdrop()
{
    // The attribute promises Qt that each pixel is painted, which holds only at full black. Left
    // on during the fade, the app beneath would not be redrawn and old pixels would show through.
    // Reduced motion fades from its start, so it does without.
    const bool opaque = !m_reduced && IntroPainter::backdrop(m_c->value()) >= 1;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void AppIntro::finish()
{
    if (m_done)
        return;
    // Set before hiding and reporting, so a paint or a second call set off by either returns at
    // once.
    m_done = true;
    hide();
    emit finished();
    // After that frame the pictures go.
    std::shared_ptr<IntroSplash> splash = std::move(m_splash);
    // The timer holds the pictures until the next turn of the event loop and disposes of them
    // there. The overlay then deletes itself, so whoever made it must not keep a plain pointer
    // past finished().
    QTimer::singleShot(0, this, [this, splash] {
        if (splash)
            splash->dispose();
        deleteLater();
    });
}
