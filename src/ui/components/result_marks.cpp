/*
 * Paints small widgets that show war and attack results, each from values handed to it and colours
 * looked up in Hub at paint time, which is why a palette change needs no more than a repaint. The
 * bar and the star meter also share an animated fill: their controller holds the share now
 * visible, the first show starts it from 0, and later changes run it on from where it stands.
 * Until that first show a new value is only stored. In the marks sized by their text, sizeHint()
 * and paintEvent() use the same measurements, so the two must change together.
 */
#include "ui/components/result_marks.h"

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/app_text.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace components {

// Asked anew at the start of each fill, so a change of the reduced-motion setting takes effect
// from the next fill on.
int fillDuration()
{
    return motion::reduced() ? 0 : 700;
}

} // namespace components

namespace {

const QString kMeterStar = QStringLiteral("star_rounded");
const QString kBadgeClock = QStringLiteral("schedule_rounded");

// The widget is also the context object of the connection, so Qt drops the connection when the
// widget dies and the lambda cannot run on a dead pointer.
void repaintMarkOnPalette(QWidget *w)
{
    QObject::connect(&UiEvents::instance(), &UiEvents::paletteChanged, w, [w] { w->update(); });
}

// Runs the fill to target: from the current value over the fill duration, at once when reduced.
void runMarkFill(AnimationController *fill, qreal target)
{
    const int ms = components::fillDuration();
    // A duration of 0 skips the animation and lands on the target in one step.
    if (ms <= 0) {
        fill->setValue(target);
        return;
    }
    fill->animateTo(target, ms, anim::Curve::easeOutCubic);
}

} // namespace

// --- ResultBar

ResultBar::ResultBar(int good, int mid, int bad, int total, QWidget *parent)
    : QWidget(parent), m_good(good), m_mid(mid), m_bad(bad), m_total(total),
      m_fill(new AnimationController(700, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kThickness));
    // Each step of the fill repaints the bar, and segments() then reads the new value through
    // progress().
    connect(m_fill, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    repaintMarkOnPalette(this);
}

// The new split between the colours applies at once, while the filled length moves there
// gradually. Before the first show the counts are only stored, since showEvent() starts the fill.
void ResultBar::setCounts(int good, int mid, int bad, int total)
{
    m_good = good;
    m_mid = mid;
    m_bad = bad;
    m_total = total;
    if (m_shown)
        runMarkFill(m_fill, fraction());
    // Needed even when the fraction stays the same: going from 2/1/0 to 1/2/0 of 3 keeps it at 1
    // and changes only the split.
    update();
}

qreal ResultBar::fraction() const
{
    // Guards the division below against a total of zero.
    if (m_total <= 0)
        return 0;
    // Negative counts weigh as 0. The first term is a qreal, so the additions are done in floating
    // point and cannot overflow an int. Counts of 6, 3 and 3 of a total of 10 give 1.2, which the
    // clamp cuts to 1.
    const qreal sum = qreal(std::max(0, m_good)) + std::max(0, m_mid) + std::max(0, m_bad);
    return std::clamp(sum / qreal(m_total), 0.0, 1.0);
}

qreal ResultBar::progress() const
{
    return m_fill->value();
}

void ResultBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show plays the fill from 0; hiding the bar and showing it again leaves the
    // value as it is.
    if (!m_shown) {
        m_shown = true;
        m_fill->setValue(0);
        runMarkFill(m_fill, fraction());
    }
}

// With a width of 100, counts 3, 1 and 1 of 10 and the fill complete, progress is 0.5 and 50 px
// are filled. The shares are 30, 10 and 10, so the segments are drawn at 0, 30 and 40 with widths
// 28, 8 and 10.
QList<ResultBar::Segment> ResultBar::segments(qreal width) const
{
    struct Part {
        int count;
        QColor color;
    };
    QList<Part> parts;
    // Counts of zero or less get no part, so they leave no stray gap and the last visible part is
    // the one that keeps its full width.
    if (m_good > 0)
        parts.append({m_good, Hub::good()});
    if (m_mid > 0)
        parts.append({m_mid, Hub::gold()});
    if (m_bad > 0)
        parts.append({m_bad, Hub::bad()});
    QList<Segment> out;
    // Leaves before the division by sum, which would be 0 here.
    if (parts.isEmpty())
        return out;
    qreal sum = 0;
    for (const Part &p : parts)
        sum += p.count;
    const qreal filled = width * progress();
    qreal x = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qreal share = filled * parts[i].count / sum;
        const bool last = i == parts.size() - 1;
        // Early in a fill a share can be narrower than the gap; the width then stays at 0 instead
        // of turning negative.
        const qreal w = last ? share : std::max(0.0, share - kGap);
        out.append({x, w, parts[i].color});
        // Moves on by the whole share, not by the drawn width, and that leaves the gap before the
        // next segment.
        x += share;
    }
    return out;
}

