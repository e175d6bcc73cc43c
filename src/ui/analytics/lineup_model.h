#pragma once

// The lineup simulator's model: the figures of a lineup, the default and preset selections, the
// bench and the change each bench member would bring, and one side's picking state (selection,
// pending swap, bench flag, the figures before the last change). No widgets.

#include "data/models/clan_member_scouting.h"
#include "ui/analytics/visual_analytics_widgets.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace lineup_model {

// The member's star efficiency in percent: hitRate × 100 when it reads as a fraction (at most 1, or
// at most 1.05 with a destruction above 1.5), else hitRate as it is. Not clamped.
double starEfficiency(const ClanMemberScouting &m);

struct LineupStats {
    qint64 count = 0;
    DefenseNumbers defense;
    double starEfficiency = 0; // mean, percent
    double destruction = 0;    // mean, percent
    double duration = 0;       // mean, seconds
    double failRate = 0;       // mean of fails / attacks × 100, 0 for a member without attacks
    double expectedStars = 0;  // sum of avgStars, 2.0 for a member without attacks

    static LineupStats of(const QList<ClanMemberScouting> &members);
    // holds / defences × 100, 0 without defences.
    double heldShare() const;

    bool operator==(const LineupStats &) const = default;
};

// Drops the tags no longer in the list; an emptied selection takes the first five of a non-empty list.
void sync(QSet<QString> &selection, const QList<ClanMemberScouting> &members);
// The selected members, in list order.
QList<ClanMemberScouting> pick(const QList<ClanMemberScouting> &members, const QSet<QString> &selection);
// The members not selected, in list order.
QList<ClanMemberScouting> bench(const QList<ClanMemberScouting> &members, const QSet<QString> &selection);
// The preset sizes offered for a list: 5 always, 10 and 15 from that many members.
QList<int> presets(qsizetype memberCount);

// The bench chips listed: the first twelve unless expanded.
constexpr int kBenchShown = 12;

// One side of the simulator.
class Side {
public:
    Side() = default;
    explicit Side(QList<ClanMemberScouting> members);

    const QList<ClanMemberScouting> &members() const { return m_members; }
    const QSet<QString> &selection() const { return m_selection; }
    const std::optional<QString> &swapTag() const { return m_swapTag; }
    bool benchExpanded() const { return m_benchExpanded; }
    const std::optional<LineupStats> &previous() const { return m_previous; }

    // A new member list: sync, no swap, no previous figures; the bench flag stays.
    void setMembers(QList<ClanMemberScouting> members);

    QList<ClanMemberScouting> lineup() const { return pick(m_members, m_selection); }
    QList<ClanMemberScouting> benchMembers() const { return bench(m_members, m_selection); }
    LineupStats stats() const { return LineupStats::of(lineup()); }
    // The swap member while it is in the lineup, else none.
    std::optional<ClanMemberScouting> swapping() const;

    // The figures of the lineup without the swap member plus the bench member, minus the current ones.
    double hitWith(const ClanMemberScouting &benchMember) const;

    // Keeps the current figures as the previous ones, applies the mutation and clears the swap.
    void change(const std::function<void(QSet<QString> &)> &mutation);
    void selectTopN(int n);
    // A lineup chip's remove action (refused for the last lineup member).
    bool canRemove() const { return m_selection.size() > 1; }
    void remove(const QString &tag);
    // A lineup chip's tap: the swap goes to that member, or off when it was that member.
    void tapLineup(const QString &tag);
    // A bench chip's tap: a swap when one is pending, else an addition.
    void tapBench(const QString &tag);
    void toggleBench() { m_benchExpanded = !m_benchExpanded; }

private:
    QList<ClanMemberScouting> m_members;
    QSet<QString> m_selection;
    std::optional<QString> m_swapTag;
    bool m_benchExpanded = false;
    std::optional<LineupStats> m_previous;
};

// Formats of the figures: percent "61.2%", seconds "95s", stars "1.83★".
QString percent(double v);
QString seconds(double v);
QString stars(double v);

} // namespace lineup_model
