#pragma once

// The pure geometry and texts of the ranked charts: the day axis of a season, the trophy chart's
// ranges, labels, zoom transform and pins, and the bands, league-day buckets and shades of the
// battle charts. No widgets; colours are read from the hub palette in force.

#include "data/ranked/ranked_cycle.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <map>
#include <optional>

struct RankedBattle;
struct RankedSeason;

namespace ranked_league_screen {

// x on the day axis (0 = cycle start, d = end of day d), y in trophies.
struct ChartPoint {
    double x = 0;
    qint64 y = 0;
    bool operator==(const ChartPoint &) const = default;
};

// The instant's place on the season's day axis, held inside the running day; none once the cycle is
// over. at defaults to Clock::current().
std::optional<double> nowX(const RankedSeason &season, std::optional<RankedInstant> at = std::nullopt);
// The season's trophy curve, its running day's point moved to "now".
QList<ChartPoint> curvePoints(const RankedSeason &season, std::optional<RankedInstant> at = std::nullopt);
// From (now, trophies) to the projection's later days, or to its final trophies at the last day.
QList<ChartPoint> projectionPoints(const RankedSeason &season, std::optional<RankedInstant> at = std::nullopt);

// The end of a chart's day axis: the cycle's day count, at least 1.
int axisDays(qint64 days);

// The first of 1, 2, 2.5, 5, 10 times the power of ten below x that is not below x; x > 0.
double niceStep(double x);

struct ValueRange {
    double bottom = 0;
    double top = 0;
    double step = 0;
    bool operator==(const ValueRange &) const = default;
};
// The trophy chart's vertical range over every value shown (points and cuts).
ValueRange trophyRange(const QList<qint64> &values);
// Days between vertical grid lines: 1 below 8 days, 7 from 8 on.
int dayGridInterval(int days);
// The bottom label of a position: n within 0.01 of a whole n ≠ 0, else empty.
QString dayLabel(double x);
// Three significant digits, trailing zeros dropped, "K" from 1,000 and "M" from 1,000,000
// (4,990 → "4.99K", 5,000 → "5K", 999 → "999").
QString compactNumber(double value);
// "day N" (x rounded up) or "start" for x ≤ 0.
QString placeText(double x);

// The scale and translation of the zoomed plot (plot pixels): p' = scale × p + translation.
struct ZoomTransform {
    double sx = 1;
    double sy = 1;
    double tx = 0;
    double ty = 0;

    double scale() const { return sx > sy ? sx : sy; }
    bool isIdentity() const { return sx == 1 && sy == 1 && tx == 0 && ty == 0; }
    bool operator==(const ZoomTransform &) const = default;
};
inline constexpr double kMaxZoom = 8;
// The zoom buttons' step: the scale times factor, held to 1 … 8, about the plot centre.
ZoomTransform zoomBy(const ZoomTransform &t, double factor, double w, double h);
// A free scale of each axis about an anchor (wheel, pinch), each held to 1 … 8.
ZoomTransform scaleAbout(const ZoomTransform &t, double fx, double fy, double ax, double ay, double w, double h);
// Moved by (dx, dy), kept covering the view.
ZoomTransform panBy(const ZoomTransform &t, double dx, double dy, double w, double h);

// One pinned point: the index of a visible series and of a point in it.
struct Pin {
    int bar = 0;
    int spot = 0;
    bool operator==(const Pin &) const = default;
};
enum class TouchEvent { tapUp, longPressStart, longPressMove, pointerDown, dragUpdate, hover, other };
// The pins after a touch that found `touched` under the pointer; `interactive` is the fullscreen
// mode, where pointer down and drags do not pin.
QList<Pin> nextPins(const QList<Pin> &pins, const QList<Pin> &touched, TouchEvent event, bool interactive);

// Destruction bands: 0–49, 50–69, 70–89, 90–99, 100.
int destructionBand(qint64 destruction);
QString bandLabel(int band);
// The shades of 0★ … 3★: surfaceHi blended towards good (true) or bad (false) by ¼, ½, ¾, 1.
std::array<QColor, 4> starShades(bool good);
// A destruction band's shade: blended by 0.25 + band × 0.75 / 4.
QColor bandShade(int band, bool good);
// The battles per star result (stars held to 0 … 3).
std::array<qint64, 4> starsOf(const QList<RankedBattle> &battles);
// The battles by league day (UTC date after subtracting 5 h), in list order; those without a time
// are left out.
std::map<QDate, QList<RankedBattle>> leagueDayBuckets(const QList<RankedBattle> &battles);

// The vertical axis of a count chart: 0 … max + 1 in steps of ceil((max + 1) / 4), at least 1.
struct CountAxis {
    int top = 1;
    int step = 1;
};
CountAxis countAxis(qint64 max);

// The readouts of the battle charts.
QString histogramReadout(int band, qint64 count, qint64 total, bool defense);
QString dailyReadout(const QDate &date, const QList<RankedBattle> &battles, bool defense);
// A star legend entry: "3★: 12 (50%)".
QString starLegend(int stars, qint64 count, qint64 total);

} // namespace ranked_league_screen