QSize ResultBar::sizeHint() const
{
    return {120, int(kThickness)};
}

QSize ResultBar::minimumSizeHint() const
{
    return {0, int(kThickness)};
}

void ResultBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), kThickness);
    QPainterPath shape;
    shape.addRoundedRect(track, 4, 4);
    p.fillPath(shape, Hub::surfaceHi());
    // The segments are plain rectangles; this clip gives the outer ends of the fill the track's
    // rounded corners.
    p.setClipPath(shape);
    for (const Segment &s : segments(track.width()))
        p.fillRect(QRectF(s.x, 0, s.width, kThickness), s.color);
}

// --- StarMeter

StarMeter::StarMeter(qreal fraction, qreal size, QWidget *parent)
    : QWidget(parent), m_fraction(0), m_size(size), m_fill(new AnimationController(700, this))
{
    // Relies on m_size being set in the initialiser list, because sizeHint() computes the size
    // from it.
    setFixedSize(sizeHint());
    connect(m_fill, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this,
            [this] { setAccessibleName(labelFor(m_fraction)); });
    repaintMarkOnPalette(this);
    // m_shown is still false here, so this stores the clamped value and the accessible name
    // without starting a fill.
    setFraction(fraction);
}

void StarMeter::setFraction(qreal fraction)
{
    // NaN is caught first because its comparisons are all false and std::clamp would hand it back
    // unchanged.
    m_fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    setAccessibleName(labelFor(m_fraction));
    if (m_shown)
        runMarkFill(m_fill, m_fraction);
    update();
}

qreal StarMeter::progress() const
{
    return m_fill->value();
}

// Rounds to tenths of a star: 0.5 gives 1.5 and 0.333 gives 0.999, shown as "1.0". QString::number
// does not follow the locale, so the decimal sign stays a point.
QString StarMeter::labelFor(qreal fraction)
{
    const qreal f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    // One decimal with a point in every language.
    const QString stars = QString::number(std::round(3 * f * 10) / 10, 'f', 1);
    return stars + L10n::tr(" de 3 estrelas", " of 3 stars", " de 3 estrellas");
}

void StarMeter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        m_fill->setValue(0);
        runMarkFill(m_fill, m_fraction);
    }
}

QSize StarMeter::sizeHint() const
{
    // A fractional star size is rounded up per star: 15.5 gives a widget of 48 × 16, while the
    // stars themselves span 46.5 px.
    const int s = int(std::ceil(m_size));
    return {3 * s, s};
}

void StarMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    // Draws the whole row of stars in one colour; the clip in force decides how much of it is
    // seen.
    auto stars = [&](const QColor &color) {
        for (int i = 0; i < 3; ++i)
            icons::paint(p, QRectF(i * m_size, 0, m_size, m_size), kMeterStar, color, m_size);
    };
    stars(Hub::surfaceHi());
    // At a size of 16 and a progress of 0.5 this is 24 px, so the gold covers one and a half
    // stars.
    const qreal reveal = 3 * m_size * progress();
    if (reveal > 0) {
        // Replaces the earlier clip, so the second row of stars lands exactly over the first and
        // is cut off at the revealed width.
        p.setClipRect(QRectF(0, 0, reveal, m_size));
        stars(Hub::gold());
    }
}

// --- ResultBadge

ResultBadge::ResultBadge(WarOutcome outcome, const QString &icon, QWidget *parent)
    : QWidget(parent), m_outcome(outcome), m_icon(icon)
{
    setFixedSize(kSize, kSize);
    repaintMarkOnPalette(this);
    // The letter is looked up while painting, so a repaint is enough to show it in the new
    // language.
    connect(&UiEvents::instance(), &UiEvents::languageChanged, this, qOverload<>(&QWidget::update));
}

