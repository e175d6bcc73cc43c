/*
 * Compares two snapshots of a live war and turns what changed into commentary items worded in
 * three languages. WarInsights::diff gathers its inputs in one Call, lists the attacks that are
 * new since the older snapshot and runs the rules in a fixed order, which append to one output
 * list. That order carries meaning: some rules pass over a player whom an earlier one has named,
 * and the boards and attack counts must be set before the rules that read them. Without an older
 * snapshot there are no new attacks, and a war in preparation goes to preWar instead.
 */
#include "data/engines/war_insights.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/engines/live_reading.h"
#include "data/engines/tolerance.h"
#include "data/engines/war_insights_rules.h"

#include <cmath>

namespace win_predictor {

namespace {

using insight_rules::Call;
using insight_rules::NewAttack;
using insight_rules::num;
using insight_rules::otherSide;
using live_reading::readAttack;
using live_reading::tagKey;
namespace forms = insight_forms;

// Rows that share a prefix and differ in the last number are phrasings of the same news, in
// Portuguese, English and Spanish order. A phrasing may use fewer placeholders than its
// neighbours, so the calling rule has to supply the values for the whole group: "swing.up.1"
// leaves out {before}, while "swing.up.3" needs it. The rows for names, the badge and the note are
// fetched singly by their full key.
constexpr KeyedText kTexts[] = {
    {"name.clan", {"Seu clã", "Your clan", "Tu clan"}},
    {"name.opponent", {"Oponente", "Opponent", "Oponente"}},
    {"badge.open", {"1º · {n}★", "1st · {n}★", "1.º · {n}★"}},
    {"note",
     {"Taxa de 3★ de {side}: {k} de {n} ({p}%)", "{side} 3★ rate: {k} of {n} ({p}%)",
      "Tasa de 3★ de {side}: {k} de {n} ({p}%)"}},
    {"swing.up.1",
     {"Depois do ataque de {player} ({stars}), a chance de vitória de {clan} sobe para {after}",
      "After {player}'s attack ({stars}), {clan}'s win chance climbs to {after}",
      "Tras el ataque de {player} ({stars}), la probabilidad de victoria de {clan} sube a {after}"}},
    {"swing.up.2",
     {"Ataque que muda a guerra: {player} fez {stars} e a chance de {clan} vai a {after}",
      "A war-changing attack: {player} got {stars} and {clan}'s chance goes to {after}",
      "Un ataque que cambia la guerra: {player} hizo {stars} y la probabilidad de {clan} pasa a {after}"}},
    {"swing.up.3",
     {"Chance de vitória de {clan}: de {before} para {after} após o ataque de {player} ({stars})",
      "{clan}'s win chance: from {before} to {after} after {player}'s attack ({stars})",
      "Probabilidad de victoria de {clan}: de {before} a {after} tras el ataque de {player} ({stars})"}},
    {"swing.up.4",
     {"Boa notícia para {clan}: após o ataque de {player} ({stars}), a chance de vitória vai a {after}",
      "Good news for {clan}: after {player}'s attack ({stars}), the win chance goes to {after}",
      "Buena noticia para {clan}: tras el ataque de {player} ({stars}), la probabilidad de victoria pasa a "
      "{after}"}},
    {"swing.down.1",
     {"Depois do ataque de {player} ({stars}), a chance de vitória de {clan} cai para {after}",
      "After {player}'s attack ({stars}), {clan}'s win chance drops to {after}",
      "Tras el ataque de {player} ({stars}), la probabilidad de victoria de {clan} baja a {after}"}},
    {"swing.down.2",
     {"Chance de vitória de {clan}: de {before} para {after} após o ataque de {player} ({stars})",
      "{clan}'s win chance: from {before} to {after} after {player}'s attack ({stars})",
      "Probabilidad de victoria de {clan}: de {before} a {after} tras el ataque de {player} ({stars})"}},
    {"swing.down.3",
     {"Ataque que complica {clan}: {player} fez {stars} e a chance de vitória cai para {after}",
      "An attack that hurts {clan}: {player} got {stars} and the win chance drops to {after}",
      "Un ataque que complica a {clan}: {player} hizo {stars} y la probabilidad de victoria baja a {after}"}},
    {"swing.down.4",
     {"A guerra pesou contra {clan}: chance de vitória agora em {after}",
      "The war tilts against {clan}: win chance now at {after}",
      "La guerra se inclina contra {clan}: probabilidad de victoria ahora en {after}"}},
    {"flip.1",
     {"A balança virou: {fav} agora é o favorito, com {chance} de chance de vitória",
      "The scales tipped: {fav} is now the favorite, with a {chance} win chance",
      "La balanza cambió: {fav} ahora es el favorito, con {chance} de probabilidad de victoria"}},
    {"flip.2",
     {"Virada na previsão! {fav} passa a ser o favorito ({chance})",
      "Forecast flip! {fav} becomes the favorite ({chance})",
      "¡Vuelco en la previsión! {fav} pasa a ser el favorito ({chance})"}},
    {"flip.3",
     {"{fav} assume o favoritismo: {chance} de chance de vitória",
      "{fav} takes over as favorite: {chance} win chance",
      "{fav} asume el favoritismo: {chance} de probabilidad de victoria"}},
    {"flip.4",
     {"Agora o favorito é {fav}, com {chance} de chance", "Now {fav} is the favorite, at {chance}",
      "Ahora el favorito es {fav}, con {chance}"}},
    {"fell.1",
     {"{player} fez 3★ na base de {defender}, que não tinha levado 3★ em {record} defesas",
      "{player} tripled {defender}, who had avoided the triple in {record} defenses",
      "{player} hizo 3★ a {defender}, que no había recibido 3★ en {record} defensas"}},
    {"fell.2",
     {"Caiu a muralha: {defender} levou 3★ de {player}", "The wall fell: {player} tripled {defender}",
      "Cayó la muralla: {defender} recibió 3★ de {player}"}},
    {"fell.3",
     {"Caiu uma das bases mais difíceis de {defending}: 3★ de {player}",
      "One of the toughest bases of {defending} fell: 3★ from {player}",
      "Cayó una de las bases más difíciles de {defending}: 3★ de {player}"}},
    {"fell.4",
     {"{defender} quase nunca leva 3★, mas {player} conseguiu",
      "{defender} almost never gets tripled, but {player} did it",
      "{defender} casi nunca recibe 3★, pero {player} lo logró"}},
    {"held.1",
     {"A base de {defender} segurou de novo: {player} fez {n}★", "{defender} held again: {player} got {n}★",
      "La base de {defender} aguantó otra vez: {player} hizo {n}★"}},
    {"held.2",
     {"{defender} confirma a fama: não tinha levado 3★ em {record} defesas, e {player} ficou em {n}★",
      "{defender} lives up to it: not tripled in {record} defenses, and {player} got {n}★",
      "{defender} confirma la fama: no había recibido 3★ en {record} defensas, y {player} se quedó en {n}★"}},
    {"held.3",
     {"{player} esbarrou na base de {defender}: {n}★", "{player} ran into the wall of {defender}: {n}★",
      "{player} chocó con la base de {defender}: {n}★"}},
    {"held.4",
     {"Boa defesa de {defender} para {defending}: {player} ficou em {n}★",
      "Good defense by {defender} for {defending}: {player} held to {n}★",
      "Buena defensa de {defender} para {defending}: {player} se quedó en {n}★"}},
    {"perf.surprise.1",
     {"{player} fez 3★, algo que consegue em só {rate} dos ataques",
      "{player} got 3★, something they manage in only {rate} of attacks",
      "{player} hizo 3★, algo que logra en solo {rate} de los ataques"}},
    {"perf.surprise.2",
     {"Ataque acima do normal: 3★ de {player}", "Above-normal attack: 3★ from {player}",
      "Ataque por encima de lo normal: 3★ de {player}"}},
    {"perf.surprise.3",
     {"{player} surpreendeu com 3★", "{player} surprised everyone with 3★", "{player} sorprendió con 3★"}},
    {"perf.surprise.4",
     {"Dia de {player}: 3★, quando o normal é 3★ em {rate} dos ataques",
      "{player}'s day: 3★, from a usual {rate} triple rate",
      "Día de {player}: 3★, cuando lo normal es 3★ en {rate} de los ataques"}},
    {"perf.surprise.5",
     {"Ninguém esperava: {player} destruiu a base", "Nobody saw it coming: {player} cleared the base",
      "Nadie lo esperaba: {player} limpió la base"}},
    {"perf.stumble.1",
     {"{player}, que faz 3★ em {rate} dos ataques, ficou em {n}★",
      "{player}, who triples {rate} of the time, got only {n}★",
      "{player}, que hace 3★ en {rate} de los ataques, se quedó en {n}★"}},
    {"perf.stumble.2",
     {"Ataque abaixo do normal: {player} fez {n}★", "Below-normal attack: {player} got {n}★",
      "Ataque por debajo de lo normal: {player} hizo {n}★"}},
    {"perf.stumble.3",
     {"Tropeço de {player}: {n}★", "Stumble from {player}: {n}★", "Tropiezo de {player}: {n}★"}},
    {"perf.stumble.4",
     {"Não foi o dia de {player}: {n}★ (costuma fazer 3★ em {rate} dos ataques)",
      "Not {player}'s day: {n}★ (usually triples {rate} of the time)",
      "No fue el día de {player}: {n}★ (suele hacer 3★ en {rate} de los ataques)"}},
    {"perf.stumble.5",
     {"Logo {player}! Ficou em {n}★", "Of all people, {player}! Only {n}★",
      "¡Justo {player}! Se quedó en {n}★"}},
    {"perf.fast.1",
     {"{player} fez 3★ em {time}, bem mais rápido que a própria média ({usual})",
      "{player} tripled in {time}, well under their usual {usual}",
      "{player} hizo 3★ en {time}, mucho más rápido que su promedio ({usual})"}},
    {"perf.fast.2",
     {"Ritmo forte de {player}: 3★ em {time}", "Fast pace from {player}: 3★ in {time}",
      "Ritmo fuerte de {player}: 3★ en {time}"}},
    {"perf.fast.3",
     {"{player} sobrou: 3★ em {time}, com tempo de folga",
      "{player} made it look easy: 3★ in {time}, with time to spare",
      "{player} fue sobrado: 3★ en {time}, con tiempo de sobra"}},
    {"perf.deep.1",
     {"{player} fez {destr} de destruição, bem acima da própria média ({avg})",
      "{player} dealt {destr} destruction, well above their average ({avg})",
      "{player} hizo {destr} de destrucción, muy por encima de su promedio ({avg})"}},
    {"perf.deep.2",
     {"Destruição acima do normal: {player} com {destr}", "Above-normal destruction: {player} with {destr}",
      "Destrucción por encima de lo normal: {player} con {destr}"}},
    {"perf.deep.3",
     {"{player} foi fundo na base: {destr} de destruição",
      "{player} went deep into the base: {destr} destruction",
      "{player} llegó hondo en la base: {destr} de destrucción"}},
    {"perf.shallow.1",
     {"{player} ficou em {destr} de destruição, bem abaixo da própria média ({avg})",
      "{player} dealt only {destr} destruction, well below their average ({avg})",
      "{player} se quedó en {destr} de destrucción, muy por debajo de su promedio ({avg})"}},
    {"perf.shallow.2",
     {"Destruição abaixo do normal: {player} com {destr}", "Below-normal destruction: {player} with {destr}",
      "Destrucción por debajo de lo normal: {player} con {destr}"}},
    {"perf.shallow.3",
     {"{player} não conseguiu entrar na base: {destr} de destruição",
      "{player} couldn't break in: {destr} destruction",
      "{player} no logró entrar en la base: {destr} de destrucción"}},
    {"open.1",
     {"{player} abriu o ataque de {side}: {n}★ ({destr}). Abrindo, o histórico é de 3★ em {record}",
      "{player} opened for {side}: {n}★ ({destr}). As the opener: 3★ in {record} on record",
      "{player} abrió el ataque de {side}: {n}★ ({destr}). Abriendo, el historial es de 3★ en {record}"}},
    {"open.2",
     {"Abertura de {side} com {player}: {n}★ ({destr}); como 1º, 3★ em {record}",
      "{side} opens with {player}: {n}★ ({destr}); as first attacker, 3★ in {record}",
      "Apertura de {side} con {player}: {n}★ ({destr}); como 1.º, 3★ en {record}"}},
    {"open.3",
     {"{side} começa com {player}: {n}★. Quando abre, faz 3★ em {record}",
      "{side} starts with {player}: {n}★. When opening, 3★ in {record}",
      "{side} empieza con {player}: {n}★. Cuando abre, hace 3★ en {record}"}},
    {"first3.1",
     {"Primeiro 3★ da guerra: {player}, de {side}", "First 3★ of the war: {player}, for {side}",
      "Primer 3★ de la guerra: {player}, de {side}"}},
    {"first3.2",
     {"{player} abre a contagem de 3★ para {side}", "{player} opens the 3★ count for {side}",
      "{player} abre la cuenta de 3★ para {side}"}},
    {"first3.3",
     {"Saiu o primeiro 3★ da guerra! {player}, em {time}", "First 3★ of the war is in! {player}, in {time}",
      "¡Llegó el primer 3★ de la guerra! {player}, en {time}"}},
    {"first3.4",
     {"{side} sai na frente nos 3★ com {player}", "{side} strikes first: 3★ from {player}",
      "{side} golpea primero: 3★ de {player}"}},
    {"fast3.1",
     {"3★ mais rápido da guerra: {player}, em {time}", "Fastest 3★ of the war: {player}, in {time}",
      "3★ más rápido de la guerra: {player}, en {time}"}},
    {"fast3.2",
     {"{player} voou: 3★ em {time}", "{player} flew through it: 3★ in {time}",
      "{player} voló: 3★ en {time}"}},
    {"fast3.3",
     {"Ninguém fez 3★ tão rápido nesta guerra: {player}, em {time}",
      "Nobody has tripled faster in this war: {player}, in {time}",
      "Nadie hizo 3★ tan rápido en esta guerra: {player}, en {time}"}},
    {"fast3.4",
     {"Aula de {player}: 3★ em {time} para {side}", "Masterclass from {player}: 3★ in {time} for {side}",
      "Clase magistral de {player}: 3★ en {time} para {side}"}},
    {"triple.1", {"3★ de {player} para {side}", "3★ from {player} for {side}", "3★ de {player} para {side}"}},
    {"triple.2",
     {"{player} derrubou a base: 3★ para {side}", "{player} wiped the base: 3★ for {side}",
      "{player} arrasó la base: 3★ para {side}"}},
    {"triple.3",
     {"Ataque perfeito de {player}", "Perfect attack by {player}", "Ataque perfecto de {player}"}},
    {"triple.4",
     {"Base limpa: {player} faz 3★ para {side}", "Clean sweep: {player} gets 3★ for {side}",
      "Base limpia: {player} hace 3★ para {side}"}},
    {"triple.5",
     {"{player} não deixou nada de pé", "{player} left nothing standing", "{player} no dejó nada en pie"}},
    {"perfect.1",
     {"{side} perfeito até aqui: 3★ em todos os {n} ataques", "{side} perfect so far: 3★ on all {n} attacks",
      "{side} perfecto hasta ahora: 3★ en los {n} ataques"}},
    {"perfect.2",
     {"{n} de {n}! {side} não erra um 3★", "{n} for {n}! {side} can't miss",
      "¡{n} de {n}! {side} no falla un 3★"}},
    {"perfect.3",
     {"{side} não perdeu nenhuma estrela: {n} ataques, {n} 3★",
      "{side} hasn't dropped a star: {n} attacks, {n} triples",
      "{side} no perdió ninguna estrella: {n} ataques, {n} 3★"}},
    {"lead.1",
     {"{ahead} passa à frente no placar: {score}", "{ahead} takes the lead: {score}",
      "{ahead} pasa al frente: {score}"}},
    {"lead.2",
     {"Virada nas estrelas! {ahead} lidera por {score}", "Turnaround on stars! {ahead} leads {score}",
      "¡Remontada en estrellas! {ahead} lidera {score}"}},
    {"lead.3",
     {"{ahead} assume a liderança ({score})", "{ahead} takes over the lead ({score})",
      "{ahead} toma el liderato ({score})"}},
    {"lead.4",
     {"Placar virado: {score} para {ahead}", "Scoreboard flipped: {score} for {ahead}",
      "Marcador volteado: {score} para {ahead}"}},
    {"lead.5",
     {"{ahead} agora está na frente: {score}", "{ahead} is in front now: {score}",
      "{ahead} ahora va adelante: {score}"}},
};

// The groups of phrasings, selected from the table at compile time by their prefix. The "first3"
// rows have no constant here because triples() puts that list together at run time, depending on
// whether the attack has a time.
constexpr auto kSwingUp = text_fill::rows(kTexts, "swing.up");
constexpr auto kSwingDown = text_fill::rows(kTexts, "swing.down");
constexpr auto kFlip = text_fill::rows(kTexts, "flip");
constexpr auto kFell = text_fill::rows(kTexts, "fell");
constexpr auto kHeld = text_fill::rows(kTexts, "held");
constexpr auto kSurprise = text_fill::rows(kTexts, "perf.surprise");
constexpr auto kStumble = text_fill::rows(kTexts, "perf.stumble");
constexpr auto kFastTriple = text_fill::rows(kTexts, "perf.fast");
constexpr auto kDeep = text_fill::rows(kTexts, "perf.deep");
constexpr auto kShallow = text_fill::rows(kTexts, "perf.shallow");
constexpr auto kOpen = text_fill::rows(kTexts, "open");
constexpr auto kFast3 = text_fill::rows(kTexts, "fast3");
constexpr auto kTriple = text_fill::rows(kTexts, "triple");
constexpr auto kPerfect = text_fill::rows(kTexts, "perfect");
constexpr auto kLead = text_fill::rows(kTexts, "lead");

// Per side, each member in order whose attack count rose since the previous snapshot: its last attack.
QList<NewAttack> newAttacksOf(const LiveWar &war, const LiveWar *previous)
{
    QList<NewAttack> out;
    // On the first reading there is nothing to compare with. An empty list keeps old attacks from
    // being told as news, and the rules that loop over new attacks then stay silent.
    if (!previous)
        return out;
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        const bool clan = side == InsightSide::clan;
        const LiveWarSide &now = clan ? war.clan : war.opponent;
        const LiveWarSide &before = clan ? previous->clan : previous->opponent;
        QHash<QString, qsizetype> counts;
        for (const LiveMember &m : before.members)
            counts.insert(tagKey(m.tag), m.attacks.size());
        for (const LiveMember &m : now.members) {
            const QString key = tagKey(m.tag);
            // A member missing from the older snapshot counts as 0 attacks there, so a first
            // attack is news. If the count went from 0 to 2 between snapshots, only the second
            // attack is listed, with a count of 2. The size is above 0 once this test passes, so
            // last() has an element. The entry keeps a pointer to the member inside war, which
            // must outlive it.
            if (m.attacks.size() > counts.value(key, 0))
                out.append(NewAttack{&m, readAttack(m.attacks.last()), side, m.attacks.size(), key});
        }
    }
    return out;
}

qint64 attacksUsed(const LiveWar &war)
{
    // Counts from the war itself because flip() runs before diff() has filled clanUsed and
    // opponentUsed in the Call.
    return war.clan.attacksUsed() + war.opponent.attacksUsed();
}

// Tells of a jump in the clan's win chance, once per new attack. Both chances are dereferenced
// without a test, so the caller must have checked that they are present.
void swing(Call &c)
{
    const double before = c.previousChance->clan;
    const double after = c.newChance->clan;
    // The change must reach 15 points in either direction: 0.50 to 0.66 is told, 0.50 to 0.60 is
    // not. The test covers the whole step between the snapshots, so several new attacks share the
    // same before and after figures.
    if (!tolerance::geq(std::abs(after - before), 0.15))
        return;
    const bool rose = after > before;
    for (const NewAttack &a : c.newAttacks) {
        // The attacker's key comes second, where tripleNotes() looks for it, and the attack count
        // comes third, so that a player's second attack gets a key of its own. No player tag is
        // passed, so a swing does not make names() true and the later rules may still speak of the
        // attacker.
        c.add(QStringLiteral("swing|") + a.key + QLatin1Char('|') + num(a.count),
              rose ? kSwingUp : kSwingDown,
              {{"player", a.member->name},
               {"stars", forms::stars(a.attack.stars)},
               {"clan", c.clanName},
               {"before", forms::percent(before)},
               {"after", forms::percent(after)}},
              rose ? InsightSide::clan : InsightSide::opponent);
    }
}

// The clan when its chance is strictly above the opponent's, else the opponent.
InsightSide favouriteOf(const WinChance &chance)
{
    return tolerance::gt(chance.clan, chance.opponent) ? InsightSide::clan : InsightSide::opponent;
}

// Tells when the favourite changes between the two chances. Like swing(), it needs both of them to
// be present.
void flip(Call &c)
{
    const InsightSide was = favouriteOf(*c.previousChance);
    const InsightSide now = favouriteOf(*c.newChance);
    // The margin matters because favouriteOf() gives a tie to the opponent: a move from 0.55
    // against 0.45 to an even 0.50 would otherwise be announced as a new favourite. At 0.505
    // against 0.495 the gap is 0.01 and nothing is said; at 0.53 against 0.47 it is 0.06 and the
    // flip is told.
    if (was == now || !tolerance::gt(std::abs(c.newChance->clan - c.newChance->opponent), 0.02))
        return;
    const double chance = now == InsightSide::clan ? c.newChance->clan : c.newChance->opponent;
    // The number of attacks used tells this flip from a later one back to the same side.
    c.add(QStringLiteral("flip|") + num(attacksUsed(c.war)), kFlip,
          {{"fav", c.nameOf(now)}, {"chance", forms::percent(chance)}}, now);
}

// Returns the tag keys of the attackers it spoke of, whom perf then passes over.
QSet<QString> fellAndHeld(Call &c)
{
    QSet<QString> spoken;
    for (const NewAttack &a : c.newAttacks) {
        const InsightSide defending = otherSide(a.side);
        const QString defenderKey = tagKey(a.attack.defenderTag);
        // Looks up the defender among the current members, since the sentence needs the name and
        // the attack carries only a tag. An attack on a tag that is not found there is passed
        // over.
        const LiveMember *defender = nullptr;
        for (const LiveMember &m : c.sideOf(defending).members) {
            if (tagKey(m.tag) == defenderKey) {
                defender = &m;
                break;
            }
        }
        if (!defender)
            continue;
        const auto found = c.context.defenseRecords.constFind(defenderKey);
        // A base is notable from four recorded defences with at least 70% of them held: 3 of 4 is
        // 0.75 and passes, 2 of 4 does not. The count is tested before the division, which also
        // keeps a record of 0 defences from dividing by zero. The tolerant comparison lets 7 of 10
        // pass despite rounding.
        if (found == c.context.defenseRecords.constEnd() || found->defenses < 4 ||
            !tolerance::geq(double(found->holds) / double(found->defenses), 0.7))
            continue;
        const bool fell = a.attack.stars == 3;
        const QString key = (fell ? QStringLiteral("fell|") : QStringLiteral("held|")) + a.key +
                            QLatin1Char('|') + num(a.count);
        // This is an initializer_list, which only refers to its elements. They live as long as
        // this variable, and add() fills the text before it returns, so the list must not be
        // stored for later use.
        const InsightValues values = {{"player", a.member->name},
                                      {"defender", defender->name},
                                      {"defending", c.nameOf(defending)},
                                      {"record", forms::record(found->holds, found->defenses)},
                                      {"n", num(a.attack.stars)}};
        // The item belongs to whoever did well. A fallen base is credited to the attacker, whose
        // tag then makes triples() pass over the same attack. A base that held is credited to the
        // defender, so names() does not become true for the attacker and open() may still tell of
        // the attack.
        if (fell)
            c.add(key, kFell, values, a.side, InsightText(forms::stars(3)), a.member->tag);
        else
            c.add(key, kHeld, values, defending, std::nullopt, defender->tag);
        spoken.insert(a.key);
    }
    return spoken;
}

// Compares an attack with the attacker's own history. The branches form one chain, so an attack
// gets at most one item, and the earlier branches win: a triple that is both rare and fast for its
// player is told as a surprise.
void perf(Call &c, const QSet<QString> &spoken)
{
    for (const NewAttack &a : c.newAttacks) {
        if (spoken.contains(a.key))
            continue;
        const std::optional<PlayerStats> &stats = c.statsOf(a.member->tag);
        // Fewer than three past samples give no summary, and without one there is no normal to
        // compare with.
        if (!stats)
            continue;
        const LiveAttack &at = a.attack;
        const QString key = QStringLiteral("perf|") + a.key + QLatin1Char('|') + num(a.count);
        const InsightSide attacking = a.side;
        const InsightSide defending = otherSide(a.side);
        const double rate = stats->tripleRate;
        // The difference is in percentage points: 82 against an average of 60 gives 22.
        const double deeper = at.destructionPercentage - stats->averageDestruction;
        // The values for all five groups are built at once, whichever branch is taken. "usual"
        // stays empty without an average triple time, which is harmless because only the fast
        // triple phrasings use it and their branch requires that average.
        const InsightValues values = {
            {"player", a.member->name},
            {"rate", forms::percent(rate)},
            {"n", num(at.stars)},
            {"time", forms::minutesSeconds(at.duration)},
            {"usual", stats->averageTripleTime
                          ? forms::minutesSeconds(qint64(std::round(*stats->averageTripleTime)))
                          : QString()},
            {"destr", forms::percentValue(at.destructionPercentage)},
            {"avg", forms::percentValue(stats->averageDestruction)}};
        const QString &tag = a.member->tag;
        // The two star branches mirror each other: a triple from a player who triples in at most
        // 30% of attacks, and at most one star from a player who triples in at least 70%. Two
        // stars meet neither test.
        if (at.stars == 3 && tolerance::leq(rate, 0.3))
            c.add(key, kSurprise, values, attacking, std::nullopt, tag);
        else if (at.stars <= 1 && tolerance::geq(rate, 0.7))
            c.add(key, kStumble, values, defending, std::nullopt, tag);
        else if (at.stars == 3 && stats->averageTripleTime && at.duration > 0 &&
                 tolerance::geq(*stats->averageTripleTime - double(at.duration), 30))
            c.add(key, kFastTriple, values, attacking, InsightText(forms::minutesSeconds(at.duration)), tag);
        else if (at.stars < 3 && tolerance::geq(deeper, 20))
            c.add(key, kDeep, values, attacking, std::nullopt, tag);
        else if (tolerance::leq(deeper, -20))
            c.add(key, kShallow, values, defending, std::nullopt, tag);
    }
}

// Tells of a side's opening attack together with the attacker's record as opener. It runs after
// fellAndHeld() and perf(), and passes over attackers whose tag one of their items carries.
void open(Call &c)
{
    for (const NewAttack &a : c.newAttacks) {
        // An order below 1 gives the attack no place in the war, so it cannot be shown to be the
        // first.
        if (a.attack.order < 1 || c.names(a.member->tag))
            continue;
        // Only the side's first attack in the war's order opens.
        bool earlier = false;
        for (const LiveMember &m : c.sideOf(a.side).members) {
            // The search covers the side's whole current list, not just the new attacks, so an
            // opening that is already known rules out later ones. Orders below 1 are ignored here,
            // or an attack without a place would count as the earlier one.
            for (const LiveAttack &other : m.attacks)
                earlier = earlier || (other.order >= 1 && other.order < a.attack.order);
        }
        if (earlier)
            continue;
        // Position 1 asks for the attacks that opened the clan's order. Fewer than three of them
        // are too few to quote as a record.
        const std::optional<SlotRecord> record =
            WarInsights::slotRecord(c.context, c.history, a.member->tag, 1);
        if (!record || record->attacks < 3)
            continue;
        // The key needs no attack count, because a member opens a war at most once. The badge is a
        // template of its own and is filled separately from the sentence; three stars give "1st ·
        // 3★" in English.
        c.add(QStringLiteral("open|") + a.key, kOpen,
              {{"player", a.member->name},
               {"side", c.nameOf(a.side)},
               {"n", num(a.attack.stars)},
               {"destr", forms::percentValue(a.attack.destructionPercentage)},
               {"record", forms::record(record->triples, record->attacks)}},
              a.side, fillInsight(text_fill::lookup(kTexts, "badge.open"), {{"n", num(a.attack.stars)}}),
              a.member->tag);
    }
}

// Gives each new triple one of three items: the first of the war, the fastest, or a plain one. It
// reads the older snapshot without a test, so it may run only when there is one.
void triples(Call &c)
{
    bool anyBefore = false;
    std::vector<qint64> timesBefore;
    for (const LiveWarSide *side : {&c.previous->clan, &c.previous->opponent}) {
        for (const LiveMember &m : side->members) {
            for (const LiveAttack &raw : m.attacks) {
                const LiveAttack a = readAttack(raw);
                if (a.stars != 3)
                    continue;
                // An earlier triple counts here even without a duration, while the list of times
                // takes only those above 0. The two can therefore differ: a triple may be known
                // although no time is.
                anyBefore = true;
                if (a.duration > 0)
                    timesBefore.push_back(a.duration);
            }
        }
    }
    for (const NewAttack &a : c.newAttacks) {
        // A triple already told by fellAndHeld(), perf() or open() is not told again; those items
        // carry the attacker's tag.
        if (a.attack.stars < 3 || c.names(a.member->tag))
            continue;
        const qint64 time = a.attack.duration;
        const InsightValues values = {
            {"player", a.member->name}, {"side", c.nameOf(a.side)}, {"time", forms::minutesSeconds(time)}};
        const InsightText tripleBadge(forms::stars(3));
        if (!anyBefore) {
            std::vector<TextTriple> variants{text_fill::lookup(kTexts, "first3.1"),
                                             text_fill::lookup(kTexts, "first3.2")};
            // The third phrasing prints the time, so it joins the choice only when there is one;
            // otherwise the sentence would claim 0:00. This changes the number of variants, and
            // with it the index that the same key leads to.
            if (time > 0)
                variants.push_back(text_fill::lookup(kTexts, "first3.3"));
            variants.push_back(text_fill::lookup(kTexts, "first3.4"));
            c.add(QStringLiteral("first3|") + a.key, variants, values, a.side, tripleBadge, a.member->tag);
        } else if (time > 0 && !timesBefore.empty() &&
                   std::all_of(timesBefore.begin(), timesBefore.end(), [&](qint64 t) { return time < t; })) {
            c.add(QStringLiteral("fast3|") + a.key, kFast3, values, a.side,
                  InsightText(forms::minutesSeconds(time)), a.member->tag);
        } else {
            c.add(QStringLiteral("triple|") + a.key + QLatin1Char('|') + num(a.count), kTriple, values,
                  a.side, tripleBadge, a.member->tag);
        }
    }
}

// Every attack of a side's members in the newer snapshot, read within 0..3 stars.
QList<LiveAttack> attacksOf(const LiveWarSide &side)
{
    QList<LiveAttack> out;
    for (const LiveMember &m : side.members) {
        for (const LiveAttack &a : m.attacks)
            out.append(readAttack(a));
    }
    return out;
}

// Tells that a side has tripled with all its attacks so far. It looks at the sides rather than at
// single attacks, so two new triples of one side give one item.
void perfect(Call &c)
{
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        // Without a fresh triple a perfect record is old news, and it would be repeated on each
        // comparison.
        const bool tripledNow =
            std::any_of(c.newAttacks.begin(), c.newAttacks.end(),
                        [&](const NewAttack &a) { return a.side == side && a.attack.stars == 3; });
        if (!tripledNow)
            continue;
        const QList<LiveAttack> all = attacksOf(c.sideOf(side));
        // Three attacks are the least for a perfect record to mean something, and one attack below
        // three stars ends it. The size goes into the key, so 3 of 3 and a later 4 of 4 are
        // separate items.
        if (all.size() < 3 ||
            std::any_of(all.begin(), all.end(), [](const LiveAttack &a) { return a.stars < 3; }))
            continue;
        c.add(QStringLiteral("perfect|") + sideName(side) + QLatin1Char('|') + num(all.size()), kPerfect,
              {{"side", c.nameOf(side)}, {"n", num(all.size())}}, side);
    }
}

