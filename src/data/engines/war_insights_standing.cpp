/*
 * Turns the state of a running war into short trilingual messages about how it stands: a tie on
 * stars, a last attacker, a win that is settled or out of reach, and what one attack still has to
 * do. Most rules take a shared Call, read its boards, return early when their case does not hold
 * and append through add() with a key and a set of wordings. standing() runs them in a fixed
 * order, arithmetic rules first, then those that need a win chance and a Side state for both
 * teams. Clutch holds the sum for a war that hangs on one attack, and trend() stands apart,
 * returning its message instead of adding it.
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
using live_reading::clampDestruction;
using live_reading::clampStars;
using live_reading::tagKey;
namespace forms = insight_forms;

// Each row holds a key and its wording in Portuguese, English and Spanish, in that order. The
// names in braces must match the values passed by the rule that uses the row, in all three
// languages. Rows that end in a number are alternative wordings of one message, while the badge,
// clutchNeed and clutchBadge rows are fetched by their full key, so a renamed key has to change at
// its lookup too.
constexpr KeyedText kStandingTexts[] = {
    {"badge.closer", {"fecha · {rate}", "closer · {rate}", "cierra · {rate}"}},
    {"badge.out", {"sem chance", "no chance", "sin chance"}},
    {"clutchNeed.both",
     {"{a}★, ou {d}★ com {q}% ou mais", "{a}★, or {d}★ at {q}%+", "{a}★, o {d}★ con {q}% o más"}},
    {"clutchNeed.level", {"{d}★", "{d}★", "{d}★"}},
    {"clutchNeed.win", {"{a}★", "{a}★", "{a}★"}},
    {"clutchBadge.three", {"{d}★ {q}%+", "{d}★ {q}%+", "{d}★ {q}%+"}},
    {"clutchBadge.below", {"{a}★ / {d}★ {q}%+", "{a}★ / {d}★ {q}%+", "{a}★ / {d}★ {q}%+"}},
    {"trend.up.1",
     {"{side} acima do normal: {actual}★ por ataque, quando costuma fazer {usual}★",
      "{side} above normal: {actual}★ per attack, usually {usual}★",
      "{side} por encima de lo normal: {actual}★ por ataque, cuando suele hacer {usual}★"}},
    {"trend.up.2",
     {"{side} em dia inspirado: {actual}★ por ataque contra {usual}★ de costume",
      "{side} on a hot streak: {actual}★ per attack vs {usual}★ usually",
      "{side} en racha: {actual}★ por ataque contra {usual}★ de costumbre"}},
    {"trend.up.3",
     {"Os ataques de {side} rendem mais que o normal ({actual}★ x {usual}★)",
      "{side} attacks are outperforming their usual ({actual}★ vs {usual}★)",
      "Los ataques de {side} rinden más de lo normal ({actual}★ vs {usual}★)"}},
    {"trend.up.4",
     {"{side} jogando acima do próprio nível: {actual}★ x {usual}★",
      "{side} playing above their level: {actual}★ vs {usual}★",
      "{side} jugando por encima de su nivel: {actual}★ vs {usual}★"}},
    {"trend.down.1",
     {"{side} abaixo do normal: {actual}★ por ataque, quando costuma fazer {usual}★",
      "{side} below normal: {actual}★ per attack, usually {usual}★",
      "{side} por debajo de lo normal: {actual}★ por ataque, cuando suele hacer {usual}★"}},
    {"trend.down.2",
     {"Dia difícil para {side}: {actual}★ por ataque contra {usual}★ de costume",
      "Rough day for {side}: {actual}★ per attack vs {usual}★ usually",
      "Día difícil para {side}: {actual}★ por ataque contra {usual}★ de costumbre"}},
    {"trend.down.3",
     {"Os ataques de {side} rendem menos que o normal ({actual}★ x {usual}★)",
      "{side} attacks are underperforming their usual ({actual}★ vs {usual}★)",
      "Los ataques de {side} rinden menos de lo normal ({actual}★ vs {usual}★)"}},
    {"trend.down.4",
     {"{side} abaixo do próprio nível: {actual}★ x {usual}★",
      "{side} below their level: {actual}★ vs {usual}★",
      "{side} por debajo de su nivel: {actual}★ vs {usual}★"}},
    {"tie.1",
     {"Empate em {stars}★. Na destruição, {ahead} está {gap}% na frente",
      "Tied at {stars}★. On destruction, {ahead} is up by {gap}%",
      "Empate en {stars}★. En destrucción, {ahead} va {gap}% adelante"}},
    {"tie.2",
     {"Estrelas iguais: quem desempata é a destruição, e {ahead} está na frente",
      "Stars level: destruction breaks the tie, and {ahead} is ahead",
      "Estrellas iguales: desempata la destrucción, y {ahead} va adelante"}},
    {"tie.3",
     {"{stars}★ x {stars}★: se acabasse agora, {ahead} venceria pela destruição (+{gap}%)",
      "{stars}★ vs {stars}★: if it ended now, {ahead} would win on destruction (+{gap}%)",
      "{stars}★ vs {stars}★: si terminara ahora, {ahead} ganaría por destrucción (+{gap}%)"}},
    {"tie.4",
     {"Guerra no detalhe: empate nas estrelas, {ahead} à frente na destruição",
      "Down to the details: level on stars, {ahead} ahead on destruction",
      "Guerra al detalle: empate en estrellas, {ahead} adelante en destrucción"}},
    {"closer.1",
     {"{player} fecha {side}: atacando por último, 3★ em {record}",
      "{player} closes for {side}: as the last attacker, 3★ in {record}",
      "{player} cierra {side}: atacando último, 3★ en {record}"}},
    {"closer.2",
     {"Quem fecha {side} é {player}. Por último, o histórico é de 3★ em {record}",
      "{player} is the closer for {side}. Going last: 3★ in {record} on record",
      "Quien cierra {side} es {player}. Último, el historial es de 3★ en {record}"}},
    {"closer.3",
     {"Último de {side}: {player}, com 3★ em {record} quando fecha",
      "Last for {side}: {player}, with 3★ in {record} when closing",
      "Último de {side}: {player}, con 3★ en {record} cuando cierra"}},
    {"locked.1",
     {"{side} já garantiu a vitória", "{side} has the win locked in", "{side} ya aseguró la victoria"}},
    {"locked.2",
     {"Não tem mais volta: {side} venceu", "No way back now: {side} has won",
      "Ya no hay vuelta: {side} ganó"}},
    {"locked.3",
     {"Vitória garantida de {side}, mesmo com ataques por fazer",
      "Win secured for {side}, even with attacks still to go",
      "Victoria asegurada de {side}, aun con ataques por hacer"}},
    {"locked.4",
     {"Pode comemorar: {side} não perde mais", "Time to celebrate: {side} can't lose now",
      "A celebrar: {side} ya no pierde"}},
    {"out.several.1",
     {"{side} não alcança mais {other}", "{side} can no longer catch {other}",
      "{side} ya no alcanza a {other}"}},
    {"out.several.2",
     {"Matematicamente fora: {side} está {gap}★ atrás, e os ataques que faltam não bastam",
      "Mathematically out: {side} is {gap}★ behind, and the attacks left aren't enough",
      "Matemáticamente fuera: {side} está {gap}★ atrás, y los ataques que faltan no alcanzan"}},
    {"out.several.3",
     {"Nem com 3★ em todos os ataques que faltam {side} alcança {other}",
      "Not even triples on every attack left gets {side} level with {other}",
      "Ni con 3★ en todos los ataques que faltan {side} alcanza a {other}"}},
    {"out.one.1",
     {"{side} não alcança mais: está {gap}★ atrás e só falta o ataque de {player}",
      "{side} can no longer catch up: {gap}★ behind with only {player} left to attack",
      "{side} ya no alcanza: está {gap}★ atrás y solo falta el ataque de {player}"}},
    {"out.one.2",
     {"Nem um 3★ de {player} salva {side}", "Not even a 3★ from {player} saves {side}",
      "Ni un 3★ de {player} salva a {side}"}},
    {"out.one.3",
     {"Fim da linha para {side}: nem um 3★ de {player} cobre os {gap}★ de diferença",
      "End of the road for {side}: not even a 3★ from {player} covers the {gap}★ gap",
      "Fin del camino para {side}: ni un 3★ de {player} cubre los {gap}★ de diferencia"}},
    {"need.level.1",
     {"{side} só empata nas estrelas com 3★ nos {left} ataques que faltam (aí desempata a destruição)",
      "{side} only levels the stars with triples on all {left} attacks left (then destruction decides)",
      "{side} solo empata en estrellas con 3★ en los {left} ataques que faltan (ahí desempata la "
      "destrucción)"}},
    {"need.level.2",
     {"Perfeição ou nada: {side} precisa de 3★ nos {left} ataques que faltam para empatar",
      "Perfection or nothing: {side} needs triples on all {left} attacks left to tie",
      "Perfección o nada: {side} necesita 3★ en los {left} ataques que faltan para empatar"}},
    {"need.needs.1",
     {"{side} precisa de {stars}★ nos {left} ataques que faltam",
      "{side} needs {stars}★ from the {left} attacks left",
      "{side} necesita {stars}★ en los {left} ataques que faltan"}},
    {"need.needs.2",
     {"A conta de {side}: {stars}★ nos {left} ataques que faltam para vencer",
      "The math for {side}: {stars}★ from the {left} attacks left to win",
      "La cuenta de {side}: {stars}★ en los {left} ataques que faltan para ganar"}},
    {"need.needs.3",
     {"Faltam {left} ataques e {side} precisa de {stars}★ para vencer",
      "{left} attacks left and {side} needs {stars}★ to win",
      "Quedan {left} ataques y {side} necesita {stars}★ para ganar"}},
    {"need.needs.4",
     {"Tudo nos últimos {left} ataques de {side}: {stars}★ para vencer",
      "It all comes down to the last {left} attacks of {side}: {stars}★ to win",
      "Todo en los últimos {left} ataques de {side}: {stars}★ para ganar"}},
    {"duel.1",
     {"Duelo final: {player} contra a base de {base}", "Final duel: {player} against {base}",
      "Duelo final: {player} contra la base de {base}"}},
    {"duel.2",
     {"Só falta um ataque: {player} vai na base de {base}", "One attack left: {player} goes for {base}",
      "Falta un ataque: {player} va a la base de {base}"}},
    {"duel.3",
     {"{player} contra {base}: faz 3★ em {rate} dos ataques",
      "{player} vs {base}: triples {rate} of the time",
      "{player} contra {base}: hace 3★ en {rate} de los ataques"}},
    {"duel.4",
     {"Último ataque de {side}: {player}, que faz 3★ em {rate} dos ataques",
      "Last attack for {side}: {player}, who triples {rate} of the time",
      "Último ataque de {side}: {player}, que hace 3★ en {rate} de los ataques"}},
    {"duel.5",
     {"{player} pega a base de {base}, que não levou 3★ em {record} defesas",
      "{player} draws {base}, who avoided the triple in {record} defenses",
      "{player} enfrenta la base de {base}, que no recibió 3★ en {record} defensas"}},
    {"duel.6",
     {"Pedreira para {player}: a base de {base} não levou 3★ em {record} defesas",
      "Tough one for {player}: {base} avoided the triple in {record} defenses",
      "Hueso duro para {player}: la base de {base} no recibió 3★ en {record} defensas"}},
    {"clutch.1",
     {"Tudo nas mãos de {player}: precisa de {need}. Conseguiu em {record} ataques",
      "It all comes down to {player}: needs {need}. Done in {record} attacks",
      "Todo en manos de {player}: necesita {need}. Lo logró en {record} ataques"}},
    {"clutch.2",
     {"{player} fecha a guerra para {side} com {need} (conseguiu em {record} ataques)",
      "{player} closes it out for {side} with {need} (done in {record} attacks)",
      "{player} cierra la guerra para {side} con {need} (lo logró en {record} ataques)"}},
    {"clutch.3a",
     {"Missão difícil: {player} precisa de {need} e não conseguiu em nenhum ataque do histórico ({record})",
      "Tall order: {player} needs {need} and hasn't done it in any recorded attack ({record})",
      "Misión difícil: {player} necesita {need} y no lo logró en ningún ataque del historial ({record})"}},
    {"clutch.3b",
     {"Último ataque: {player} precisa de {need}. Conseguiu em {record} ataques",
      "Last attack: {player} needs {need}. Done in {record} attacks",
      "Último ataque: {player} necesita {need}. Lo logró en {record} ataques"}},
    {"clutch.4",
     {"{side} depende de {player}: precisa de {need} para vencer (conseguiu em {record} ataques)",
      "{side} depends on {player}: needs {need} to win (done in {record} attacks)",
      "{side} depende de {player}: necesita {need} para ganar (lo logró en {record} ataques)"}},
    {"clutch.5",
     {"A guerra inteira num ataque: {player} precisa de {need} ({record} no histórico)",
      "The whole war in one attack: {player} needs {need} ({record} on record)",
      "Toda la guerra en un ataque: {player} necesita {need} ({record} en el historial)"}},
    {"high.1",
     {"{side} com a mão na vitória: {chance} de chance", "{side} has a hand on the win: {chance} chance",
      "{side} tiene la victoria en la mano: {chance} de probabilidad"}},
    {"high.2",
     {"Só uma virada improvável tira a vitória de {side}", "Only an unlikely comeback stops {side}",
      "Solo una remontada improbable le quita la victoria a {side}"}},
    {"high.3",
     {"Favorito claro: {side}, com {chance} de chance de vitória",
      "Clear favorite: {side}, with a {chance} win chance",
      "Favorito claro: {side}, con {chance} de probabilidad de victoria"}},
    {"high.4",
     {"{side} caminha para a vitória", "{side} is cruising to the win", "{side} camina hacia la victoria"}},
    {"high.5",
     {"O adversário precisa de um milagre contra {side}", "The other side needs a miracle against {side}",
      "El rival necesita un milagro contra {side}"}},
};

// Wordings grouped by key prefix, for rules where each row of the family fits whenever the rule
// applies. Duel and clutch have no group here because some of their rows depend on the data at
// hand, so they collect rows one by one.
constexpr auto kTrendUp = text_fill::rows(kStandingTexts, "trend.up");
constexpr auto kTrendDown = text_fill::rows(kStandingTexts, "trend.down");
constexpr auto kTie = text_fill::rows(kStandingTexts, "tie");
constexpr auto kCloser = text_fill::rows(kStandingTexts, "closer");
// Shared by the star arithmetic in lockedAndOut(), the chance rule in highAndLocked() and
// lockedTexts(), so a new wording must hold for all three and may use no value but {side}.
constexpr auto kLocked = text_fill::rows(kStandingTexts, "locked");
constexpr auto kOutSeveral = text_fill::rows(kStandingTexts, "out.several");
constexpr auto kOutOne = text_fill::rows(kStandingTexts, "out.one");
constexpr auto kNeedLevel = text_fill::rows(kStandingTexts, "need.level");
constexpr auto kNeeds = text_fill::rows(kStandingTexts, "need.needs");
constexpr auto kHigh = text_fill::rows(kStandingTexts, "high");

// The destruction that a number of stars implies by itself.
double impliedDestruction(qint64 stars)
{
    // Three stars mean a base fully destroyed and two mean at least half of it. One star promises
    // no percentage, so it falls to 0 with every other count.
    return stars == 3 ? 100.0 : stars == 2 ? 50.0 : 0.0;
}

// Reports level stars once the war is half played, naming the side that destruction would favour.
void tie(Call &c)
{
    const qint64 stars = c.clanBoard.stars();
    // A 0 to 0 score is level too, but says nothing yet, so it is left out.
    if (stars != c.opponentBoard.stars() || stars <= 0)
        return;
    const qint64 used = c.clanUsed + c.opponentUsed;
    // Doubling the used attacks avoids rounding an odd total: with 15 attacks in the war, 7 used
    // gives 14 and stops here, while 8 gives 16 and goes on.
    if (2 * used < c.war.attacksTotal())
        return;
    const double gap = c.war.clan.destructionPercentage - c.war.opponent.destructionPercentage;
    // A lead under half a point is too thin to name a side as ahead. The check also rules out a
    // gap of zero, so the sign test below has a clear answer.
    if (!tolerance::geq(std::abs(gap), 0.5))
        return;
    const InsightSide ahead = gap > 0 ? InsightSide::clan : InsightSide::opponent;
    // The number of attacks used is part of the key, so a tie that lasts through another attack
    // gets a new key, and with it a new choice of wording.
    c.add(QStringLiteral("tie|") + num(used), kTie,
          {{"ahead", c.nameOf(ahead)}, {"stars", num(stars)}, {"gap", forms::oneDecimal(std::abs(gap))}},
          ahead);
}

// Names the last member of a side still to attack, with that player's record of triples when going
// last. Each side is judged by itself, so both can have a closer in the same call.
void closer(Call &c)
{
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        const Board &board = c.boardOf(side);
        if (board.pendingMembers.size() != 1)
            continue;
        const LiveMember &member = board.pendingMembers.first();
        const std::optional<SlotRecord> record = WarInsights::slotRecord(c.context, c.history, member.tag, 0);
        // Fewer than three attacks on record make a rate that means little: one triple in one
        // attack would read as 100%. A missing record is skipped in the same test, before it is
        // read.
        if (!record || record->attacks < 3)
            continue;
        c.add(QStringLiteral("closer|") + tagKey(member.tag), kCloser,
              {{"player", member.name},
               {"side", c.nameOf(side)},
               {"record", forms::record(record->triples, record->attacks)}},
              side,
              fillInsight(text_fill::lookup(kStandingTexts, "badge.closer"),
                          {{"rate", forms::percent(record->rate())}}),
              member.tag);
    }
}

// Compares the stars each side can still gain with the distance between them. This is plain
// arithmetic on the boards, without any win chance, so it works when no chance was computed.
void lockedAndOut(Call &c)
{
    // With nobody left to attack on either side the result stands, and a message about what can
    // still happen would be pointless.
    if (c.clanBoard.pendingMembers.isEmpty() && c.opponentBoard.pendingMembers.isEmpty())
        return;
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        const Board &self = c.boardOf(side);
        const Board &other = c.boardOf(otherSide(side));
        // The comparison is strict because level stars still leave destruction to decide. With 20
        // stars against 15 and a gain of at most 4, the other side ends at 19 and the win is
        // settled; with a gain of 5 it could level, so nothing is said.
        if (other.stars() + other.maxGain() < self.stars()) {
            c.add(QStringLiteral("locked|") + sideName(side), kLocked, {{"side", c.nameOf(side)}}, side);
            continue;
        }
        const qint64 gap = other.stars() - self.stars();
        // A side without attacks left gets no message here, even when it is behind. Otherwise this
        // is the locked test seen from the trailing side, so one call can hold both "locked" for
        // the leader and "out" for the side that trails.
        if (self.pendingMembers.isEmpty() || self.maxGain() >= gap)
            continue;
        // One set of values serves both wordings. The player is blank when several members are
        // pending, which does no harm because the out.several rows do not mention {player}.
        const InsightValues values = {
            {"side", c.nameOf(side)},
            {"other", c.nameOf(otherSide(side))},
            {"gap", num(gap)},
            {"player", self.pendingMembers.size() == 1 ? self.pendingMembers.first().name : QString()}};
        if (self.pendingMembers.size() == 1) {
            const LiveMember &last = self.pendingMembers.first();
            // The message is about the trailing side but is filed under the other one, since that
            // is the side it favours. The key carries the player's tag here and the side's name
            // below, so going from several attackers to one yields a new item.
            c.add(QStringLiteral("out|") + tagKey(last.tag), kOutOne, values, otherSide(side),
                  fillInsight(text_fill::lookup(kStandingTexts, "badge.out")), last.tag);
        } else {
            c.add(QStringLiteral("out|") + sideName(side), kOutSeveral, values, otherSide(side));
        }
    }
}

// States how many stars a side needs when the opponent has finished and at least two of its own
// members are pending. A single pending member is the business of duel() and clutch().
void need(Call &c)
{
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        const Board &self = c.boardOf(side);
        const Board &other = c.boardOf(otherSide(side));
        // The target holds still only when the other side has no attacks left; otherwise the
        // number of stars needed could grow after it was announced.
        if (self.pendingMembers.size() < 2 || !other.pendingMembers.isEmpty())
            continue;
        const qint64 deficit = other.stars() - self.stars();
        const qint64 gain = self.maxGain();
        // A negative deficit means the side already leads and needs nothing. A gain below the
        // deficit means it cannot even level, which lockedAndOut() reports.
        if (deficit < 0 || gain < deficit)
            continue;
        const qint64 left = self.pendingMembers.size();
        const qint64 needed = deficit + 1;
        // Here the gain is at least the deficit, so a gain below needed means exactly the deficit.
        // For a deficit of 6, a gain of 6 can only level the stars and picks the need.level rows,
        // while a gain of 9 picks the rows that ask for 7 stars to win.
        c.add(QStringLiteral("need|") + sideName(side) + QLatin1Char('|') + num(left),
              gain < needed ? kNeedLevel : kNeeds,
              {{"side", c.nameOf(side)}, {"left", num(left)}, {"stars", num(needed)}}, side);
    }
}

// Finds the case where one member has yet to attack and one enemy base has yet to be hit, and
// presents them as a pair. It works from the raw attack lists of the war rather than from the
// boards.
void duel(Call &c)
{
    // With more attacks per member, an empty attack list would no longer tell who still has one to
    // make, and the search below would miss members with one attack left.
    if (c.war.attacksPerMember != 1)
        return;
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        const LiveWarSide &self = c.sideOf(side);
        const LiveWarSide &enemy = c.sideOf(otherSide(side));
        const LiveMember *attacker = nullptr;
        int idle = 0;
        QSet<QString> hit;
        for (const LiveMember &m : self.members) {
            if (m.attacks.isEmpty()) {
                // The pointer keeps the last match, so it names the right member only when the
                // count ends at exactly one. The same holds for base and open further down.
                attacker = &m;
                ++idle;
            }
            for (const LiveAttack &a : m.attacks)
                hit.insert(tagKey(a.defenderTag));
        }
        if (idle != 1)
            continue;
        const LiveMember *base = nullptr;
        int open = 0;
        for (const LiveMember &m : enemy.members) {
            if (!hit.contains(tagKey(m.tag))) {
                base = &m;
                ++open;
            }
        }
        if (open != 1)
            continue;
        const std::optional<PlayerStats> &stats = c.statsOf(attacker->tag);
        const auto record = c.context.defenseRecords.constFind(tagKey(base->tag));
        // The end check must come first, since the iterator may not be read without a match. Under
        // four defenses the record is treated as absent, and record is read again below only when
        // this flag is set.
        const bool recorded = record != c.context.defenseRecords.constEnd() && record->defenses >= 4;
        std::vector<TextTriple> variants{text_fill::lookup(kStandingTexts, "duel.1"),
                                         text_fill::lookup(kStandingTexts, "duel.2")};
        // Wordings that quote a rate or a defense record join the choice only when that figure
        // exists. This is why the blank rate and record passed below never reach a text.
        if (stats) {
            variants.push_back(text_fill::lookup(kStandingTexts, "duel.3"));
            variants.push_back(text_fill::lookup(kStandingTexts, "duel.4"));
        }
        if (recorded) {
            variants.push_back(text_fill::lookup(kStandingTexts, "duel.5"));
            variants.push_back(text_fill::lookup(kStandingTexts, "duel.6"));
        }
        c.add(QStringLiteral("duel|") + tagKey(attacker->tag), variants,
              {{"player", attacker->name},
               {"base", base->name},
               {"side", c.nameOf(side)},
               {"rate", stats ? forms::percent(stats->tripleRate) : QString()},
               {"record", recorded ? forms::record(record->holds, record->defenses) : InsightText()}},
              side, std::nullopt, attacker->tag);
    }
}

// Covers a war that rests on one last attack: one side has a single pending member and the other
// has none. It works out what that attack must achieve and counts how many of the player's past
// attacks would have been enough.
void clutch(Call &c, const Side &clan, const Side &opponent)
{
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        const Side &self = side == InsightSide::clan ? clan : opponent;
        const Side &other = side == InsightSide::clan ? opponent : clan;
        if (self.pendingMembers().size() != 1 || !other.pendingMembers().isEmpty())
            continue;
        // One star more than the gap wins outright: 30 against 28 gives 3. A value below 1 means
        // the side already leads on stars and the attack decides nothing.
        const qint64 needed = other.stars() - self.stars() + 1;
        if (needed < 1)
            continue;
        const int target = Side::target(self.bestStars(), self.bestDestruction());
        if (target < 0)
            continue;
        // Empty when the side wins even without the attack, or when no result of a single attack
        // can win. In neither case does the war depend on this player.
        const std::optional<Clutch> requirement = Clutch::of(self, other, target, needed);
        if (!requirement)
            continue;
        const QList<AttackSample> &plain = self.plainSamples(0);
        const qint64 n = plain.size();
        // Each past attack is replayed as if it had been made on the chosen target, so the count
        // depends on what that base has already given up and not just on the stars of the sample.
        const qint64 k = std::count_if(plain.begin(), plain.end(),
                                       [&](const AttackSample &s) { return requirement->wins(s); });
        const LiveMember &member = self.pendingMembers().first();
        // Without samples the rate is 0, which avoids dividing by zero. With 12 fitting attacks in
        // 40 the badge ends in 30%.
        const QString badge = requirement->badge() + QStringLiteral(" · ") +
                              forms::percent(n > 0 ? double(k) / double(n) : 0.0);
        const std::vector<TextTriple> variants{
            text_fill::lookup(kStandingTexts, "clutch.1"), text_fill::lookup(kStandingTexts, "clutch.2"),
            k == 0 ? text_fill::lookup(kStandingTexts, "clutch.3a") : text_fill::lookup(kStandingTexts, "clutch.3b"),
            text_fill::lookup(kStandingTexts, "clutch.4"), text_fill::lookup(kStandingTexts, "clutch.5")};
        c.add(QStringLiteral("clutch|") + tagKey(member.tag), variants,
              {{"player", member.name},
               {"side", c.nameOf(side)},
               {"need", requirement->text()},
               {"record", forms::record(k, n)}},
              side, InsightText(badge), member.tag);
    }
}

// Announces a likely or certain win from the computed chance. It reads newChance without a check
// of its own, so the caller must make sure there is one, as standing() does.
void highAndLocked(Call &c, const Side &clan, const Side &opponent, const QSet<QString> &said)
{
    if (clan.pendingMembers().isEmpty() && opponent.pendingMembers().isEmpty())
        return;
    for (InsightSide side : {InsightSide::clan, InsightSide::opponent}) {
        const double chance = side == InsightSide::clan ? c.newChance->clan : c.newChance->opponent;
        if (tolerance::geq(chance, 1.0)) {
            // This is the same key that lockedAndOut() builds, so a win already proved by stars is
            // not announced twice. The chance can also reach 1 when the stars alone prove nothing,
            // for instance when the other side could level but would lose on destruction.
            const QString key = QStringLiteral("locked|") + sideName(side);
            if (!said.contains(key))
                c.add(key, kLocked, {{"side", c.nameOf(side)}}, side);
        } else if (tolerance::geq(chance, 0.9)) {
            // Reached from a chance of 0.9 up to just under 1, since the branch above takes a
            // certain win even if it has already been said.
            c.add(QStringLiteral("high|") + sideName(side), kHigh,
                  {{"side", c.nameOf(side)}, {"chance", forms::percent(chance)}}, side);
        }
    }
}

} // namespace

// Works out what an attack on the target must reach, given the best result already held there.
// Stars and destruction on a base count by the improvement, so the need is turned into totals for
// that base. The result is empty when the index is out of range, when the side wins anyway, or
// when one attack cannot win.
std::optional<Clutch> Clutch::of(const Side &self, const Side &other, int target, qint64 need)
{
    if (target < 0 || std::size_t(target) >= self.bestStars().size() ||
        std::size_t(target) >= self.bestDestruction().size())
        return std::nullopt;
    Clutch out;
    out.bestStars = self.bestStars()[std::size_t(target)];
    out.bestDestruction = self.bestDestruction()[std::size_t(target)];
    // The need comes on top of what the base has given: with 1 star held and 2 more needed, the
    // attack must make 3 to win, and 2 would level the war.
    out.winStars = out.bestStars + need;
    out.levelStars = out.winStars - 1;
    // Where both destruction sums would be equal.
    const double level = other.destruction() - (self.destruction() - out.bestDestruction);
    // Taking the target's old result out of the side's sum leaves what the attack must bring. With
    // 231 for the other side and 180 for this one, 40 of it on the target, the level is 91 and the
    // threshold below becomes 92. The side is ahead if the old result already beats the level.
    const bool ahead = tolerance::gt(out.bestDestruction, level);
    // Strictly more than the other side; the tolerance keeps a level that is a whole number in
    // decimal from rounding down a percent.
    out.levelThreshold = ahead ? 0 : qint64(std::floor(level + tolerance::kEpsilon)) + 1;
    // Winning by destruction takes a star count that an attack can make and a percentage it can
    // reach. A threshold of 101 or more rules this way out, and then only winStars counts.
    out.levelCanWin = out.levelStars >= 1 && out.levelStars <= 3 && out.levelThreshold <= 100;
    // First case: the stars are level and destruction leads already, so the attack is not needed.
    // Second case: the win takes more than three stars and levelling does not help, so the attack
    // is not enough.
    if ((out.bestStars >= out.levelStars && ahead) || (out.winStars > 3 && !out.levelCanWin))
        return std::nullopt;
    // The percentage is kept for the texts only when the stars do not bring it by themselves. Two
    // stars imply 50, so a threshold of 45 goes unmentioned and one of 92 is shown. With three
    // level stars it is never set, as they imply 100.
    if (out.levelCanWin && double(out.levelThreshold) > impliedDestruction(out.levelStars))
        out.levelDestruction = out.levelThreshold;
    return out;
}

// Tells whether a past attack, repeated on this target, would win the war. Stars are tried first,
// then level stars with enough destruction.
bool Clutch::wins(const AttackSample &sample) const
{
    const qint64 stars = clampStars(sample.stars);
    // A weaker attack does not lower what the base has already given, so the better of the two
    // results counts.
    const qint64 reached = std::max(bestStars, stars);
    if (reached >= winStars)
        return true;
    if (!levelCanWin || reached < levelStars)
        return false;
    // Levelling wins on the destruction that this attack itself reaches or implies, never on the
    // stars the target already holds.
    const double destruction = std::max(
        {bestDestruction, clampDestruction(sample.destructionPercentage), impliedDestruction(stars)});
    // With a threshold of 92 and 2 level stars, a past attack of 2 stars at 94% passes and one at
    // 90% fails. When destruction already leads, the threshold is 0 and level stars are enough.
    return tolerance::geq(destruction, double(levelThreshold));
}

// Puts the requirement into words. Both ways are named when levelling needs a stated percentage,
// as in "3★, or 2★ at 92%+". If level stars suffice, that lower count is the whole requirement,
// and otherwise the winning count is.
InsightText Clutch::text() const
{
    const InsightValues values = {{"a", num(winStars)},
                                  {"d", num(levelStars)},
                                  {"q", levelDestruction ? num(*levelDestruction) : QString()}};
    if (levelCanWin && levelDestruction && winStars <= 3)
        return fillInsight(text_fill::lookup(kStandingTexts, "clutchNeed.both"), values);
    if (levelCanWin)
        return fillInsight(text_fill::lookup(kStandingTexts, "clutchNeed.level"), values);
    return fillInsight(text_fill::lookup(kStandingTexts, "clutchNeed.win"), values);
}

// The short form of text(), with the same three cases. It returns a single string, taken from the
// English column, which works because the rows used here read the same in all three languages; a
// translated word in them would show in English everywhere.
QString Clutch::badge() const
{
    const InsightValues values = {{"a", num(winStars)},
                                  {"d", num(levelStars)},
                                  {"q", levelDestruction ? num(*levelDestruction) : QString()}};
    if (levelCanWin && levelDestruction && winStars <= 3)
        return fillInsight(winStars == 3 ? text_fill::lookup(kStandingTexts, "clutchBadge.three")
                                         : text_fill::lookup(kStandingTexts, "clutchBadge.below"),
                           values)
            .en;
    if (levelCanWin)
        return fillInsight(text_fill::lookup(kStandingTexts, "clutchNeed.level"), values).en;
    return fillInsight(text_fill::lookup(kStandingTexts, "clutchNeed.win"), values).en;
}

// Compares the stars per attack of a side in this war with what the same players usually make.
// Members without history are left out of both sums, so the two averages cover the same attacks.
std::optional<WarInsight> WarInsights::trend(const LiveWarSide &side, const AttackHistory &history,
                                             InsightSide sideValue, const QString &sideName,
                                             const PhraseChoice &phrases)
{
    double actual = 0;
    double usual = 0;
    qint64 n = 0;
    for (const LiveMember &m : side.members) {
        const std::optional<PlayerStats> stats = PlayerStats::of(samplesOf(history, m.tag));
        if (!stats)
            continue;
        for (const LiveAttack &a : m.attacks) {
            actual += double(clampStars(a.stars));
            // The player's average is added once per attack made, so someone with two attacks
            // weighs twice in both figures. Attacks of 3, 3 and 2 stars by players who average 2.0
            // give 2.67 against 2.0, a gap wide enough to report as up.
            usual += stats->averageStars;
            ++n;
        }
    }
    // Three attacks are the least that can show a trend. The check also keeps the divisions below
    // away from zero.
    if (n < 3)
        return std::nullopt;
    actual /= double(n);
    usual /= double(n);
    if (!tolerance::geq(std::abs(actual - usual), 0.5))
        return std::nullopt;
    const bool up = actual > usual;
    // The figures stay out of the key, so a trend in the same direction keeps its key while the
    // averages move. The namespace is spelled out because the sideName parameter hides the
    // function of that name.
    const QString key = QStringLiteral("trend|") + win_predictor::sideName(sideValue) + QLatin1Char('|') +
                        (up ? QStringLiteral("up") : QStringLiteral("down"));
    // A side below its usual level is good news for the other one: clan up and opponent down both
    // favour the clan, while clan down and opponent up favour the opponent.
    const InsightSide favoured =
        (sideValue == InsightSide::clan) == up ? InsightSide::clan : InsightSide::opponent;
    return WarInsight(
        key,
        fillInsight(
            phrases.pick(key, up ? kTrendUp : kTrendDown),
            {{"side", sideName}, {"actual", forms::oneDecimal(actual)}, {"usual", forms::oneDecimal(usual)}}),
        favoured);
}

// Fills each wording of a settled win with the given name, in table order, so the result covers
// every text that a "locked" item can carry for that side.
std::vector<InsightText> WarInsights::lockedTexts(const QString &sideName)
{
    std::vector<InsightText> out;
    for (const KeyedText &row : kLocked)
        out.push_back(fillInsight(row.text, {{"side", sideName}}));
    return out;
}

// The view points at a constant table that lives as long as the program, so callers may keep it.
std::span<const KeyedText> WarInsights::standingTexts()
{
    return kStandingTexts;
}

namespace insight_rules {

// Adds the standing messages to the call in a fixed order. The first five rules need just the
// boards and the war; clutch and the chance rule run only with a win chance and a usable state for
// both sides.
void standing(Call &c)
{
    tie(c);
    closer(c);
    lockedAndOut(c);
    need(c);
    duel(c);
    if (!c.newChance)
        return;
    // Each state is built from its own side's view, so the two war sides swap places between the
    // calls. If either state is missing, both remaining rules are skipped, since they compare the
    // pair.
    const std::optional<Side> clan =
        Side::stateOf(c.war.clan, c.war.opponent, c.war.attacksPerMember, c.history);
    if (!clan)
        return;
    const std::optional<Side> opponent =
        Side::stateOf(c.war.opponent, c.war.clan, c.war.attacksPerMember, c.history);
    if (!opponent)
        return;
    // Collected after lockedAndOut() has run, so that its "locked" keys are in the set when
    // highAndLocked() looks for them. Taken any earlier, a settled win could be added twice.
    QSet<QString> said;
    for (const WarInsight &item : c.out)
        said.insert(item.key());
    clutch(c, *clan, *opponent);
    highAndLocked(c, *clan, *opponent, said);
}

} // namespace insight_rules

} // namespace win_predictor
