/*
 * Holds the decisions behind a screen of matches, community rankings and wars as functions that
 * keep no state: the current time, tags and loaded data come in as arguments, and lists, labels or
 * steps come out. Agenda entries are first built and later narrowed again as time passes. Rankings
 * are picked by a scope string derived from the league name, then split into the player's own and
 * the others. An empty optional means there is nothing to show. War functions compare states
 * without regard to case and tags in their normalised form.
 */
#include "services/now/now_rules.h"

#include "core/format.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/ranked/army_groups.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace now_rules {

namespace {

// These strings are the keys looked up in the community statistics and are also compared to choose
// labels and number formats, so they must match the keys of the data exactly.
const QString kCompetitiveScope = QStringLiteral("competitive");
const QString kLegend1Scope = QStringLiteral("ranked:legend1");
const QString kLegend2Scope = QStringLiteral("ranked:legend2");
const QString kLegend3Scope = QStringLiteral("ranked:legend3");

// The common form for comparing team names; the followed set and the lookup in it must both use
// it.
QString folded(const QString &name)
{
    return name.trimmed().toLower();
}

bool sameTag(const QString &a, const QString &b)
{
    return tag_form::request(a) == tag_form::request(b);
}

// Searches only the clan's side of the war. The pointer refers into the war passed in, so it must
// not outlive that object or a change to its members.
const LiveMember *playerIn(const LiveWar &war, const QString &playerTag)
{
    const QString wanted = tag_form::request(playerTag);
    for (const LiveMember &member : war.clan.members) {
        if (tag_form::request(member.tag) == wanted)
            return &member;
    }
    return nullptr;
}

} // namespace

// --- Agenda ---

QSet<QString> followedNames(const QList<TagItem> &clans, const QString &clanName)
{
    QSet<QString> names;
    for (const TagItem &item : clans) {
        const QString name = folded(item.name);
        // A blank name in the set would make any match with an unnamed team count as followed.
        if (!name.isEmpty())
            names.insert(name);
    }
    if (!clanName.isEmpty())
        names.insert(clanName.toLower());
    return names;
}

bool isFollowed(const UpcomingMatch &match, const QSet<QString> &followed)
{
    return followed.contains(folded(match.teamA)) || followed.contains(folded(match.teamB));
}

bool isStreamed(const UpcomingMatch &match)
{
    return match.streamed || !match.streams.isEmpty();
}

// Followed matches are kept up to the far limit, others only up to the near one, and both only if
// they started after the back limit. The limits themselves are excluded.
QList<AgendaEntry> buildAgenda(const QList<UpcomingMatch> &schedule, const QList<UpcomingMatch> &clanMatches,
                               const QSet<QString> &followed, const QDateTime &now)
{
    const QDateTime from = now.addSecs(-kAgendaBackSecs);
    const QDateTime near = now.addSecs(kAgendaNearSecs);
    const QDateTime far = now.addSecs(kAgendaFarSecs);

    // Merged by id in the order of first appearance; a later match of the same id takes its place.
    QList<UpcomingMatch> merged;
    QMap<QString, qsizetype> indexOf;
    // The clan's matches come second, so their version wins over the schedule's while keeping the
    // schedule's position.
    for (const QList<UpcomingMatch> *list : {&schedule, &clanMatches}) {
        for (const UpcomingMatch &match : *list) {
            const auto found = indexOf.constFind(match.matchId);
            if (found != indexOf.constEnd()) {
                // Stored positions stay valid because merged is only appended to or overwritten in
                // place.
                merged[*found] = match;
            } else {
                indexOf.insert(match.matchId, merged.size());
                merged.append(match);
            }
        }
    }

    QList<AgendaEntry> entries;
    for (const UpcomingMatch &match : merged) {
        if (!(match.startsAt > from && match.startsAt < far))
            continue;
        const bool isOwn = isFollowed(match, followed);
        if (isOwn || match.startsAt < near)
            entries.append({isOwn, match});
    }
    // Earlier starts come first. At the same start a streamed match goes ahead of a followed one
    // that is not streamed; remaining ties keep the merged order.
    std::stable_sort(entries.begin(), entries.end(), [](const AgendaEntry &a, const AgendaEntry &b) {
        if (a.match.startsAt != b.match.startsAt)
            return a.match.startsAt < b.match.startsAt;
        const bool streamedA = isStreamed(a.match);
        const bool streamedB = isStreamed(b.match);
        if (streamedA != streamedB)
            return streamedA;
        return a.followed && !b.followed;
    });
    // Cut only after sorting, so the entries dropped are the last in the final order.
    if (entries.size() > kAgendaSize)
        entries.resize(kAgendaSize);
    return entries;
}