// Gives 1, 0 or -1, so that lead() can compare who is ahead without regard to the distance.
int signOf(qint64 v)
{
    return (v > 0) - (v < 0);
}

// Tells when a side is ahead that was not ahead before. It needs the older snapshot as well as the
// boards and attack counts that diff() stores in the Call beforehand.
void lead(Call &c)
{
    const LiveWar &p = *c.previous;
    // The older score is worked out from its own attacks by the same Board rules as the new one,
    // so both count the best stars per base.
    const int before = signOf(Board::of(p.clan, p.opponent, p.attacksPerMember).stars() -
                              Board::of(p.opponent, p.clan, p.attacksPerMember).stars());
    const qint64 clanStars = c.clanBoard.stars();
    const qint64 opponentStars = c.opponentBoard.stars();
    const int now = signOf(clanStars - opponentStars);
    // Leaving a tie counts as taking the lead, while falling back into one is not told. From 10
    // against 12 to 13 against 12 the sign goes from -1 to 1 and the item appears; from 13 against
    // 12 to 14 against 12 it stays 1.
    if (now == 0 || now == before)
        return;
    const InsightSide ahead = now > 0 ? InsightSide::clan : InsightSide::opponent;
    // The larger number comes first whichever side leads, as the sentence already names the
    // leader: 12 against 13 is written "13★ x 12★".
    const QString score = forms::stars(std::max(clanStars, opponentStars)) + QStringLiteral(" x ") +
                          forms::stars(std::min(clanStars, opponentStars));
    c.add(QStringLiteral("lead|") + num(c.clanUsed + c.opponentUsed), kLead,
          {{"ahead", c.nameOf(ahead)}, {"score", score}}, ahead);
}

