/*
 * Turns the wars of a player and of the clanmates into a short list of items that compare and
 * coach the player. Wars first become PatternAttack entries, which teamFrom groups by upper-cased
 * member tag. analyze keeps the ESPORT entries with at least one attack, oldest first, and gives
 * nothing when fewer than three remain. The offense item leads the result and the defense item
 * follows if there are enough defenses. The coaching rules then fill a separate candidate list,
 * whose first few after sorting are appended; their order matters, because some rules use what
 * earlier ones found.
 */
#include "data/engines/player_patterns.h"

#include "data/engines/pattern_forms.h"
#include "data/engines/player_coaching_rules.h"
#include "data/engines/tolerance.h"
#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace player_patterns {

namespace {

using namespace forms;
using text_fill::fill;

// Applies to the player and to each clanmate alike. It meets the precondition of the coaching
// rules and keeps the per-mate rates in offense from dividing by zero.
constexpr qsizetype kMinHardEntries = 3;
constexpr qsizetype kMinDefenses = 3;
// Limits the coaching items only; with the offense and defense items the result can reach seven.
constexpr qsizetype kMaxItems = 5;
// The two gaps here are fractions, so 0.1 means ten percentage points.
constexpr double kAttackGap = 0.1;
constexpr double kHoldGap = 0.1;
// In percentage points, unlike the gaps above, because defenseSummary scales the hold gap by 100
// before adding the destruction gap.
constexpr double kCombinedGap = 10;

// Each key holds its Portuguese, English and Spanish text, in that order. The names in braces must
// match those passed to fill. The ".team" pieces and the rank are appended to another text, so
// they carry their own leading space or punctuation.
constexpr KeyedText kTexts[] = {
    {"team", {"time", "team", "equipo"}},
    {"attack.title", {"Ataque", "Attack", "Ataque"}},
    {"attack.title.above", {"Ataque acima do time", "Attack above the team", "Ataque por encima del equipo"}},
    {"attack.title.par",
     {"Ataque na média do time", "Attack on par with the team", "Ataque en la media del equipo"}},
    {"attack.title.below",
     {"Ataque abaixo do time", "Attack below the team", "Ataque por debajo del equipo"}},
    {"attack.rank",
     {" É o {position}º de {count} do time em 3★.", " #{position} of {count} on the team in 3★.",
      " Es el {position}º de {count} del equipo en 3★."}},
    {"attack.line1",
     {"Fez 3★ ou 2★ com 90%+ em {good} de {n} ataques ({goodPct}).",
      "Got 3★ or 2★ at 90%+ in {good} of {n} attacks ({goodPct}).",
      "Hizo 3★ o 2★ con 90%+ en {good} de {n} ataques ({goodPct})."}},
    {"attack.line1.team",
     {" O time consegue isso em {teamGood}.", " The team does it in {teamGood}.",
      " El equipo lo logra en un {teamGood}."}},
    {"attack.line2",
     {"Contando só 3★: {t} de {n} ({rate})", "3★ only: {t} of {n} ({rate})",
      "Contando solo 3★: {t} de {n} ({rate})"}},
    {"attack.line2.team",
     {", contra {teamTriple} do time", ", vs {teamTriple} for the team",
      ", frente al {teamTriple} del equipo"}},
    {"defense.title", {"Defesa", "Defense", "Defensa"}},
    {"defense.title.below",
     {"Defesa abaixo do time", "Defense below the team", "Defensa por debajo del equipo"}},
    {"defense.title.above",
     {"Defesa acima do time", "Defense above the team", "Defensa por encima del equipo"}},
    {"defense.title.par",
     {"Defesa na média do time", "Defense on par with the team", "Defensa en la media del equipo"}},
    {"defense.line1",
     {"A base não levou 3★ em {held} de {d} defesas ({hold})",
      "The base didn't give up 3★ in {held} of {d} defenses ({hold})",
      "La base no recibió 3★ en {held} de {d} defensas ({hold})"}},
    {"defense.line1.team",
     {"; as bases do time, em {teamHold}.", "; team bases: {teamHold}.",
      "; las bases del equipo, en un {teamHold}."}},
    {"defense.line2",
     {"Destruição média sofrida: {taken}%", "Average destruction taken: {taken}%",
      "Destrucción media recibida: {taken}%"}},
    {"defense.line2.team",
     {", contra {teamTaken}% do time.", ", vs {teamTaken}% for the team.",
      ", frente al {teamTaken}% del equipo."}},
    {"defense.tip",
     {"Troque o layout de guerra: as bases do time seguram mais o 3★. Peça o layout de quem defende melhor.",
      "Change your war layout: the team's bases hold the 3★ more often. Ask for the layout of whoever "
      "defends "
      "best.",
      "Cambia el diseño de guerra: las bases del equipo aguantan más el 3★. Pide el diseño de quien defiende "
      "mejor."}},
};

// Being consteval, it accepts only constant keys and does the lookup while compiling, so no table
// search happens at run time.
consteval TextTriple tx(std::string_view key)
{
    return text_fill::lookup(kTexts, key);
}

// An entry without attacks is left out even if the base was attacked in that war, so its defense
// does not reach defenseSummary either.
bool isHard(const PatternAttack &e)
{
    return e.attacks >= 1 && e.modality.toUpper() == QLatin1String("ESPORT");
}

// The clanmates with at least 3 hard entries, under their hard entries.
TeamEntries keptMates(const TeamEntries &team)
{
    TeamEntries kept;
    for (const auto &[tag, entries] : team) {
        QList<PatternAttack> hard = PlayerPatterns::hardAttacks(entries);
        // Counts the hard entries, not all of them: a clanmate with ten wars of which two are hard
        // is dropped.
        if (hard.size() >= kMinHardEntries)
            kept[tag] = std::move(hard);
    }
    return kept;
}

int sign(double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

// An entry can cover several attacks, so this is an average; zero attacks give 0, which can count
// neither as a triple nor as a high two.
double PatternAttack::starsPerAttack() const
{
    return attacks < 1 ? 0.0 : double(stars) / double(attacks);
}

// As an attack earns at most 3 stars, the average reaches 3 only if each attack of the entry
// tripled: 3 and 2 stars average 2.5 and fail.
bool PatternAttack::triple() const
{
    return tolerance::geq(starsPerAttack(), 3);
}

// Excludes triples so that offense can add both counts without counting an entry twice. An average
// of 2.5 stars at 92% qualifies.
bool PatternAttack::highTwo() const
{
    return !triple() && tolerance::geq(starsPerAttack(), 2) && tolerance::geq(destruction, 90);
}

// Gives the place in the attack order only when it is unambiguous: one attack detail, at most one
// attack in n, and a team of at most 10. The attack count must also lie between 2 and the team
// size, so in a team of 5 a count of 5 is used and a count of 6 gives an empty slot.
PatternAttack::Slot PatternAttack::slotOf(const QList<WarAttackDetail> &details, qint64 n, qint64 teamSize)
{
    if (details.size() != 1 || n > 1 || teamSize > 10)
        return {};
    const WarAttackDetail &d = details.front();
    if (d.clanAttackCount < 2 || d.clanAttackCount > teamSize)
        return {};
    return {d.clanOrder, d.clanAttackCount};
}

PatternAttack PatternAttack::fromPlayerWar(const RecentPlayerWar &war)
{
    PatternAttack e;
    e.date = war.date;
    e.modality = war.modality;
    // A missing size becomes 5 before slotOf is called, which needs a usable size to accept any
    // attack count.
    e.teamSize = war.teamSize < 1 ? 5 : war.teamSize;
    e.attacks = war.attacks;
    e.stars = war.stars;
    e.destruction = war.avgDestruction;
    e.durationSeconds = war.durationSeconds;
    e.army = war.army;
    e.baseStyle = war.baseStyle;
    e.defended = war.opponentAttacks > 0;
    e.defenseStars = war.defenseStars;
    e.defenseDestruction = war.defenseDestruction;
    // Passes the possible attacks, so a war that allowed two gives no slot even if the player made
    // only one.
    const Slot slot = slotOf(war.attackDetails, war.possibleAttacks, e.teamSize);
    e.orderSlot = slot.orderSlot;
    e.orderCount = slot.orderCount;
    return e;
}

PatternAttack PatternAttack::fromClanWar(const RecentClanWar &war, const ClanWarMemberPerformance &member)
{
    PatternAttack e;
    e.date = war.date;
    e.modality = war.modality;
    e.teamSize = war.teamSize;
    e.attacks = member.attacks;
    e.stars = member.stars;
    e.destruction = member.destruction;
    e.durationSeconds = member.durationSeconds;
    e.army = member.army;
    e.baseStyle = member.baseStyle;
    e.defended = member.opponentAttacks > 0;
    e.defenseStars = member.defenseStars;
    e.defenseDestruction = member.defenseDestruction;
    // Here the attacks made by the member take the place of the possible ones.
    const Slot slot = slotOf(member.attackDetails, member.attacks, war.teamSize);
    e.orderSlot = slot.orderSlot;
    e.orderCount = slot.orderCount;
    return e;
}

QString patternKindName(PatternKind kind)
{
    switch (kind) {
    case PatternKind::problem:
        return QStringLiteral("problem");
    case PatternKind::strength:
        return QStringLiteral("strength");
    case PatternKind::info:
        break;
    }
    return QStringLiteral("info");
}

QString patternKindText(PatternKind kind)
{
    return QStringLiteral("PatternKind.") + patternKindName(kind);
}

// The order matters to the rules, such as trend, which compares the last four entries with the
// earlier ones. The stable sort keeps entries of the same date in their input order.
QList<PatternAttack> PlayerPatterns::hardAttacks(const QList<PatternAttack> &entries)
{
    QList<PatternAttack> out;
    for (const PatternAttack &e : entries) {
        if (isHard(e))
            out.append(e);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const PatternAttack &a, const PatternAttack &b) { return a.date < b.date; });
    return out;
}

// Tags are upper-cased on both sides, so the excluded player is skipped and a member's wars are
// grouped whatever the letter case.
Team PlayerPatterns::teamFrom(const QList<RecentClanWar> &wars, const std::optional<QString> &exclude)
{
    const std::optional<QString> skip = exclude ? std::optional(exclude->toUpper()) : std::nullopt;
    Team out;
    for (const RecentClanWar &war : wars) {
        for (const ClanWarMemberPerformance &member : war.members) {
            const QString tag = member.tag.toUpper();
            if (skip && tag == *skip)
                continue;
            out.team[tag].append(PatternAttack::fromClanWar(war, member));
            // Overwritten on each war, so the last war in the list decides the display name.
            out.names[tag] = member.name;
        }
    }
    return out;
}

// Judges the player by the share of good entries, meaning triples plus high twos, while the rank
// and the second line use triples alone.
PlayerPattern PlayerPatterns::offense(const QList<PatternAttack> &mine, const TeamEntries &mates)
{
    const qint64 n = mine.size();
    const qint64 t = triples(mine);
    const qint64 h = countIf(mine, [](const PatternAttack &e) { return e.highTwo(); });
    const double rate = n > 0 ? double(t) / double(n) : 0.0;
    const double good = n > 0 ? double(t + h) / double(n) : 0.0;

    // The team's entries are pooled, so active clanmates weigh more: 4 of 4 and 0 of 8 give 4 / 12
    // = 33%, not the 50% that averaging the two rates would give.
    qint64 all = 0;
    qint64 allTriples = 0;
    qint64 allGood = 0;
    for (const auto &[tag, entries] : mates) {
        all += entries.size();
        allTriples += triples(entries);
        allGood += countIf(entries, [](const PatternAttack &e) { return e.triple() || e.highTwo(); });
    }
    // Stay empty when no clanmate was kept, which avoids dividing by zero and leaves the team
    // parts out of the title, text and badge.
    std::optional<double> teamTriple;
    std::optional<double> teamGood;
    if (all > 0) {
        teamTriple = double(allTriples) / double(all);
        teamGood = double(allGood) / double(all);
    }
    // A gap of exactly 0.1 either way already counts as above or below: 70% against 55% is a
    // strength, 50% against 55% is on par, and 45% against 55% is a problem.
    const double gap = teamGood ? good - *teamGood : 0.0;

    PlayerPattern p;
    if (!teamGood) {
        p.kind = PatternKind::info;
        p.title = fill(tx("attack.title"));
    } else if (tolerance::geq(gap, kAttackGap)) {
        p.kind = PatternKind::strength;
        p.title = fill(tx("attack.title.above"));
    } else if (tolerance::gt(gap, -kAttackGap)) {
        p.kind = PatternKind::info;
        p.title = fill(tx("attack.title.par"));
    } else {
        p.kind = PatternKind::problem;
        p.title = fill(tx("attack.title.below"));
    }

    QString rank;
    if (mates.size() >= 2) {
        // Ties rank the player at the best of the equal places.
        qint64 above = 0;
        // With clanmates at 60%, 50% and 40% and the player at 50%, one is above, so the player is
        // number 2 of 4.
        for (const auto &[tag, entries] : mates) {
            if (tolerance::gt(double(triples(entries)) / double(entries.size()), rate))
                ++above;
        }
        rank = fill(tx("attack.rank"),
                    {{"position", QString::number(above + 1)}, {"count", QString::number(mates.size() + 1)}});
    }

    QString line1 =
        fill(tx("attack.line1"),
             {{"good", QString::number(t + h)}, {"n", QString::number(n)}, {"goodPct", pct(good)}});
    if (teamGood)
        line1 += fill(tx("attack.line1.team"), {{"teamGood", pct(*teamGood)}});
    QString line2 =
        fill(tx("attack.line2"), {{"t", QString::number(t)}, {"n", QString::number(n)}, {"rate", pct(rate)}});
    if (teamTriple)
        line2 += fill(tx("attack.line2.team"), {{"teamTriple", pct(*teamTriple)}});
    // The stop closes the sentence whether or not the team part was added; the rank is a sentence
    // of its own and comes after it.
    line2 += QLatin1Char('.') + rank;
    p.text = line1 + QLatin1Char('\n') + line2;

    p.badge = teamGood ? compared(pct(good), fill(tx("team")), pct(*teamGood)) : pct(good);
    return p;
}

// The minimum number of defenses binds the player only; a single defended entry among the
// clanmates is enough for a comparison.
std::optional<PlayerPattern> PlayerPatterns::defenseSummary(const QList<PatternAttack> &mine,
                                                            const TeamEntries &mates)
{
    const auto defended = [](const PatternAttack &e) { return e.defended; };
    const auto heldOn = [](const PatternAttack &e) { return e.defended && e.defenseStars < 3; };
    const qint64 d = countIf(mine, defended);
    if (d < kMinDefenses)
        return std::nullopt;
    const qint64 held = countIf(mine, heldOn);
    const double hold = double(held) / double(d);
    double takenSum = 0;
    for (const PatternAttack &e : mine) {
        if (e.defended)
            takenSum += e.defenseDestruction;
    }
    const double taken = takenSum / double(d);

    qint64 teamD = 0;
    qint64 teamHeld = 0;
    double teamTakenSum = 0;
    for (const auto &[tag, entries] : mates) {
        for (const PatternAttack &e : entries) {
            if (!e.defended)
                continue;
            ++teamD;
            if (e.defenseStars < 3)
                ++teamHeld;
            teamTakenSum += e.defenseDestruction;
        }
    }
    std::optional<double> teamHold;
    std::optional<double> teamTaken;
    if (teamD > 0) {
        teamHold = double(teamHeld) / double(teamD);
        teamTaken = teamTakenSum / double(teamD);
    }
    const double e = teamHold ? hold - *teamHold : 0.0;
    // Subtracted the other way round from the hold gap, so that a positive value means better in
    // both: the player's base lost less than the team's.
    const double f = teamTaken ? *teamTaken - taken : 0.0;

    int verdict = 0;
    if (teamHold) {
        // The hold gap decides alone once it reaches 0.1, whatever the destruction. Below that,
        // both are added in points: holding 60% against 55% while taking 70% against 76% gives 5 +
        // 6 = 11, which is above the team. Holding 60% against 55% with equal destruction gives 5,
        // which stays on par.
        const double c = 100 * e + f;
        if (tolerance::geq(std::abs(e), kHoldGap))
            verdict = sign(e);
        else if (tolerance::geq(std::abs(c), kCombinedGap))
            verdict = sign(c);
    }

    PlayerPattern p;
    p.kind = verdict < 0 ? PatternKind::problem : (verdict > 0 ? PatternKind::strength : PatternKind::info);
    if (!teamHold)
        p.title = fill(tx("defense.title"));
    else if (verdict < 0)
        p.title = fill(tx("defense.title.below"));
    else if (verdict > 0)
        p.title = fill(tx("defense.title.above"));
    else
        p.title = fill(tx("defense.title.par"));

    QString line1 = fill(tx("defense.line1"),
                         {{"held", QString::number(held)}, {"d", QString::number(d)}, {"hold", pct(hold)}});
    // The team piece ends with its own full stop, so one is added only when that piece is absent.
    line1 += teamHold ? fill(tx("defense.line1.team"), {{"teamHold", pct(*teamHold)}}) : QStringLiteral(".");
    QString line2 = fill(tx("defense.line2"), {{"taken", whole(taken)}});
    line2 +=
        teamTaken ? fill(tx("defense.line2.team"), {{"teamTaken", whole(*teamTaken)}}) : QStringLiteral(".");
    p.text = line1 + QLatin1Char('\n') + line2;
    p.badge = teamHold ? compared(pct(hold), fill(tx("team")), pct(*teamHold)) : pct(hold);
    if (p.kind == PatternKind::problem)
        p.tip = fill(tx("defense.tip"));
    return p;
}

QList<PlayerPattern> PlayerPatterns::analyze(const QList<PatternAttack> &entries, const TagNames &names,
                                             const TeamEntries &team)
{
    // The pointers returned by timeouts refer to elements of this list, so it must stay unchanged
    // until nearTriples has used them.
    const QList<PatternAttack> mine = hardAttacks(entries);
    if (mine.size() < kMinHardEntries)
        return {};
    const TeamEntries mates = keptMates(team);

    QList<PlayerPattern> out;
    // Goes straight into the result, so neither the sorting nor the limit below can move or drop
    // it.
    out.append(offense(mine, mates));
    if (auto defense = defenseSummary(mine, mates))
        out.append(std::move(*defense));

    QList<PlayerPattern> candidates;
    coaching::teamCounters(mine, candidates, mates, names);
    coaching::teamReference(mine, candidates, mates, names);
    // Must run before nearTriples, which leaves these entries out so that one attack is not
    // reported both as timed out and as a near triple.
    const QList<const PatternAttack *> timedOut = coaching::timeouts(mine, candidates);
    coaching::nearTriples(mine, candidates, timedOut);
    coaching::shallow(mine, candidates);
    // Collected after the rules above and before armyBase, so that a layout already judged by a
    // candidate does not get a second item.
    QSet<QString> covered;
    for (const PlayerPattern &c : candidates) {
        if (c.baseStyle)
            covered.insert(*c.baseStyle);
    }
    coaching::armyBase(mine, candidates, covered);
    coaching::formats(mine, candidates);
    coaching::order(mine, candidates);
    coaching::trend(mine, candidates);

    // Kinds come in the order in which PatternKind declares them, so reordering that enum changes
    // which items survive the limit. Within a kind the higher score wins, and equal scores keep
    // the order in which the rules ran.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PlayerPattern &a, const PlayerPattern &b) {
                         if (a.kind != b.kind)
                             return a.kind < b.kind;
                         return a.score > b.score;
                     });
    for (qsizetype i = 0; i < candidates.size() && i < kMaxItems; ++i)
        out.append(candidates[i]);
    return out;
}

std::span<const KeyedText> PlayerPatterns::texts()
{
    // The span points at a table with static storage, so it stays valid for the whole run.
    return kTexts;
}

} // namespace player_patterns