// Applies the same lower limit as buildAgenda to a list built earlier, so matches leave as time
// passes. Order is kept, and nothing new enters.
QList<AgendaEntry> agendaShownAt(const QList<AgendaEntry> &agenda, const QDateTime &now)
{
    const QDateTime from = now.addSecs(-kAgendaBackSecs);
    QList<AgendaEntry> shown;
    for (const AgendaEntry &entry : agenda) {
        if (entry.match.startsAt > from)
            shown.append(entry);
    }
    return shown;
}

// --- Community tops ---

QString communityScopeFor(const QString &leagueName)
{
    // Trimming and upper case make " Legend ii " end in " II" and give "ranked:legend2".
    const QString name = leagueName.trimmed().toUpper();
    if (!name.contains(QLatin1String("LEGEND")))
        return kCompetitiveScope;
    // The space in the suffix matters: without it, "LEGEND III" would also end in "II".
    if (name.endsWith(QLatin1String(" III")))
        return kLegend3Scope;
    if (name.endsWith(QLatin1String(" II")))
        return kLegend2Scope;
    // Reached by "LEGEND I" and by a legend name with no numeral.
    return kLegend1Scope;
}

// Any scope other than the first two gets the third label, so callers should pass only legend
// scopes, as communityTops does.
QString legendLabel(const QString &scope)
{
    if (scope == kLegend1Scope)
        return L10n::tr("Lenda I", "Legend I", "Leyenda I");
    if (scope == kLegend2Scope)
        return L10n::tr("Lenda II", "Legend II", "Leyenda II");
    return L10n::tr("Lenda III", "Legend III", "Leyenda III");
}

// Outside the first legend scope the number is a weekly gain, so 120 reads "+120", while 0 and
// negative values are written without a plus.
QString playerValue(const QString &scope, qint64 trophies)
{
    if (scope == kLegend1Scope || trophies < 1)
        return QString::number(trophies);
    return QLatin1Char('+') + QString::number(trophies);
}

QString starsPerAttackValue(double starsPerAttack)
{
    return Format::dec2(starsPerAttack) + QStringLiteral("\u2605");
}

// Empty only when the scope is missing; a scope without players gives a top with no rows. The
// first three entries are taken in the order given, with their own ranks.
std::optional<CommunityTop> playersTop(const CommunityStats &stats, const QString &scope, const QString &playerTag)
{
    const auto found = stats.scopes.constFind(scope);
    if (found == stats.scopes.constEnd())
        return std::nullopt;
    CommunityTop top;
    top.scope = scope;
    top.kind = QStringLiteral("players");
    top.title = L10n::tr("Top 3", "Top 3", "Top 3") + QStringLiteral(" · ") + legendLabel(scope);
    top.metric = scope == kLegend1Scope ? L10n::tr("Troféus", "Trophies", "Trofeos")
                                        : L10n::tr("Troféus na semana", "Trophies this week", "Trofeos de la semana");
    const QString me = playerTag.isEmpty() ? QString() : tag_form::request(playerTag);
    for (const CommunityPlayerEntry &entry : found->players) {
        if (top.rows.size() == 3)
            break;
        const QString name = entry.name ? entry.name->trimmed() : QString();
        // The first value marks the player's own row, and the check on me keeps a missing tag from
        // marking anything. A missing or blank name is replaced by the tag.
        top.rows.append({!me.isEmpty() && tag_form::request(entry.tag) == me, name.isEmpty() ? entry.tag : name,
                         entry.rank, playerValue(scope, entry.trophies)});
    }
    return top;
}

std::optional<CommunityTop> clansTop(const CommunityStats &stats, const QString &clanTag)
{
    const auto found = stats.scopes.constFind(kCompetitiveScope);
    if (found == stats.scopes.constEnd())
        return std::nullopt;
    CommunityTop top;
    top.scope = kCompetitiveScope;
    top.kind = QStringLiteral("clans");
    top.title = L10n::tr("Top 3 · clãs competitivos", "Top 3 · competitive clans", "Top 3 · clanes competitivos");
    top.metric = L10n::tr("Estrelas por ataque", "Stars per attack", "Estrellas por ataque");
    for (const CommunityClanEntry &entry : found->clans) {
        if (top.rows.size() == 3)
            break;
        // Only the entry's tag is normalised here, so clanTag is expected in the form
        // tag_form::request returns.
        top.rows.append({!clanTag.isEmpty() && clanTag == tag_form::request(entry.tag), entry.name, entry.rank,
                         starsPerAttackValue(entry.starsPerAttack)});
    }
    return top;
}

