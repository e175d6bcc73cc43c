#pragma once

// The Rounds section of the league screen: the timeline of the league's rounds with the own clan's
// result in each, the selected round's header line with its weekday and countdown, and one match
// card per war of the round (two columns from 640 px). A node tap chooses the round, a card tap
// opens the war's sheet.

#include "data/league/cwl_analyzer.h"
#include "ui/league/league_war_sheet.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class TapSurface;

namespace clan_war_league_screen {

// The weekday of the time in local time, Monday first, in the current language.
QString weekday(const QDateTime &time);

// The look of one timeline node.
struct NodeLook {
    QColor tone;
    QString icon; // empty: no icon
};
NodeLook nodeLook(std::optional<CwlResult> result, CwlRoundState state);

class RoundsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTwoColumnsFrom = 640;
    // How long a timeline circle takes to become, or stop being, the selected one.
    static constexpr int kNodeMs = 180;

    // previousRound: the round selected before this panel replaced the last one (0: none); its
    // circle and the selected one move over kNodeMs.
    RoundsPanel(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings, int selectedRound,
                std::function<void(int round)> onRound, PlayerFn onPlayer, QWidget *parent = nullptr,
                int previousRound = 0);

    // Named "round-<n>".
    QList<TapSurface *> nodes() const { return m_nodes; }
    // Named "match-<index>", in the round's war order.
    QList<TapSurface *> matchCards() const { return m_cards; }
    // How far the circle of the node at index is into its selected look, 0 to 1.
    qreal nodeSelection(int index) const;
    int columns() const { return m_columns; }
    QString countdown() const { return m_countdown; }
    // "Round 3 · Wednesday".
    QString header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<TapSurface *> m_nodes;
    QList<TapSurface *> m_cards;
    QWidget *m_grid = nullptr;
    int m_columns = 1;
    QString m_countdown;
    QString m_header;
};

} // namespace clan_war_league_screen
