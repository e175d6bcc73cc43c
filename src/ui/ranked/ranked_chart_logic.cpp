/*
 * Turns a ranked season and its battles into what the charts draw and say: points, axis ranges,
 * zoom transforms, pins, shades and readouts. The functions keep no state, but results follow the
 * clock when no instant is passed, and the palette and language in force. nowX puts an instant on
 * the day axis; curvePoints ends there and projectionPoints starts there, so the two lines meet
 * when both get the same instant. The zoom functions take one transform and return the next, with
 * the translation held so that the plot still covers the view.
 */
#include "ui/ranked/ranked_chart_logic.h"

#include "core/l10n.h"
#include "core/saturating.h"
#include "core/time/clock.h"
#include "data/ranked/ranked_overview.h"
#include "ui/design/hub.h"
#include "services/ranked/ranked_formats.h"
#include "ui/widgets/color_mix.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace ranked_league_screen {

namespace {

RankedInstant nowOr(std::optional<RankedInstant> at)
{
    // RankedInstant counts microseconds, hence the factor of 1000 on the clock's milliseconds. The
    // clock is read even when at holds a value, because value_or evaluates its argument first.
    return at.value_or(Clock::current().msecsSinceEpoch() * 1000);
}

} // namespace

std::optional<double> nowX(const RankedSeason &season, std::optional<RankedInstant> at)
{
    if (!season.cycle.currentDay)
        return std::nullopt;
    const qint64 elapsed = (nowOr(at) - season.cycle.start) / ranked_cycle::kSecond;
    const double x = double(elapsed) / 86400.0;
    const double day = double(*season.cycle.currentDay);
    // On day 3 the result stays within 2 … 3: 216,000 s after the start gives 2.5, while an
    // instant 3.2 days in is held at 3.
    return std::clamp(x, day - 1, day);
}

QList<ChartPoint> curvePoints(const RankedSeason &season, std::optional<RankedInstant> at)
{
    QList<ChartPoint> out;
    for (const RankedPoint &p : season.curve())
        out.append(ChartPoint{double(p.second), p.first});
    if (out.isEmpty())
        return out;
    const auto now = nowX(season, at);
    // Comparing doubles for equality works here because both sides are whole day numbers. A curve
    // that ends before the running day keeps its last point where it is.
    if (now && out.last().x == double(*season.cycle.currentDay))
        out.last().x = *now;
    return out;
}

QList<ChartPoint> projectionPoints(const RankedSeason &season, std::optional<RankedInstant> at)
{
    QList<ChartPoint> out;
    if (!season.projection || !season.cycle.currentDay)
        return out;
    // The guard above has ruled out a missing current day, the one case in which nowX is empty, so
    // it can be dereferenced.
    out.append(ChartPoint{*nowX(season, at), season.trophies});
    for (const RankedPoint &p : season.projection->points) {
        if (p.second > *season.cycle.currentDay)
            out.append(ChartPoint{double(p.second), p.first});
    }
    // With no later day in the projection, a second point at the season's end still gives a line
    // to draw.
    if (out.size() == 1)
        out.append(ChartPoint{double(season.cycle.days), season.projection->finalTrophies});
    return out;
}

int axisDays(qint64 days)
{
    // The clamp comes before the narrowing to int, so a huge day count cannot wrap.
    return int(std::clamp<qint64>(days, 1, 100000));
}

double niceStep(double x)
{
    // For 30 the base is 10; 10, 20 and 25 are too small, so the step is 50. For 70 even 50 falls
    // short and the result is 100. trophyRange passes at least 40 / 4 = 10, which keeps the
    // logarithm finite.
    const double base = std::pow(10.0, std::floor(std::log10(x)));
    for (const double m : {1.0, 2.0, 2.5, 5.0}) {
        if (m * base >= x)
            return m * base;
    }
    return 10 * base;
}

ValueRange trophyRange(const QList<qint64> &values)
{
    if (values.isEmpty())
        return ValueRange{0, 40, 10};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // A flat or nearly flat series is treated as 40 trophies wide, so the step is at least 10 and
    // the range cannot collapse.
    const double span = std::max(double(*hi) - double(*lo), 40.0);
    ValueRange r;
    r.step = niceStep(span / 4);
    // A quarter step of margin keeps the extremes off the edges. A lone value of 5,000 has step
    // 10, bottom floor(499.75) × 10 = 4,990 and top ceil(500.25) × 10 = 5,010.
    r.bottom = std::max(0.0, std::floor((double(*lo) - r.step / 4) / r.step) * r.step);
    r.top = std::ceil((double(*hi) + r.step / 4) / r.step) * r.step;
    // Negative values can get here: for −100 alone the bottom is held at 0 while the top comes to
    // −90, so the top becomes 0 + 10.
    if (r.top <= r.bottom)
        r.top = r.bottom + r.step;
    return r;
}

