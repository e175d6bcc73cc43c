/*
 * Turns the two line-ups of a war, the win chance, the past meetings and the players' attack and
 * defence records into preview items in three languages. preWar sets up one Call and passes it to
 * the rules one after another; each rule reads its inputs from that Call, leaves quietly when its
 * data is too thin or its threshold is missed, and otherwise adds items to it. The Call is the
 * only state the rules share, so the order of the items is the order in which preWar runs the
 * rules. Sentences come from one constant table, in which each row holds the Portuguese, English
 * and Spanish form of a phrasing with named placeholders.
 */
#include "data/engines/war_insights.h"

#include "data/engines/live_reading.h"
#include "data/engines/tolerance.h"
#include "data/engines/war_insights_rules.h"

#include <algorithm>
#include <cmath>

namespace win_predictor {

namespace {

using insight_rules::Call;
using insight_rules::num;
using insight_rules::otherSide;
using insight_rules::samplesOf;
using live_reading::clampStars;
using live_reading::tagKey;
namespace forms = insight_forms;

// The part of a key before its final number names a group of interchangeable phrasings. The h2h
// rows have no number, because each holds only under its own condition and headToHead looks them
// up one by one. A placeholder must have the same name in all three languages and be among the
// values the rule passes to c.add, so a new row may use only names its rule already supplies.
constexpr KeyedText kPrewarTexts[] = {
    {"prefav.favourite.1",
     {"Pelas estatísticas, {fav} chega como favorito, com {chance} de chance de vitória",
      "On the numbers, {fav} comes in as the favorite, with a {chance} win chance",
      "Según las estadísticas, {fav} llega como favorito, con {chance} de probabilidad de victoria"}},
    {"prefav.favourite.2",
     {"Previsão pré-guerra: {fav} com {chance} de chance de vitória",
      "Pre-war forecast: {fav} with a {chance} win chance",
      "Previsión previa: {fav} con {chance} de probabilidad de victoria"}},
    {"prefav.favourite.3",
     {"{fav} é o favorito antes do primeiro ataque ({chance} de chance)",
      "{fav} is the favorite before the first attack ({chance} chance)",
      "{fav} es el favorito antes del primer ataque ({chance} de probabilidad)"}},
    {"prefav.favourite.4",
     {"O histórico aponta {fav} como favorito ({chance} de chance)",
      "History points to {fav} as the favorite ({chance} chance)",
      "El historial señala a {fav} como favorito ({chance} de probabilidad)"}},
    {"prefav.even.1",
     {"Previsão equilibrada: {clan} {clanpct} x {opppct} {opp}",
      "Even forecast: {clan} {clanpct} vs {opppct} {opp}",
      "Previsión pareja: {clan} {clanpct} vs {opppct} {opp}"}},
    {"prefav.even.2",
     {"Guerra parelha no papel: deve ser decidida nos detalhes",
      "A close war on paper: likely decided by the details",
      "Guerra pareja en el papel: se decidirá en los detalles"}},
    {"prefav.even.3",
     {"Nenhum favorito claro entre {clan} e {opp}", "No clear favorite between {clan} and {opp}",
      "Sin favorito claro entre {clan} y {opp}"}},
    {"prefav.even.4",
     {"Os números não escolhem lado: {clan} x {opp} está aberta",
      "The numbers don't pick a side: {clan} vs {opp} is wide open",
      "Los números no eligen bando: {clan} vs {opp} está abierta"}},
    {"h2h.rematch",
     {"Reencontro: {winner} venceu o último confronto entre os dois",
      "Rematch: {winner} won the last meeting", "Reencuentro: {winner} ganó el último enfrentamiento"}},
    {"h2h.meeting",
     {"{next}º confronto entre os dois. Até aqui: {clan} {wins} x {losses} {opp}",
      "Meeting #{next}. So far: {clan} {wins}-{losses} {opp}",
      "{next}º enfrentamiento. Hasta ahora: {clan} {wins}-{losses} {opp}"}},
    {"h2h.met",
     {"Já se enfrentaram {n} vezes nos últimos 90 dias", "They've met {n} times in the last 90 days",
      "Ya se enfrentaron {n} veces en los últimos 90 días"}},
    {"h2h.clanEdge",
     {"{clan} leva vantagem no retrospecto: {wins} vitórias em {n} guerras",
      "{clan} has the edge head-to-head: {wins} wins in {n} wars",
      "{clan} lleva ventaja en el historial: {wins} victorias en {n} guerras"}},
    {"h2h.opponentEdge",
     {"{opp} leva vantagem no retrospecto: {losses} vitórias em {n} guerras",
      "{opp} has the edge head-to-head: {losses} wins in {n} wars",
      "{opp} lleva ventaja en el historial: {losses} victorias en {n} guerras"}},
    {"h2h.even",
     {"Retrospecto empatado: {wins} vitórias para cada lado", "Dead even head-to-head: {wins} wins each",
      "Historial empatado: {wins} victorias para cada uno"}},
    {"h2h.lastWinner",
     {"{winner} venceu o último confronto entre os dois", "{winner} won the last meeting",
      "{winner} ganó el último enfrentamiento"}},
    {"prelineup.1",
     {"{side} tem o ataque mais forte: em média, 3★ em {rate} dos ataques",
      "{side} brings the stronger attack: {rate} triple rate on average",
      "{side} tiene el ataque más fuerte: en promedio, 3★ en {rate} de los ataques"}},
    {"prelineup.2",
     {"No papel, o ataque de {side} pesa mais: 3★ em {rate} dos ataques, contra {other}",
      "On paper, {side} hits harder: {rate} triple rate vs {other}",
      "En el papel, el ataque de {side} pesa más: 3★ en {rate} de los ataques, contra {other}"}},
    {"prelineup.3",
     {"O ataque de {side} chega afiado: 3★ em {rate} dos ataques",
      "{side}'s attack comes in sharp: {rate} triple rate",
      "El ataque de {side} llega afilado: 3★ en {rate} de los ataques"}},
    {"predef.1",
     {"Defesa mais sólida: as bases de {side} não levam 3★ em {rate} das defesas",
      "Stronger defense: {side} avoids the triple in {rate} of defenses",
      "Defensa más sólida: las bases de {side} no reciben 3★ en {rate} de las defensas"}},
    {"predef.2",
     {"{side} tem as bases mais difíceis desta guerra: {rate} das defesas sem 3★",
      "{side} has the toughest bases here: {rate} of defenses without a triple",
      "{side} tiene las bases más difíciles de esta guerra: {rate} de las defensas sin 3★"}},
    {"predef.3",
     {"Vai ser difícil fazer 3★ em {side}: {rate} das defesas terminam sem 3★",
      "Tripling {side} won't be easy: {rate} of defenses end without a triple",
      "Será difícil hacerle 3★ a {side}: {rate} de las defensas terminan sin 3★"}},
    {"prewall.1",
     {"Base mais difícil da guerra: {base}, que não levou 3★ em {record} defesas",
      "Toughest base here: {base}, not tripled in {record} defenses",
      "Base más difícil de la guerra: {base}, que no recibió 3★ en {record} defensas"}},
    {"prewall.2",
     {"Quem pegar {base} vai suar: a base não levou 3★ em {record} defesas",
      "Whoever draws {base} will sweat: not tripled in {record} defenses",
      "Quien enfrente a {base} va a sudar: no recibió 3★ en {record} defensas"}},
    {"prewall.3",
     {"Muralha do confronto: {base} ({record} defesas sem 3★)",
      "The wall of this war: {base} ({record} defenses without 3★)",
      "Muralla del enfrentamiento: {base} ({record} defensas sin 3★)"}},
    {"prestar.1",
     {"Destaque da guerra: {player}, 3★ em {k} de {n} ataques",
      "Player to watch: {player}, 3★ in {k} of {n} attacks",
      "Figura del enfrentamiento: {player}, 3★ en {k} de {n} ataques"}},
    {"prestar.2",
     {"{player} chega em grande fase: 3★ em {rate} dos ataques", "{player} comes in hot: {rate} triple rate",
      "{player} llega en gran momento: 3★ en {rate} de los ataques"}},
    {"prestar.3",
     {"De olho em {player}: o melhor ataque da guerra", "Eyes on {player}: the best attacker in this war",
      "Atención a {player}: el mejor atacante de la guerra"}},
    {"prestar.4",
     {"{player} é a principal arma de {side} (3★ em {rate} dos ataques)",
      "{player} is the main weapon of {side} ({rate} triple rate)",
      "{player} es el arma principal de {side} (3★ en {rate} de los ataques)"}},
    {"preweak.1",
     {"Ponto de atenção: {player} fez 3★ em só {k} de {n} ataques",
      "Watch out: {player} tripled only {k} of {n} attacks",
      "Punto de atención: {player} hizo 3★ en solo {k} de {n} ataques"}},
    {"preweak.2",
     {"{player} tem a menor taxa de 3★ da guerra ({rate} dos ataques)",
      "{player} has the lowest triple rate in this war ({rate})",
      "{player} tiene el menor porcentaje de 3★ de la guerra ({rate} de los ataques)"}},
    {"preweak.3",
     {"A dúvida da escalação: {player}, que faz 3★ em {rate} dos ataques",
      "The lineup question mark: {player}, {rate} triple rate",
      "La duda de la alineación: {player}, que hace 3★ en {rate} de los ataques"}},
    {"prenodata.one.1",
     {"Sem previsão para esta guerra: 1 jogador de {side} ainda não tem histórico competitivo",
      "No forecast for this war: 1 {side} player has no competitive history yet",
      "Sin previsión para esta guerra: 1 jugador de {side} aún no tiene historial competitivo"}},
    {"prenodata.one.2",
     {"Previsão indisponível: falta histórico competitivo de 1 jogador de {side}",
      "Forecast unavailable: 1 {side} player lacks competitive history",
      "Previsión no disponible: falta historial competitivo de 1 jugador de {side}"}},
    {"prenodata.many.1",
     {"Sem previsão para esta guerra: {m} jogadores de {side} ainda não têm histórico competitivo",
      "No forecast for this war: {m} {side} players have no competitive history yet",
      "Sin previsión para esta guerra: {m} jugadores de {side} aún no tienen historial competitivo"}},
    {"prenodata.many.2",
     {"Previsão indisponível: falta histórico competitivo de {m} jogadores de {side}",
      "Forecast unavailable: {m} {side} players lack competitive history",
      "Previsión no disponible: falta historial competitivo de {m} jugadores de {side}"}},
};

// Groups are cut from the table at compile time by key prefix. Renaming a key in the table
// therefore means changing the prefix here as well.
constexpr auto kFavourite = text_fill::rows(kPrewarTexts, "prefav.favourite");
constexpr auto kEven = text_fill::rows(kPrewarTexts, "prefav.even");
constexpr auto kLineup = text_fill::rows(kPrewarTexts, "prelineup");
constexpr auto kDefence = text_fill::rows(kPrewarTexts, "predef");
constexpr auto kWall = text_fill::rows(kPrewarTexts, "prewall");
constexpr auto kStar = text_fill::rows(kPrewarTexts, "prestar");
constexpr auto kWeak = text_fill::rows(kPrewarTexts, "preweak");
constexpr auto kNoDataOne = text_fill::rows(kPrewarTexts, "prenodata.one");
constexpr auto kNoDataMany = text_fill::rows(kPrewarTexts, "prenodata.many");

// A member of either side with the side it plays for, clan side first.
struct Seat {
    // Borrowed from the war's own member list, so a Seat is usable only while that war exists and
    // its lists stay unchanged.
    const LiveMember *member;
    InsightSide side;
};

// The order of this list matters beyond display: the rules below sort it stably, so between equal
// rates the clan's members come before the opponent's, and within a side the order of its member
// list holds.
QList<Seat> seatsOf(const LiveWar &war)
{
    QList<Seat> out;
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        // Both branches of the conditional are existing objects of the war, so it yields a
        // reference and not a copy. The addresses taken here would dangle if it produced a
        // temporary.
        for (const LiveMember &m : (side == InsightSide::clan ? war.clan : war.opponent).members)
            out.append(Seat{&m, side});
    }
    return out;
}

// Names a favourite when the chances lie at least 0.10 apart, otherwise calls the war even. With
// 0.56 against 0.44 the gap is 0.12 and the clan is the favourite with its 0.56; with 0.53 against
// 0.47 the gap is 0.06 and both percentages go into the even phrasings.
void forecast(Call &c, const WinChance &chance)
{
    const double clan = chance.clan;
    const double opponent = chance.opponent;
    // The comparison goes through tolerance because the difference of two doubles that should be
    // exactly 0.10 can come out slightly below it. Equal chances never get past this test, so the
    // plain > that follows needs no case for a tie.
    if (tolerance::geq(std::abs(clan - opponent), 0.10)) {
        const InsightSide fav = clan > opponent ? InsightSide::clan : InsightSide::opponent;
        c.add(
            QStringLiteral("prefav"), kFavourite,
            {{"fav", c.nameOf(fav)}, {"chance", forms::percent(fav == InsightSide::clan ? clan : opponent)}},
            fav);
        return;
    }
    c.add(QStringLiteral("prefav"), kEven,
          {{"clan", c.clanName},
           {"opp", c.opponentName},
           {"clanpct", forms::percent(clan)},
           {"opppct", forms::percent(opponent)}},
          InsightSide::neutral);
}

// Gathers only the phrasings that are true for these meetings and passes them on as the choices
// for a single item. For WIN, LOSS, WIN there are n = 3, wins = 2 and losses = 1, so the choices
// are meeting (with next = 4), met, clanEdge and lastWinner, and the item goes to the clan's side.
void headToHead(Call &c)
{
    const QStringList &meetings = c.context.meetings;
    if (meetings.isEmpty())
        return;
    // A result other than WIN or LOSS counts in n but in neither tally, so wins + losses can be
    // smaller than n.
    const qint64 n = meetings.size();
    const qint64 wins = meetings.count(QStringLiteral("WIN"));
    const qint64 losses = meetings.count(QStringLiteral("LOSS"));
    // The first entry is taken as the latest meeting. The results are told from the clan's point
    // of view, so a LOSS makes the opponent the winner; with any other result there is no winner.
    std::optional<InsightSide> winner;
    if (meetings.first() == QLatin1String("WIN"))
        winner = InsightSide::clan;
    else if (meetings.first() == QLatin1String("LOSS"))
        winner = InsightSide::opponent;

    std::vector<TextTriple> variants;
    if (n == 1 && winner)
        variants.push_back(text_fill::lookup(kPrewarTexts, "h2h.rematch"));
    // The running tally and the count need at least two meetings to say anything; a single one is
    // covered by the rematch and last-winner phrasings.
    if (n >= 2) {
        variants.push_back(text_fill::lookup(kPrewarTexts, "h2h.meeting"));
        variants.push_back(text_fill::lookup(kPrewarTexts, "h2h.met"));
        if (wins > losses)
            variants.push_back(text_fill::lookup(kPrewarTexts, "h2h.clanEdge"));
        else if (losses > wins)
            variants.push_back(text_fill::lookup(kPrewarTexts, "h2h.opponentEdge"));
        else
            variants.push_back(text_fill::lookup(kPrewarTexts, "h2h.even"));
    }
    if (winner)
        variants.push_back(text_fill::lookup(kPrewarTexts, "h2h.lastWinner"));
    // Reached with nothing to say when the only meeting had no winner: the rematch, tally and
    // last-winner branches are all skipped.
    if (variants.empty())
        return;
    // The side follows the overall balance, not the latest result: at one win each the item is
    // neutral, even though a phrasing may name the last winner.
    const InsightSide side = wins > losses   ? InsightSide::clan
                             : losses > wins ? InsightSide::opponent
                                             : InsightSide::neutral;
    // The winner value is empty when the latest meeting had none. That cannot show in a sentence,
    // since the rows using it are added only when a winner exists.
    c.add(QStringLiteral("h2h"), variants,
          {{"clan", c.clanName},
           {"opp", c.opponentName},
           {"winner", winner ? c.nameOf(*winner) : QString()},
           {"next", num(n + 1)},
           {"n", num(n)},
           {"wins", num(wins)},
           {"losses", num(losses)}},
          side);
}

// The mean of a value over the members that have one; none when fewer than three have one.
template <typename Value>
std::optional<double> sideMean(const LiveWarSide &side, Value value)
{
    // Each member weighs the same, however many attacks or defences stand behind the value.
    // Members without a value are left out rather than counted as zero: values 0.6, 0.3 and none,
    // none give n = 2 and no mean, while 0.6, 0.3, 0.6 give 0.5.
    double sum = 0;
    qint64 n = 0;
    for (const LiveMember &m : side.members) {
        if (const std::optional<double> v = value(m)) {
            sum += *v;
            ++n;
        }
    }
    // This minimum also keeps the division below from ever meeting a zero count, as with an empty
    // member list.
    if (n < 3)
        return std::nullopt;
    return sum / double(n);
}

// Builds the item of the side whose rate is higher by 0.15 or more.
template <typename Value>
void stronger(Call &c, const QString &key, std::span<const KeyedText> variants, Value value)
{
    // Both sides need a mean, so one side with fewer than three usable members silences the
    // comparison. Means of 0.60 and 0.40 differ by 0.20 and produce an item for the first side;
    // 0.50 and 0.40 produce none.
    const std::optional<double> clan = sideMean(c.war.clan, value);
    const std::optional<double> opponent = sideMean(c.war.opponent, value);
    if (!clan || !opponent || !tolerance::geq(std::abs(*clan - *opponent), 0.15))
        return;
    const InsightSide side = *clan > *opponent ? InsightSide::clan : InsightSide::opponent;
    const double rate = side == InsightSide::clan ? *clan : *opponent;
    const double other = side == InsightSide::clan ? *opponent : *clan;
    // The weaker side's rate is always passed, although only one of the line-up phrasings shows it
    // and the defence ones do not.
    c.add(key, variants,
          {{"side", c.nameOf(side)}, {"rate", forms::percent(rate)}, {"other", forms::percent(other)}}, side);
}

// Null when the context has no record for the member. The pointer leads into the context's own
// table, so it holds only as long as that table is not changed. Lookups must use tagKey, not the
// raw tag.
const HoldRecord *defenceOf(const Call &c, const LiveMember &m)
{
    const auto it = c.context.defenseRecords.constFind(tagKey(m.tag));
    return it == c.context.defenseRecords.constEnd() ? nullptr : &*it;
}

// The casts keep the division from dropping the fraction, and a record without defences gives 0
// instead of dividing by zero.
double holdRate(const HoldRecord &r)
{
    return r.defenses > 0 ? double(r.holds) / double(r.defenses) : 0.0;
}

// Picks one base from both sides together, among those with at least five defences and a hold rate
// of at least 0.7. A base with 4 holds in 5 (0.8) beats one with 7 in 10 (0.7); 3 in 5 is too low,
// and 4 in 4 has too few defences.
void toughestBase(Call &c)
{
    struct Candidate {
        Seat seat;
        const HoldRecord *record;
        double rate;
    };
    std::vector<Candidate> candidates;
    for (const Seat &seat : seatsOf(c.war)) {
        const HoldRecord *r = defenceOf(c, *seat.member);
        if (r && r->defenses >= 5 && tolerance::geq(holdRate(*r), 0.7))
            candidates.push_back({seat, r, holdRate(*r)});
    }
    if (candidates.empty())
        return;
    // Only the rate decides, not the number of defences: 5 of 5 and 20 of 20 tie at 1.0. The
    // stable sort then keeps the order of seatsOf, which makes the choice repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.rate > b.rate; });
    const Candidate &top = candidates.front();
    c.add(
        QStringLiteral("prewall|") + tagKey(top.seat.member->tag), kWall,
        {{"base", top.seat.member->name}, {"record", forms::record(top.record->holds, top.record->defenses)}},
        top.seat.side, std::nullopt, top.seat.member->tag);
}

// Ranks the players of both sides by their share of three-star attacks and takes the two ends of
// the ranking. Players with fewer than five recorded attacks are left out: 4 triples in 5 attacks
// give 0.8 and can be the standout, 1 in 5 gives 0.2 and can be the weak link.
void standoutAndWeakLink(Call &c)
{
    struct Candidate {
        Seat seat;
        qint64 triples;
        qint64 samples;
        double rate;
    };
    std::vector<Candidate> candidates;
    for (const Seat &seat : seatsOf(c.war)) {
        const QList<AttackSample> *samples = samplesOf(c.history, seat.member->tag);
        if (!samples || samples->size() < 5)
            continue;
        const qint64 k = std::count_if(samples->begin(), samples->end(),
                                       [](const AttackSample &s) { return clampStars(s.stars) == 3; });
        candidates.push_back({seat, k, samples->size(), double(k) / double(samples->size())});
    }
    // Ties resolve differently at the two ends. Among equal top rates the first in seat order
    // wins, so a clan member comes before an opponent; among equal lowest rates the last in seat
    // order is taken, so an opponent comes before a clan member.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.rate > b.rate; });
    // The side argument says whom the item is good for, while the side placeholder names the
    // player's own team. The two differ for a weak link, so they must not be merged.
    const auto add = [&](const Candidate &who, const QString &kind, std::span<const KeyedText> variants,
                         InsightSide side) {
        c.add(kind + tagKey(who.seat.member->tag), variants,
              {{"player", who.seat.member->name},
               {"k", num(who.triples)},
               {"n", num(who.samples)},
               {"rate", forms::percent(who.rate)},
               {"side", c.nameOf(who.seat.side)}},
              side, std::nullopt, who.seat.member->tag);
    };
    if (!candidates.empty() && tolerance::geq(candidates.front().rate, 0.7))
        add(candidates.front(), QStringLiteral("prestar|"), kStar, candidates.front().seat.side);
    // With a single candidate there is nobody to compare with, so no one is called the lowest. The
    // limits 0.7 and 0.3 lie far enough apart that one player cannot be both standout and weak
    // link. The item is credited to the other side, which gains from the weakness.
    if (candidates.size() >= 2 && tolerance::leq(candidates.back().rate, 0.3))
        add(candidates.back(), QStringLiteral("preweak|"), kWeak, otherSide(candidates.back().seat.side));
}

// Counts, for each side, the members without stats and adds at most one item per side. When nobody
// lacks stats it adds nothing, even though the forecast is absent.
void missingHistory(Call &c)
{
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        qint64 m = 0;
        for (const LiveMember &member : c.sideOf(side).members)
            m += c.statsOf(member.tag) ? 0 : 1;
        if (m < 1)
            continue;
        // The side is part of the key, which keeps the two possible items apart. A count of one
        // needs its own group because those sentences are written in the singular with the 1
        // spelled into the text.
        c.add(QStringLiteral("prenodata|") + sideName(side), m == 1 ? kNoDataOne : kNoDataMany,
              {{"side", c.nameOf(side)}, {"m", num(m)}}, InsightSide::neutral);
    }
}

} // namespace

