#pragma once

// The league screen's summary card of its clan (place in the group, the zone and its margin, stars,
// destruction and record; folding into one row with the band) and the standings card: the group's
// table with promotion and relegation lines, a result square per round, a points bar, the legend
// and the footnote. A tap on a table row reports the row's clan.

#include "data/league/cwl_analyzer.h"
#include "data/league/cwl_leagues.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AnimationController;

namespace clan_war_league_screen {
class PaintedTap;
struct StandingFace;
}

namespace clan_war_league_screen {

// The zone line of the summary: colour, label and the margin text.
struct HeroZone {
    QColor color;
    QString label;
    QString detail;
};

// Zones apply with a league that promotes P and relegates R clans where P + R < the table's size.
struct TableZones {
    int promotion = 0;
    int relegation = 0;
    bool apply = false;
    // Hub::good for the first P rows, Hub::bad for the last R, none between; none without zones.
    std::optional<QColor> colorOf(int index, int count) const;
};
TableZones tableZones(const CwlLeague *league, int count);

class HeroCard : public QWidget {
    Q_OBJECT

public:
    // fold: the band's fold animation (null outside a band: the body shows alone).
    HeroCard(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
             const QString &leagueName, const QString &leagueIconUrl, const CwlLeague *league,
             AnimationController *fold, std::function<void()> onUnfold, QWidget *parent = nullptr);

    // Of the standing at `index` of the table; none without zones.
    static std::optional<HeroZone> zone(const CwlLeague *league, const QList<CwlStanding> &standings, int index);
    // What a card of these arguments shows, as one text: cards of equal keys look the same.
    static QString key(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings,
                       const QString &leagueName, const QString &leagueIconUrl, const CwlLeague *league);

    bool hasOwnStanding() const { return m_own; }

private:
    bool m_own = false;
};

class StandingsCard : public QWidget {
    Q_OBJECT

public:
    // wide: the dashboard is at least 560 px wide.
    StandingsCard(const QList<CwlStanding> &standings, const QString &tag, const CwlLeague *league, bool wide,
                  std::function<void(const QString &clanTag)> onClan, QWidget *parent = nullptr);

    // The width of a row's points block: the destruction beside the points when wide, under them
    // when narrow.
    static constexpr int pointsBlockWidth(bool wide) { return wide ? 132 : 62; }
    bool isWide() const { return m_wide; }

    // The table's rows in order (named "standing-<clan tag>") and its zone lines.
    QList<PaintedTap *> rows() const { return m_rows; }
    int zoneLineCount() const { return m_zoneLines; }
    // Shows the new table in the same rows, repainting only the rows that changed; false (nothing
    // changed) when the table needs other rows: another count, width class or zone lines.
    bool updateFrom(const QList<CwlStanding> &standings, const QString &tag, const CwlLeague *league, bool wide);

private:
    struct RowState;
    void setRow(int index, const StandingFace &face);

    bool m_wide;
    TableZones m_zones;
    QList<PaintedTap *> m_rows;
    QList<std::shared_ptr<RowState>> m_rowStates;
    int m_zoneLines = 0;
};

} // namespace clan_war_league_screen