int dayGridInterval(int days)
{
    return days < 8 ? 1 : 7;
}

QString dayLabel(double x)
{
    const double n = std::round(x);
    if (std::fabs(x - n) > 0.01 || n == 0)
        return QString();
    return QString::number(qint64(n));
}

QString compactNumber(double value)
{
    const double magnitude = std::fabs(value);
    // The sign is dropped when the number rounds to zero, so −0.4 reads "0" and not "-0".
    const QString sign = value < 0 && std::round(magnitude) != 0 ? QStringLiteral("-") : QString();
    // The test uses the rounded number: 999.6 goes on to the scaled form and reads "1K", not
    // "1000".
    if (std::round(magnitude) < 1000)
        return sign + QString::number(qint64(std::round(magnitude)));
    double unit = magnitude >= 1e6 ? 1e6 : 1e3;
    auto scaled = [&](double u) {
        const double s = magnitude / u;
        const int intDigits = s < 10 ? 1 : (s < 100 ? 2 : 3);
        const int decimals = std::max(0, 3 - intDigits);
        const double f = std::pow(10.0, decimals);
        return std::pair{std::round(s * f) / f, decimals};
    };
    auto [s, decimals] = scaled(unit);
    // Rounding can carry into the next unit: 999,999 scales to 1000 thousands, so it is scaled
    // again by a million and reads "1M".
    if (s >= 1000 && unit == 1e3) {
        unit = 1e6;
        std::tie(s, decimals) = scaled(unit);
    }
    QString text = QString::number(s, 'f', decimals);
    // Zeros are cut only after a decimal point; without this test "100" would shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return sign + text + (unit == 1e6 ? QStringLiteral("M") : QStringLiteral("K"));
}

QString placeText(double x)
{
    if (x <= 0)
        return L10n::tr("início", "start", "inicio");
    return L10n::tr("dia", "day", "día") + QLatin1Char(' ') + QString::number(qint64(std::ceil(x)));
}

namespace {

// The scaled plot runs from tx to tx + w × s, so covering 0 … w needs tx between w − w × s and 0.
// At w = 400 and s = 2 that is −400 … 0. s must be at least 1, or the bounds of the clamp would be
// reversed.
ZoomTransform clampToView(ZoomTransform t, double s, double w, double h)
{
    t.tx = std::clamp(t.tx, w - w * s, 0.0);
    t.ty = std::clamp(t.ty, h - h * s, 0.0);
    return t;
}

} // namespace

ZoomTransform zoomBy(const ZoomTransform &t, double factor, double w, double h)
{
    const double s = t.scale();
    const double next = std::clamp(factor * s, 1.0, kMaxZoom);
    // Scales this close to 1 snap to the exact identity, which isIdentity tests by equality.
    if (next <= 1.001)
        return ZoomTransform{};
    const double r = next / s;
    ZoomTransform out;
    // Equal axes (the buttons' own steps) land exactly on the clamped scale.
    out.sx = t.sx == t.sy ? next : t.sx * r;
    out.sy = t.sx == t.sy ? next : t.sy * r;
    // The point at the view's centre stays put: doubling the identity at w = 400 gives 2 × (0 −
    // 200) + 200 = −200.
    out.tx = r * (t.tx - w / 2) + w / 2;
    out.ty = r * (t.ty - h / 2) + h / 2;
    return clampToView(out, next, w, h);
}

ZoomTransform scaleAbout(const ZoomTransform &t, double fx, double fy, double ax, double ay, double w, double h)
{
    ZoomTransform out;
    out.sx = std::clamp(t.sx * fx, 1.0, kMaxZoom);
    out.sy = std::clamp(t.sy * fy, 1.0, kMaxZoom);
    // The ratios come from the clamped scales. At the limit of 8 a further zoom in has ratio 1, so
    // the plot does not drift away from the anchor.
    const double rx = out.sx / t.sx;
    const double ry = out.sy / t.sy;
    out.tx = rx * (t.tx - ax) + ax;
    out.ty = ry * (t.ty - ay) + ay;
    if (out.scale() <= 1.001)
        return ZoomTransform{};
    out.tx = std::clamp(out.tx, w - w * out.sx, 0.0);
    out.ty = std::clamp(out.ty, h - h * out.sy, 0.0);
    return out;
}

ZoomTransform panBy(const ZoomTransform &t, double dx, double dy, double w, double h)
{
    ZoomTransform out = t;
    // At scale 1 both bounds are 0, so an unzoomed plot cannot be moved.
    out.tx = std::clamp(t.tx + dx, w - w * t.sx, 0.0);
    out.ty = std::clamp(t.ty + dy, h - h * t.sy, 0.0);
    return out;
}

