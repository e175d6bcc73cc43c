/*
 * Draws the star and destruction charts and derives their heights from their widths. contentHeight
 * adds up the same pieces that paintContent later draws, and paintLegend serves both passes, so a
 * changed spacing has to match in the two. New data is stored beside the old, then startChange
 * runs a shared value from 0 to 1 and the paint code blends old and new counts by it. The mouse
 * handlers turn a point into a ring section or a bar, and ask for a repaint only when the
 * selection or the readout text differs.
 */
#include "ui/ranked/battle_charts.h"

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/widgets/color_mix.h"
#include "ui/ranked/ranked_chart_logic.h"
#include "services/ranked/ranked_formats.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ranked_league_screen {

namespace {

constexpr qreal kSwatch = 10;
constexpr qreal kSwatchGap = 5;
constexpr qreal kEntryGap = 14;
constexpr qreal kRowGap = 4;
constexpr qreal kLegendTop = 6;
constexpr qreal kTitleGap = 8;
constexpr qreal kLeftLabels = 28;
// These 24 px are part of chartHeight, not an addition to it: a 200-px chart leaves 176 px for the
// bars.
constexpr qreal kBottomLabels = 24;
constexpr qreal kReadoutGap = 8;
constexpr qreal kEmptyHeight = 48;

const TextStyle &legendStyle()
{
    return Hub::body(12, Hub::text(), 500);
}

qint64 total(const StarCounts &c)
{
    return c[0] + c[1] + c[2] + c[3];
}

// The position in the list is the star value, 0 to 3. Stars with a count of zero keep their entry
// here, although the charts draw no shape for them.
QList<LegendEntry> starLegendEntries(const StarCounts &counts, bool good)
{
    const auto shades = starShades(good);
    QList<LegendEntry> out;
    for (int s = 0; s < 4; ++s)
        out.append({shades[size_t(s)], starLegend(s, counts[size_t(s)], total(counts))});
    return out;
}


void paintEmpty(QPainter &p, const QRectF &rect)
{
    drawText(p, rect, Hub::body(12, Hub::textDim()), nothingToShow(), Qt::AlignCenter);
}

} // namespace

QString nothingToShow()
{
    return L10n::tr("Nada para mostrar.", "Nothing to show.", "Nada que mostrar.");
}

QString readoutHint()
{
    return L10n::tr("Toque numa barra para ver os detalhes.", "Tap a bar for details.", "Toca una barra para ver los detalles.");
}

// Runs the same wrapping with or without a painter, so the measured height fits what is painted as
// long as both calls pass the same width. The height of rect is not used. Two rows of 16 px take
// 16 + 4 + 16 = 36 px; no entries take 0.
qreal paintLegend(QPainter *p, const QRectF &rect, const QList<LegendEntry> &entries)
{
    const TextStyle &st = legendStyle();
    const qreal lineHeight = std::max(kSwatch, st.lineSpacing());
    qreal x = 0;
    qreal y = 0;
    for (const LegendEntry &e : entries) {
        const qreal w = kSwatch + kSwatchGap + measureText(st, e.text).width();
        // The x > 0 test keeps an entry that is wider than the whole row on the current row;
        // without it, such a first entry would leave an empty row above itself.
        if (x > 0 && x + w > rect.width()) {
            x = 0;
            y += lineHeight + kRowGap;
        }
        if (p) {
            // Centres the swatch in the line, which can be taller than the swatch because of the
            // font.
            const QRectF swatch(rect.left() + x, rect.top() + y + (lineHeight - kSwatch) / 2, kSwatch, kSwatch);
            p->setPen(Qt::NoPen);
            p->setBrush(e.color);
            p->drawRoundedRect(swatch, 2, 2);
            drawText(*p, QRectF(swatch.right() + kSwatchGap, rect.top() + y, w, lineHeight), st, e.text,
                     Qt::AlignLeft | Qt::AlignVCenter);
        }
        x += w + kEntryGap;
    }
    return entries.isEmpty() ? 0 : y + lineHeight;
}