bool takesNote(QStringView kind)
{
    // The kinds whose key has the attacker's tag key as its second part. Others hold something
    // else there, such as the side in "perfect" or a number in "flip" and "lead", so a new kind
    // belongs here only if its key follows the same pattern.
    for (const char *k : {"swing", "perf", "open", "first3", "fast3", "triple", "fell", "held"}) {
        if (kind == QLatin1String(k))
            return true;
    }
    return false;
}

// Adds the side's triple rate to the items about a new attack. It changes items that are already
// in the list, so it has to run after the rules that create them.
void tripleNotes(Call &c)
{
    for (const NewAttack &a : c.newAttacks) {
        const QList<LiveAttack> all = attacksOf(c.sideOf(a.side));
        // Guards the division by n below.
        if (all.isEmpty())
            continue;
        const qint64 k =
            std::count_if(all.begin(), all.end(), [](const LiveAttack &x) { return x.stars == 3; });
        const qint64 n = all.size();
        // The rate covers the side's attacks in the whole war, not just the new ones. With 7
        // triples in 9 attacks the fraction is written "78%", and dropping the last character
        // leaves the 78 that the template puts before its own sign.
        const InsightText note = fillInsight(text_fill::lookup(kTexts, "note"),
                                             {{"side", c.nameOf(a.side)},
                                              {"k", num(k)},
                                              {"n", num(n)},
                                              // The texts write their own "%".
                                              {"p", Format::fractionPct(double(k) / double(n)).chopped(1)}});
        for (WarInsight &item : c.out) {
            const QStringList parts = item.key().split(QLatin1Char('|'));
            // The key is matched in full on its second part, so the note reaches the items of this
            // attacker only. Items are values, hence the replacement by a copy that has the note.
            if (parts.size() >= 2 && parts[1] == a.key && takesNote(parts[0]))
                item = item.withTripleNote(note);
        }
    }
}

} // namespace

