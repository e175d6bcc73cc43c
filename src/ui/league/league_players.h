#pragma once

// The Players section of the league screen: a clan filter strip (all clans or one), up to three
// spotlights (most stars, best average destruction, most three-star attacks), the sortable table
// of the first ten players (or all of them) and the control that shows the rest. The filter, the
// sort and the show-all flag belong to the host, which the panel tells through callbacks.

#include "data/league/cwl_analyzer.h"
#include "ui/league/league_war_sheet.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class TapSurface;
class TextLabel;
struct TextStyle;

namespace clan_war_league_screen {

inline const QString kAllClans = QStringLiteral("ALL");

// The filter in force: the chosen one, else the own clan when the group has it, else "ALL".
QString effectiveFilter(const CwlData &data, const QString &ownTag, const std::optional<QString> &filter);
// The players of the filter in the default order.
QList<CwlPlayer> filteredPlayers(const CwlData &data, const QString &filter);

enum class SpotKind { stars, average, threeStars };
struct Spotlight {
    SpotKind kind;
    CwlPlayer player;
    QString value; // "31★", "87%", "×6"
};
// Of the players with attacks, in the order of the list: a later player wins only with a strictly
// higher value; the three-star card only when someone has one.
QList<Spotlight> spotlights(const QList<CwlPlayer> &players);

struct SpotFace;

// Where a spotlight card draws its parts: the caption over the width beside the icon's circle, the
// value beside the name and clan lines under it.
struct SpotGeometry {
    QRectF disc, caption, name, clan, value;
};
inline constexpr qreal kSpotPadX = 10;
inline constexpr qreal kSpotGap = 8;
SpotGeometry spotGeometry(const QRectF &card, bool withClan, const QString &value);
QString spotCaption(SpotKind kind);
const TextStyle &spotCaptionStyle();
const TextStyle &spotNameStyle();
const TextStyle &spotClanStyle();
const TextStyle &spotValueStyle();

struct PlayersCallbacks {
    std::function<void(const QString &filter)> onClan;
    std::function<void(CwlPlayerSort)> onSort;
    std::function<void()> onToggleAll;
    PlayerFn onPlayer;
};

class PlayersPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShownRows = 10;
    static constexpr int kSpotRowFrom = 620;

    // wide: the dashboard is at least 700 px wide.
    PlayersPanel(const CwlData &data, const QString &ownTag, const std::optional<QString> &filter,
                 CwlPlayerSort sort, bool showAll, bool wide, PlayersCallbacks callbacks, QWidget *parent = nullptr);

    // Named "clan-chip-ALL" and "clan-chip-<tag>".
    QList<TapSurface *> clanChips() const { return m_chips; }
    // Named "sort-stars", "sort-destruction", "sort-attacks", "sort-defense".
    QList<TapSurface *> sortCells() const { return m_sorts; }
    // Named "player-<tag>", in the shown order.
    QList<TapSurface *> rows() const { return m_rows; }
    // Named "players-show-all"; null with ten players or fewer.
    TapSurface *showAllButton() const { return m_showAll; }
    QString showAllText() const { return m_showAllText; }
    QList<Spotlight> shownSpotlights() const { return m_spots; }
    QString filter() const { return m_filter; }
    // Shows the league's new figures in the same views, repainting only what changed: the count, the
    // spotlights, the rows. False (nothing changed) when other views are needed: another filter,
    // sort, show-all state, width class, clans of the strip, spotlights or number of rows.
    bool updateFrom(const CwlData &data, const QString &ownTag, const std::optional<QString> &filter, CwlPlayerSort sort,
                bool showAll, bool wide);

private:
    QString m_own;
    CwlPlayerSort m_sort;
    bool m_showAllOn;
    bool m_wide;
    PlayerFn m_onPlayer;
    QString m_chipKey;
    TextLabel *m_count = nullptr;
    QList<std::shared_ptr<SpotFace>> m_spotFaces;
    QList<QWidget *> m_spotCards;
    QList<TapSurface *> m_chips;
    QList<TapSurface *> m_sorts;
    QList<TapSurface *> m_rows;
    TapSurface *m_showAll = nullptr;
    QString m_showAllText;
    QList<Spotlight> m_spots;
    QString m_filter;
};

} // namespace clan_war_league_screen