// Sets no height here: contentHeight is pure virtual at this level and must not be reached from
// this constructor. The derived charts set their height once their own data is in place.
BattleChartBase::BattleChartBase(QWidget *parent) : QWidget(parent), m_change(new AnimationController(kChangeMs, this))
{
    // 1 means at rest. The charts then draw their current counts and ignore the old ones, which
    // are still empty before the first change.
    m_change->setValue(1);
    connect(m_change, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BattleChartBase::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintContent(p);
}

qreal BattleChartBase::changeValue() const
{
    return m_change->value();
}

// Callers store the old and the new data first, then call this. Stopping and going back to 0 lets
// a change that arrives during another one run its full course.
void BattleChartBase::startChange()
{
    m_change->stop();
    m_change->setValue(0);
    m_change->animateTo(1, kChangeMs, anim::Curve::linear);
    update();
}

void BattleChartBase::resizeEvent(QResizeEvent *)
{
    // The legend wraps: the height follows the width.
    const int h = heightForWidth(width());
    // setFixedHeight can cause another resize event. It also sets minimumHeight, so the second
    // pass finds the height already right and the events stop.
    if (h != minimumHeight())
        setFixedHeight(h);
}

void BattleChartBase::changeEvent(QEvent *event)
{
    // Legend texts can change length with the language and wrap into another number of rows, so
    // the height is measured again before the repaint.
    if (event->type() == QEvent::LanguageChange) {
        setFixedHeight(heightForWidth(width()));
        update();
    }
    QWidget::changeEvent(event);
}

// Stars bar.

StarsBar::StarsBar(StarCounts counts, bool attackColours, QWidget *parent)
    : BattleChartBase(parent), m_counts(counts), m_good(attackColours)
{
    // 320 is a provisional width, the same as in sizeHint; resizeEvent corrects the height when
    // the real width is known.
    setFixedHeight(heightForWidth(320));
}

QList<LegendEntry> StarsBar::legend() const
{
    return starLegendEntries(m_counts, m_good);
}

// With no battles the bar takes no height at all, where the other charts keep room for an empty
// note.
qreal StarsBar::contentHeight(qreal width) const
{
    if (total(m_counts) == 0)
        return 0;
    return 14 + kLegendTop + paintLegend(nullptr, QRectF(0, 0, width, 0), legend());
}

void StarsBar::paintContent(QPainter &p)
{
    const qint64 sum = total(m_counts);
    if (sum == 0)
        return;
    const auto shades = starShades(m_good);
    const QRectF bar(0, 0, width(), 14);
    QPainterPath clip;
    clip.addRoundedRect(bar, 4, 4);
    p.save();
    // The segments are plain rectangles; the clip gives the bar as a whole its rounded ends.
    p.setClipPath(clip);
    qreal x = 0;
    for (int s = 0; s < 4; ++s) {
        const qint64 c = m_counts[size_t(s)];
        if (c <= 0)
            continue;
        // A share of the full width, gap included. At 320 px, counts of 0, 2, 6 and 8 give widths
        // of 40, 120 and 160, filled for 38, 118 and 160 px. Since x moves on by the full width,
        // the gaps do not shift later segments.
        const qreal w = bar.width() * double(c) / double(sum);
        const qreal gap = s < 3 ? 2 : 0;
        // A share narrower than its gap would give a negative width, so it is held at 0.
        p.fillRect(QRectF(x, 0, std::max(0.0, w - gap), bar.height()), shades[size_t(s)]);
        x += w;
    }
    p.restore();
    paintLegend(&p, QRectF(0, bar.bottom() + kLegendTop, width(), height()), legend());
}

// Stars donut.

StarsDonut::StarsDonut(StarCounts counts, bool defense, QWidget *parent)
    : BattleChartBase(parent), m_counts(counts), m_defense(defense)
{
    // Without tracking, move events arrive only while a button is held, and hovering would select
    // nothing.
    setMouseTracking(true);
    setFixedHeight(heightForWidth(320));
}

QList<LegendEntry> StarsDonut::legend() const
{
    return starLegendEntries(m_counts, !m_defense);
}

// The legend has to be measured at the width it is painted at, as its row count depends on it.
// Without battles the height falls to that of the empty note.
qreal StarsDonut::contentHeight(qreal width) const
{
    if (total(m_counts) == 0)
        return kEmptyHeight;
    return kChartHeight + kLegendTop + paintLegend(nullptr, QRectF(0, 0, width, 0), legend());
}

// Equal counts return early, so refreshing with the same data starts no animation.
void StarsDonut::setCounts(StarCounts counts)
{
    if (counts == m_counts)
        return;
    m_from = m_counts;
    m_counts = counts;
    // New counts can alter the legend's wrapping, and a move to or from a total of zero switches
    // between the empty note and the full chart.
    setFixedHeight(heightForWidth(width()));
    startChange();
}

// Sections are laid end to end from the top, clockwise. Counts of 0, 1, 1 and 2 at rest give
// starts of 0, 90 and 180 degrees with spans of 90, 90 and 180. Zero counts are left out, so an
// index in this list is not a star value; that is why a section carries its stars.
QList<StarsDonut::Section> StarsDonut::sections() const
{
    QList<Section> out;
    // While new counts move in, the sections are drawn from counts between the old and the new.
    const qreal t = changeValue();
    std::array<double, 4> shown{};
    double sum = 0;
    for (int s = 0; s < 4; ++s) {
        // At rest the exact counts are used. During a change a star value that drops to zero still
        // has a shrinking section, because its blended count is above zero until the end.
        shown[size_t(s)] = t >= 1 ? double(m_counts[size_t(s)])
                                  : anim::lerp(double(m_from[size_t(s)]), double(m_counts[size_t(s)]), t);
        sum += shown[size_t(s)];
    }
    qreal at = 0;
    for (int s = 0; s < 4; ++s) {
        const double c = shown[size_t(s)];
        if (c <= 0 || sum <= 0)
            continue;
        const qreal span = 360.0 * c / sum;
        out.append({s, at, span});
        at += span;
    }
    return out;
}

// Tests against the same sections that are painted, so hits follow the ring while it moves. The
// ring reaches from radius 62 to 94, or to 102 for the selected section; a point at radius 98
// therefore hits only the selected one.
int StarsDonut::sectionAt(const QPointF &at) const
{
    const QPointF centre(width() / 2.0, kChartHeight / 2);
    const QPointF d = at - centre;
    const qreal r = std::hypot(d.x(), d.y());
    // Degrees clockwise from the top.
    qreal angle = std::atan2(d.x(), -d.y()) * 180 / std::numbers::pi;
    if (angle < 0)
        angle += 360;
    const QList<Section> list = sections();
    for (int k = 0; k < list.size(); ++k) {
        const qreal thickness = list[k].stars == m_selected ? 40 : 32;
        if (r >= kHole && r <= kHole + thickness && angle >= list[k].start && angle < list[k].start + list[k].span)
            return k;
    }
    return -1;
}

QString StarsDonut::centreNumber() const
{
    return QString::number(m_selected < 0 ? total(m_counts) : m_counts[size_t(m_selected)]);
}

// With counts of 0, 1, 1 and 2 and three stars selected, the share passed on is 2 * 100 / 4 = 50.
// The selection survives setCounts, so the total can be zero here and the division needs its
// guard.
QString StarsDonut::centreCaption() const
{
    if (m_selected < 0)
        return battleWord(m_defense);
    const qint64 sum = total(m_counts);
    return QString::number(m_selected) + QStringLiteral("★ · ") +
           pct(sum > 0 ? double(m_counts[size_t(m_selected)]) * 100 / double(sum) : 0);
}

// Moving within one section ends at the first test, so it causes no repaint.
void StarsDonut::select(int stars)
{
    if (stars == m_selected)
        return;
    m_selected = stars;
    update();
}

void StarsDonut::mousePressEvent(QMouseEvent *event)
{
    const int k = sectionAt(event->position());
    // sectionAt returns a list index, which is turned into a star value here. The selection is
    // kept as stars so that it still means the same when sections appear or vanish. A point off
    // the ring clears it.
    select(k >= 0 ? sections()[k].stars : -1);
}

void StarsDonut::mouseMoveEvent(QMouseEvent *event)
{
    const int k = sectionAt(event->position());
    select(k >= 0 ? sections()[k].stars : -1);
}

// Lifting the finger or the button ends the readout; a later hover move can select again.
void StarsDonut::mouseReleaseEvent(QMouseEvent *)
{
    select(-1);
}

void StarsDonut::leaveEvent(QEvent *)
{
    select(-1);
}

void StarsDonut::paintContent(QPainter &p)
{
    // Looks at the new counts, not the blended ones, so a change to no battles shows the note at
    // once.
    if (total(m_counts) == 0) {
        paintEmpty(p, QRectF(rect()));
        return;
    }
    const auto shades = starShades(!m_defense);
    const QPointF centre(width() / 2.0, kChartHeight / 2);
    const QList<Section> list = sections();
    for (const Section &s : list) {
        const qreal thickness = s.stars == m_selected ? 40 : 32;
        // The pen is centred on its path, so the radius runs through the middle of the ring: 62 +
        // 16 = 78, or 82 when selected. The inner edge stays at 62 and a selected section grows
        // outwards.
        const qreal mid = kHole + thickness / 2;
        // 2 px between sections, measured along the middle of the ring.
        const qreal gap = list.size() > 1 ? 2.0 / mid * 180 / std::numbers::pi : 0;
        const qreal span = std::max(0.0, s.span - gap);
        // Flat caps end exactly at the arc's ends; square or round ones would run on into the gap.
        QPen pen(shades[size_t(s.stars)], thickness, Qt::SolidLine, Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF arc(centre.x() - mid, centre.y() - mid, 2 * mid, 2 * mid);
        // Qt angles: counter-clockwise from three o'clock, in 1/16 degree.
        const qreal startQt = 90 - (s.start + gap / 2);
        if (span >= 359.99)
            p.drawEllipse(arc);
        else
            p.drawArc(arc, int(std::lround(startQt * 16)), -int(std::lround(span * 16)));
    }
    const TextStyle &number = Hub::number(26);
    const TextStyle &caption = Hub::body(11);
    const qreal nh = number.lineSpacing();
    const qreal ch = caption.lineSpacing();
    // Number and caption are centred as one block, so the number sits above the centre of the
    // ring.
    const qreal top = centre.y() - (nh + ch) / 2;
    drawText(p, QRectF(0, top, width(), nh), number, centreNumber(), Qt::AlignHCenter | Qt::AlignTop);
    drawText(p, QRectF(0, top + nh, width(), ch), caption, centreCaption(), Qt::AlignHCenter | Qt::AlignTop);
    paintLegend(&p, QRectF(0, kChartHeight + kLegendTop, width(), height()), legend());
}

// Bar charts.

ReadoutBarChart::ReadoutBarChart(bool defense, QWidget *parent) : BattleChartBase(parent), m_defense(defense)
{
    setMouseTracking(true);
}

// An override returns the height it takes under the chart and paints there when given a painter.
// contentHeight calls it with null to measure.
qreal ReadoutBarChart::belowChart(QPainter *, const QRectF &) const
{
    return 0;
}

qreal ReadoutBarChart::plotHeight() const
{
    return chartHeight() - kBottomLabels;
}

QRectF ReadoutBarChart::plotRect() const
{
    const qreal top = Hub::body(11).lineSpacing() + kTitleGap;
    // The left 28 px hold the count labels. The width is held at 0 for a widget narrower than
    // that.
    return QRectF(kLeftLabels, top, std::max(0.0, width() - kLeftLabels), plotHeight());
}

// Adds title, chart, extra content and readout line in the order paintContent places them.
qreal ReadoutBarChart::contentHeight(qreal width) const
{
    if (barCount() == 0 || maxCount() == 0)
        return kEmptyHeight;
    const qreal below = belowChart(nullptr, QRectF(0, 0, width, 0));
    return Hub::body(11).lineSpacing() + kTitleGap + chartHeight() + below + kReadoutGap + Hub::body(12).lineSpacing();
}

// The whole column of a bar answers, not just its filled part, so low bars are as easy to hit as
// tall ones. In a 328-px widget five bars have slots of 60 px; the first is centred at 58 and, 28
// px wide, answers from 44 to 72. Points between bars give -1.
int ReadoutBarChart::barAt(const QPointF &at) const
{
    const QRectF plot = plotRect();
    const int n = barCount();
    if (n == 0 || at.y() < plot.top() || at.y() > plot.bottom())
        return -1;
    const qreal slot = plot.width() / n;
    for (int i = 0; i < n; ++i) {
        const qreal cx = plot.left() + slot * (i + 0.5);
        if (std::fabs(at.x() - cx) <= barWidth() / 2)
            return i;
    }
    return -1;
}

// Compares texts rather than bar numbers, so touching the same bar after new data still refreshes
// the readout. A miss leaves the old text standing.
void ReadoutBarChart::touchAt(const QPointF &at)
{
    const int bar = barAt(at);
    if (bar < 0)
        return;
    const QString text = readoutOf(bar);
    if (m_readout == text)
        return;
    m_readout = text;
    update();
}

void ReadoutBarChart::mousePressEvent(QMouseEvent *event)
{
    touchAt(event->position());
}

void ReadoutBarChart::mouseMoveEvent(QMouseEvent *event)
{
    touchAt(event->position());
}

void ReadoutBarChart::paintContent(QPainter &p)
{
    if (barCount() == 0 || maxCount() == 0) {
        paintEmpty(p, QRectF(rect()));
        return;
    }
    const TextStyle &titleStyle = Hub::body(11);
    drawText(p, QRectF(0, 0, width(), titleStyle.lineSpacing()), titleStyle, title());
    const QRectF plot = plotRect();
    const CountAxis axis = countAxis(maxCount());
    // Pixels per battle; paintBar turns counts into heights with it. maxCount is above zero at
    // this point.
    const qreal unit = plot.height() / axis.top;
    const TextStyle &labels = Hub::body(10);
    p.setPen(QPen(faded(Hub::outline(), 0.6), 1));
    // The loop needs a step above zero to end. The top line is drawn without a number.
    for (int v = 0; v <= axis.top; v += axis.step) {
        const qreal y = plot.bottom() - v * unit;
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (v < axis.top)
            drawText(p, QRectF(0, y - 8, kLeftLabels - 6, 16), labels, QString::number(v),
                     Qt::AlignRight | Qt::AlignVCenter);
    }
    const int n = barCount();
    const qreal slot = plot.width() / n;
    // Labels wider than a slot would run into each other: then only every stride-th bar is named.
    qreal widest = 0;
    for (int i = 0; i < n; ++i)
        widest = std::max(widest, measureText(labels, bottomLabel(i)).width());
    // With labels up to 30 px wide and slots of 20 px, 34 / 20 rounds up to 2, so bars 0, 2, 4 and
    // so on are named. The inner lower bound of 1 keeps a zero-width plot from dividing by zero.
    const int stride = std::max(1, int(std::ceil((widest + 4) / std::max(1.0, slot))));
    for (int i = 0; i < n; ++i) {
        const qreal cx = plot.left() + slot * (i + 0.5);
        // The column spans the full plot height whatever the count; paintBar fills it from the
        // bottom.
        paintBar(p, i, QRectF(cx - barWidth() / 2, plot.top(), barWidth(), plot.height()), unit);
        if (i % stride == 0)
            drawText(p, QRectF(cx - widest / 2 - 2, plot.bottom() + 6, widest + 4, kBottomLabels - 6), labels,
                     bottomLabel(i), Qt::AlignHCenter | Qt::AlignTop, 1);
    }
    const qreal below = belowChart(&p, QRectF(0, plot.bottom() + kBottomLabels, width(), height()));
    const TextStyle &readoutStyle = m_readout ? Hub::body(12, Hub::text()) : Hub::body(12, Hub::textDim());
    drawText(p, QRectF(0, plot.bottom() + kBottomLabels + below + kReadoutGap, width(), readoutStyle.lineSpacing()),
             readoutStyle, m_readout.value_or(readoutHint()), Qt::AlignHCenter | Qt::AlignTop);
}

DestructionHistogram::DestructionHistogram(const QList<RankedBattle> &battles, bool defense, QWidget *parent)
    : ReadoutBarChart(defense, parent)
{
    // The band is used directly as an index into five counters, so destructionBand has to return 0
    // to 4.
    for (const RankedBattle &b : battles)
        ++m_bands[size_t(destructionBand(b.destruction))];
    m_total = battles.size();
    setFixedHeight(heightForWidth(320));
}

void DestructionHistogram::setBattles(const QList<RankedBattle> &battles)
{
    std::array<qint64, 5> bands{};
    for (const RankedBattle &b : battles)
        ++bands[size_t(destructionBand(b.destruction))];
    // The old bands must be saved before they are overwritten, as the bars start from them.
    m_from = m_bands;
    m_bands = bands;
    m_total = battles.size();
    startChange();
}

qreal DestructionHistogram::shownCount(int bar) const
{
    const qreal t = changeValue();
    return t >= 1 ? double(m_bands[size_t(bar)]) : anim::lerp(double(m_from[size_t(bar)]), double(m_bands[size_t(bar)]), t);
}

// Takes the new counts, not the blended ones, so the axis has its final scale from the first
// frame.
qint64 DestructionHistogram::maxCount() const
{
    return *std::max_element(m_bands.begin(), m_bands.end());
}

QString DestructionHistogram::readoutOf(int bar) const
{
    return histogramReadout(bar, m_bands[size_t(bar)], m_total, m_defense);
}

QString DestructionHistogram::bottomLabel(int bar) const
{
    return bandLabel(bar) + QLatin1Char('%');
}

QString DestructionHistogram::title() const
{
    return m_defense ? L10n::tr("Defesas por % de destruição cedida", "Defenses by % destruction conceded",
                                "Defensas por % de destrucción cedida")
                     : L10n::tr("Ataques por % de destruição", "Attacks by % destruction", "Ataques por % de destrucción");
}

void DestructionHistogram::paintBar(QPainter &p, int bar, const QRectF &column, qreal unit) const
{
    const qreal h = shownCount(bar) * unit;
    if (h <= 0)
        return;
    const QRectF r(column.left(), column.bottom() - h, column.width(), h);
    QPainterPath path;
    const qreal radius = std::min(4.0, h);
    // The shape reaches one radius below the bar and the clip cuts that part off, which leaves the
    // top corners round and the foot square. A bar lower than 4 px uses its own height as radius.
    path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
    p.save();
    p.setClipRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(bandShade(bar, !m_defense));
    p.drawPath(path);
    p.restore();
}

DailyBattleChart::DailyBattleChart(const QList<RankedBattle> &battles, bool defense, QWidget *parent)
    : ReadoutBarChart(defense, parent)
{
    // m_dates and m_days run in parallel, one entry per bar, and have to be filled and replaced
    // together.
    for (const auto &[date, list] : leagueDayBuckets(battles)) {
        m_dates.append(date);
        m_days.append(list);
    }
    setFixedHeight(heightForWidth(320));
}

void DailyBattleChart::setBattles(const QList<RankedBattle> &battles)
{
    QList<QDate> dates;
    QList<QList<RankedBattle>> days;
    for (const auto &[date, list] : leagueDayBuckets(battles)) {
        dates.append(date);
        days.append(list);
    }
    m_from.clear();
    // Old heights are matched by date, not by position, as days can be added or dropped. If a day
    // goes from 4 battles to 6 and a new day follows it, m_from becomes 4, 0. This has to read
    // m_days before the new lists replace it.
    for (const QDate &d : dates) {
        const qsizetype old = m_dates.indexOf(d);
        m_from.append(old >= 0 ? m_days[old].size() : 0);
    }
    m_dates = dates;
    m_days = days;
    setFixedHeight(heightForWidth(width()));
    startChange();
}

qreal DailyBattleChart::shownCount(int bar) const
{
    const qreal t = changeValue();
    const qreal to = double(m_days[bar].size());
    // m_from is empty until the first setBattles, so the size test keeps the index in range.
    return t >= 1 || bar >= m_from.size() ? to : anim::lerp(double(m_from[bar]), to, t);
}

qint64 DailyBattleChart::maxCount() const
{
    qint64 max = 0;
    for (const auto &day : m_days)
        max = std::max<qint64>(max, day.size());
    return max;
}

QString DailyBattleChart::readoutOf(int bar) const
{
    return dailyReadout(m_dates[bar], m_days[bar], m_defense);
}

QString DailyBattleChart::bottomLabel(int bar) const
{
    return m_dates[bar].toString(QStringLiteral("dd/MM"));
}

QString DailyBattleChart::title() const
{
    return m_defense ? L10n::tr("Defesas por dia, por estrelas cedidas", "Defenses per day, by stars conceded",
                                "Defensas por día, por estrellas cedidas")
                     : L10n::tr("Ataques por dia, por estrelas feitas", "Attacks per day, by stars earned",
                                "Ataques por día, por estrellas logradas");
}

// Stacks the segments from zero stars at the foot to three at the top, inside a clip that rounds
// the upper corners.
void DailyBattleChart::paintBar(QPainter &p, int bar, const QRectF &column, qreal unit) const
{
    const StarCounts stars = starsOf(m_days[bar]);
    const auto shades = starShades(!m_defense);
    const qreal h = shownCount(bar) * unit;
    // The segments shrink with the bar while it moves to its new height.
    if (!m_days[bar].isEmpty())
        unit = h / double(m_days[bar].size());
    QPainterPath shape;
    const QRectF full(column.left(), column.bottom() - h, column.width(), h);
    const qreal radius = std::min(4.0, h);
    shape.addRoundedRect(full.adjusted(0, 0, 0, radius), radius, radius);
    p.save();
    p.setClipPath(shape.intersected([&] {
        QPainterPath r;
        r.addRect(full);
        return r;
    }()));
    qint64 sum = 0;
    for (int s = 0; s < 4; ++s) {
        const qint64 c = stars[size_t(s)];
        if (c <= 0)
            continue;
        const QRectF seg(column.left(), column.bottom() - double(sum + c) * unit, column.width(), double(c) * unit);
        p.setPen(QPen(Hub::surface(), 1));
        p.setBrush(shades[size_t(s)]);
        // Moving the edges in by half a pixel keeps the 1-px outline inside the segment; in the
        // surface colour it reads as a separator.
        p.drawRect(seg.adjusted(0.5, 0.5, -0.5, -0.5));
        sum += c;
    }
    p.restore();
}

// The returned height includes the 6 px above the legend, so the readout below lands clear of it.
// The entries name the shades without counts, as these differ from bar to bar.
qreal DailyBattleChart::belowChart(QPainter *p, const QRectF &rect) const
{
    const auto shades = starShades(!m_defense);
    QList<LegendEntry> entries;
    for (int s = 0; s < 4; ++s)
        entries.append({shades[size_t(s)], QString::number(s) + QStringLiteral("★")});
    return kLegendTop + paintLegend(p, rect.adjusted(0, kLegendTop, 0, 0), entries);
}

} // namespace ranked_league_screen
