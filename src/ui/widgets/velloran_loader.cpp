/*
 * Turns one progress value into a frame of the mark and runs that value through repeating laps in
 * a widget. The AnimationController hands each value to onValue, which asks for a repaint, emits
 * the signal and spots the end of a lap; paintEvent then reads the value back through progress().
 * The strokes are sampled once into points with running lengths, so a part of them can be cut out
 * by fraction.
 */
#include "ui/widgets/velloran_loader.h"

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/design/text_style.h"
#include "ui/design/ui_events.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCurveSamples = 48;
constexpr qreal kMinTrace = 0.2;
constexpr qreal kBarBase = 78;
constexpr qreal kBarWidth = 12;
constexpr qreal kBarRadius = 2.6;
constexpr qreal kBarInset = 1.4;
constexpr qreal kBarLine = 1.2;
constexpr qreal kBarLineOpacity = 0.22;
constexpr qreal kOutlineWidth = 4.4;
constexpr qreal kArrowWidth = 4.2;
constexpr qreal kFillOpacity = 0.1;

struct Bar {
    qreal left;
    qreal height;
    // Pointer to member, so the colour comes from the style given to the painter.
    QRgb LoaderStyle::*color;
};
const Bar kBars[] = {{28, 20, &LoaderStyle::bar1}, {44, 30, &LoaderStyle::bar2}, {60, 42, &LoaderStyle::bar3}};

// The last point is the tip and the one before it gives the head's direction; paint() reads both
// by index.
const QPointF kArrow[] = {{22, 62}, {37, 48}, {49, 57}, {72, 33}};

// Position of x in the window a..b, held at 0 before it and 1 after it: span(0.41, 0.30, 0.52) is
// 0.5. The window must not be empty, since b - a divides.
qreal span(qreal x, qreal a, qreal b)
{
    return std::clamp((x - a) / (b - a), 0.0, 1.0);
}

qreal ease(qreal x)
{
    return anim::ease(anim::Curve::easeInOutCubic, x);
}

QPointF cubicAt(QPointF p0, QPointF c1, QPointF c2, QPointF p1, qreal t)
{
    const qreal u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p1;
}

// Keeps points and lengths the same size, starting at length 0; pointAt() uses one index for both.
void append(VelloranLoaderPainter::Contour &c, QPointF point)
{
    const qreal before = c.lengths.empty() ? 0 : c.lengths.back();
    const qreal step = c.points.empty() ? 0 : QLineF(c.points.back(), point).length();
    c.points.push_back(point);
    c.lengths.push_back(before + step);
}

// Samples every contour of the path (curves at kCurveSamples points) with running lengths.
std::vector<VelloranLoaderPainter::Contour> sample(const QPainterPath &path)
{
    std::vector<VelloranLoaderPainter::Contour> contours;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            contours.emplace_back();
            append(contours.back(), e);
        } else if (e.isLineTo()) {
            append(contours.back(), e);
        } else if (e.isCurveTo()) {
            // A curve takes three elements, this one and the next two. Its start is the last point
            // already stored, so k begins at 1.
            const QPointF p0 = contours.back().points.back();
            const QPointF c1 = e, c2 = path.elementAt(i + 1), p1 = path.elementAt(i + 2);
            for (int k = 1; k <= kCurveSamples; ++k)
                append(contours.back(), cubicAt(p0, c1, c2, p1, qreal(k) / kCurveSamples));
            i += 2;
        }
    }
    return contours;
}

// Binary search by distance, then interpolation inside the segment. index receives the first
// sampled point at or beyond that distance, which trace() uses as a loop bound. The arrow's
// running lengths are about 0, 20.5, 35.5 and 68.8, so distance 30 gives index 2 and a point 63%
// along the second segment.
QPointF pointAt(const VelloranLoaderPainter::Contour &c, qreal length, size_t *index)
{
    const auto it = std::lower_bound(c.lengths.begin(), c.lengths.end(), length);
    size_t i = size_t(std::distance(c.lengths.begin(), it));
    if (i == 0) {
        *index = 0;
        return c.points.front();
    }
    if (i >= c.points.size()) {
        *index = c.points.size() - 1;
        return c.points.back();
    }
    const qreal segment = c.lengths[i] - c.lengths[i - 1];
    const qreal f = segment > 0 ? (length - c.lengths[i - 1]) / segment : 0;
    *index = i;
    return c.points[i - 1] + f * (c.points[i] - c.points[i - 1]);
}

QPainterPath arrowHead()
{
    QPainterPath head;
    head.moveTo(7, 0);
    head.lineTo(-4.5, -6.5);
    head.lineTo(-2, 0);
    head.lineTo(-4.5, 6.5);
    head.closeSubpath();
    return head;
}

} // namespace