namespace insight_rules {

// The names and the phrase choice are worked out once here. As the choice is seeded from the war,
// a later Call for the same war words the same key in the same way.
Call::Call(const LiveWar &war, const LiveWar *previous, const std::optional<WinChance> &newChance,
           const std::optional<WinChance> &previousChance, const WarContext &context,
           const AttackHistory &history)
    : war(war), previous(previous), newChance(newChance), previousChance(previousChance), context(context),
      history(history), clanName(WarInsights::clanName(war)), opponentName(WarInsights::opponentName(war)),
      phrases(PhraseChoice::of(war))
{}

// Sums up a player's history on first use and keeps the result under the tag key, including an
// empty one, so that a player with too little history is not looked up again. The reference points
// into that store, so use it before asking for another player, as perf() does.
const std::optional<PlayerStats> &Call::statsOf(const QString &tag) const
{
    const QString key = tagKey(tag);
    auto it = m_stats.find(key);
    if (it == m_stats.end())
        it = m_stats.insert(key, PlayerStats::of(samplesOf(history, tag)));
    return *it;
}

bool Call::names(const QString &playerTag) const
{
    // Compares the tag as the war data spells it, not the tag key, so callers pass the member's
    // own tag. Items without a player tag never match.
    return std::any_of(out.begin(), out.end(),
                       [&](const WarInsight &i) { return i.playerTag() == playerTag; });
}

// The other two overloads end here: they pick a phrasing by the key and pass it on. The text is
// filled at once in the three languages, so nothing of the values or of the template is needed
// after the return.
void Call::add(const QString &key, const TextTriple &text, InsightValues values, InsightSide side,
               std::optional<InsightText> badge, std::optional<QString> playerTag)
{
    out.append(WarInsight(key, fillInsight(text, values), side, std::move(badge), std::move(playerTag)));
}

void Call::add(const QString &key, std::span<const KeyedText> variants, InsightValues values,
               InsightSide side, std::optional<InsightText> badge, std::optional<QString> playerTag)
{
    add(key, phrases.pick(key, variants), values, side, std::move(badge), std::move(playerTag));
}

void Call::add(const QString &key, std::span<const TextTriple> variants, InsightValues values,
               InsightSide side, std::optional<InsightText> badge, std::optional<QString> playerTag)
{
    // This overload serves lists put together at run time, such as the one for the first triple.
    // The picked reference points into the caller's list, which outlives the call.
    add(key, phrases.pick(key, variants), values, side, std::move(badge), std::move(playerTag));
}

// The history is looked up by historyKey, not by the tagKey used elsewhere in these rules, so the
// two must not be swapped. The pointer leads into the history and stays valid only while that is
// left unchanged; a player without an entry gives null, which PlayerStats::of accepts.
const QList<AttackSample> *samplesOf(const AttackHistory &history, const QString &tag)
{
    const auto it = history.constFind(live_reading::historyKey(tag));
    return it == history.constEnd() ? nullptr : &*it;
}

} // namespace insight_rules

