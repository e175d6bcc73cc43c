/*
 * Turns a player's attacks into coaching items: a rule measures one habit, compares it with the
 * thresholds below and appends PlayerPattern entries with title, text, badge and score to the
 * caller's list. A rule whose sample is too small or whose difference is too slight adds nothing,
 * except that armyBase then asks for more attacks to be recorded. The wording comes from one table
 * in three languages, looked up at compile time and filled with the measured numbers. Two rules
 * depend on others' results: nearTriples takes the attacks returned by timeouts, which therefore
 * must run first, and armyBase takes the layouts it should leave alone. The items hold finished
 * text, while the lists of attack pointers stay valid only as long as the attacks they were taken
 * from.
 */
#include "data/engines/player_coaching_rules.h"

#include "core/l10n.h"
#include "data/engines/attack_order.h"
#include "data/engines/pattern_forms.h"
#include "data/engines/tolerance.h"

#include <algorithm>
#include <cmath>

namespace player_patterns::coaching {

namespace {

using namespace forms;
using text_fill::fill;

// Each key has its Portuguese, English and Spanish wording in that order, and the three must keep
// the placeholders that the matching fill call supplies. Clauses such as counters.mostly or
// timeouts.time bring their own leading comma or space, since they are spliced into a sentence and
// may be empty. Some thresholds are written out in the wording (90%, 75%, the last 4 attacks, at
// least 3), so changing kHighDestruction, kShallowDestruction, kTrendRecent or kRecordedMin means
// changing these texts too.
constexpr KeyedText kTexts[] = {
    {"team", {"time", "team", "equipo"}},
    // Team counters.
    {"counters.mostly", {", a maioria com {usual}", ", mostly with {usual}", ", sobre todo con {usual}"}},
    {"counters.title",
     {"Contra {layout}, o time usa {army}", "Against {layout}, the team uses {army}",
      "Contra {layout}, el equipo usa {army}"}},
    {"counters.text",
     {"Contra {layout}: 3★ em {p} de {n} ataques{mostly}. O time fez 3★ em {k} de {m} com {army} ({names}).",
      "Against {layout}: 3★ in {p} of {n} attacks{mostly}. The team got 3★ in {k} of {m} with {army} "
      "({names}).",
      "Contra {layout}: 3★ en {p} de {n} ataques{mostly}. El equipo hizo 3★ en {k} de {m} con {army} "
      "({names})."}},
    {"counters.tip",
     {"Teste {army} contra bases {layout} em Desafio Amistoso, ou peça dicas a {names}, que fez 3★ assim.",
      "Try {army} against {layout} bases in Friendly Challenges, or ask {names} for tips, who tripled that "
      "way.",
      "Prueba {army} contra bases {layout} en Desafío Amistoso, o pide consejos a {names}, que hizo 3★ "
      "así."}},
    // Team reference.
    {"reference.army",
     {" Exército que mais usa: {army}.", " Most used army: {army}.", " Ejército que más usa: {army}."}},
    {"reference.time",
     {" Fecha os 3★ em {s}s, em média.", " Closes 3★ in {s}s on average.",
      " Cierra los 3★ en {s}s de media."}},
    {"reference.title",
     {"Referência no time: {name}", "Team reference: {name}", "Referencia en el equipo: {name}"}},
    {"reference.text",
     {"{name} faz 3★ em {k} de {m} ataques ({rate}), contra {b} deste jogador.{army}{time}",
      "{name} gets 3★ in {k} of {m} attacks ({rate}), vs {b} for this player.{army}{time}",
      "{name} hace 3★ en {k} de {m} ataques ({rate}), frente al {b} de este jugador.{army}{time}"}},
    {"reference.badge", {"ref.", "ref.", "ref."}},
    // Timeouts.
    {"timeouts.all90",
     {" (todos já com 90% ou mais)", " (all of them already at 90% or more)", " (todos ya con 90% o más)"}},
    {"timeouts.some90",
     {" ({c90} deles já com 90% ou mais)", " ({c90} of them already at 90% or more)",
      " ({c90} de ellos ya con 90% o más)"}},
    {"timeouts.time",
     {" Quando faz 3★, termina em {s}s em média.", " When it does get 3★, it finishes in {s}s on average.",
      " Cuando hace 3★, termina en {s}s de media."}},
    {"timeouts.title",
     {"Perde a 3ª estrela no relógio", "Loses the 3rd star to the clock",
      "Pierde la 3ª estrella por el reloj"}},
    {"timeouts.text",
     {"{t} de {n} ataques terminaram por tempo sem fechar o 3★{c90}.{time}",
      "{t} of {n} attacks ran out of time before the 3★{c90}.{time}",
      "{t} de {n} ataques terminaron por tiempo sin cerrar el 3★{c90}.{time}"}},
    {"timeouts.tip",
     {"Gaste menos tempo no funil: monte-o com poucas tropas, solte o exército principal logo em seguida e "
      "deixe tropas de limpeza para as construções dos cantos. A meta é chegar ao fim da base com 20 a 30 s "
      "sobrando.",
      "Spend less time on the funnel: build it with few troops, drop the main army right after and keep "
      "cleanup troops for the corner buildings. Aim to reach the back of the base with 20 to 30 s left.",
      "Gasta menos tiempo en el embudo: ármalo con pocas tropas, suelta el ejército principal enseguida y "
      "guarda tropas de limpieza para los edificios de las esquinas. La meta es llegar al final de la base "
      "con "
      "20 a 30 s de sobra."}},
    // Near triples.
    {"near.title", {"Chega perto e não fecha", "Gets close but doesn't finish", "Llega cerca y no cierra"}},
    {"near.text.timeLeft",
     {"{k} dos {n} ataques de 2★ passaram de 90% e não fecharam o 3★, mesmo com tempo sobrando: faltou a "
      "última parte da base.",
      "{k} of {n} 2★ attacks went past 90% without the 3★, even with time left: the last part of the base "
      "was "
      "missing.",
      "{k} de los {n} ataques de 2★ pasaron de 90% y no cerraron el 3★, aun con tiempo de sobra: faltó la "
      "última parte de la base."}},
    {"near.text",
     {"{k} dos {n} ataques de 2★ passaram de 90% e não fecharam o 3★.",
      "{k} of {n} 2★ attacks went past 90% without the 3★.",
      "{k} de los {n} ataques de 2★ pasaron de 90% y no cerraron el 3★."}},
    {"near.tip",
     {"Antes de atacar, veja onde o exército vai terminar e guarde tropas de limpeza, um feitiço ou a "
      "habilidade de um herói para as construções que sobram desse lado.",
      "Before attacking, see where the army will end up and keep cleanup troops, a spell or a hero ability "
      "for "
      "the buildings left on that side.",
      "Antes de atacar, mira dónde va a terminar el ejército y guarda tropas de limpieza, un hechizo o la "
      "habilidad de un héroe para los edificios que quedan de ese lado."}},
    // Shallow attacks.
    {"shallow.army", {" ({c} deles com {army})", " ({c} of them with {army})", " ({c} de ellos con {army})"}},
    {"shallow.title",
     {"Ataque não chega ao centro", "Attack doesn't reach the core", "El ataque no llega al centro"}},
    {"shallow.text",
     {"{s} de {n} ataques pararam abaixo de 75% de destruição{army}.",
      "{s} of {n} attacks stopped below 75% destruction{army}.",
      "{s} de {n} ataques se quedaron por debajo del 75% de destrucción{army}."}},
    {"shallow.tip",
     {"Monte o funil antes de soltar o exército principal: tire as construções das laterais para as tropas "
      "irem para o centro, e use os feitiços nas defesas que seguram o ataque.",
      "Build the funnel before dropping the main army: take out the side buildings so the troops path to the "
      "core, and use your spells on the defenses that stop the attack.",
      "Arma el embudo antes de soltar el ejército principal: quita los edificios de los lados para que las "
      "tropas vayan al centro, y usa los hechizos en las defensas que frenan el ataque."}},
    // Army and base.
    {"record.title",
     {"Falta registrar exército e layout", "Army and layout not recorded",
      "Falta registrar ejército y diseño"}},
    {"record.some",
     {"Só {r} dos {n} ataques têm exército ou layout registrado.",
      "Only {r} of {n} attacks have an army or layout recorded.",
      "Solo {r} de los {n} ataques tienen ejército o diseño registrado."}},
    {"record.none",
     {"Nenhum dos {n} ataques tem exército ou layout registrado.",
      "None of the {n} attacks has an army or layout recorded.",
      "Ninguno de los {n} ataques tiene ejército o diseño registrado."}},
    {"record.more",
     {" Registrando nos ataques (pelo menos 3), o feedback mostra qual exército funciona contra cada layout.",
      " Record them on the attacks (at least 3) and the feedback shows which army works against each layout.",
      " Registrándolos en los ataques (al menos 3), el feedback muestra qué ejército funciona contra cada "
      "diseño."}},
    {"record.badge", {"{r}/{n} registrados", "{r}/{n} recorded", "{r}/{n} registrados"}},
    {"group.pair", {"{army} contra {layout}", "{army} vs {layout}", "{army} contra {layout}"}},
    {"group.layout", {"contra {layout}", "vs {layout}", "contra {layout}"}},
    {"group.text",
     {"3★ em {k} de {n} ataques, com {d}% de destruição média.",
      "3★ in {k} of {n} attacks, with {d}% average "
      "destruction.",
      "3★ en {k} de {n} ataques, con {d}% de destrucción media."}},
    {"group.badge", {"3★ {k}/{n}", "3★ {k}/{n}", "3★ {k}/{n}"}},
    {"group.overall",
     {" Em todos os ataques registrados, o 3★ sai em {overall}.",
      " Across all recorded attacks, 3★ comes in "
      "{overall}.",
      " En todos los ataques registrados, el 3★ sale en un {overall}."}},
    {"notWorking.title", {"Não rende: {key}", "Not working: {key}", "No rinde: {key}"}},
    {"notWorking.alternative",
     {" Contra {layout}, {alt} fez 3★ em {ak} de {an}.", " Against {layout}, {alt} got 3★ in {ak} of {an}.",
      " Contra {layout}, {alt} hizo 3★ en {ak} de {an}."}},
    {"notWorking.tip",
     {"Treine {key} em Desafio Amistoso antes de repetir na guerra.",
      "Practice {key} in Friendly Challenges before using it in war again.",
      "Entrena {key} en Desafío Amistoso antes de repetirlo en la guerra."}},
    {"notWorking.tip.alternative",
     {"Contra bases {layout}, leve {alt}, ou treine {army} nesse tipo de base em Desafio Amistoso antes de "
      "repetir na guerra.",
      "Against {layout} bases, bring {alt}, or practice {army} on that kind of base in Friendly Challenges "
      "before using it in war again.",
      "Contra bases {layout}, lleva {alt}, o entrena {army} en ese tipo de base en Desafío Amistoso antes de "
      "repetirlo en la guerra."}},
    {"works.title", {"Funciona: {key}", "Works: {key}", "Funciona: {key}"}},
    // Formats.
    {"formats.title", {"Rende mais no {b}", "Better in {b}", "Rinde más en {b}"}},
    {"formats.text",
     {"No {b}: {avgB}★ por ataque, 3★ em {tB} de {nB}. No {w}: {avgW}★ por ataque, 3★ em {tW} de {nW}.",
      "In {b}: {avgB}★ per attack, 3★ in {tB} of {nB}. In {w}: {avgW}★ per attack, 3★ in {tW} of {nW}.",
      "En {b}: {avgB}★ por ataque, 3★ en {tB} de {nB}. En {w}: {avgW}★ por ataque, 3★ en {tW} de {nW}."}},
    {"formats.badge",
     {"{b} {avgB}★ · {w} {avgW}★", "{b} {avgB}★ · {w} {avgW}★", "{b} {avgB}★ · {w} {avgW}★"}},
    // Attack order.
    {"role.opener", {"abrindo o clã", "opening for the clan", "abriendo el clan"}},
    {"role.middle", {"no meio da ordem", "in the middle of the order", "en el medio del orden"}},
    {"role.closer", {"fechando o clã", "closing for the clan", "cerrando el clan"}},
    {"order.title", {"Rende menos {p}", "Weaker {p}", "Rinde menos {p}"}},
    {"order.text",
     {"3★ em {kQ}/{nQ} ({rateQ}) {q}, mas em {kP}/{nP} ({rateP}) {p}.",
      "3★ in {kQ}/{nQ} ({rateQ}) {q}, but {kP}/{nP} ({rateP}) {p}.",
      "3★ en {kQ}/{nQ} ({rateQ}) {q}, pero en {kP}/{nP} ({rateP}) {p}."}},
    // Trend.
    {"trend.up", {"Em alta nos últimos ataques", "Trending up lately", "En alza en los últimos ataques"}},
    {"trend.down",
     {"Em queda nos últimos ataques", "Trending down lately", "En baja en los últimos ataques"}},
    {"trend.text",
     {"Nos últimos 4 ataques: {sR}★ por ataque e {dR}% de destruição média. Nos {earlier} anteriores: {sE}★ "
      "e "
      "{dE}%.",
      "Last 4 attacks: {sR}★ per attack and {dR}% average destruction. The {earlier} before: {sE}★ and "
      "{dE}%.",
      "En los últimos 4 ataques: {sR}★ por ataque y {dR}% de destrucción media. En los {earlier} anteriores: "
      "{sE}★ y {dE}%."}},
    {"trend.before", {"antes", "before", "antes"}},
    {"trend.tip",
     {"Compare com as guerras anteriores: exército usado, tipo de base enfrentada e posição do alvo no mapa.",
      "Compare with the earlier wars: army used, kind of base faced and the target's map position.",
      "Compara con las guerras anteriores: ejército usado, tipo de base enfrentada y posición del objetivo "
      "en "
      "el mapa."}},
};

// Being consteval, it needs a key known at compile time. That is why callers choose between two tx
// calls, as in trend, and do not pass a key held in a variable.
consteval TextTriple tx(std::string_view key)
{
    return text_fill::lookup(kTexts, key);
}

using Entries = QList<const PatternAttack *>;

QString num(qint64 n)
{
    return QString::number(n);
}

// An empty whole gives 0, so a rule may compute its share before it has checked the size of its
// sample.
double share(qint64 part, qint64 whole)
{
    return whole > 0 ? double(part) / double(whole) : 0.0;
}

// The display name of a member tag, else the tag.
QString displayName(const TagNames &names, const QString &tag)
{
    // An empty name counts as a missing one, so the text shows the tag and not a blank.
    const QString *name = names.find(tag);
    return name && !name->isEmpty() ? *name : tag;
}

// -1, 0 or 1 as a is below, level with or above b, allowing for rounding.
int compare(double a, double b)
{
    // Rates within the tolerance count as level, which lets armyBase go on to average destruction
    // when two groups differ by rounding alone.
    return tolerance::lt(a, b) ? -1 : (tolerance::gt(a, b) ? 1 : 0);
}

// Team counters.
constexpr qsizetype kCounterMinEntries = 2;
// Highest 3★ share on a layout at which the player still gets a counter; exactly half qualifies.
constexpr double kCounterMaxOwnRate = 0.5;
// Counts attacks made with one army on one layout, not mates: two attacks of the same mate are
// enough.
constexpr qsizetype kCounterMinTeamPairs = 2;
constexpr qint64 kCounterMinTeamTriples = 2;
// Added to the player's share, not multiplied: a player at 0.25 needs a team army at 0.5 or
// better.
constexpr double kCounterLead = 0.25;
// Team reference.
constexpr qsizetype kReferenceMinEntries = 4;
// Also a difference in share: against a player at 0.40 the mate must reach 0.55.
constexpr double kReferenceLead = 0.15;
// Below this the mate's top army is left out of the text, as a single use shows no habit.
constexpr qint64 kReferenceMinArmyUses = 2;
// Timeouts.
constexpr qint64 kTimeoutSeconds = 175;
// Count and share must both be reached: 3 of 8 (0.375) passes, 3 of 9 (0.33) does not.
constexpr qsizetype kTimeoutMinCount = 3;
constexpr double kTimeoutMinShare = 0.35;
// Near triples and the 90% marks.
constexpr double kHighDestruction = 90;
// The share is taken of the 2★ attacks and not of all attacks, so 2 of 5 such attacks is just
// enough.
constexpr qsizetype kNearMinCount = 2;
constexpr double kNearMinShare = 0.4;
// Shallow attacks.
constexpr double kShallowDestruction = 75;
// The share is of all the player's attacks: 2 of 8 is just enough, 2 of 9 is not.
constexpr qsizetype kShallowMinCount = 2;
constexpr double kShallowMinShare = 0.25;
constexpr qint64 kShallowMinArmyUses = 2;
// Army and base.
constexpr qsizetype kRecordedMin = 3;
// Smallest group that is judged. It also decides whether armyBase can work with army and layout
// pairs or must fall back to each of them alone.
constexpr qsizetype kGroupMinEntries = 2;
// Distance from the overall 3★ rate, used in both directions: this far below marks a weak group,
// this far above a strong one.
constexpr double kGroupGap = 0.2;
// From this many attacks on, a group without a single 3★ counts as weak whatever the overall rate.
constexpr qsizetype kUntripledMinEntries = 3;
constexpr qint64 kWorksMinTriples = 2;
// Formats.
constexpr qsizetype kFormatMinEntries = 3;
// In stars per attack, not in share: 2.6 against 2.2 passes, 2.5 against 2.2 does not.
constexpr double kFormatMinGap = 0.35;
// Attack order.
constexpr qsizetype kRoleMinEntries = 3;
// Difference in 3★ share between the best and the worst role.
constexpr double kRoleMinGap = 0.25;
// Trend.
constexpr qsizetype kTrendMinEntries = 8;
// Must stay below kTrendMinEntries, so that earlier attacks are left to compare with; at 8 attacks
// the halves are equal.
constexpr qsizetype kTrendRecent = 4;
// Reaching either this or the destruction limit below makes a trend; stars are looked at first.
constexpr double kTrendStars = 0.4;
constexpr double kTrendDestruction = 10;

// A group of the army-and-base rule.
struct Group {
    // The display text doubles as the grouping key. In the fallback of armyBase a layout's key has
    // its own wording around the name and an army's key is the bare label, which keeps the two
    // kinds of group apart.
    QString key;
    // Empty in a group made by layout alone, as layout is in one made by army alone; the search
    // for an alternative army needs both.
    std::optional<QString> army;
    std::optional<QString> layout;
    Entries entries;
    // This and the two values below stay 0 until armyBase has gathered the entries, and are then
    // computed for the groups large enough to judge.
    qint64 triples = 0;
    double rate = 0;
    double avgDestruction = 0;
};

// The first entry under a key creates the group and sets its key, army and layout; later entries
// with that key are just appended, so the caller must build the same key for the same combination.
void addTo(OrderedMap<QString, Group> &groups, const QString &key, const std::optional<QString> &army,
           const std::optional<QString> &layout, const PatternAttack *e)
{
    Group &g = groups[key];
    if (g.entries.isEmpty()) {
        g.key = key;
        g.army = army;
        g.layout = layout;
    }
    g.entries.append(e);
}

} // namespace

// For each layout the player faces without much success, looks for the army with which team mates
// triple most often on it. Both sides are indexed by layout first, so the player's attacks need a
// layout but not an army. Several layouts can each yield an item.
void teamCounters(const QList<PatternAttack> &mine, QList<PlayerPattern> &out, const TeamEntries &mates,
                  const TagNames &names)
{
    if (mates.isEmpty())
        return;
    // The team's choices per layout: layout → army → (mate tag, entry), in the order of the mates and
    // their entries.
    using Choices = OrderedMap<QString, QList<std::pair<QString, const PatternAttack *>>>;
    // The pointers refer to the entries inside mates, which must stay unchanged during the call.
    OrderedMap<QString, Choices> teamByLayout;
    for (const auto &[tag, entries] : mates) {
        for (const PatternAttack &e : entries) {
            // Both values are dereferenced as keys, so an entry lacking either one is left out.
            if (e.hasBaseStyle() && e.hasArmy())
                teamByLayout[*e.baseStyle][*e.army].append({tag, &e});
        }
    }

    OrderedMap<QString, Entries> byLayout;
    for (const PatternAttack &e : mine) {
        if (e.hasBaseStyle())
            byLayout[*e.baseStyle].append(&e);
    }

    for (const auto &[layout, group] : byLayout) {
        const qint64 n = group.size();
        if (n < kCounterMinEntries)
            continue;
        const qint64 p = triples(group);
        const double x = share(p, n);
        // 1 of 2 goes on to the search; 2 of 3 stops here, since the player already copes with
        // this layout.
        if (tolerance::gt(x, kCounterMaxOwnRate))
            continue;
        const Choices *choices = teamByLayout.find(layout);
        if (!choices)
            continue;

        const QList<std::pair<QString, const PatternAttack *>> *best = nullptr;
        QString bestArmy;
        double bestShare = 0;
        for (const auto &[army, pairs] : *choices) {
            // Without a minimum, one lucky attack would count as a 100% army.
            if (pairs.size() < kCounterMinTeamPairs)
                continue;
            const qint64 tripled =
                std::count_if(pairs.begin(), pairs.end(), [](const auto &pr) { return pr.second->triple(); });
            const double s = share(tripled, pairs.size());
            // A later army must be better by more than the tolerance, so on a tie the first one
            // met stays: 2 of 2 seen first is not replaced by 4 of 4.
            if (!best || tolerance::gt(s, bestShare)) {
                best = &pairs;
                bestArmy = army;
                bestShare = s;
            }
        }
        if (!best)
            continue;
        const qint64 m = best->size();
        QStringList tripling;
        qint64 k = 0;
        // k counts tripled attacks while tripling keeps each mate once, in order of appearance:
        // two 3★ of one mate make k = 2 but give one name.
        for (const auto &[tag, e] : *best) {
            if (!e->triple())
                continue;
            ++k;
            if (!tripling.contains(tag))
                tripling.append(tag);
        }
        // With the player at 1 of 4, the army needs at least 0.25 + 0.25: 2 of 4 passes, 2 of 5
        // does not.
        if (k < kCounterMinTeamTriples || tolerance::lt(share(k, m), x + kCounterLead))
            continue;

        // The clause naming the player's usual army is dropped when that is the very army being
        // recommended, as the advice would contradict itself.
        const auto usual = mostUsedArmy(group);
        const QString mostly = usual && usual->first != bestArmy
                                   ? fill(tx("counters.mostly"), {{"usual", label(usual->first)}})
                                   : QString();
        QStringList shown;
        // At most two names go into the text; k and m still count the attacks of all the mates.
        for (qsizetype i = 0; i < tripling.size() && i < 2; ++i)
            shown.append(displayName(names, tripling[i]));
        const QString who = shown.join(QStringLiteral(", "));
        const QString l = label(layout);
        const QString a = label(bestArmy);

        PlayerPattern item;
        item.kind = PatternKind::problem;
        item.title = fill(tx("counters.title"), {{"layout", l}, {"army", a}});
        item.text = fill(tx("counters.text"), {{"layout", l},
                                               {"p", num(p)},
                                               {"n", num(n)},
                                               {"mostly", mostly},
                                               {"k", num(k)},
                                               {"m", num(m)},
                                               {"army", a},
                                               {"names", who}});
        item.badge = compared(ratio(p, n), fill(tx("team")), ratio(k, m));
        item.tip = fill(tx("counters.tip"), {{"army", a}, {"layout", l}, {"names", who}});
        // The lead lies between about 0.25 and 1, so the score runs from 22.5 to 30.
        item.score = (share(k, m) - x) * 10 + 20;
        // Ties the item to its layout; armyBase takes a set of layouts for which it should not
        // report a weak group.
        item.baseStyle = layout;
        out.append(std::move(item));
    }
}

// Picks the mate with the highest 3★ rate and presents that mate as a model, provided the lead
// over this player is clear. At most one item is added.
void teamReference(const QList<PatternAttack> &mine, QList<PlayerPattern> &out, const TeamEntries &mates,
                   const TagNames &names)
{
    if (mates.isEmpty())
        return;
    // Taken over all of the player's attacks, whatever the layout or army; with no attacks it is
    // 0.
    const double b = share(triples(mine), mine.size());

    struct Candidate {
        // Candidates point into mates instead of copying the attack lists, so mates must not
        // change while they are in use.
        const QString *tag;
        const QList<PatternAttack> *entries;
        double rate;
    };
    QList<Candidate> candidates;
    for (const auto &[tag, entries] : mates) {
        if (entries.size() >= kReferenceMinEntries)
            candidates.append({&tag, &entries, share(triples(entries), entries.size())});
    }
    // Highest rate first, level mates in their given order. The comparison is exact because a sort
    // needs a consistent order, which a comparison with tolerance does not guarantee.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &x, const Candidate &y) { return x.rate > y.rate; });
    // Checking the front is enough: if the best mate falls short of the lead, the others do too.
    if (candidates.isEmpty() || tolerance::lt(candidates.front().rate, b + kReferenceLead))
        return;

    const Candidate &ref = candidates.front();
    const QString name = displayName(names, *ref.tag);
    const qint64 k = triples(*ref.entries);
    const qint64 m = ref.entries->size();

    QString army;
    if (const auto used = mostUsedArmy(*ref.entries); used && used->second >= kReferenceMinArmyUses)
        army = fill(tx("reference.army"), {{"army", label(used->first)}});
    QString time;
    double seconds = 0;
    qint64 timed = 0;
    for (const PatternAttack &e : *ref.entries) {
        // A zero duration is treated as not recorded, so 3★ attacks of 150, 170 and 0 seconds
        // average 160 and not 107.
        if (e.triple() && e.durationSeconds > 0) {
            seconds += double(e.durationSeconds);
            ++timed;
        }
    }
    // Without a timed 3★ the clause stays empty and the sentence ends before it.
    if (timed > 0)
        time = fill(tx("reference.time"), {{"s", whole(seconds / double(timed))}});

    PlayerPattern item;
    item.kind = PatternKind::info;
    item.title = fill(tx("reference.title"), {{"name", name}});
    item.text = fill(tx("reference.text"), {{"name", name},
                                            {"k", num(k)},
                                            {"m", num(m)},
                                            {"rate", pct(ref.rate)},
                                            {"b", pct(b)},
                                            {"army", army},
                                            {"time", time}});
    item.badge = compared(pct(b), fill(tx("reference.badge")), pct(ref.rate));
    item.score = (ref.rate - b) * 10;
    out.append(std::move(item));
}

// Reports attacks that reached kTimeoutSeconds without a 3★, and returns them so that nearTriples
// does not count the same attacks again. When the rule does not fire it returns an empty list, and
// those attacks remain open to nearTriples.
QList<const PatternAttack *> timeouts(const QList<PatternAttack> &mine, QList<PlayerPattern> &out)
{
    Entries timedOut;
    for (const PatternAttack &e : mine) {
        // A late 3★ is not a timeout, as the clock cost nothing. The pointers refer to elements of
        // mine, which nearTriples relies on.
        if (e.durationSeconds >= kTimeoutSeconds && !e.triple())
            timedOut.append(&e);
    }
    const qint64 n = mine.size();
    const qint64 t = timedOut.size();
    const double s = share(t, n);
    // Both limits must be met: the count keeps short histories out, the share keeps out long ones
    // with a few timeouts.
    if (t < kTimeoutMinCount || tolerance::lt(s, kTimeoutMinShare))
        return {};

    const qint64 c90 = countIf(
        timedOut, [](const PatternAttack &e) { return tolerance::geq(e.destruction, kHighDestruction); });
    QString clause;
    // At least three attacks timed out by now, so equality means that all of them were at 90% or
    // more. With none at that mark the clause stays empty.
    if (c90 == t)
        clause = fill(tx("timeouts.all90"));
    else if (c90 > 0)
        clause = fill(tx("timeouts.some90"), {{"c90", num(c90)}});
    QString time;
    // This check keeps the mean below from dividing by zero.
    if (triples(mine) > 0) {
        // Zero durations count here, unlike in the team reference.
        double sum = 0;
        qint64 count = 0;
        for (const PatternAttack &e : mine) {
            if (e.triple()) {
                sum += double(e.durationSeconds);
                ++count;
            }
        }
        time = fill(tx("timeouts.time"), {{"s", whole(sum / double(count))}});
    }

    PlayerPattern item;
    item.kind = PatternKind::problem;
    item.title = fill(tx("timeouts.title"));
    item.text = fill(tx("timeouts.text"), {{"t", num(t)}, {"n", num(n)}, {"c90", clause}, {"time", time}});
    item.badge = ratio(t, n);
    item.tip = fill(tx("timeouts.tip"));
    // The share gives up to 10 points and each timeout at 90% or more adds a whole one: 4 of 10
    // with two such attacks scores 4 + 2 = 6.
    item.score = s * 10 + double(c90);
    out.append(std::move(item));
    return timedOut;
}

// Finds 2★ attacks that came close to a 3★ without being reported as timeouts. timedOut must be
// the result of timeouts for this same list, because attacks are matched by address and not by
// value.
void nearTriples(const QList<PatternAttack> &mine, QList<PlayerPattern> &out,
                 const QList<const PatternAttack *> &timedOut)
{
    qint64 twos = 0;
    Entries close;
    for (const PatternAttack &e : mine) {
        // The triple test is needed because a 3★ attack would also pass the limit of 2 stars.
        if (e.triple() || !tolerance::geq(e.starsPerAttack(), 2))
            continue;
        // Counted before the timeouts are taken out, so they stay in the denominator: of 5 attacks
        // with 2★, three at 90% and one of those timed out, the result is 2 of 5.
        ++twos;
        if (tolerance::geq(e.destruction, kHighDestruction) && !timedOut.contains(&e))
            close.append(&e);
    }
    const qint64 k = close.size();
    if (k < kNearMinCount || twos == 0 || tolerance::lt(share(k, twos), kNearMinShare))
        return;
    // The wording that speaks of time left needs a known duration below the limit for all of these
    // attacks. A single zero duration, or a long one that timeouts did not report, selects the
    // neutral text.
    const bool timeLeft = std::all_of(close.begin(), close.end(), [](const PatternAttack *e) {
        return e->durationSeconds >= 1 && e->durationSeconds < kTimeoutSeconds;
    });

    PlayerPattern item;
    item.kind = PatternKind::problem;
    item.title = fill(tx("near.title"));
    item.text =
        fill(timeLeft ? tx("near.text.timeLeft") : tx("near.text"), {{"k", num(k)}, {"n", num(twos)}});
    item.badge = ratio(k, twos);
    item.tip = fill(tx("near.tip"));
    item.score = double(k);
    out.append(std::move(item));
}

// Reports attacks that ended with low destruction, and names an army if it recurs among them.
void shallow(const QList<PatternAttack> &mine, QList<PlayerPattern> &out)
{
    Entries low;
    for (const PatternAttack &e : mine) {
        // Strictly below, so an attack at exactly 75% is not counted, in line with the wording of
        // the text.
        if (tolerance::lt(e.destruction, kShallowDestruction))
            low.append(&e);
    }
    const qint64 n = mine.size();
    const qint64 s = low.size();
    const double part = share(s, n);
    if (s < kShallowMinCount || tolerance::lt(part, kShallowMinShare))
        return;
    QString army;
    // The army is searched among the low attacks alone, so it is the one most often behind the
    // problem and not the player's overall favourite.
    if (const auto used = mostUsedArmy(low); used && used->second >= kShallowMinArmyUses)
        army = fill(tx("shallow.army"), {{"c", num(used->second)}, {"army", label(used->first)}});

    PlayerPattern item;
    item.kind = PatternKind::problem;
    item.title = fill(tx("shallow.title"));
    item.text = fill(tx("shallow.text"), {{"s", num(s)}, {"n", num(n)}, {"army", army}});
    item.badge = ratio(s, n);
    item.tip = fill(tx("shallow.tip"));
    item.score = part * 10;
    out.append(std::move(item));
}

// Groups the recorded attacks by army and layout, then compares the worst and the best group with
// the player's overall rate. It can add one problem and one strength, or a single request to
// record more.
void armyBase(const QList<PatternAttack> &mine, QList<PlayerPattern> &out, const QSet<QString> &covered)
{
    Entries recorded;
    for (const PatternAttack &e : mine) {
        // Either value is enough here; the grouping below decides which attacks it can use.
        if (e.hasArmy() || e.hasBaseStyle())
            recorded.append(&e);
    }
    const qint64 n = mine.size();
    const qint64 r = recorded.size();
    // Too little to compare. The item gets score 0 and the function ends, so no group is judged on
    // one or two attacks.
    if (r < kRecordedMin) {
        PlayerPattern item;
        item.kind = PatternKind::info;
        item.title = fill(tx("record.title"));
        item.text = (r == 0 ? fill(tx("record.none"), {{"n", num(n)}})
                            : fill(tx("record.some"), {{"r", num(r)}, {"n", num(n)}})) +
                    fill(tx("record.more"));
        item.badge = fill(tx("record.badge"), {{"r", num(r)}, {"n", num(n)}});
        item.score = 0;
        out.append(std::move(item));
        return;
    }

    OrderedMap<QString, Group> groups;
    // Pairs come first because they say the most: the same army may do well against one layout and
    // badly against another.
    for (const PatternAttack *e : recorded) {
        if (e->hasArmy() && e->hasBaseStyle())
            addTo(groups,
                  fill(tx("group.pair"), {{"army", label(*e->army)}, {"layout", label(*e->baseStyle)}}),
                  e->army, e->baseStyle, e);
    }
    // One pair with two attacks is enough to keep this grouping; smaller pairs are then dropped
    // further down.
    const bool anyPair = std::any_of(groups.begin(), groups.end(), [](const auto &g) {
        return g.second.entries.size() >= kGroupMinEntries;
    });
    if (!anyPair) {
        // No pair repeats, so the attacks are grouped again by one value at a time. An attack that
        // has both goes into two groups: three attacks with one army on three layouts make an army
        // group of 3 and three layout groups of 1.
        groups = {};
        for (const PatternAttack *e : recorded) {
            if (e->hasArmy())
                addTo(groups, label(*e->army), e->army, std::nullopt, e);
            if (e->hasBaseStyle())
                addTo(groups, fill(tx("group.layout"), {{"layout", label(*e->baseStyle)}}), std::nullopt,
                      e->baseStyle, e);
        }
    }

    QList<Group> counting;
    for (auto &[key, g] : groups) {
        // Groups under the minimum are skipped before their rates are computed; their attacks
        // still count in the overall rate below.
        if (g.entries.size() < kGroupMinEntries)
            continue;
        g.triples = triples(g.entries);
        g.rate = share(g.triples, g.entries.size());
        g.avgDestruction = average(g.entries, [](const PatternAttack &e) { return e.destruction; });
        counting.append(g);
    }
    if (counting.isEmpty())
        return;
    // Taken over all recorded attacks, not just those in the groups that count; attacks without
    // army and layout are left out.
    const double overall = share(triples(recorded), r);

    // Both point into counting, which must not grow from here on, since an append could move its
    // elements.
    const Group *worst = &counting.front();
    const Group *best = &counting.front();
    for (const Group &g : counting) {
        // The lower 3★ rate wins, and average destruction decides between level rates: of two
        // groups at 0 of 2, the one at 60% is worse than the one at 80%. The best group is found
        // the same way in reverse.
        const int byRateW = compare(g.rate, worst->rate);
        if (byRateW < 0 || (byRateW == 0 && compare(g.avgDestruction, worst->avgDestruction) < 0))
            worst = &g;
        const int byRateB = compare(g.rate, best->rate);
        if (byRateB > 0 || (byRateB == 0 && compare(g.avgDestruction, best->avgDestruction) > 0))
            best = &g;
    }

    const auto groupText = [&](const Group &g) {
        return fill(tx("group.text"),
                    {{"k", num(g.triples)}, {"n", num(g.entries.size())}, {"d", whole(g.avgDestruction)}});
    };
    const QString overallText = fill(tx("group.overall"), {{"overall", pct(overall)}});

    // A layout that the caller lists as covered is not reported again as a weak group. The
    // strength further down is not affected.
    const bool worstCovered = worst->layout && covered.contains(*worst->layout);
    // The second condition catches what the first cannot: with an overall rate of 0.1 no group can
    // lie 0.2 below it, yet 0 of 3 is still worth reporting.
    const bool weak = tolerance::leq(worst->rate, overall - kGroupGap) ||
                      (worst->triples == 0 && worst->entries.size() >= kUntripledMinEntries);
    if (!worstCovered && weak) {
        // The other armies that the player took against the same layout.
        std::optional<QString> alt;
        qint64 altTriples = 0;
        qint64 altEntries = 0;
        // The search needs a real pair; in the fallback grouping one of the two is empty and the
        // general tip is used.
        if (worst->army && worst->layout) {
            OrderedMap<QString, Entries> others;
            for (const PatternAttack *e : recorded) {
                if (e->hasArmy() && e->baseStyle == worst->layout && e->army != worst->army)
                    others[*e->army].append(e);
            }
            double altShare = 0;
            for (const auto &[army, entries] : others) {
                const double s = share(triples(entries), entries.size());
                // An army that does no better than the weak one is no alternative. There is no
                // minimum size here, so even 1 of 1 can be chosen, and the text therefore quotes
                // its counts.
                if (!tolerance::gt(s, worst->rate))
                    continue;
                // The first army stays on a tie, as altShare must be exceeded by more than the
                // tolerance.
                if (!alt || tolerance::gt(s, altShare)) {
                    alt = army;
                    altShare = s;
                    altTriples = triples(entries);
                    altEntries = entries.size();
                }
            }
        }

        PlayerPattern item;
        item.kind = PatternKind::problem;
        item.title = fill(tx("notWorking.title"), {{"key", worst->key}});
        item.text = groupText(*worst);
        // The overall rate is added when it is higher than the group's. For a player without any
        // 3★ both are 0 and the sentence would say nothing.
        if (tolerance::gt(overall, worst->rate))
            item.text += overallText;
        if (alt) {
            item.text += fill(tx("notWorking.alternative"), {{"layout", label(*worst->layout)},
                                                             {"alt", label(*alt)},
                                                             {"ak", num(altTriples)},
                                                             {"an", num(altEntries)}});
            item.tip = fill(
                tx("notWorking.tip.alternative"),
                {{"layout", label(*worst->layout)}, {"alt", label(*alt)}, {"army", label(*worst->army)}});
        } else {
            item.tip = fill(tx("notWorking.tip"), {{"key", worst->key}});
        }
        item.badge = fill(tx("group.badge"), {{"k", num(worst->triples)}, {"n", num(worst->entries.size())}});
        // A larger sample raises the score along with the gap: 1 of 5 against an overall 0.5 gives
        // 3 + 5 = 8.
        item.score = (overall - worst->rate) * 10 + double(worst->entries.size());
        out.append(std::move(item));
    }

    // The key test matters when a single group counts, as it is then both worst and best. Two 3★
    // are required, so with an overall rate of 0.4 a group of 2 of 3 passes.
    if (best->key != worst->key && best->triples >= kWorksMinTriples &&
        tolerance::geq(best->rate, overall + kGroupGap)) {
        PlayerPattern item;
        item.kind = PatternKind::strength;
        item.title = fill(tx("works.title"), {{"key", best->key}});
        item.text = groupText(*best) + overallText;
        item.badge = fill(tx("group.badge"), {{"k", num(best->triples)}, {"n", num(best->entries.size())}});
        item.score = best->rate * 10 + double(best->entries.size());
        out.append(std::move(item));
    }
}

// Compares average stars per attack between war sizes and reports the two sizes that lie furthest
// apart.
void formats(const QList<PatternAttack> &mine, QList<PlayerPattern> &out)
{
    struct FormatLine {
        QString key;
        qint64 n = 0;
        qint64 triples = 0;
        double avg = 0;
    };
    OrderedMap<QString, Entries> byFormat;
    for (const PatternAttack &e : mine) {
        const QString size = num(e.teamSize);
        // A team size of 15 gives the key 15v15, which is also the text shown.
        byFormat[size + QLatin1Char('v') + size].append(&e);
    }
    QList<FormatLine> eligible;
    for (const auto &[key, entries] : byFormat) {
        // Sizes with fewer attacks are dropped before the comparison, so an average of one or two
        // attacks cannot set the widest gap.
        if (entries.size() >= kFormatMinEntries)
            eligible.append({key, entries.size(), triples(entries),
                             average(entries, [](const PatternAttack &e) { return e.starsPerAttack(); })});
    }

    // Positions in eligible of the two sizes with the widest gap; empty while no pair with a real
    // difference has been found, which is also the case with fewer than two sizes.
    std::optional<std::pair<qsizetype, qsizetype>> winner;
    double widest = 0;
    for (qsizetype i = 0; i < eligible.size(); ++i) {
        for (qsizetype j = i + 1; j < eligible.size(); ++j) {
            const double gap = std::abs(eligible[i].avg - eligible[j].avg);
            if (!tolerance::gt(gap, 0))
                continue;
            // On equal gaps the pair found first stays, so the result follows the order in which
            // the sizes first appear in mine.
            if (!winner || tolerance::gt(gap, widest)) {
                winner = std::pair(i, j);
                widest = gap;
            }
        }
    }
    if (!winner || tolerance::lt(widest, kFormatMinGap))
        return;
    // The gap was stored without its sign, so the better side is determined here. It is above
    // zero, so the two averages really differ.
    const bool laterBetter = tolerance::gt(eligible[winner->second].avg, eligible[winner->first].avg);
    const FormatLine &b = laterBetter ? eligible[winner->second] : eligible[winner->first];
    const FormatLine &w = laterBetter ? eligible[winner->first] : eligible[winner->second];

    PlayerPattern item;
    item.kind = PatternKind::info;
    item.title = fill(tx("formats.title"), {{"b", b.key}});
    item.text = fill(tx("formats.text"), {{"b", b.key},
                                          {"avgB", star(b.avg)},
                                          {"tB", num(b.triples)},
                                          {"nB", num(b.n)},
                                          {"w", w.key},
                                          {"avgW", star(w.avg)},
                                          {"tW", num(w.triples)},
                                          {"nW", num(w.n)}});
    item.badge =
        fill(tx("formats.badge"), {{"b", b.key}, {"avgB", star(b.avg)}, {"w", w.key}, {"avgW", star(w.avg)}});
    item.score = widest;
    out.append(std::move(item));
}

// Compares the 3★ rate by the moment at which the player attacked within the clan's order, and
// reports the weakest role against the strongest.
void order(const QList<PatternAttack> &mine, QList<PlayerPattern> &out)
{
    OrderedMap<int, Entries> byRole;
    for (const PatternAttack &e : mine) {
        // An attack without a positive slot has no known place in the order and is left out of all
        // roles.
        if (e.orderSlot <= 0)
            continue;
        // Slot 1 is tested first, so the sole attack of a war counts as an opener. With 10
        // attacks, slot 1 opens, 2 to 9 are the middle and 10 closes.
        const OrderRole role = e.orderSlot == 1             ? OrderRole::opener
                               : e.orderSlot < e.orderCount ? OrderRole::middle
                                                            : OrderRole::closer;
        byRole[int(role)].append(&e);
    }
    struct Role {
        OrderRole role;
        qint64 k;
        qint64 n;
        double rate;
    };
    QList<Role> roles;
    for (const auto &[role, entries] : byRole) {
        if (entries.size() >= kRoleMinEntries)
            roles.append(
                {OrderRole(role), triples(entries), entries.size(), share(triples(entries), entries.size())});
    }
    if (roles.size() < 2)
        return;
    // Best rate first, so the two ends of the list are the roles to compare; when all three
    // qualify, the one in between is not mentioned.
    std::stable_sort(roles.begin(), roles.end(),
                     [](const Role &a, const Role &b) { return a.rate > b.rate; });
    const Role &strong = roles.front();
    const Role &weak = roles.back();
    const double gap = strong.rate - weak.rate;
    // 3 of 4 against 1 of 3 is a gap of 0.42 and passes; 3 of 4 against 2 of 3 is 0.08 and does
    // not.
    if (tolerance::lt(gap, kRoleMinGap))
        return;
    const auto phrase = [](OrderRole role) {
        // The closer leaves the switch and gets its phrase from the last return, so the lambda
        // returns a value on every path.
        switch (role) {
        case OrderRole::opener:
            return fill(tx("role.opener"));
        case OrderRole::middle:
            return fill(tx("role.middle"));
        case OrderRole::closer:
            break;
        }
        return fill(tx("role.closer"));
    };
    const QString p = phrase(weak.role);
    const QString q = phrase(strong.role);

    PlayerPattern item;
    item.kind = PatternKind::problem;
    item.title = fill(tx("order.title"), {{"p", p}});
    item.text = fill(tx("order.text"), {{"kQ", num(strong.k)},
                                        {"nQ", num(strong.n)},
                                        {"rateQ", pct(strong.rate)},
                                        {"q", q},
                                        {"kP", num(weak.k)},
                                        {"nP", num(weak.n)},
                                        {"rateP", pct(weak.rate)},
                                        {"p", p}});
    item.badge = ratio(weak.k, weak.n);
    item.tip = AttackOrder::tipForRole(weak.role);
    // The gap is weighted by the attacks made in the weak role: 0.5 over 4 attacks scores 2, over
    // 8 attacks 4.
    item.score = gap * double(weak.n);
    out.append(std::move(item));
}

// Compares the last four attacks with the ones before them. mine must be in order from oldest to
// newest, because position alone decides which attacks are recent.
void trend(const QList<PatternAttack> &mine, QList<PlayerPattern> &out)
{
    const qsizetype n = mine.size();
    if (n < kTrendMinEntries)
        return;
    const QList<PatternAttack> earlier = mine.first(n - kTrendRecent);
    const QList<PatternAttack> recent = mine.last(kTrendRecent);
    const auto stars = [](const PatternAttack &e) { return e.starsPerAttack(); };
    const auto destruction = [](const PatternAttack &e) { return e.destruction; };
    const double sR = average(recent, stars);
    const double sE = average(earlier, stars);
    const double dR = average(recent, destruction);
    const double dE = average(earlier, destruction);
    const double a = sR - sE;
    const double b = dR - dE;
    // Stars have priority over destruction: with stars up by 0.5 and destruction down by 12
    // points, the trend is reported as rising.
    const bool starsMoved = tolerance::geq(std::abs(a), kTrendStars);
    if (!starsMoved && tolerance::lt(std::abs(b), kTrendDestruction))
        return;
    // Destruction decides when the stars moved too little; its change has then reached the limit,
    // so its sign is meaningful.
    const bool rising = starsMoved ? a > 0 : b > 0;

    PlayerPattern item;
    item.kind = rising ? PatternKind::strength : PatternKind::problem;
    item.title = fill(rising ? tx("trend.up") : tx("trend.down"));
    item.text = fill(tx("trend.text"), {{"sR", star(sR)},
                                        {"dR", whole(dR)},
                                        {"earlier", num(n - kTrendRecent)},
                                        {"sE", star(sE)},
                                        {"dE", whole(dE)}});
    item.badge = compared(star(sR) + QString::fromUtf8("★"), fill(tx("trend.before")),
                          star(sE) + QString::fromUtf8("★"));
    // A rising trend is a strength and carries no tip.
    if (!rising)
        item.tip = fill(tx("trend.tip"));
    // Brings the two changes to a similar scale: 0.4 stars are worth 2 points and 10 points of
    // destruction 2.5.
    item.score = std::abs(a) * 5 + std::abs(b) / 4;
    out.append(std::move(item));
}

// A view of the table, not a copy; the table has static storage, so the span stays valid for the
// whole run.
std::span<const KeyedText> texts()
{
    return kTexts;
}

} // namespace player_patterns::coaching
