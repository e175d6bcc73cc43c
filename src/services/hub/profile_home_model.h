#pragma once

// What the profile home page shows for one HomeData, without widgets: the identity band's
// subtitle line, the triple-rate texts, the metric rows and their changes, the current war, the
// history link and the metric lists of the All metrics page. The widgets of profile_home paint it.

#include "data/engines/triple_rate.h"
#include "data/hub/home_data.h"
#include "data/hub/hub_metric.h"
#include "services/hub/war_row_model.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace profile_home {

// A band card narrower than this is narrow.
inline constexpr int kNarrowCardWidth = 340;
// War rows on the recent-wars cards.
inline constexpr int kRecentWarRows = 3;

inline bool narrowAt(int width)
{
    return width < kNarrowCardWidth;
}

// Clan hub: the subtitle and the texts of the people chips, the non-empty ones joined by " · ";
// player hub: the subtitle alone.
QString subtitleLine(const HomeData &data, bool isClan);

// "—" without attacks with detail, else the rate in whole percent, clamped to 0–100.
QString tripleRateText(const triple_rate::TripleRate &rate);
// The share of 3-star attacks among the attacks with detail, for the result bar.
std::optional<double> tripleRateFill(const triple_rate::TripleRate &rate);
// "T of D attacks", "T of D attacks with detail (P in the period)" or the no-detail note.
QString tripleNote(const triple_rate::TripleRate &rate);

// A metric value as the cards write it; a missing value reads as 0.
QString metricValue(const HomeData &data, HubMetric metric);
// The hit rate as a star-meter fraction: a value in (0, 1] is a fraction, any other a percentage.
double hitRateFraction(double value);

// A change smaller than this reads "same".
inline constexpr double kSameBelow = 0.005;
// The change as the delta chip writes it in the current language: "same" below kSameBelow, else
// withSign(metric.formatDelta(delta), delta).
QString deltaText(HubMetric metric, double delta);
// "+" when delta is above 0, "−" otherwise, before size with one leading "+", "-" or "−" of its
// own removed.
QString withSign(QString size, double delta);

struct Delta {
    QString text;
    // None for "same".
    std::optional<bool> good;
    bool operator==(const Delta &) const = default;
};
// The change against the compare period; none without one.
std::optional<Delta> deltaOf(const HomeData &data, HubMetric metric);

// The first war line, in list order, that is in war or in preparation; -1 when none is.
int currentLineIndex(const HomeData &data);

enum class CurrentWarTap { none, liveBoard, detail };

struct CurrentWar {
    QString matchup;
    bool inWar = false;
    std::pair<qint64, qint64> score;
    QString status; // "Live" or "Preparation"
    CurrentWarTap tap = CurrentWarTap::none;
    // "Watch live" or "View war"; empty without a tap.
    QString link;
};
// canOpenLive: the tab opens the live board; canOpenDetail: a war detail page exists.
CurrentWar currentWar(const HomeData &data, const WarLine &line, const WarLiveView &live, bool canOpenLive,
                      bool canOpenDetail);

// "See history" for up to kRecentWarRows lines, "See history (N)" beyond.
QString seeHistoryLabel(qsizetype lineCount);
// The caption of the War history page: the period label, " · ", N and "wars".
QString warHistoryCaption(const QString &periodLabel, qsizetype lineCount);

// The rows of the All metrics page: the triple rate, then the hub's metrics.
QList<HubMetric> allMetrics(bool isClan);
// The performance card's metric rows: hit rate and destruction, those the data holds.
QList<HubMetric> performanceRows(const HomeData &data);

} // namespace profile_home