QString WarInsights::clanName(const LiveWar &war)
{
    // An empty name is replaced by a generic one from the table. The result is a single string, so
    // an item built from it shows the same name in its three languages.
    return war.clan.name.isEmpty() ? text_fill::fill(text_fill::lookup(kTexts, "name.clan")) : war.clan.name;
}

QString WarInsights::opponentName(const LiveWar &war)
{
    return war.opponent.name.isEmpty() ? text_fill::fill(text_fill::lookup(kTexts, "name.opponent"))
                                       : war.opponent.name;
}

// Finds a player's record at one place in the clan's attack order, from the context or from the
// history, and gives none when neither has an attack there.
std::optional<SlotRecord> WarInsights::slotRecord(const WarContext &context, const AttackHistory &history,
                                                  const QString &tag, qint64 position)
{
    const QString key = tagKey(tag);
    std::optional<SlotRecord> fromContext;
    if (const auto player = context.slotRecords.constFind(key); player != context.slotRecords.constEnd()) {
        if (const auto record = player->constFind(position); record != player->constEnd())
            fromContext = *record;
    }
    std::optional<SlotRecord> fromHistory;
    if (const QList<AttackSample> *samples = insight_rules::samplesOf(history, tag)) {
        SlotRecord r;
        for (const AttackSample &s : *samples) {
            // A position of 1 or more must equal the sample's order. Position 0 asks for the
            // closing attack, whose order equals the clan's attack count: order 30 of 30 matches,
            // 29 of 30 does not. The test for at least 1 keeps a sample with 0 in both fields from
            // passing as a closing attack.
            const bool matches = position >= 1 ? s.clanOrder == position
                                               : s.clanOrder >= 1 && s.clanOrder == s.clanAttackCount;
            if (!matches)
                continue;
            ++r.attacks;
            if (live_reading::clampStars(s.stars) == 3)
                ++r.triples;
        }
        // Without a matching attack the result stays empty instead of 0 of 0, so it cannot
        // displace a record from the context.
        if (r.attacks > 0)
            fromHistory = r;
    }
    // The two records are not added up; the one with more attacks wins, and the context wins a
    // tie. With 5 attacks in the context and 8 in the history the latter is returned.
    if (fromContext && fromHistory)
        return fromHistory->attacks > fromContext->attacks ? fromHistory : fromContext;
    return fromContext ? fromContext : fromHistory;
}