QList<WarInsight> WarInsights::preWar(const LiveWar &war, const std::optional<WinChance> &chance,
                                      const AttackHistory &history, const WarContext &context,
                                      const QString &clanName, const QString &opponentName)
{
    // A preview compares nothing with an earlier state, so the Call gets a null previous snapshot
    // and an empty previous chance.
    const std::optional<WinChance> none;
    Call c(war, nullptr, chance, none, context, history);
    // Both names must be set before the first rule runs, as the rules put them into their
    // sentences.
    c.clanName = clanName;
    c.opponentName = opponentName;
    if (chance)
        forecast(c, *chance);
    headToHead(c);
    // A member without stats yields no value and so does not pull the side's mean down as a zero
    // would.
    stronger(c, QStringLiteral("prelineup"), kLineup, [&](const LiveMember &m) -> std::optional<double> {
        const std::optional<PlayerStats> &stats = c.statsOf(m.tag);
        return stats ? std::optional<double>(stats->tripleRate) : std::nullopt;
    });
    // Three defences are enough here, against five in toughestBase, because the result is a mean
    // over at least three members: each side's figure rests on nine defences or more.
    stronger(c, QStringLiteral("predef"), kDefence, [&](const LiveMember &m) -> std::optional<double> {
        const HoldRecord *r = defenceOf(c, m);
        return r && r->defenses >= 3 ? std::optional<double>(holdRate(*r)) : std::nullopt;
    });
    toughestBase(c);
    standoutAndWeakLink(c);
    // The exact counterpart of the forecast above: a preview holds either a forecast or the notes
    // on missing history, never both.
    if (!chance)
        missingHistory(c);
    return c.out;
}

std::span<const KeyedText> WarInsights::preWarTexts()
{
    // The span looks straight at the constant table, which lives as long as the program, so
    // callers may keep it.
    return kPrewarTexts;
}

} // namespace win_predictor