QList<Pin> nextPins(const QList<Pin> &pins, const QList<Pin> &touched, TouchEvent event, bool interactive)
{
    switch (event) {
    case TouchEvent::tapUp:
        // Tapping the pins already shown, or a place without points, clears them.
        return !touched.isEmpty() && touched != pins ? touched : QList<Pin>();
    case TouchEvent::pointerDown:
    case TouchEvent::dragUpdate:
        if (interactive)
            return pins;
        [[fallthrough]];
    case TouchEvent::longPressStart:
    case TouchEvent::longPressMove:
        // Sliding across a gap between points keeps the last pins instead of dropping them.
        return touched.isEmpty() ? pins : touched;
    case TouchEvent::hover:
    case TouchEvent::other:
        break;
    }
    return pins;
}

int destructionBand(qint64 destruction)
{
    if (destruction >= 100)
        return 4;
    if (destruction >= 90)
        return 3;
    if (destruction >= 70)
        return 2;
    if (destruction >= 50)
        return 1;
    return 0;
}

QString bandLabel(int band)
{
    static const char *const kLabels[] = {"0\u201349", "50\u201369", "70\u201389", "90\u201399", "100"};
    return QString::fromUtf8(kLabels[std::clamp(band, 0, 4)]);
}

std::array<QColor, 4> starShades(bool good)
{
    const QColor from = Hub::surfaceHi();
    const QColor to = good ? Hub::good() : Hub::bad();
    return {mixColors(from, to, 0.25), mixColors(from, to, 0.5), mixColors(from, to, 0.75), mixColors(from, to, 1.0)};
}

QColor bandShade(int band, bool good)
{
    // Band 2 blends by 0.625; bands 0 and 4 come out as the first and last of starShades.
    return mixColors(Hub::surfaceHi(), good ? Hub::good() : Hub::bad(), 0.25 + std::clamp(band, 0, 4) * 0.75 / 4);
}

std::array<qint64, 4> starsOf(const QList<RankedBattle> &battles)
{
    std::array<qint64, 4> out{0, 0, 0, 0};
    for (const RankedBattle &b : battles)
        ++out[size_t(std::clamp<qint64>(b.stars, 0, 3))];
    return out;
}

std::map<QDate, QList<RankedBattle>> leagueDayBuckets(const QList<RankedBattle> &battles)
{
    std::map<QDate, QList<RankedBattle>> out;
    for (const RankedBattle &b : battles) {
        if (!b.timestamp)
            continue;
        // A battle at 04:59 UTC on the 10th lands on the 9th, one at 05:00 on the 10th.
        const qint64 ms = ranked_cycle::floorDiv(*b.timestamp, 1000) - 18000LL * 1000;
        out[QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).date()].append(b);
    }
    return out;
}

CountAxis countAxis(qint64 max)
{
    CountAxis a;
    // The limit applied before adding 1 keeps the sum within int. A maximum of 9 gives top 10 and
    // step (10 + 3) / 4 = 3; a maximum of 0 gives 1 and 1.
    a.top = int(std::clamp<qint64>(max, 0, 1 << 24)) + 1;
    a.step = std::max(1, (a.top + 3) / 4);
    return a;
}

QString histogramReadout(int band, qint64 count, qint64 total, bool defense)
{
    return bandLabel(band) + QStringLiteral("%: ") + QString::number(count) + QLatin1Char(' ') + battleWord(defense) +
           QStringLiteral(" (") + pct(total > 0 ? double(count) * 100 / double(total) : 0) + QLatin1Char(')');
}

QString dailyReadout(const QDate &date, const QList<RankedBattle> &battles, bool defense)
{
    const auto stars = starsOf(battles);
    qint64 trophies = 0;
    // The sum stops at the integer limit instead of overflowing.
    for (const RankedBattle &b : battles)
        trophies = saturating::add(trophies, b.trophies);
    QString out = date.toString(QStringLiteral("dd/MM")) + QStringLiteral(": ") + QString::number(battles.size()) +
                  QLatin1Char(' ') + battleWord(defense);
    // The four star results are listed even when their count is 0, so the readout keeps its shape
    // from day to day.
    for (int s = 0; s < 4; ++s)
        out += QStringLiteral(" · %1★ %2").arg(s).arg(stars[size_t(s)]);
    out += QStringLiteral(" · ") + signedNum(trophies) + QLatin1Char(' ') + L10n::tr("troféus", "trophies", "trofeos");
    return out;
}

QString starLegend(int stars, qint64 count, qint64 total)
{
    return QString::number(stars) + QStringLiteral("★: ") + QString::number(count) + QStringLiteral(" (") +
           pct(total > 0 ? double(count) * 100 / double(total) : 0) + QLatin1Char(')');
}

} // namespace ranked_league_screen
