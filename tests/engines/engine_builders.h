/*
 * Builds engine inputs through chained setters that start from plain defaults, so that a test
 * names only the fields it is about. Entries become pattern attacks through series(), which is
 * also where they get their dates; records carry their own date and convert by themselves to the
 * model type. All dates count from one fixed day, which keeps the tests independent of the current
 * time. A separate guard switches the global language for the length of a scope.
 */
#pragma once

// Small builders of the engines' inputs for the tests: pattern entries, tactical attack records and
// clan wars, with the fields each case is about and plain values elsewhere.

#include "core/l10n.h"
#include "data/engines/player_patterns.h"
#include "data/models/recent_clan_war.h"
#include "data/models/tactical_attack_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>

namespace engine_test {

// The common origin of all dates here: a war or entry number is simply a number of days after it.
inline const QDateTime kDay0(QDate(2026, 2, 1), QTime(12, 0));

// The language for one test; the previous one comes back at the end.
class ScopedLang {
public:
    // The current language is saved in the initializer list, before the body changes it. Nested
    // guards unwind in reverse order, so each restores what it found.
    explicit ScopedLang(const char *code) : m_previous(L10n::lang())
    {
        L10n::setLang(QString::fromLatin1(code));
    }
    ~ScopedLang() { L10n::setLang(m_previous); }
    // A copy would restore the language a second time, at a moment of its own.
    ScopedLang(const ScopedLang &) = delete;
    ScopedLang &operator=(const ScopedLang &) = delete;

private:
    QString m_previous;
};

// One hard (esports, one attack) entry; destruction by default 100 for a triple, 80 for two stars,
// 50 below.
class Entry {
public:
    // A negative destruction means "use the default for these stars". An explicit 0 is kept as 0
    // %, so a case can have an attack that destroyed nothing.
    explicit Entry(qint64 stars, double destruction = -1)
    {
        m_e.modality = QStringLiteral("ESPORT");
        m_e.teamSize = 5;
        m_e.attacks = 1;
        m_e.stars = stars;
        m_e.destruction = destruction >= 0 ? destruction : (stars >= 3 ? 100 : (stars == 2 ? 80 : 50));
        m_e.durationSeconds = 120;
    }
    Entry &army(const char *slug)
    {
        m_e.army = QString::fromLatin1(slug);
        return *this;
    }
    Entry &base(const char *slug)
    {
        m_e.baseStyle = QString::fromLatin1(slug);
        return *this;
    }
    Entry &seconds(qint64 s)
    {
        m_e.durationSeconds = s;
        return *this;
    }
    // Sets the flag together with both values; without this call the entry keeps the model's
    // defaults for the defense.
    Entry &defended(qint64 stars, double destruction)
    {
        m_e.defended = true;
        m_e.defenseStars = stars;
        m_e.defenseDestruction = destruction;
        return *this;
    }
    Entry &slot(qint64 slot, qint64 count)
    {
        m_e.orderSlot = slot;
        m_e.orderCount = count;
        return *this;
    }
    Entry &size(qint64 teamSize)
    {
        m_e.teamSize = teamSize;
        return *this;
    }
    Entry &modality(const char *m)
    {
        m_e.modality = QString::fromLatin1(m);
        return *this;
    }
    // Replaces the stars given to the constructor but leaves the destruction as it was:
    // Entry(3).attacks(2, 4) still has 100 %.
    Entry &attacks(qint64 n, qint64 stars)
    {
        m_e.attacks = n;
        m_e.stars = stars;
        return *this;
    }
    Entry &day(int d)
    {
        m_day = d;
        return *this;
    }
    // A day below zero counts as not set, so an entry cannot be dated before the common first day.
    int dayOr(int fallback) const { return m_day >= 0 ? m_day : fallback; }
    // Returns a copy that has no date from the builder yet; series() fills it in.
    player_patterns::PatternAttack value() const { return m_e; }

private:
    player_patterns::PatternAttack m_e;
    int m_day = -1;
};

// The entries dated one day apart in the given order (unless a day is set), so that the given order
// is the oldest-first order.
inline QList<player_patterns::PatternAttack> series(std::initializer_list<Entry> entries)
{
    QList<player_patterns::PatternAttack> out;
    int i = 0;
    for (const Entry &e : entries) {
        player_patterns::PatternAttack a = e.value();
        a.date = kDay0.addDays(e.dayOr(i));
        out.append(a);
        // The index advances for entries with a day of their own too. Three entries with day(5) on
        // the second get the days 0, 5 and 2, so a test that sets days has to see to the order
        // itself.
        ++i;
    }
    return out;
}

// `n` copies of an entry.
inline QList<Entry> times(int n, const Entry &e)
{
    return QList<Entry>(n, e);
}

// The same dating for a list made at run time, such as the result of times(). Copies of an entry
// without a day get successive days, while copies with a set day all share that date.
inline QList<player_patterns::PatternAttack> series(const QList<Entry> &entries)
{
    QList<player_patterns::PatternAttack> out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        player_patterns::PatternAttack a = entries[i].value();
        a.date = kDay0.addDays(entries[i].dayOr(int(i)));
        out.append(a);
    }
    return out;
}

