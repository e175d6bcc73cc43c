/*
 * Scrolls a line of text by working out its position from elapsed time, so late or dropped frames
 * do not slow it. A repeating controller calls the host's callback, the host repaints, and paint()
 * shifts a row of cached pictures. setSpan() measures the runs and discards the picture, which the
 * next paint() builds again.
 */
#include "ui/live/score_ticker.h"

#include "ui/design/animation.h"

#include <QPainter>

#include <cmath>

ScoreTicker::ScoreTicker(QObject *owner, std::function<void()> changed)
    : m_frames(new AnimationController(1000, owner))
{
    // The scroll is the view's content, not a transition: it keeps moving under reduced motion.
    m_frames->setFollowsReducedMotion(false);
    // The callback may be empty. The connection lives as long as the controller, which owner
    // destroys.
    QObject::connect(m_frames, &AnimationController::valueChanged, m_frames, [changed = std::move(changed)] {
        if (changed)
            changed();
    });
}

void ScoreTicker::setSpan(QList<Run> span)
{
    m_span = std::move(span);
    // A null picture tells paint() to draw the text anew.
    m_copy = QPixmap();
    m_runWidths.clear();
    qreal w = 0;
    qreal h = 0;
    for (const Run &run : std::as_const(m_span)) {
        // Unlimited width and a single line keep a run from wrapping; the tallest run sets the
        // line's height.
        const QSizeF size = measureText(run.style, run.text, std::numeric_limits<qreal>::max(), 1);
        m_runWidths.append(size.width());
        w += size.width();
        h = std::max(h, size.height());
    }
    m_size = QSizeF(w, h);
}

void ScoreTicker::start()
{
    // A repeated start must not reset the clock, or the row would jump back.
    if (isRunning())
        return;
    m_startedAt = AnimationDriver::now();
    m_frames->repeat(0);
}

void ScoreTicker::stop()
{
    m_frames->stop();
    m_startedAt = -1;
}

bool ScoreTicker::isRunning() const
{
    return m_startedAt >= 0;
}

qreal ScoreTicker::elapsed() const
{
    return isRunning() ? qreal(AnimationDriver::now() - m_startedAt) / 1000.0 : 0.0;
}

int ScoreTicker::copies(qreal spaceWidth, qreal textWidth)
{
    // The extra copy fills the space opened by the shift: 300 px with a 200 px step needs 2 + 1.
    return int(std::ceil(spaceWidth / (textWidth + kGap))) + 1;
}

qreal ScoreTicker::offset(qreal seconds, qreal textWidth)
{
    // With a 200 px step, 6 seconds give 240 modulo 200 = 40.
    return std::fmod(seconds * kSpeed, textWidth + kGap);
}

void ScoreTicker::paintCopy(QPainter &p, qreal x, qreal y) const
{
    for (qsizetype i = 0; i < m_span.size(); ++i) {
        const QRectF r(x, y, m_runWidths[i] + 1, m_size.height());
        drawText(p, r, m_span[i].style, m_span[i].text, Qt::AlignLeft | Qt::AlignVCenter, 1);
        // Advances by the measured width, without the spare pixel given to the box.
        x += m_runWidths[i];
    }
}

void ScoreTicker::paint(QPainter &p, const QRectF &box) const
{
    if (m_span.isEmpty())
        return;
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    const qreal step = m_size.width() + kGap;
    const qreal y = box.top() + (box.height() - m_size.height()) / 2;
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // A screen with another pixel ratio needs a new picture to stay sharp.
    if (m_copy.isNull() || m_copy.devicePixelRatioF() != ratio) {
        const QSize pixels(int(std::ceil((m_size.width() + 1) * ratio)), int(std::ceil(m_size.height() * ratio)));
        if (pixels.isEmpty()) {
            p.restore();
            return;
        }
        QPixmap copy(pixels);
        copy.setDevicePixelRatio(ratio);
        copy.fill(Qt::transparent);
        QPainter painter(&copy);
        painter.setRenderHints(p.renderHints());
        paintCopy(painter, 0, 0);
        // Painting must end before the pixmap is moved.
        painter.end();
        m_copy = std::move(copy);
    }
    qreal x = box.left() - offset(elapsed(), m_size.width());
    for (int i = 0; i < copies(box.width(), m_size.width()); ++i, x += step)
        p.drawPixmap(QPointF(x, y), m_copy);
    p.restore();
}