// The same letter can mean different outcomes: "D" is a loss in Portuguese and Spanish but a draw
// in English. The empty result for pending is what makes content() and paintEvent() choose the
// clock.
QString ResultBadge::letter(WarOutcome outcome)
{
    switch (outcome) {
    case WarOutcome::win:
        return L10n::tr("V", "W", "V");
    case WarOutcome::loss:
        return L10n::tr("D", "L", "D");
    case WarOutcome::draw:
        return L10n::tr("E", "D", "E");
    case WarOutcome::pending:
        break;
    }
    return {};
}

// The switch lists every outcome without a default, which lets the compiler warn when a new one is
// added; pending takes the return after it.
QColor ResultBadge::fill(WarOutcome outcome)
{
    switch (outcome) {
    case WarOutcome::win:
        return Hub::goodSoft();
    case WarOutcome::loss:
        return Hub::badSoft();
    case WarOutcome::draw:
        return Hub::surfaceHi();
    case WarOutcome::pending:
        break;
    }
    return Hub::infoSoft();
}

QColor ResultBadge::color(WarOutcome outcome)
{
    switch (outcome) {
    case WarOutcome::win:
        return Hub::good();
    case WarOutcome::loss:
        return Hub::bad();
    case WarOutcome::draw:
        return Hub::textDim();
    case WarOutcome::pending:
        break;
    }
    return Hub::info();
}

// Follows the same order of choice as paintEvent(): given icon, then letter, then clock. Change
// both together.
QString ResultBadge::content() const
{
    if (!m_icon.isEmpty())
        return m_icon;
    const QString l = letter(m_outcome);
    return l.isEmpty() ? kBadgeClock : l;
}

void ResultBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(0, 0, kSize, kSize);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p.fillPath(shape, fill(m_outcome));
    // The colours come from the outcome even when the caller's own icon replaces the letter.
    const QColor c = color(m_outcome);
    const QString l = letter(m_outcome);
    if (!m_icon.isEmpty())
        icons::paint(p, box, m_icon, c, 20);
    else if (!l.isEmpty())
        drawText(p, box, Hub::body(15, c, 800), l, Qt::AlignCenter);
    else
        icons::paint(p, box, kBadgeClock, c, 20);
}

// --- DeltaText

DeltaText::DeltaText(const QString &text, std::optional<bool> isGood, QWidget *parent)
    : QWidget(parent), m_text(text), m_isGood(isGood)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintMarkOnPalette(this);
}

QColor DeltaText::color() const
{
    // Tests whether a verdict is present, not whether it is true; a stored false goes on to the
    // next line and gives the bad colour.
    if (!m_isGood)
        return Hub::textDim();
    return *m_isGood ? Hub::good() : Hub::bad();
}

QSize DeltaText::sizeHint() const
{
    // Measured in the same strong caption that paintEvent() draws with, then rounded up so that
    // the text is not cut by a fraction of a pixel.
    const QSizeF s = measureText(AppText::caption(color(), true), m_text);
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void DeltaText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawText(p, rect(), AppText::caption(color(), true), m_text);
}

// --- ScoreText

namespace {

constexpr qreal kScoreGap = 5;
const QString kScoreX = QStringLiteral("x");

// Measurements shared by sizeHint() and paintEvent(), so the space asked for matches what is
// drawn.
struct ScoreLayout {
    qreal ownWidth;
    qreal xWidth;
    qreal oppWidth;
    qreal ascent;
    qreal descent;
};

ScoreLayout layoutScore(const QString &own, const QString &opp, qreal size)
{
    // Only the font of each style is used here, so the colours passed in have no effect on the
    // layout.
    const QFontMetricsF big(AppText::lilita(Hub::text(), size).font);
    const QFontMetricsF small(AppText::caption(Hub::textDim()).font);
    return {big.horizontalAdvance(own), small.horizontalAdvance(kScoreX), big.horizontalAdvance(opp),
            std::max(big.ascent(), small.ascent()), std::max(big.descent(), small.descent())};
}

} // namespace

