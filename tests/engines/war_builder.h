/*
 * Turns short calls into the live-war and history values that the engines take, so a test spells
 * out just what matters to it. Attacks go into members, members into a side and two sides into a
 * war, with side() numbering the members on the way. toHistory() and toSide() convert the
 * simulator's types into the same values, and fixtureWar() combines these steps for the shared
 * fixture.
 */
#pragma once

// Small builders of live wars and attack histories for the engine tests.

#include "engines/fixtures/predictor_fixture.h"
#include "core/tag_form.h"

#include "data/engines/win_predictor.h"
#include "data/models/live_war.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <ostream>

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// AttackSample and not move into engines_test.
inline void PrintTo(const AttackSample &s, std::ostream *os)
{
    *os << "{" << s.stars << "*, " << s.destructionPercentage << "%, " << s.duration << "s, order "
        << s.clanOrder << "/" << s.clanAttackCount << "}";
}

namespace engines_test {

inline LiveAttack attack(const QString &defender, qint64 stars, double destruction, qint64 duration = 120,
                         qint64 order = 0)
{
    // The values go in by position, in another order than the parameters, so a reordering of
    // LiveAttack's fields has to be matched here.
    return LiveAttack{stars, destruction, duration, defender, order};
}

inline LiveMember member(const QString &tag, QList<LiveAttack> attacks = {}, qint64 position = 0,
                         const QString &name = QString(), qint64 townhall = 16)
{
    return LiveMember{tag, townhall, name.isEmpty() ? QStringLiteral("Name ") + tag : name, position,
                      std::move(attacks)};
}

inline LiveWarSide side(const QString &tag, QList<LiveMember> members, qint64 stars = 0,
                        double destruction = 0, const QString &name = QString())
{
    // Position 0 means unset and is replaced by the place in the list: 0, 7, 0 becomes 1, 7, 3.
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members[i].mapPosition == 0)
            members[i].mapPosition = i + 1;
    }
    return LiveWarSide{tag, name, stars, destruction, std::move(members)};
}

// Five members "#<prefix>1" to "#<prefix>5" without attacks.
inline QList<LiveMember> roster(const QString &prefix)
{
    QList<LiveMember> out;
    for (int i = 1; i <= 5; ++i)
        out.append(member(QLatin1Char('#') + prefix + QString::number(i)));
    return out;
}

// A competitive (hard mode) five-against-five war with two attacks per member.
inline LiveWar war(LiveWarSide clan, LiveWarSide opponent, const QString &state = QStringLiteral("inWar"))
{
    LiveWar w;
    w.clan = std::move(clan);
    w.opponent = std::move(opponent);
    w.state = state;
    w.attacksPerMember = 2;
    w.teamSize = 5;
    w.battleModifier = QStringLiteral("hardMode");
    return w;
}

// n copies of one sample.
inline QList<AttackSample> samples(int n, qint64 stars, double destruction, qint64 duration = 150)
{
    return QList<AttackSample>(n, AttackSample{stars, destruction, duration, 0, 0});
}

inline AttackHistory toHistory(const win_predictor::sim::History &h)
{
    AttackHistory out;
    for (const auto &[key, list] : h) {
        QList<AttackSample> samples;
        for (const auto &s : list)
            samples.append(AttackSample{s.stars, s.destruction, s.duration, s.clanOrder, s.clanAttackCount});
        // The history is keyed by the form tag_form::request gives, whereas toSide() uses the
        // simulator's keys unchanged as tags.
        out.insert(tag_form::request(QString::fromStdString(key)), samples);
    }
    return out;
}

inline LiveWarSide toSide(const QString &tag, const std::vector<win_predictor::sim::Member> &members)
{
    QList<LiveMember> out;
    for (const auto &m : members) {
        QList<LiveAttack> attacks;
        for (const auto &a : m.attacks)
            attacks.append(attack(QString::fromStdString(a.defenderKey), a.stars, a.destruction, a.duration));
        // No position is passed, so side() numbers the members in vector order. The side's stars
        // and destruction stay 0; they are not summed from the attacks.
        out.append(member(QString::fromStdString(m.key), attacks));
    }
    return side(tag, out);
}

// The fixture war of predictor_fixture.h as the service would send it.
inline LiveWar fixtureWar()
{
    LiveWar w = war(toSide(QStringLiteral("#CLAN"), predictor_fixture::clan()),
                    toSide(QStringLiteral("#OPPONENT"), predictor_fixture::opponent()));
    // Must follow war(), which has set 2 attacks per member. The team size stays at the 5 set
    // there.
    w.attacksPerMember = predictor_fixture::kAttacksPerMember;
    return w;
}

} // namespace engines_test
