/*
 * Turns one member's scouting figures into the localized texts and small numbers of a scouting
 * card. Too few wars make a member locked, and the locked functions supply the wording and
 * progress for that state; the statistics, insights and pattern functions do not test the lock
 * themselves, so the caller has to. patternInfo runs the pattern analysis and gathers the counts
 * that patternHead prints. The functions keep no state, and their texts are built in Portuguese,
 * English and Spanish before L10n::tr gets them, so a change in wording has to be made three
 * times.
 */
#include "services/analytics/scouting_rules.h"

#include "core/l10n.h"

#include <algorithm>
#include <cmath>

namespace scouting_rules {

namespace {

QString dec(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// Rounds to the nearest integer with halves away from zero, so 104.5 becomes 105.
QString whole(double v)
{
    return QString::number(std::llround(v));
}

QString warsWord()
{
    return L10n::tr("guerras", "wars", "guerras");
}

} // namespace

bool locked(const ClanMemberScouting &m)
{
    return m.wars < kMinWars;
}

QString fallbackHeading()
{
    return L10n::tr("Feedback de Desempenho Tático", "Tactical Performance Feedback", "Evaluación de Rendimiento Táctico");
}

// An explicit title wins, then the name. When the tag is not to be shown, a name that starts with
// '#' is taken for a tag and replaced by the generic heading; with showTag it is printed as it is.
QString heading(const ClanMemberScouting &m, bool showTag, const std::optional<QString> &title)
{
    if (title)
        return *title;
    if (showTag)
        return m.name;
    return m.name.startsWith(QLatin1Char('#')) ? fallbackHeading() : m.name;
}

QString tagLine(const ClanMemberScouting &m)
{
    return m.tag + QStringLiteral(" · CV") + QString::number(m.townhallLevel);
}

QList<StatLine> stats(const ClanMemberScouting &m)
{
    return {
        {L10n::tr("Aproveitamento de estrelas", "Star efficiency", "Aprovechamiento de estrellas"),
         dec(std::clamp(m.hitRatePercent(), 0.0, 100.0), 1) + QLatin1Char('%')},
        {L10n::tr("Média de Estrelas", "Average Stars", "Promedio de Estrellas"), dec(m.avgStars, 2) + QStringLiteral(" ★")},
        {L10n::tr("Dano Médio", "Average Damage", "Daño Promedio"), dec(m.avgDestruction, 1) + QLatin1Char('%')},
        {L10n::tr("Tempo Médio", "Average Time", "Tiempo Promedio"), whole(m.avgDurationSeconds) + QLatin1Char('s')},
        {L10n::tr("Total de Ataques", "Total Attacks", "Total de Ataques"),
         QString::number(m.attacks) + QStringLiteral(" (") + QString::number(m.wars) + QLatin1Char(' ') + warsWord() +
             QLatin1Char(')')},
    };
}

QString legend(const ClanMemberScouting &m)
{
    // The four counts are turned to text once and shared by the three languages; highTwos and
    // lowTwos are the two-star attacks on either side of 90% destruction.
    const QString t = QString::number(m.triples), h = QString::number(m.highTwos), l = QString::number(m.lowTwos),
                  f = QString::number(m.fails);
    return L10n::tr(t + " com 3★ · " + h + " com 2★ (≥90%) · " + l + " com 2★ (<90%) · " + f + " abaixo de 2★",
                    t + " with 3★ · " + h + " with 2★ (≥90%) · " + l + " with 2★ (<90%) · " + f + " below 2★",
                    t + " con 3★ · " + h + " con 2★ (≥90%) · " + l + " con 2★ (<90%) · " + f + " debajo de 2★");
}

// Fills strength, risk and action through three separate if-chains. In each the first match wins,
// so the order of the tests is the priority, and the final else guarantees that a text is set.
// With a 55% rate, 2 high two-star hits and 1 fail, the strength is star efficiency, the risk is
// the near triples and the action is to save a spell; the fail is not mentioned.
Insights generateTacticalInsights(const ClanMemberScouting &m)
{
    const double e = m.hitRatePercent();
    Insights out;
    if (e >= 50) {
        const QString v = dec(e, 1);
        out.strength = L10n::tr("Alto aproveitamento de estrelas (" + v + "%), decidindo guerras a favor do clã.",
                                "High star efficiency (" + v + "%), deciding wars in favor of the clan.",
                                "Alto aprovechamiento de estrellas (" + v + "%), decidiendo guerras a favor del clan.");
    } else if (m.avgDestruction >= 88) {
        const QString v = dec(m.avgDestruction, 1);
        out.strength = L10n::tr("Excelente volume de destruição (" + v + "%), garantindo pressão constante e 2★ seguros.",
                                "Excellent destruction volume (" + v + "%), ensuring constant pressure and safe 2★ hits.",
                                "Excelente volumen de destrucción (" + v + "%), asegurando presión constante y 2★ seguros.");
    } else if (m.fails != 0 || m.attacks < 1) {
        // Taken by members with a fail or without attacks. This keeps the last branch, which
        // claims zero attacks below 2★, for those who have attacked and never failed.
        const QString a = QString::number(m.attacks), s = whole(m.avgDurationSeconds);
        out.strength = L10n::tr("Participação ativa (" + a + " ataques) com ritmo médio de " + s + "s por ataque.",
                                "Active participation (" + a + " attacks) with an average pace of " + s + "s per attack.",
                                "Participación activa (" + a + " ataques) con un ritmo promedio de " + s + "s por ataque.");
    } else {
        const QString w = QString::number(m.wars);
        out.strength = L10n::tr("Segurança tática: zero ataques abaixo de 2★ nas " + w + " guerras analisadas.",
                                "Tactical safety: zero attacks below 2★ across " + w + " analyzed wars.",
                                "Seguridad táctica: cero ataques por debajo de 2★ en " + w + " guerras analizadas.");
    }

    if (m.highTwos >= 1 && e < 60) {
        // Near triples count as the risk only below a 60% rate. At 65% with 2 of them the chain
        // moves on to fails and duration, while the action further down still addresses the near
        // triples.
        const QString h = QString::number(m.highTwos);
        out.risk = L10n::tr("Acumula " + h + " ataque(s) na faixa de 2★ ≥90% (\"quase PT\"): o funil inicial funciona, mas falta força ou tempo no final.",
                            "Accumulated " + h + " attack(s) in the 2★ ≥90% range (\"near triple\"): the entry funnel works, but lacks late-raid power or time.",
                            "Acumuló " + h + " ataque(s) en el rango de 2★ ≥90% (\"casi pleno\"): la entrada funciona, pero falta fuerza final o tiempo.");
    } else if (m.fails >= 1) {
        const QString f = QString::number(m.fails);
        // The share is guarded against division by zero when attacks is 0. With 3 fails in 12
        // attacks it reads 25.0.
        const QString share = dec(m.attacks < 1 ? 0.0 : double(m.fails) / double(m.attacks) * 100, 1);
        out.risk = L10n::tr("Registrou " + f + " falha(s) (<2★, " + share + "% dos ataques), gerando risco ao piso de estrelas.",
                            "Recorded " + f + " fail(s) (<2★, " + share + "% of attacks), putting the star floor at risk.",
                            "Registró " + f + " fallo(s) (<2★, " + share + "% de los ataques), poniendo en riesgo el piso de estrellas.");
    } else if (m.avgDurationSeconds >= 165) {
        // The warning starts at an average of 165 s, 15 s before the 180 s limit that the text
        // names.
        const QString s = whole(m.avgDurationSeconds);
        out.risk = L10n::tr("Ataques próximos do limite de 180s (" + s + "s em média), elevando risco de Time Fail.",
                            "Attacks close to the 180s limit (" + s + "s average), increasing Time Fail risk.",
                            "Ataques cercanos al límite de 180s (" + s + "s promedio), aumentando el riesgo de Time Fail.");
    } else {
        // The fallback when no earlier risk applies. It prints the best and worst destruction in
        // whole percent and does not check how far apart they are.
        const QString b = dec(m.bestDestruction, 0), w = dec(m.worstDestruction, 0);
        out.risk = L10n::tr("Oscilação entre teto (" + b + "%) e piso (" + w + "%) em layouts mais fechados.",
                            "Variance between ceiling (" + b + "%) and floor (" + w + "%) on tougher layouts.",
                            "Variación entre el techo (" + b + "%) y el piso (" + w + "%) ante diseños más difíciles.");
    }

    // Looks at the counts alone, without the rate, so it can advise on near triples when the risk
    // text is about something else. The order matches the risk chain: near triples before fails.
    if (m.highTwos >= 1) {
        out.action = L10n::tr("Reservar 1 feitiço ou habilidade de herói para o compartimento final e iniciar a limpeza 15s mais cedo para converter os ≥90% em 3★.",
                              "Save 1 spell or hero ability for the final compartment and start cleanup 15s earlier to convert ≥90% hits into 3★.",
                              "Reserva 1 hechizo o habilidad de héroe para el compartimento final e inicia la limpieza 15s antes para convertir los ≥90% en 3★.");
    } else if (m.fails >= 1) {
        out.action = L10n::tr("Priorizar entrada segura no Centro de Vila (Blimp/Dirigível ou Queen Charge protegido) antes de espalhar a tropa principal.",
                              "Prioritize a safe Town Hall takedown (protected Blimp or Queen Charge) before deploying the main army.",
                              "Prioriza asegurar el Ayuntamiento (Dirigible protegido o Queen Charge) antes de desplegar el ejército principal.");
    } else {
        out.action = L10n::tr("Manter a consistência atual e atuar como fechador (cleanup) nas bases de maior dificuldade do mapa.",
                              "Maintain current consistency and act as a closer (cleanup) on the toughest bases on the map.",
                              "Mantén la consistencia actual y actúa como cerrador (cleanup) en las bases más difíciles del mapa.");
    }
    return out;
}

// Analyzes the member's attacks, against the clanmates when a team is given. With a null team the
// names and mates stay empty and the mates count stays at its initial value.
PatternSummary patternInfo(const QString &memberTag, const QList<PatternAttack> &attacks, const Team *team)
{
    using player_patterns::PlayerPatterns;
    using player_patterns::TeamEntries;
    PatternSummary s;
    TeamEntries mates;
    player_patterns::TagNames names;
    if (team) {
        names = team->names;
        // The tag is upper-cased for the lookup, so the team's keys have to be upper case for the
        // member to be found.
        const QString own = memberTag.toUpper();
        if (team->team.contains(own)) {
            // The member's own entries are left out, so that they are not compared with
            // themselves. When the tag is not in the team there is nothing to remove and the whole
            // team is used.
            for (const auto &[tag, entries] : team->team)
                if (tag != own)
                    mates[tag] = entries;
        } else {
            mates = team->team;
        }
    }
    // The analysis receives all the mates, including those with too few hard attacks to be counted
    // below.
    s.patterns = PlayerPatterns::analyze(attacks, names, mates);
    s.hard = PlayerPatterns::hardAttacks(attacks).size();
    // Entries without any attack are skipped, so patternHead can set the hard attacks against the
    // entries that really hold one.
    for (const PatternAttack &a : attacks)
        if (a.attacks > 0)
            ++s.withAttacks;
    if (team) {
        // A mate counts only with at least kMinHard hard attacks, the same minimum that
        // feedbackText quotes, so the number shown can be smaller than the team.
        for (const auto &entry : std::as_const(mates))
            if (PlayerPatterns::hardAttacks(entry.second).size() >= kMinHard)
                ++s.mates;
    }
    return s;
}

QString patternHead(const PatternSummary &s)
{
    const QString hard = QString::number(s.hard), with = QString::number(s.withAttacks);
    // The "of" form appears only if some attacks were not hard ones: 7 hard of 12 reads "7 of 12
    // attacks (hard mode only)", whereas 12 of 12 reads "12 hard-mode attacks".
    QString count = s.hard < s.withAttacks
                        ? L10n::tr(hard + " de " + with + " ataques (só os do modo hard)",
                                   hard + " of " + with + " attacks (hard mode only)",
                                   hard + " de " + with + " ataques (solo los del modo hard)")
                        : L10n::tr(hard + " ataques no modo hard", hard + " hard-mode attacks", hard + " ataques en modo hard");
    QString mates;
    // Without a qualifying mate the suffix stays empty, so the heading does not claim a
    // comparison.
    if (s.mates >= 1) {
        const QString n = QString::number(s.mates);
        mates = L10n::tr(" · comparado com " + n + " colegas do clã", " · compared with " + n + " clanmates",
                         " · comparado con " + n + " compañeros del clan");
    }
    return QStringLiteral("FEEDBACK · ") + count + mates;
}

QString feedbackText(qsizetype hard)
{
    // The minimum comes from kMinHard, so this text follows a change of the constant.
    const QString h = QString::number(hard), min = QString::number(kMinHard);
    return L10n::tr("O feedback só lê ataques em guerras no modo hard (as outras modalidades têm outra dificuldade). No período há " + h + "; são necessários pelo menos " + min + ".",
                    "Feedback only reads attacks in hard-mode wars (other modes have a different difficulty). There are " + h + " in this period; at least " + min + " are needed.",
                    "El feedback solo lee ataques en guerras en modo hard (las otras modalidades tienen otra dificultad). En el período hay " + h + "; se necesitan al menos " + min + ".");
}

QString lockedChip(qint64 wars)
{
    // The 5 is written out here and in lockedText and lockedProgress, while locked,
    // lockedRemaining and lockedFraction use kMinWars. Changing the minimum means editing these
    // texts too.
    return QString::number(wars) + QStringLiteral("/5 ") + warsWord();
}

QString lockedText(qint64 wars, qint64 attacks)
{
    const QString w = QString::number(wars), a = QString::number(attacks);
    return L10n::tr("Este jogador possui apenas " + w + " guerra(s) registrada(s) no período (" + a + " ataque(s)). São necessárias pelo menos 5 guerras para gerar diagnósticos consistentes, plano de ação e nota OVR confiável.",
                    "This player has only " + w + " war(s) recorded in this period (" + a + " attack(s)). At least 5 wars are required to calculate reliable tactical diagnostics, action plans, and consistent OVR score.",
                    "Este jugador tiene solo " + w + " guerra(s) registrada(s) en este período (" + a + " ataque(s)). Se requieren al menos 5 guerras para calcular diagnósticos tácticos confiables, planes de acción y una nota OVR consistente.");
}

QString lockedProgress(qint64 wars)
{
    return QString::number(wars) + QStringLiteral(" / 5 ") +
           L10n::tr("guerras analisadas", "analyzed wars", "guerras analizadas");
}

QString lockedRemaining(qint64 wars)
{
    // Held at 0 so that a member past the minimum does not get a negative count. With a minimum of
    // 5, 3 wars leave 2 and 8 wars leave 0.
    const QString n = QString::number(std::max<qint64>(0, kMinWars - wars));
    return L10n::tr("Faltam " + n, n + " remaining", "Faltan " + n);
}

double lockedFraction(qint64 wars)
{
    // Both operands are converted to double, as integer division would give 0 until the minimum is
    // reached. With a minimum of 5, 2 wars give 0.4, and anything beyond 5 stays at 1.
    return std::clamp(double(wars) / double(kMinWars), 0.0, 1.0);
}

QString ovrBadge(const ClanMemberScouting &m)
{
    return QString::number(m.ovrScore()) + QStringLiteral(" OVR");
}

QString ovrTooltip(const ClanMemberScouting &m)
{
    // Takes the score from the same ovrScore call as ovrBadge, so the tooltip and the badge quote
    // the same number.
    const QString o = QString::number(m.ovrScore());
    return L10n::tr("Toque para ver como a nota OVR " + o + " foi calculada",
                    "Tap to see how the OVR " + o + " rating was calculated",
                    "Toca para ver cómo se calculó la nota OVR " + o);
}

} // namespace scouting_rules