VelloranLoaderPainter::VelloranLoaderPainter(qreal progress, QColor color, const LoaderStyle &st)
    : m_progress(progress), m_color(std::move(color)), m_st(st)
{
}

const QPainterPath &VelloranLoaderPainter::shieldPath()
{
    static const QPainterPath s_path = [] {
        QPainterPath p;
        p.moveTo(50, 6);
        p.cubicTo(62, 12, 78, 14, 90, 14);
        p.lineTo(90, 50);
        p.cubicTo(90, 72, 72, 88, 50, 96);
        p.cubicTo(28, 88, 10, 72, 10, 50);
        p.lineTo(10, 14);
        p.cubicTo(22, 14, 38, 12, 50, 6);
        p.closeSubpath();
        return p;
    }();
    return s_path;
}

const std::vector<VelloranLoaderPainter::Contour> &VelloranLoaderPainter::shieldContours()
{
    static const std::vector<Contour> s_contours = sample(shieldPath());
    return s_contours;
}

const std::vector<VelloranLoaderPainter::Contour> &VelloranLoaderPainter::arrowContours()
{
    static const std::vector<Contour> s_contours = [] {
        QPainterPath p;
        p.moveTo(kArrow[0]);
        for (int i = 1; i < int(std::size(kArrow)); ++i)
            p.lineTo(kArrow[i]);
        return sample(p);
    }();
    return s_contours;
}

QPainterPath VelloranLoaderPainter::trace(const Contour &contour, qreal from, qreal to)
{
    QPainterPath path;
    const qreal total = contour.length();
    const qreal a = std::clamp(from, 0.0, 1.0) * total;
    const qreal b = std::clamp(to, 0.0, 1.0) * total;
    // Also catches an empty contour and a from beyond to, so pointAt() is reached only when there
    // are points to search.
    if (b - a < kMinTrace)
        return path;
    size_t first = 0, last = 0;
    path.moveTo(pointAt(contour, a, &first));
    const QPointF end = pointAt(contour, b, &last);
    for (size_t i = first; i < last; ++i) {
        // A point exactly at a is skipped, since moveTo() has already put the path there.
        if (contour.lengths[i] > a)
            path.lineTo(contour.points[i]);
    }
    path.lineTo(end);
    return path;
}

bool VelloranLoaderPainter::shouldRepaint(const VelloranLoaderPainter &previous) const
{
    return previous.m_progress != m_progress || previous.m_color != m_color;
}

void VelloranLoaderPainter::paint(QPainter &p, const QRectF &rect) const
{
    const qreal t = std::clamp(m_progress, 0.0, 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    // Both axes use the width, so the mark keeps its proportions whatever the rect's height.
    p.scale(rect.width() / 100, rect.width() / 100);

    // Each part has its own window of the lap, and some overlap. At t = 0.41 the fill's span is
    // 0.5, the outline's about 0.98 and the arrow has not begun. out undoes everything over the
    // last 14%, so the frame at 1 is as blank as the one at 0 and laps join without a jump.
    const qreal out = ease(span(t, 0.86, 1));
    const qreal fill = ease(span(t, 0.30, 0.52));
    const qreal outline = ease(span(t, 0, 0.42));
    const qreal arrow = ease(span(t, 0.62, 0.84));
    // Measured on the eased arrow value, not on t: the head grows while the last 12% of the line
    // is drawn.
    const qreal head = ease(span(arrow, 0.88, 1));
    const qreal keep = 1 - out;

    if (fill * keep > 0) {
        QColor c = m_color;
        c.setAlphaF(c.alphaF() * kFillOpacity * fill * keep);
        p.fillPath(shieldPath(), c);
    }

    auto stroke = [&p, this](qreal width) {
        QPen pen(m_color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    stroke(kOutlineWidth);
    // out moves the start of the trace, so the line is erased from its beginning until both ends
    // meet at t = 1.
    for (const Contour &c : shieldContours())
        p.drawPath(trace(c, out, outline));

    for (int i = 0; i < 3; ++i) {
        const Bar &bar = kBars[i];
        // The bars start at 0.36, 0.43 and 0.50 of the lap, and keep shrinks them back to the base
        // line.
        const qreal grow = ease(span(t, 0.36 + 0.07 * i, 0.58 + 0.07 * i)) * keep;
        const qreal h = bar.height * grow;
        if (h < 0.8)
            continue;
        const QRectF r(bar.left, kBarBase - h, kBarWidth, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_st.*bar.color));
        p.drawRoundedRect(r, kBarRadius, kBarRadius);
        const QRectF inner = r.adjusted(kBarInset, kBarInset, -kBarInset, -kBarInset);
        // The inset takes 2.8 off the height, so a lower bar has no inner line yet.
        if (inner.width() > 0 && inner.height() > 0) {
            QColor white(Qt::white);
            white.setAlphaF(kBarLineOpacity);
            p.setPen(QPen(white, kBarLine));
            p.setBrush(Qt::NoBrush);
            const qreal r2 = std::max<qreal>(0, kBarRadius - kBarInset);
            p.drawRoundedRect(inner, r2, r2);
        }
    }

    stroke(kArrowWidth);
    for (const Contour &c : arrowContours())
        p.drawPath(trace(c, out, arrow));

    if (head * keep > 0) {
        static const QPainterPath s_head = arrowHead();
        p.translate(kArrow[3]);
        // y grows downwards, so atan2(-24, 23) gives about -46 degrees and the head points up to
        // the right.
        p.rotate(qRadiansToDegrees(std::atan2(kArrow[3].y() - kArrow[2].y(), kArrow[3].x() - kArrow[2].x())));
        p.scale(head * keep, head * keep);
        p.fillPath(s_head, m_color);
    }
    p.restore();
}

VelloranLoader::VelloranLoader(qreal size, int lapMs, std::optional<QColor> color, QString caption, LapFn onLap,
                               const LoaderStyle &st, QWidget *parent)
    : QWidget(parent), m_st(st), m_size(size), m_lap(lapMs), m_color(std::move(color)),
      m_caption(std::move(caption)), m_onLap(std::move(onLap))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto retranslate = [this] { setAccessibleName(L10n::tr("Carregando", "Loading", "Cargando")); };
    retranslate();
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, retranslate);
    // color() is worked out at paint time, so a repaint is enough to pick up a new palette.
    connect(&UiEvents::instance(), &UiEvents::paletteChanged, this, qOverload<>(&QWidget::update));
    refreshMotion();
}