ScoreText::ScoreText(const QString &own, const QString &opponent, bool colored, qreal size, QWidget *parent)
    : QWidget(parent), m_own(own), m_opponent(opponent), m_colored(colored), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintMarkOnPalette(this);
}

QColor ScoreText::ownColor() const
{
    return m_colored ? Hub::accent() : Hub::text();
}

QColor ScoreText::opponentColor() const
{
    return m_colored ? Hub::info() : Hub::text();
}

QSize ScoreText::sizeHint() const
{
    const ScoreLayout l = layoutScore(m_own, m_opponent, m_size);
    // Advances of 20, 6 and 12 give 20 + 5 + 6 + 5 + 12 = 48 px.
    return {int(std::ceil(l.ownWidth + kScoreGap + l.xWidth + kScoreGap + l.oppWidth)),
            int(std::ceil(l.ascent + l.descent))};
}

void ScoreText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ScoreLayout l = layoutScore(m_own, m_opponent, m_size);
    // One alphabetic baseline for all three parts.
    const qreal baseline = (height() - (l.ascent + l.descent)) / 2 + l.ascent;
    qreal x = 0;
    p.setFont(AppText::lilita(ownColor(), m_size).font);
    p.setPen(ownColor());
    // Given a point, drawText() puts the baseline at its y, so texts in different fonts line up
    // without a correction for each.
    p.drawText(QPointF(x, baseline), m_own);
    x += l.ownWidth + kScoreGap;
    p.setFont(AppText::caption(Hub::textDim()).font);
    p.setPen(Hub::textDim());
    p.drawText(QPointF(x, baseline), kScoreX);
    x += l.xWidth + kScoreGap;
    p.setFont(AppText::lilita(opponentColor(), m_size).font);
    p.setPen(opponentColor());
    p.drawText(QPointF(x, baseline), m_opponent);
}

// --- StatusPill

namespace {
constexpr qreal kPillPadX = 10;
constexpr qreal kPillPadY = 5;
constexpr qreal kDot = 7;
constexpr qreal kDotGap = 6;
} // namespace

StatusPill::StatusPill(const QString &text, PillTone tone, QWidget *parent)
    : QWidget(parent), m_text(text), m_tone(tone)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintMarkOnPalette(this);
}

// Live and bad share both their fill and their colour; only the dot tells them apart.
QColor StatusPill::fill(PillTone tone)
{
    switch (tone) {
    case PillTone::info:
        return Hub::infoSoft();
    case PillTone::live:
    case PillTone::bad:
        return Hub::badSoft();
    case PillTone::good:
        return Hub::goodSoft();
    case PillTone::warn:
        return Hub::warnSoft();
    case PillTone::neutral:
        break;
    }
    return Hub::surfaceHi();
}

QColor StatusPill::color(PillTone tone)
{
    switch (tone) {
    case PillTone::info:
        return Hub::info();
    case PillTone::live:
    case PillTone::bad:
        return Hub::bad();
    case PillTone::good:
        return Hub::good();
    case PillTone::warn:
        return Hub::warn();
    case PillTone::neutral:
        break;
    }
    return Hub::textDim();
}

QSize StatusPill::sizeHint() const
{
    // A live text of 40 × 14 gives 20 + 13 + 40 = 73 px by 10 + 14 = 24 px; the same text without
    // a dot is 60 px wide.
    const QSizeF t = measureText(AppText::caption(color(m_tone), true), m_text);
    const qreal lead = hasDot() ? kDot + kDotGap : 0;
    return {int(std::ceil(2 * kPillPadX + lead + t.width())), int(std::ceil(2 * kPillPadY + std::max(t.height(), kDot)))};
}

void StatusPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(shape, fill(m_tone));
    const QColor c = color(m_tone);
    qreal x = kPillPadX;
    // In that 73-px pill the dot spans 10 to 17 and the text starts at 23, which leaves 73 − 23 −
    // 10 = 40 px, just the measured width.
    if (hasDot()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(x, (height() - kDot) / 2, kDot, kDot));
        x += kDot + kDotGap;
    }
    drawText(p, QRectF(x, 0, width() - x - kPillPadX, height()), AppText::caption(c, true), m_text,
             Qt::AlignLeft | Qt::AlignVCenter);
}
