/*
 * Turns the community ranking data of one scope into texts and row records a view can show without
 * further formatting. A scope key and a page number, both cleaned up by scopeFrom and pageFrom,
 * select the builder: competitiveRanking for the competitive scope, playersRanking and armyRanking
 * for the ranked ones. The builders keep the order and ranks they receive and share the small
 * number and name helpers, so the rules for missing names, decimals and separators are the same in
 * every list. There is no state besides constant tables; the language is looked up on each call,
 * so texts must be built again after it changes.
 */
#include "services/community/community_rules.h"

#include "core/format.h"
#include "core/l10n.h"

#include <QRegularExpression>

#include <cmath>

namespace community_rules {

namespace {

// Text made of spaces alone counts as missing. Callers still print the untrimmed original when it
// is not blank.
bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// The number is written without thousands grouping, unlike in count().
QString counted(qint64 n, const char *pt, const char *en, const char *es)
{
    return QString::number(n) + QLatin1Char(' ') + L10n::tr(pt, en, es);
}

QString wars(qint64 n)
{
    return counted(n, "guerras", "wars", "guerras");
}

QString attacks(qint64 n)
{
    return counted(n, "ataques", "attacks", "ataques");
}

QString defenses(qint64 n)
{
    return counted(n, "defesas", "defenses", "defensas");
}

// Takes a fraction from 0 to 1, not a percentage: 0.456 gives "3★ 46%".
QString threeStar(double fraction)
{
    return QStringLiteral("3★ ") + pct(fraction * 100, 0);
}

QString categoryLabel(const QString &category)
{
    if (category == QLatin1String("players"))
        return L10n::tr("Jogadores", "Players", "Jugadores");
    if (category == QLatin1String("attackers"))
        return L10n::tr("Ataque", "Attack", "Ataque");
    if (category == QLatin1String("defenders"))
        return L10n::tr("Defesa", "Defense", "Defensa");
    if (category == QLatin1String("clans"))
        return L10n::tr("Clãs", "Clans", "Clanes");
    // An unknown category is shown as its raw key instead of leaving a gap in the badge text.
    return category;
}

} // namespace

// The competitive scope has to stay first: scopeFrom tells the ranked scopes by an index above 0,
// and scopeLabels gives its labels in this same order.
const QStringList &scopes()
{
    static const QStringList kScopes{kCompetitive, QStringLiteral("ranked:legend1"),
                                     QStringLiteral("ranked:legend2"), QStringLiteral("ranked:legend3")};
    return kScopes;
}

QString scopeFrom(const std::optional<QString> &initialScope)
{
    // Index 0 is the competitive scope and -1 an unknown key; both end in the default below.
    if (initialScope && scopes().indexOf(*initialScope) > 0)
        return *initialScope;
    return kCompetitive;
}

// The numbers match the pages of competitiveRanking: 1 for attackers, 2 for defenders. A missing
// or unknown name opens page 0.
int pageFrom(const std::optional<QString> &initialPage)
{
    if (initialPage == QStringLiteral("attackers"))
        return 1;
    if (initialPage == QStringLiteral("defenders"))
        return 2;
    return 0;
}

// Every key other than the competitive one counts as ranked, including keys that leagueName does
// not know and answers with an empty string.
bool isRanked(const QString &scope)
{
    return scope != kCompetitive;
}

QString leagueName(const QString &scope)
{
    if (scope == QLatin1String("ranked:legend1"))
        return L10n::tr("Lenda I", "Legend I", "Leyenda I");
    if (scope == QLatin1String("ranked:legend2"))
        return L10n::tr("Lenda II", "Legend II", "Leyenda II");
    if (scope == QLatin1String("ranked:legend3"))
        return L10n::tr("Lenda III", "Legend III", "Leyenda III");
    return {};
}

QStringList scopeLabels()
{
    QStringList out;
    for (const QString &s : scopes())
        out.append(s == kCompetitive ? L10n::tr("Competitivo", "Competitive", "Competitivo") : leagueName(s));
    return out;
}

// The position of each label is the page number given to the builders. In a ranked scope 0 is
// playersRanking, while 1 and 2 are the two lists of armyRanking; otherwise all three belong to
// competitiveRanking.
QStringList pageLabels(bool ranked)
{
    if (ranked) {
        return {L10n::tr("Jogadores", "Players", "Jugadores"), L10n::tr("Mais usados", "Most used", "Más usados"),
                L10n::tr("Taxa de 3★", "3★ rate", "Tasa de 3★")};
    }
    return {L10n::tr("Clãs", "Clans", "Clanes"), L10n::tr("Ataque", "Attack", "Ataque"),
            L10n::tr("Defesa", "Defense", "Defensa")};
}

// Fixed-point text with the decimal sign of the current language: 2.456 with two digits is "2.46"
// in English and "2,46" in the other languages.
QString dec(double value, int digits)
{
    // NaN and infinity, for instance from an average over nothing, are printed as zero.
    if (!std::isfinite(value))
        value = 0;
    QString text = QString::number(value, 'f', std::max(0, digits));
    // A value that rounds to zero carries no minus sign.
    if (text.startsWith(QLatin1Char('-')) && QString(text).remove(QRegularExpression(QStringLiteral("[-0.]"))).isEmpty())
        text.remove(0, 1);
    // Has to follow the zero check, whose pattern knows the point but not the comma: -0.04 with
    // one digit goes from "-0.0" to "0.0" and then to "0,0".
    if (L10n::lang() != QLatin1String("en"))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// The value is already a percentage; callers holding a fraction multiply it by 100 first.
QString pct(double value, int digits)
{
    return dec(value, digits) + QLatin1Char('%');
}

// Empty parts are dropped, so a player without a clan gets "12 attacks · 3★ 50%" with no separator
// in front.
QString join(const QStringList &texts)
{
    QStringList kept;
    for (const QString &t : texts) {
        if (!t.isEmpty())
            kept.append(t);
    }
    return kept.join(QStringLiteral(" · "));
}

// Both known gives "Name (#TAG)", one known gives that one alone, and none gives an empty string,
// which join() then leaves out.
QString clanLine(const std::optional<QString> &clanName, const std::optional<QString> &clanTag)
{
    const bool name = !blank(clanName);
    const bool tag = !blank(clanTag);
    if (name && tag)
        return *clanName + QStringLiteral(" (") + *clanTag + QLatin1Char(')');
    if (name)
        return *clanName;
    if (tag)
        return *clanTag;
    return {};
}

// The short form for the podium: the name alone, with the tag as a substitute and never both.
QString clanShort(const std::optional<QString> &clanName, const std::optional<QString> &clanTag)
{
    if (!blank(clanName))
        return *clanName;
    return clanTag.value_or(QString());
}

QString nameOrTag(const std::optional<QString> &name, const QString &tag)
{
    return blank(name) ? tag : *name;
}

// Zero and losses keep their plain form: 12 gives "+12", 0 gives "0" and -7 gives "-7".
QString signedTrophies(qint64 trophies)
{
    return trophies >= 1 ? QStringLiteral("+") + QString::number(trophies) : QString::number(trophies);
}

QString count(qint64 n)
{
    return Format::groupedForLanguage(n);
}

// Page 0 lists clans, page 1 attackers and any other number defenders. Each entry carries two
// forms of the same data: line for a list row, and the shorter podiumLine and podiumDetail. An
// empty source list leaves entries empty, with emptyNote already filled in for that case.
Ranking competitiveRanking(const CommunityScope &scope, int page)
{
    Ranking r;
    if (page == 0) {
        r.title = L10n::tr("Melhores clãs", "Best clans", "Mejores clanes");
        r.subtitle = L10n::tr("Estrelas por ataque nas guerras esport 5v5", "Stars per attack in esport 5v5 wars",
                              "Estrellas por ataque en guerras esport 5v5");
        r.emptyNote = L10n::tr("Nenhum clã com guerras suficientes (mínimo de 5).",
                               "No clan with enough wars (minimum of 5).",
                               "Ningún clan con guerras suficientes (mínimo de 5).");
        for (const CommunityClanEntry &c : scope.clans) {
            RankEntry e;
            e.rank = c.rank;
            e.name = c.name.isEmpty() ? c.tag : c.name;
            // The average destruction is a percentage already and goes to pct() as it is, whereas
            // the attackers' threeStarRate below is a fraction that threeStar() scales.
            e.line = c.tag + QStringLiteral(" · ") + wars(c.wars) + QStringLiteral(" · ") +
                     pct(c.averageDestruction, 1);
            e.podiumLine = c.tag;
            e.podiumDetail = wars(c.wars);
            e.value = dec(c.starsPerAttack, 2);
            e.unit = QStringLiteral("★/") + L10n::tr("ataque", "attack", "ataque");
            e.tag = c.tag;
            e.isClan = true;
            // The name as received, which can be empty while e.name shows the tag in its place.
            e.sentName = c.name;
            r.entries.append(e);
        }
        return r;
    }
    if (page == 1) {
        r.title = L10n::tr("Melhores no ataque", "Best attackers", "Mejores en ataque");
        r.subtitle = L10n::tr("Estrelas médias e % de 3 estrelas", "Average stars and 3-star rate",
                              "Estrellas medias y % de 3 estrellas");
        r.emptyNote = L10n::tr("Nenhum jogador com ataques suficientes (mínimo de 5).",
                               "No player with enough attacks (minimum of 5).",
                               "Ningún jugador con ataques suficientes (mínimo de 5).");
        for (const CommunityAttackerEntry &a : scope.attackers) {
            RankEntry e;
            e.rank = a.rank;
            e.name = nameOrTag(a.name, a.tag);
            // clanLine is empty for a player without a clan; join() then starts the row with the
            // attack count.
            e.line = join({clanLine(a.clanName, a.clanTag), attacks(a.attacks), threeStar(a.threeStarRate)});
            e.podiumLine = clanShort(a.clanName, a.clanTag);
            e.podiumDetail = threeStar(a.threeStarRate);
            e.value = dec(a.averageStars, 2);
            e.unit = QStringLiteral("★");
            e.tag = a.tag;
            e.sentName = a.name;
            r.entries.append(e);
        }
        return r;
    }
    r.title = L10n::tr("Melhores defensores", "Best defenders", "Mejores defensores");
    r.subtitle = L10n::tr("Menos estrelas e menos % de destruição recebidas", "Fewer stars and less destruction received",
                          "Menos estrellas y menos % de destrucción recibidos");
    r.emptyNote = L10n::tr("Nenhum jogador com defesas suficientes (mínimo de 5).",
                           "No player with enough defenses (minimum of 5).",
                           "Ningún jugador con defensas suficientes (mínimo de 5).");
    for (const CommunityDefenderEntry &d : scope.defenders) {
        RankEntry e;
        e.rank = d.rank;
        e.name = nameOrTag(d.name, d.tag);
        e.line = join({clanLine(d.clanName, d.clanTag), defenses(d.defenses), pct(d.averageDestruction, 1)});
        e.podiumLine = clanShort(d.clanName, d.clanTag);
        e.podiumDetail = pct(d.averageDestruction, 1);
        e.value = dec(d.averageStars, 2);
        e.unit = L10n::tr("★ recebidas", "★ received", "★ recibidas");
        e.tag = d.tag;
        e.sentName = d.name;
        r.entries.append(e);
    }
    return r;
}

bool globalLegend(const QString &scopeKey, const CommunityScope &scope)
{
    if (scopeKey != QLatin1String("ranked:legend1") || scope.players.isEmpty())
        return false;
    for (const CommunityPlayerEntry &p : scope.players) {
        if (!p.globalRank)
            return false;
    }
    return true;
}

Ranking playersRanking(const QString &scopeKey, const CommunityScope &scope)
{
    Ranking r;
    const bool global = globalLegend(scopeKey, scope);
    const bool legend1 = scopeKey == QLatin1String("ranked:legend1");
    r.title = global ? L10n::tr("Ranking global", "Global ranking", "Ranking global")
                     : L10n::tr("Melhores jogadores", "Best players", "Mejores jugadores");
    if (global) {
        r.subtitle = L10n::tr("Posição e troféus no jogo, do ranking da Tarvok",
                              "Position and trophies in the game, from the Tarvok ranking",
                              "Posición y trofeos en el juego, del ranking de Tarvok");
    } else if (legend1) {
        r.subtitle = L10n::tr("Troféus no torneio: 5000 + ganhos − perdidos", "Tournament trophies: 5000 + won − lost",
                              "Trofeos del torneo: 5000 + ganados − perdidos");
    } else {
        r.subtitle = L10n::tr("Troféus ganhos no ciclo, em ataques e defesas",
                              "Trophies won in the cycle, in attacks and defenses",
                              "Trofeos ganados en el ciclo, en ataques y defensas");
    }
    r.emptyNote = L10n::tr("Nenhum jogador com o ciclo completo acompanhado ainda.",
                           "No player tracked for the whole cycle yet.",
                           "Aún ningún jugador seguido durante todo el ciclo.");
    for (const CommunityPlayerEntry &p : scope.players) {
        RankEntry e;
        e.rank = p.rank;
        e.name = nameOrTag(p.name, p.tag);
        e.line = clanLine(p.clanName, p.clanTag);
        e.podiumLine = clanShort(p.clanName, p.clanTag);
        // Zero attacks leave the podium detail empty instead of showing "0 attacks".
        e.podiumDetail = p.attacks >= 1 ? attacks(p.attacks) : QString();
        e.value = legend1 ? QString::number(p.trophies) : signedTrophies(p.trophies);
        e.unit = L10n::tr("troféus", "trophies", "trofeos");
        e.tag = p.tag;
        e.sentName = p.name;
        r.entries.append(e);
    }
    return r;
}

QString periodText(const QString &scopeKey, const CommunityScope &scope, bool previous)
{
    QString text = previous ? L10n::tr("Temporada anterior", "Previous season", "Temporada anterior")
                            : L10n::tr("Temporada atual", "Current season", "Temporada actual");
    // The range appears only when both ends are known. The dates are taken in UTC, so the season
    // shows the same days in every time zone.
    if (scope.seasonStart && scope.seasonEnd) {
        text += QStringLiteral(" · ") + Format::dateShort(scope.seasonStart->toUTC()) + QStringLiteral(" → ") +
                Format::dateShort(scope.seasonEnd->toUTC());
    }
    if (scopeKey == kCompetitive)
        text += QStringLiteral(" · esport 5v5");
    return text;
}

QString seasonClosedText()
{
    return L10n::tr("Temporada encerrada", "Season closed", "Temporada cerrada");
}

// The clan count is added for the competitive scope alone, for example "Sample: 120 players · 30
// clans tracked"; a ranked scope stops after the players.
QString sampleText(const QString &scopeKey, const CommunityScope &scope)
{
    QStringList parts{counted(scope.samplePlayers, "jogadores", "players", "jugadores")};
    if (scopeKey == kCompetitive)
        parts.append(counted(scope.sampleClans, "clãs", "clans", "clanes"));
    return L10n::tr("Amostra: ", "Sample: ", "Muestra: ") + parts.join(QStringLiteral(" · ")) +
           L10n::tr(" acompanhados", " tracked", " seguidos");
}

QString computedText(const CommunityScope &scope)
{
    if (!scope.computedAt)
        return {};
    // Local time, unlike the season dates: this is a moment the user compares with their own
    // clock.
    return L10n::tr("Calculado às", "Computed at", "Calculado a las") + QLatin1Char(' ') +
           scope.computedAt->toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

QString footerText(const QString &scopeKey, const CommunityScope &scope, int page)
{
    // The game-wide wording is for the players page alone; the army pages of the same scope still
    // describe tracked players and take the general text.
    if (page == 0 && globalLegend(scopeKey, scope)) {
        return L10n::tr("Lista do ranking global da Tarvok: o jogo inteiro, com a posição e os troféus de lá. Ataques e "
                        "defesas são os que o Velloran acompanhou. Atualizado a cada 6 horas.",
                        "List from the Tarvok global ranking: the whole game, with its position and trophies. Attacks "
                        "and defenses are the ones Velloran tracked. Updated every 6 hours.",
                        "Lista del ranking global de Tarvok: todo el juego, con su posición y trofeos. Los ataques y "
                        "defensas son los que siguió Velloran. Se actualiza cada 6 horas.");
    }
    return L10n::tr("Rankings entre os jogadores e clãs acompanhados pelo Velloran (não é o jogo inteiro). Atualizado a "
                    "cada 6 horas.",
                    "Rankings among the players and clans tracked by Velloran (not the whole game). Updated every 6 "
                    "hours.",
                    "Rankings entre los jugadores y clanes seguidos por Velloran (no todo el juego). Se actualiza cada "
                    "6 horas.");
}

QString emptyScopeText(bool previous)
{
    if (previous) {
        return L10n::tr("Ainda não há ranking da temporada anterior neste bloco.",
                        "There is no ranking for the previous season in this block yet.",
                        "Aún no hay ranking de la temporada anterior en este bloque.");
    }
    return L10n::tr("Ainda não há dados suficientes neste bloco.", "There is not enough data in this block yet.",
                    "Aún no hay datos suficientes en este bloque.");
}

// Page 1 is the most used list and any other page the 3★ rate list. mostUsed is stored with the
// groups because armyCard later reads it to decide which figure is the main one.
ArmyRanking armyRanking(const CommunityScope &scope, int page)
{
    ArmyRanking r;
    r.mostUsed = page == 1;
    if (r.mostUsed) {
        r.title = L10n::tr("Exércitos mais usados", "Most used armies", "Ejércitos más usados");
        r.subtitle = L10n::tr("Mesmo estilo junto. Toque para ver o que muda entre as variações.",
                              "Same style together. Tap to see what changes between variations.",
                              "Mismo estilo junto. Toca para ver qué cambia entre las variaciones.");
        r.groups = army_groups::groupArmies(scope.armiesMostUsed, true);
    } else {
        r.title = L10n::tr("Melhor taxa de 3★ do exército", "Best army 3★ rate", "Mejor tasa de 3★ del ejército");
        r.subtitle = L10n::tr("Pela confiança do % de 3★ (poucos ataques pesam menos). Toque para ver as variações.",
                              "By the confidence of the 3★ rate (few attacks weigh less). Tap to see the variations.",
                              "Por la confianza del % de 3★ (pocos ataques pesan menos). Toca para ver las variaciones.");
        r.groups = army_groups::groupArmies(scope.armiesBestHitRate, false);
    }
    r.emptyNote = L10n::tr("Nenhum exército com ataques suficientes (mínimo de 30).",
                           "No army with enough attacks (minimum of 30).",
                           "Ningún ejército con ataques suficientes (mínimo de 30).");
    return r;
}

// Builds the card of one group; an index outside the list gives a default card instead of failing.
// The whole ranking is needed, not just the group, because the share bar of the most used list is
// measured against the largest group.
ArmyCard armyCard(const ArmyRanking &ranking, int index)
{
    ArmyCard card;
    if (index < 0 || index >= ranking.groups.size())
        return card;
    const ArmyGroup &g = ranking.groups[index];
    qint64 max = 0;
    for (const ArmyGroup &other : ranking.groups)
        max = std::max(max, other.attacks());
    // Keeps the division for the share defined when no group has attacks; the bars are then 0.
    if (max <= 0)
        max = 1;
    // Needs a group with at least one variation, as first() must not be called on an empty list.
    const ArmyVariation &first = g.variations.first();
    const QString variations = g.hasVariations()
                                   ? counted(g.variations.size(), "variações", "variations", "variaciones")
                                   : QString();
    card.rank = g.rank;
    card.label = g.label();
    if (ranking.mostUsed) {
        card.summary = join({variations, QStringLiteral("3★ ") + pct(g.threeStarRate() * 100, 0)});
        card.value = count(g.attacks()) + QStringLiteral("×");
        card.unit = L10n::tr("ataques", "attacks", "ataques");
        // Relative to the largest group, not to the sum: with groups of 80 and 40 attacks the bars
        // are 1.0 and 0.5.
        card.share = double(g.attacks()) / double(max);
    } else {
        card.summary = join({variations, count(g.attacks()) + QLatin1Char(' ') + L10n::tr("ataques", "attacks", "ataques")});
        // The rate and the bar come from the first variation, while the attack count in the
        // summary is that of the group. The rate is a fraction, so it fits the bar directly and
        // needs the factor 100 for the text alone.
        card.value = pct(first.entry.threeStarRate * 100, 0);
        card.unit = QStringLiteral("3★");
        card.share = first.entry.threeStarRate;
    }
    // Decided by the first variation alone, whatever the others contain.
    card.expandable = first.army.has_value();
    return card;
}

// For 85 attacks, 2.45 average stars and a rate of 0.61 the English text is "85 attacks · 2.45★ ·
// 3★ 61%".
QString variationStats(const CommunityArmyEntry &entry)
{
    return count(entry.attacks) + QLatin1Char(' ') + L10n::tr("ataques", "attacks", "ataques") +
           QStringLiteral(" · ") + dec(entry.averageStars, 2) + QStringLiteral("★ · 3★ ") +
           pct(entry.threeStarRate * 100, 0);
}

// The order is fixed: hero, pet, then equipment. A hero without a name is shown by its number, as
// in "#7", so the chip is not left without a heading.
QString heroChip(const ParsedHero &hero)
{
    QStringList parts{hero.name.value_or(QStringLiteral("#") + QString::number(hero.id))};
    if (hero.pet)
        parts.append(hero.pet->display());
    for (const ParsedItem &e : hero.equipment)
        parts.append(e.display());
    return parts.join(QStringLiteral(" · "));
}

QString itemChip(const ParsedItem &item)
{
    return QString::number(item.count) + QStringLiteral("× ") + item.display();
}

// The label goes on a line of its own above the link; without one, or with an empty one, the text
// is the bare link.
QString armyShareText(const QString &code, const std::optional<QString> &label)
{
    const QString link = armyLink(code);
    if (label && !label->isEmpty())
        return *label + QLatin1Char('\n') + link;
    return link;
}

// Spaces, commas and semicolons separate in any mix, so "#A1, #B2;#C3" gives three tags.
// Separators at the ends yield no empty tag, and blank input gives an empty list.
QStringList splitTags(const QString &tags)
{
    static const QRegularExpression kSeparators(QStringLiteral("[\\s,;]+"));
    return tags.split(kSeparators, Qt::SkipEmptyParts);
}

// Badges marked as previous are left out; the others stay in the order forTags returned them.
QList<CommunityBadge> shownBadges(const CommunityHighlights &highlights, const QString &tags, bool isClan)
{
    QList<CommunityBadge> out;
    for (const CommunityBadge &b : highlights.forTags(splitTags(tags), isClan)) {
        if (!b.isPrevious())
            out.append(b);
    }
    return out;
}

// A competitive badge has two parts, "Competitive · Attack"; a ranked one also names its league,
// "Ranked league · Legend I · Players".
QString badgeWhere(const CommunityBadge &badge)
{
    const QString label = categoryLabel(badge.category);
    if (!badge.isRanked())
        return L10n::tr("Competitivo", "Competitive", "Competitivo") + QStringLiteral(" · ") + label;
    return L10n::tr("Liga ranqueada", "Ranked league", "Batalla competitiva") + QStringLiteral(" · ") +
           leagueName(badge.scope) + QStringLiteral(" · ") + label;
}

QString medalTooltip(const CommunityBadge &badge)
{
    return QStringLiteral("#") + QString::number(badge.rank) + QLatin1Char(' ') + badgeWhere(badge);
}

// The width moves in steps, each bound belonging to the wider step: 799 gives 720 and 800 gives
// 940. The result can exceed the window itself.
int bodyWidthFor(int windowWidth)
{
    if (windowWidth >= 1100)
        return 1100;
    if (windowWidth >= 800)
        return 940;
    return 720;
}

bool titleFits(qreal windowWidth, qreal need)
{
    return windowWidth >= need + 8;
}

// Shown when the title does not fit, or when it fits with room to spare for the button. With a
// need of 300 it is hidden from 308 up to just below 348 and shown on both sides of that band.
bool refreshShown(qreal windowWidth, qreal need)
{
    return !titleFits(windowWidth, need) || windowWidth >= need + 48;
}

// Assumes three tabs of equal width, each as wide as the widest label plus 32. A label of 90 needs
// 366, so 366 available still fits and 365 scrolls.
bool tabBarScrolls(qreal widestLabel, qreal available)
{
    return 3 * (widestLabel + 32) > available;
}

} // namespace community_rules