VelloranLoader::~VelloranLoader() = default;

void VelloranLoader::setLap(int lapMs)
{
    m_lap = lapMs;
    if (m_controller)
        m_controller->setDuration(lapMs);
}

qreal VelloranLoader::progress() const
{
    return m_controller ? m_controller->value() : m_st.stillProgress;
}

bool VelloranLoader::animating() const
{
    return m_controller && m_controller->isAnimating();
}

QColor VelloranLoader::color() const
{
    return m_color ? *m_color : m_st.color();
}

// Leaves a running controller alone, so showing the widget again does not restart the lap.
void VelloranLoader::refreshMotion()
{
    if (motion::reduced()) {
        delete m_controller;
        // progress() and animating() test this pointer, so it must be null once the controller is
        // deleted.
        m_controller = nullptr;
        update();
        return;
    }
    if (!m_controller) {
        m_controller = new AnimationController(m_lap, this);
        // Reduced motion drops the controller instead.
        m_controller->setFollowsReducedMotion(false);
        connect(m_controller, &AnimationController::valueChanged, this, &VelloranLoader::onValue);
        // A value left from an earlier controller, say 0.7, would make the first small value look
        // like a finished lap.
        m_lastValue = 0;
    }
    if (!m_controller->isAnimating())
        m_controller->repeat(0);
}

void VelloranLoader::onValue(qreal value)
{
    // Values rise within a lap, so a fall such as 0.98 to 0.01 means the next one began.
    const bool wrapped = value < m_lastValue;
    m_lastValue = value;
    update(markRect());
    emit progressChanged(value);
    if (wrapped && m_onLap)
        m_onLap();
}

QRect VelloranLoader::markRect() const
{
    const int s = int(std::lround(m_size));
    return {(width() - s) / 2, 0, s, s};
}

QSize VelloranLoader::sizeHint() const
{
    // Rounded up where markRect() rounds to nearest, so the hint is not smaller than the mark:
    // 48.4 gives 49 here and 48 there.
    const int s = int(std::ceil(m_size));
    if (m_caption.isEmpty())
        return {s, s};
    const QSizeF text = measureText(Hub::caption(), m_caption);
    return {std::max(s, int(std::ceil(text.width()))), s + m_st.captionGap + int(std::ceil(text.height()))};
}

void VelloranLoader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    VelloranLoaderPainter(progress(), color(), m_st).paint(p, QRectF(markRect()));
    if (!m_caption.isEmpty()) {
        // QRect::bottom() is the last row inside the rect, hence the + 1: a 64 pixel mark ends at
        // row 63.
        const QRectF caption(0, markRect().bottom() + 1 + m_st.captionGap, width(),
                             height() - markRect().height() - m_st.captionGap);
        drawText(p, caption, Hub::caption(), m_caption, Qt::AlignHCenter | Qt::AlignTop);
    }
}

void VelloranLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshMotion();
}