// Unlike the other tops, this one is also empty when the scope exists but lists no armies.
std::optional<CommunityTop> armiesTop(const CommunityStats &stats, const QString &scope)
{
    const auto found = stats.scopes.constFind(scope);
    if (found == stats.scopes.constEnd() || found->armiesMostUsed.isEmpty())
        return std::nullopt;
    CommunityTop top;
    top.scope = scope;
    top.kind = QStringLiteral("attackers");
    top.title = L10n::tr("Exércitos mais usados", "Most used armies", "Ejércitos más usados") + QStringLiteral(" · ") +
                legendLabel(scope);
    top.metric = QStringLiteral("Hit rate");
    for (const ArmyGroup &group : army_groups::groupArmies(found->armiesMostUsed, true)) {
        if (top.rows.size() == 3)
            break;
        // The rate is a fraction, shown as a whole percentage: 0.456 becomes "46%". No army row is
        // marked as the player's own.
        top.rows.append({false, group.label(), group.rank,
                         QString::number(std::lround(group.threeStarRate() * 100)) + QLatin1Char('%')});
    }
    return top;
}

// Outside the legend leagues the main top is the clan ranking and there is no army top of one's
// own. The last three tops are filled regardless of league, and otherTops later removes those that
// repeat the main scope.
CommunityTops communityTops(const CommunityStats &stats, const QString &leagueName, const QString &playerTag,
                            const QString &clanTag)
{
    const QString scope = communityScopeFor(leagueName);
    CommunityTops tops;
    tops.mainTop = scope == kCompetitiveScope ? clansTop(stats, clanTag) : playersTop(stats, scope, playerTag);
    if (scope != kCompetitiveScope)
        tops.myArmiesTop = armiesTop(stats, scope);
    tops.competitiveClansTop = clansTop(stats, clanTag);
    tops.legendPlayersTop = playersTop(stats, kLegend1Scope, playerTag);
    tops.legendArmiesTop = armiesTop(stats, kLegend1Scope);
    return tops;
}

QList<CommunityTop> myTops(const CommunityTops &tops)
{
    QList<CommunityTop> list;
    for (const auto *top : {&tops.mainTop, &tops.myArmiesTop}) {
        if (*top)
            list.append(**top);
    }
    return list;
}

QList<CommunityTop> otherTops(const CommunityTops &tops)
{
    QList<CommunityTop> list;
    for (const auto *top : {&tops.competitiveClansTop, &tops.legendPlayersTop, &tops.legendArmiesTop}) {
        if (*top && !(tops.mainTop && (*top)->scope == tops.mainTop->scope))
            list.append(**top);
    }
    return list;
}

// --- Band ---

QList<LiveStripWar> otherWars(const QList<LiveStripWar> &wars, const QString &clanTag)
{
    // Without a clan there is nothing to exclude, so every war is returned.
    if (clanTag.isEmpty())
        return wars;
    QList<LiveStripWar> others;
    for (const LiveStripWar &war : wars) {
        // The clan may stand on either side of a war, so both tags are checked.
        if (!sameTag(war.clanTag, clanTag) && !sameTag(war.opponentTag, clanTag))
            others.append(war);
    }
    return others;
}

// Starts from one and stops at three: one other war plus ranked gives 3, and adding the league
// still gives 3.
int bandPerView(int otherWars, bool rankedShown, bool leagueShown)
{
    return std::min(3, 1 + otherWars + (rankedShown ? 1 : 0) + (leagueShown ? 1 : 0));
}

// --- War cards ---

bool isWarState(const QString &state)
{
    const QString s = state.toLower();
    return s == QLatin1String("inwar") || s == QLatin1String("preparation") || s == QLatin1String("warended");
}

bool isInWar(const LiveWar &war)
{
    return war.state.compare(QLatin1String("inwar"), Qt::CaseInsensitive) == 0;
}

bool isPreparationState(const LiveWar &war)
{
    return war.state.compare(QLatin1String("preparation"), Qt::CaseInsensitive) == 0;
}

bool isEndedState(const LiveWar &war)
{
    return war.state.compare(QLatin1String("warended"), Qt::CaseInsensitive) == 0;
}