// One tactical attack record of war `war`, untagged unless set.
class Record {
public:
    // Key and date both derive from the war number, so records built with the same number belong
    // to one war: Record(3, 2) is in "W3", three days after the first day, with 80 %. The player,
    // the team size of 10 and the win are the same for all unless a setter changes them.
    Record(int war, qint64 stars, double destruction = -1)
    {
        m_r.warKey = QStringLiteral("W%1").arg(war);
        m_r.date = kDay0.addDays(war);
        m_r.playerTag = QStringLiteral("#P1");
        m_r.playerName = QStringLiteral("Ana");
        m_r.army = TacticalAttackRecord::kUnclassified;
        m_r.baseStyle = TacticalAttackRecord::kUnclassified;
        m_r.stars = stars;
        m_r.destruction = destruction >= 0 ? destruction : (stars >= 3 ? 100 : (stars == 2 ? 80 : 50));
        m_r.teamSize = 10;
        m_r.result = QStringLiteral("WIN");
    }
    Record &tagged(const char *army, const char *base)
    {
        m_r.army = QString::fromLatin1(army);
        m_r.baseStyle = QString::fromLatin1(base);
        return *this;
    }
    Record &player(const char *tag, const char *name)
    {
        m_r.playerTag = QString::fromLatin1(tag);
        m_r.playerName = QString::fromLatin1(name);
        return *this;
    }
    Record &seconds(qint64 s)
    {
        m_r.durationSeconds = s;
        return *this;
    }
    Record &townhalls(qint64 attacker, qint64 defender)
    {
        m_r.townhallLevel = attacker;
        m_r.defenderTownhallLevel = defender;
        return *this;
    }
    // Also replaces the default team size of 10, because a map position means something only
    // relative to the size.
    Record &target(qint64 position, qint64 teamSize)
    {
        m_r.defenderMapPosition = position;
        m_r.teamSize = teamSize;
        return *this;
    }
    Record &order(qint64 order, qint64 count)
    {
        m_r.attackOrder = order;
        m_r.clanAttackCount = count;
        return *this;
    }
    Record &newStars(qint64 n, bool first)
    {
        m_r.newStars = n;
        m_r.firstOnTarget = first;
        return *this;
    }
    Record &result(const char *r)
    {
        m_r.result = QString::fromLatin1(r);
        return *this;
    }
    Record &opponent(const char *name)
    {
        m_r.opponentName = QString::fromLatin1(name);
        return *this;
    }
    // The implicit conversion lets a chain of setters stand directly in records({...}) or
    // copies(). It returns a copy, so the result outlives the temporary builder.
    operator TacticalAttackRecord() const { return m_r; }

private:
    TacticalAttackRecord m_r;
};

inline QList<TacticalAttackRecord> records(std::initializer_list<TacticalAttackRecord> list)
{
    return QList<TacticalAttackRecord>(list);
}

// `n` copies of a record.
inline QList<TacticalAttackRecord> copies(int n, const TacticalAttackRecord &r)
{
    return QList<TacticalAttackRecord>(n, r);
}

} // namespace engine_test
