#pragma once

// Builders for the live commentary tests: wars of two five-member rosters ("#C1".."#C5" against
// "#O1".."#O5", hard mode, two attacks each), attacks added by attacker, histories and contexts.

#include "war_builder.h"
#include "core/tag_form.h"

#include "data/engines/war_insights.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace win_predictor {

inline void PrintTo(const InsightText &t, std::ostream *os)
{
    *os << "{" << t.pt.toStdString() << " / " << t.en.toStdString() << " / " << t.es.toStdString() << "}";
}

inline void PrintTo(const WarInsight &i, std::ostream *os)
{
    *os << i.key().toStdString() << ": ";
    PrintTo(i.textTriple(), os);
}

} // namespace win_predictor

namespace insight_test {

using win_predictor::HoldRecord;
using win_predictor::InsightSide;
using win_predictor::WarContext;
using win_predictor::WarInsight;
using win_predictor::WarInsights;
using win_predictor::WinChance;

inline QString tag(const char *t)
{
    return QString::fromLatin1(t);
}

// Both rosters without attacks, named "Clan" and "Rivals" unless other names are given.
inline LiveWar freshWar(const QString &clanName = QStringLiteral("Clan"),
                        const QString &opponentName = QStringLiteral("Rivals"))
{
    return engines_test::war(engines_test::side(QStringLiteral("#CLAN"),
                                                engines_test::roster(QStringLiteral("C")), 0, 0, clanName),
                             engines_test::side(QStringLiteral("#OPP"),
                                                engines_test::roster(QStringLiteral("O")), 0, 0,
                                                opponentName));
}

// The member of either side with this tag.
inline LiveMember &memberOf(LiveWar &w, const QString &memberTag)
{
    for (LiveWarSide *s : {&w.clan, &w.opponent}) {
        for (LiveMember &m : s->members) {
            if (m.tag == memberTag)
                return m;
        }
    }
    throw std::invalid_argument("no such member");
}

// The war with one more attack by `attacker` (the tag of a member of either side).
inline LiveWar hit(LiveWar w, const char *attacker, const char *defender, qint64 stars, double destruction,
                   qint64 order = 0, qint64 duration = 120)
{
    memberOf(w, tag(attacker))
        .attacks.append(engines_test::attack(tag(defender), stars, destruction, duration, order));
    return w;
}

// n samples: the first `triples` three stars at 100 %, the others two stars at `destruction`.
inline QList<AttackSample> record(int n, int triples, double destruction = 70, qint64 duration = 150)
{
    QList<AttackSample> out;
    for (int i = 0; i < n; ++i) {
        if (i < triples)
            out.append(AttackSample{3, 100, duration, 0, 0});
        else
            out.append(AttackSample{2, destruction, duration, 0, 0});
    }
    return out;
}

// The same samples for every member of both rosters.
inline AttackHistory allPlayers(const QList<AttackSample> &samples)
{
    AttackHistory h;
    for (const char *p : {"#C", "#O"}) {
        for (int i = 1; i <= 5; ++i)
            h.insert(tag_form::request(tag(p) + QString::number(i)), samples);
    }
    return h;
}

inline WinChance chance(double clan, double opponent)
{
    return WinChance{clan, opponent, std::max(0.0, 1.0 - clan - opponent)};
}

inline QStringList insightKeys(const QList<WarInsight> &items)
{
    QStringList out;
    for (const WarInsight &i : items)
        out.append(i.key());
    return out;
}

inline QStringList kindsOf(const QList<WarInsight> &items)
{
    QStringList out;
    for (const WarInsight &i : items)
        out.append(i.kind());
    return out;
}

// A copy of the first item of this kind, or none.
inline std::optional<WarInsight> firstOf(const QList<WarInsight> &items, const QString &kind)
{
    for (const WarInsight &i : items) {
        if (i.kind() == kind)
            return i;
    }
    return std::nullopt;
}

// One diff from `before` to `after`, both chances given.
inline QList<WarInsight> step(const LiveWar &before, const LiveWar &after, const AttackHistory &history = {},
                              const WarContext &context = {}, std::optional<WinChance> was = std::nullopt,
                              std::optional<WinChance> now = std::nullopt)
{
    return WarInsights::diff(&before, now, was, context, history, after);
}

} // namespace insight_test
