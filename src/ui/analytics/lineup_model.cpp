/*
 * Computes the averaged figures of a lineup and keeps one side's selection as a set of member
 * tags. The member list supplies the order and the data, so lineup and bench are both filtered
 * from it. Edits to the selection pass through change(), which keeps the figures from before the
 * edit for comparison, while a new member list discards that comparison and the pending swap.
 */
#include "ui/analytics/lineup_model.h"

#include <cmath>

namespace lineup_model {

double starEfficiency(const ClanMemberScouting &m)
{
    return m.hitRatePercent();
}

LineupStats LineupStats::of(const QList<ClanMemberScouting> &members)
{
    LineupStats s;
    s.count = members.size();
    s.defense = DefenseNumbers::lineup(members);
    // The means below divide by the member count, so an empty lineup keeps its defaults.
    if (members.isEmpty())
        return s;
    double efficiency = 0, destruction = 0, duration = 0, fails = 0;
    for (const ClanMemberScouting &m : members) {
        efficiency += lineup_model::starEfficiency(m);
        destruction += m.avgDestruction;
        duration += m.avgDurationSeconds;
        // The fail rate is a mean of each member's own rate, not of pooled attacks: 1 of 2 and 0
        // of 8 give 25, not 10. A member without attacks adds 0 but still counts in the divisor.
        if (m.attacks > 0)
            fails += double(m.fails) / double(m.attacks) * 100;
        // A sum over the lineup, not a mean; a member without attacks is counted as 2 stars.
        s.expectedStars += m.attacks > 0 ? m.avgStars : 2.0;
    }
    const double n = double(members.size());
    s.starEfficiency = efficiency / n;
    s.destruction = destruction / n;
    s.duration = duration / n;
    s.failRate = fails / n;
    return s;
}

double LineupStats::heldShare() const
{
    return defense.defenses >= 1 ? double(defense.holds) / double(defense.defenses) * 100 : 0;
}

// Drops tags no longer among the members, then falls back to the first five in list order only if
// nothing is left. A partly surviving selection is not topped up.
void sync(QSet<QString> &selection, const QList<ClanMemberScouting> &members)
{
    QSet<QString> tags;
    for (const ClanMemberScouting &m : members)
        tags.insert(m.tag);
    for (auto it = selection.begin(); it != selection.end();)
        it = tags.contains(*it) ? std::next(it) : selection.erase(it);
    if (selection.isEmpty()) {
        for (qsizetype i = 0; i < members.size() && i < 5; ++i)
            selection.insert(members[i].tag);
    }
}

QList<ClanMemberScouting> pick(const QList<ClanMemberScouting> &members, const QSet<QString> &selection)
{
    QList<ClanMemberScouting> out;
    for (const ClanMemberScouting &m : members)
        if (selection.contains(m.tag))
            out.append(m);
    return out;
}

QList<ClanMemberScouting> bench(const QList<ClanMemberScouting> &members, const QSet<QString> &selection)
{
    QList<ClanMemberScouting> out;
    for (const ClanMemberScouting &m : members)
        if (!selection.contains(m.tag))
            out.append(m);
    return out;
}

QList<int> presets(qsizetype memberCount)
{
    QList<int> out = {5};
    if (memberCount >= 10)
        out << 10;
    if (memberCount >= 15)
        out << 15;
    return out;
}

Side::Side(QList<ClanMemberScouting> members) : m_members(std::move(members))
{
    sync(m_selection, m_members);
}

void Side::setMembers(QList<ClanMemberScouting> members)
{
    m_members = std::move(members);
    sync(m_selection, m_members);
    m_swapTag.reset();
    m_previous.reset();
}

// The marked tag may have left the selection, so it counts only while still selected and present
// in the list.
std::optional<ClanMemberScouting> Side::swapping() const
{
    if (!m_swapTag || !m_selection.contains(*m_swapTag))
        return std::nullopt;
    for (const ClanMemberScouting &m : m_members)
        if (m.tag == *m_swapTag)
            return m;
    return std::nullopt;
}

// The change in mean efficiency if this bench member came in, replacing the marked member or,
// without a mark, joining as an extra. With 60 and 80 selected and a bench member at 90, marking
// 60 gives 85 − 70 = 15; no mark gives about 76.7 − 70 = 6.7.
double Side::hitWith(const ClanMemberScouting &benchMember) const
{
    QList<ClanMemberScouting> with;
    double current = 0;
    qsizetype n = 0;
    const bool swap = swapping().has_value();
    for (const ClanMemberScouting &m : m_members) {
        if (!m_selection.contains(m.tag))
            continue;
        current += starEfficiency(m);
        ++n;
        if (!(swap && m.tag == *m_swapTag))
            with.append(m);
    }
    with.append(benchMember);
    // Only the efficiency is wanted: its mean, without the other figures.
    double sum = 0;
    for (const ClanMemberScouting &m : with)
        sum += starEfficiency(m);
    const double now = n > 0 ? current / double(n) : 0;
    return sum / double(with.size()) - now;
}

// The figures must be taken before the mutation runs, since they become m_previous. The swap mark
// ends with any change.
void Side::change(const std::function<void(QSet<QString> &)> &mutation)
{
    const LineupStats before = stats();
    mutation(m_selection);
    m_previous = before;
    m_swapTag.reset();
}

void Side::selectTopN(int n)
{
    change([this, n](QSet<QString> &s) {
        s.clear();
        for (qsizetype i = 0; i < m_members.size() && i < n; ++i)
            s.insert(m_members[i].tag);
    });
}

void Side::remove(const QString &tag)
{
    if (!canRemove() || !m_selection.contains(tag))
        return;
    change([tag](QSet<QString> &s) { s.remove(tag); });
}

void Side::tapLineup(const QString &tag)
{
    if (m_swapTag == tag)
        m_swapTag.reset();
    else
        m_swapTag = tag;
}

// With a valid mark the two trade places and the lineup keeps its size; otherwise it grows by one.
void Side::tapBench(const QString &tag)
{
    const std::optional<QString> out = swapping() ? m_swapTag : std::nullopt;
    change([tag, out](QSet<QString> &s) {
        if (out)
            s.remove(*out);
        s.insert(tag);
    });
}

// Expects a value already on the 0 to 100 scale.
QString percent(double v)
{
    return QString::number(v, 'f', 1) + QLatin1Char('%');
}

QString seconds(double v)
{
    return QString::number(std::llround(v)) + QLatin1Char('s');
}

QString stars(double v)
{
    return QString::number(v, 'f', 2) + QStringLiteral("★");
}

} // namespace lineup_model