QList<WarInsight> WarInsights::diff(const LiveWar *previous, const std::optional<WinChance> &newChance,
                                    const std::optional<WinChance> &previousChance, const WarContext &context,
                                    const AttackHistory &history, const LiveWar &war)
{
    if (!WinPredictor::appliesTo(war))
        return {};
    Call c(war, previous, newChance, previousChance, context, history);
    // In preparation the live rules are skipped altogether, and preWar gets the names that the
    // Call has already worked out.
    if (war.isPreparation())
        return preWar(war, newChance, history, context, c.clanName, c.opponentName);

    c.newAttacks = newAttacksOf(war, previous);
    // Both rules read the two chances directly, so a missing one skips them both.
    if (newChance && previousChance) {
        swing(c);
        flip(c);
    }
    // Must come before perf(), which leaves out the attackers returned here; otherwise one attack
    // would be told twice, once for the base and once for the player's form.
    const QSet<QString> spoken = fellAndHeld(c);
    perf(c, spoken);
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        // The history of both sides is offered to trend(), which may return nothing. Its items
        // join the list before open() and triples() ask who has been named.
        if (auto item = trend(c.sideOf(side), history, side, c.nameOf(side), c.phrases))
            c.out.append(std::move(*item));
    }
    // From here on the rules may read the boards and the attack counts. lead() takes the new score
    // from them, so these assignments have to stay above it.
    c.clanBoard = Board::of(war.clan, war.opponent, war.attacksPerMember);
    c.opponentBoard = Board::of(war.opponent, war.clan, war.attacksPerMember);
    c.clanUsed = war.clan.attacksUsed();
    c.opponentUsed = war.opponent.attacksUsed();
    open(c);
    // These three read the older snapshot or compare with it, and the first and last dereference
    // it without a test of their own.
    if (previous) {
        triples(c);
        perfect(c);
        lead(c);
    }
    // Runs with or without an older snapshot, so a first reading can still produce items.
    insight_rules::standing(c);
    // Stays last so that the items it looks for are already in the list.
    tripleNotes(c);
    return c.out;
}

std::span<const KeyedText> WarInsights::liveTexts()
{
    // The span refers to the constant table, which exists for the whole run, so callers may keep
    // it.
    return kTexts;
}

} // namespace win_predictor