// Stars decide first and destruction breaks a tie: 30 to 30 with 92.5 against 91.0 is a victory.
WarOutcome warOutcome(const LiveWar &war)
{
    qint64 diff = war.clan.stars - war.opponent.stars;
    if (diff == 0) {
        const double d = war.clan.destructionPercentage - war.opponent.destructionPercentage;
        // Only the sign is kept, since storing a lead of 0.4 directly in the integer would cut it
        // to 0 and read as a draw.
        diff = d > 0 ? 1 : (d < 0 ? -1 : 0);
    }
    return diff > 0 ? WarOutcome::victory : (diff < 0 ? WarOutcome::defeat : WarOutcome::draw);
}

QString warOutcomeText(WarOutcome outcome)
{
    switch (outcome) {
    case WarOutcome::victory:
        return L10n::tr("Vitória", "Victory", "Victoria");
    case WarOutcome::defeat:
        return L10n::tr("Derrota", "Defeat", "Derrota");
    case WarOutcome::draw:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enumerators.
        break;
    }
    return L10n::tr("Empate", "Draw", "Empate");
}

qint64 attacksPerMember(const LiveWar &war)
{
    if (war.isLeague())
        return 1;
    // At least one, so a war that reports 0 attacks per member still counts one each.
    return std::max<qint64>(1, war.attacksPerMember);
}

// A returned value is at least 1. No attacks left, a player outside the clan's side, an empty tag
// and a war in preparation or ended all give no value.
std::optional<qint64> attacksLeft(const LiveWar &war, const QString &playerTag)
{
    if (isPreparationState(war) || isEndedState(war) || playerTag.isEmpty())
        return std::nullopt;
    const LiveMember *member = playerIn(war, playerTag);
    if (!member)
        return std::nullopt;
    const qint64 left = attacksPerMember(war) - member->attacks.size();
    if (left > 0)
        return left;
    return std::nullopt;
}

std::optional<PendingAttacks> clanPending(const LiveWar &war)
{
    if (isPreparationState(war) || isEndedState(war) || war.clan.members.isEmpty())
        return std::nullopt;
    const qint64 perMember = attacksPerMember(war);
    PendingAttacks pending;
    // Clamped per member, so one with more attacks than the allowance does not hide another's
    // missing ones. Fifteen members with two each and 20 used within the limit give 10 left of 30.
    for (const LiveMember &member : war.clan.members)
        pending.left += std::max<qint64>(0, perMember - member.attacks.size());
    pending.total = perMember * war.clan.members.size();
    // Unlike attacksLeft, a clan that has used everything still gets a value, with left at 0.
    return pending;
}

QString whenLabel(const QDateTime &start, const QDateTime &now)
{
    if (start <= now)
        return L10n::tr("Agora", "Now", "Ahora");
    // Counts local calendar days, not 24-hour spans: at 23:30, a start at 00:30 is already
    // tomorrow.
    const qint64 days = now.toLocalTime().date().daysTo(start.toLocalTime().date());
    if (days == 0)
        return L10n::tr("Hoje", "Today", "Hoy");
    if (days == 1)
        return L10n::tr("Amanhã", "Tomorrow", "Mañana");
    return Format::dateShort(start.toLocalTime());
}

std::optional<QDateTime> warTime(const LiveWar &war)
{
    // Preparation counts towards the start; any other state, even an unknown one, uses the end.
    return isPreparationState(war) ? war.startTime : war.endTime;
}

// --- Widget requests ---

WidgetStep widgetStep(const QString &request, bool hasPlayer, bool hasClan, bool profileLoaded, bool hasLiveWar)
{
    // The player may still arrive, so a ranked request waits and is not dropped.
    if (request == QLatin1String("ranked"))
        return hasPlayer ? WidgetStep::openRanked : WidgetStep::wait;
    if (request == QLatin1String("cwl") || request == QLatin1String("war")) {
        // A missing clan is conclusive only once the profile has loaded; until then the request is
        // held.
        if (!hasClan)
            return profileLoaded ? WidgetStep::drop : WidgetStep::wait;
        if (request == QLatin1String("cwl"))
            return WidgetStep::openLeague;
        // Unlike the league request, a war request needs a live war to open and is dropped without
        // one.
        return hasLiveWar ? WidgetStep::openWar : WidgetStep::drop;
    }
    return WidgetStep::drop;
}

} // namespace now_rules
