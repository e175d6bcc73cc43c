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
#include <memory>
#include <utility>
#include <optional>

class TapSurface;

namespace clan_war_league_screen {

struct MatchLook;

// The weekday of the time in local time, Monday first, in the current language.
QString weekday(const QDateTime &time);

// The look of one timeline node.
struct NodeLook {
    QColor tone;
    QString icon; // empty: no icon
};
NodeLook nodeLook(std::optional<CwlResult> result, CwlRoundState state);

// What one timeline node is built from.
struct TimelineNodeState {
    std::optional<CwlResult> result;
    CwlRoundState state = CwlRoundState::undefined;
    bool selected = false;
    bool current = false;
    bool operator==(const TimelineNodeState &) const = default;
};

// How a node's circle is drawn: its size, colours, border and number size.
struct NodeFace {
    qreal diameter = 34;
    QColor fill, border, ink;
    qreal borderWidth = 1.5;
    qreal fontSize = 14;
    // The share of the tone's 16 % tint over the fill (0 on a selected or undefined circle).
    qreal tint = 0;
    QColor tone;
};
NodeFace nodeFace(const TimelineNodeState &node);
NodeFace mixFaces(const NodeFace &from, const NodeFace &to, qreal t);

class RoundsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTwoColumnsFrom = 640;
    // How long a timeline circle takes to become, or stop being, the selected one.
    static constexpr int kNodeMs = 180;

    // previous: the nodes of the panel this one replaces (none: nothing moves); every circle whose
    // look changed moves from the old look to the new one over kNodeMs.
    RoundsPanel(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings, int selectedRound,
                std::function<void(int round)> onRound, PlayerFn onPlayer, QWidget *parent = nullptr,
                const QList<TimelineNodeState> &previous = {});

    // Named "round-<n>".
    QList<TapSurface *> nodes() const { return m_nodes; }
    // Named "match-<index>", in the round's war order.
    QList<TapSurface *> matchCards() const { return m_cards; }
    // How far the circle of the node at index is into its selected look, 0 to 1.
    qreal nodeSelection(int index) const;
    // The circle of the node at index as drawn now.
    NodeFace nodeFaceNow(int index) const;
    // What the nodes were built from, for the panel that replaces this one.
    const QList<TimelineNodeState> &nodeStates() const { return m_states; }
    int columns() const { return m_columns; }
    QString countdown() const { return m_countdown; }
    // "Round 3 · Wednesday".
    QString header() const { return m_header; }
    // Shows the new league in the same views: circles whose look changed move to the new one, the
    // header line and the cards that changed repaint. False (nothing changed) when the round needs
    // other views: another clan, round count, number of wars, or a round without wars yet.
    bool updateFrom(const CwlData &data, const QString &tag, const QList<CwlStanding> &standings, int selectedRound);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct CardState;
    void setHeader(const QString &head, const QString &countdown);
    // Gives true when the card's height changed.
    bool setCard(int index, const CwlWar &war, const MatchLook &look, bool fresh);

    QString m_own;
    PlayerFn m_onPlayer;
    std::shared_ptr<std::pair<QString, QString>> m_texts;
    QWidget *m_headerStrip = nullptr;
    QList<std::shared_ptr<CardState>> m_cardStates;
    QList<TapSurface *> m_nodes;
    QList<TapSurface *> m_cards;
    QList<TimelineNodeState> m_states;
    QWidget *m_grid = nullptr;
    int m_columns = 1;
    QString m_countdown;
    QString m_header;
};

} // namespace clan_war_league_screen
