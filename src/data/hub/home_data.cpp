/*
 * Turns a clan or player summary, plus an optional profile, into a filled HomeData, and later
 * answers questions about the result. Both builders resolve the name first, because the saved-tag
 * stores and the scouting entry reuse it, then work out the header texts and chips, convert the
 * metrics and turn recent wars into lines. They write to the saved-tag stores as they go when
 * those are passed in, so a build can have effects beyond its return value. The summary is kept in
 * the result because delta() and tripleRate() read it again, looking at the clan summary before
 * the player one.
 */
#include "data/hub/home_data.h"

#include "core/l10n.h"
#include "data/engines/member_scouting.h"
#include "data/engines/player_metrics.h"
#include "data/hub/hub_data.h"
#include "state/saved_tags_state.h"
#include "state/tag_item.h"

namespace {

// A template because clan and player metrics are separate types that both have wars and attacks. A
// period that is present but has zero of both counts as absent, so nothing gets compared against
// an empty period. True also implies that the optional is set, which the builders rely on when
// they dereference it right after.
template <typename Metrics>
bool holdsWarOrAttack(const std::optional<Metrics> &m)
{
    return m && (m->wars > 0 || m->attacks > 0);
}

// Plain digits without group separators, whatever the locale: 12500 gives "12500". Returning a
// string also matters where two values go into one arg() call, since arg() with two numbers would
// read the second as a field width.
QString num(qint64 n)
{
    return QString::number(n);
}

// The profile's name wins over the summary's, and the tag is the last resort. The tag is returned
// unchecked, so the result can still be empty; callers test for that before they store the name.
QString firstNonEmpty(const std::optional<QString> &profileName, const QString &summaryName, const QString &tag)
{
    if (profileName && !profileName->isEmpty())
        return *profileName;
    if (!summaryName.isEmpty())
        return summaryName;
    return tag;
}

QList<HomeChip> groupChips(int clans, const ClanSummary &summary)
{
    QList<HomeChip> chips;
    // Texts come in the order Portuguese, English, Spanish. The number is filled in after the
    // language is picked, so each variant needs its own %1.
    chips.append({HomeChipIcon::network, L10n::tr(QStringLiteral("%1 clãs sob gestão"),
                                                  QStringLiteral("%1 clans managed"),
                                                  QStringLiteral("%1 clanes gestionados"))
                                             .arg(clans)});
    chips.append({HomeChipIcon::people, L10n::tr(QStringLiteral("%1 jogadores no total"),
                                                 QStringLiteral("%1 total players"),
                                                 QStringLiteral("%1 jugadores en total"))
                                            .arg(summary.scouting.size())});
    if (summary.metrics.wins > 0)
        chips.append({HomeChipIcon::medal, L10n::tr(QStringLiteral("%1 vitórias combinadas"),
                                                    QStringLiteral("%1 combined wins"),
                                                    QStringLiteral("%1 victorias combinadas"))
                                               .arg(num(summary.metrics.wins))});
    return chips;
}

// The league arrives already filtered by buildClan, which leaves it unset for unranked clans.
// Counts of zero get no chip, so a sparse profile gives a short list rather than a row of zeros.
QList<HomeChip> clanChips(const std::optional<QString> &league, const std::optional<ClanProfile> &profile)
{
    QList<HomeChip> chips;
    if (league)
        chips.append({HomeChipIcon::trophy, *league});
    if (!profile)
        return chips;
    if (profile->isWarLogPublic == false)
        chips.append({HomeChipIcon::lock, L10n::tr("registro privado · só liga", "private log · league only",
                                                   "registro privado · solo liga")});
    if (profile->members > 0)
        chips.append({HomeChipIcon::people, L10n::tr(QStringLiteral("%1/50 membros no clã"),
                                                     QStringLiteral("%1/50 clan members"),
                                                     QStringLiteral("%1/50 miembros del clan"))
                                                .arg(num(profile->members))});
    if (profile->warWins > 0)
        chips.append({HomeChipIcon::medal, L10n::tr(QStringLiteral("%1 vitórias em guerra"),
                                                    QStringLiteral("%1 war wins"),
                                                    QStringLiteral("%1 victorias en guerra"))
                                               .arg(num(profile->warWins))});
    if (profile->warWinStreak > 0)
        chips.append({HomeChipIcon::flame, L10n::tr(QStringLiteral("Sequência: %1W"), QStringLiteral("Streak: %1W"),
                                                    QStringLiteral("Racha: %1W"))
                                               .arg(num(profile->warWinStreak))});
    return chips;
}

QList<HomeChip> playerChips(const PlayerProfile &p)
{
    QList<HomeChip> chips;
    if (!p.leagueName.isEmpty())
        chips.append({HomeChipIcon::trophy, p.leagueName});
    // Without a recorded best, only the current count is shown. With 5200 trophies and a best of 0
    // the chip reads "5200 trophies"; with a best of 5600 it reads "5200 trophies (Best: 5600)".
    if (p.bestTrophies < 1)
        chips.append({HomeChipIcon::medal, L10n::tr(QStringLiteral("%1 troféus"), QStringLiteral("%1 trophies"),
                                                    QStringLiteral("%1 trofeos"))
                                               .arg(num(p.trophies))});
    else
        chips.append({HomeChipIcon::medal, L10n::tr(QStringLiteral("%1 troféus (Recorde: %2)"),
                                                    QStringLiteral("%1 trophies (Best: %2)"),
                                                    QStringLiteral("%1 trofeos (Récord: %2)"))
                                               .arg(num(p.trophies), num(p.bestTrophies))});
    if (p.warStars > 0)
        chips.append({HomeChipIcon::star, L10n::tr(QStringLiteral("%1 ★ de guerra"), QStringLiteral("%1 ★ war stars"),
                                                   QStringLiteral("%1 ★ de guerra"))
                                              .arg(num(p.warStars))});
    if (p.expLevel > 0)
        chips.append({HomeChipIcon::bolt, L10n::tr(QStringLiteral("XP Nv. %1"), QStringLiteral("XP Lv. %1"),
                                                   QStringLiteral("XP Nv. %1"))
                                              .arg(num(p.expLevel))});
    // One nonzero side is enough to show both, so 0 given and 50 received reads "Donated: 0 / Rec:
    // 50".
    if (p.donations > 0 || p.donationsReceived > 0)
        chips.append({HomeChipIcon::upDown, L10n::tr(QStringLiteral("Doações: %1 / Rec: %2"),
                                                     QStringLiteral("Donated: %1 / Rec: %2"),
                                                     QStringLiteral("Donaciones: %1 / Rec: %2"))
                                                .arg(num(p.donations), num(p.donationsReceived))});
    return chips;
}

// A known clan name takes precedence over the scope, giving for example "Name (Lv. 12) · role",
// with level and role left out when the profile lacks them. The scope text needs at least two
// clans; a scope of one falls through to the "No clan" text.
QString playerSubtitle(const QString &clanName, const std::optional<PlayerProfile> &profile,
                       const std::optional<QStringList> &scope)
{
    if (!clanName.isEmpty()) {
        QString line = clanName;
        if (profile && profile->clanLevel >= 1)
            line += L10n::tr(QStringLiteral(" (Nv. %1)"), QStringLiteral(" (Lv. %1)"), QStringLiteral(" (Nv. %1)"))
                        .arg(num(profile->clanLevel));
        if (profile && !profile->role.isEmpty())
            line += QStringLiteral(" · ") + profile->roleLabel();
        return line;
    }
    if (scope && scope->size() >= 2)
        return L10n::tr(QStringLiteral("%1 clãs selecionados no filtro"), QStringLiteral("%1 clans selected in filter"),
                        QStringLiteral("%1 clanes seleccionados en el filtro"))
            .arg(scope->size());
    return L10n::tr("Sem clã", "No clan", "Sin clan");
}

} // namespace

std::optional<double> HomeData::delta(HubMetric metric) const
{
    // The clan summary decides alone when it is set; the player summary is consulted only without
    // one.
    const bool compared = clanSummary ? holdsWarOrAttack(clanSummary->compareMetrics)
                                      : playerSummary && holdsWarOrAttack(playerSummary->compareMetrics);
    if (!compared || !compareMetrics)
        return std::nullopt;
    // find() gives null for a metric the map lacks, which must not be mistaken for a value of 0.
    const double *now = metrics.find(metric);
    const double *before = compareMetrics->find(metric);
    if (!now || !before)
        return std::nullopt;
    // Each value is normalised before subtracting, so normalised values of 0.6 now and 0.5 before
    // give 0.1; a positive result means the normalised value rose.
    return metric.normalize(*now) - metric.normalize(*before);
}

triple_rate::TripleRate HomeData::tripleRate() const
{
    if (clanSummary)
        return triple_rate::TripleRate::ofClan(*clanSummary);
    if (playerSummary)
        return triple_rate::TripleRate::ofPlayer(*playerSummary);
    return {};
}

namespace home_data {

HomeData buildClan(const QString &tag, const ClanSummary &summary, const std::optional<ClanProfile> &profile,
                   const std::optional<QStringList> &scope, SavedTagsState *clans, SavedTagsState *players)
{
    HomeData d;
    d.tag = summary.tag;
    // A scope holding a single clan is still shown as that clan, with its profile; only two or
    // more make a group, whose subtitle, avatar and league icon stay empty.
    const bool group = scope && scope->size() >= 2;
    if (group) {
        const int n = int(scope->size());
        d.name = L10n::tr(QStringLiteral("%1 Clãs Agrupados"), QStringLiteral("%1 Grouped Clans"),
                          QStringLiteral("%1 Clanes Agrupados"))
                     .arg(n);
        d.levelLabel =
            L10n::tr(QStringLiteral("%1 Clãs"), QStringLiteral("%1 Clans"), QStringLiteral("%1 Clanes")).arg(n);
        d.chips = groupChips(n, summary);
    } else {
        d.name = firstNonEmpty(profile ? std::optional<QString>(profile->name) : std::nullopt, summary.name,
                               summary.tag.isEmpty() ? tag : summary.tag);
        // The store is keyed by the requested tag, not by summary.tag, and an empty name is never
        // written over a saved one.
        if (clans && !d.name.isEmpty())
            clans->updateMetadata(tag, d.name);
        // Stays unset for an empty or "unranked" league in any letter case, which drops the league
        // chip, icon and subtitle together.
        std::optional<QString> league;
        if (profile && !profile->warLeagueName.isEmpty() &&
            profile->warLeagueName.compare(QLatin1String("unranked"), Qt::CaseInsensitive) != 0)
            league = profile->warLeagueName;
        if (profile && profile->clanLevel >= 1)
            d.levelLabel =
                L10n::tr(QStringLiteral("NV %1"), QStringLiteral("LV %1"), QStringLiteral("NV %1"))
                    .arg(num(profile->clanLevel));
        if (profile)
            d.avatarUrl = profile->badgeUrl;
        if (league && profile)
            d.leagueIconUrl = profile->warLeagueIconUrl;
        d.chips = clanChips(league, profile);
        d.subtitle = league.value_or(QString());
    }
    // A group's members carry no clan; an empty clan name keeps the saved one.
    if (players && !summary.scouting.isEmpty())
        players->syncRosterFromClan(summary.scouting, group ? QString() : d.name);
    d.metrics = hub_data::clanMetrics(summary.metrics);
    if (holdsWarOrAttack(summary.compareMetrics))
        d.compareMetrics = hub_data::clanMetrics(*summary.compareMetrics);
    // Keeps the summary's order. WarLine takes the player war before the clan war, so the empty
    // slot comes first here and last in buildPlayer.
    for (const RecentClanWar &war : summary.recentWars)
        d.warLines.append(WarLine{war.date, war.modality, std::nullopt, war});
    d.clanSummary = summary;
    return d;
}

HomeData buildPlayer(const QString &tag, const PlayerSummary &summary,
                     const std::optional<PlayerProfile> &profile, const std::optional<QStringList> &scope,
                     SavedTagsState *players)
{
    HomeData d;
    d.tag = summary.tag;
    // The profile's level counts only from 1 up; a profile with 0 and a summary with 14 gives 14.
    // The result feeds the store, the scouting entry and the label, so all three agree.
    const qint64 townHall =
        profile && profile->townHallLevel >= 1 ? profile->townHallLevel : summary.townhallLevel;
    const QString clanName = player_metrics::currentClanName(profile, summary.clanName);
    d.name = firstNonEmpty(profile ? std::optional<QString>(profile->name) : std::nullopt, summary.name,
                           summary.tag.isEmpty() ? tag : summary.tag);
    if (players && !d.name.isEmpty())
        players->updateMetadata(tag, d.name, clanName, int(townHall));
    // Must follow the name and town hall steps above, since it takes the resolved values rather
    // than the summary's own.
    d.scouting = member_scouting::buildScoutingForPlayerSummary(summary, d.name, townHall);
    d.subtitle = playerSubtitle(clanName, profile, scope);
    if (townHall >= 1)
        d.levelLabel =
            L10n::tr(QStringLiteral("CV %1"), QStringLiteral("TH %1"), QStringLiteral("AH %1")).arg(num(townHall));
    if (profile) {
        // The clan badge stands in when the profile has no league icon.
        d.avatarUrl = profile->leagueIconUrl ? profile->leagueIconUrl : profile->clanBadgeUrl;
        d.chips = playerChips(*profile);
    }
    d.metrics = hub_data::playerMetrics(summary.metrics);
    if (holdsWarOrAttack(summary.compareMetrics))
        d.compareMetrics = hub_data::playerMetrics(*summary.compareMetrics);
    for (const RecentPlayerWar &war : summary.recentWars)
        d.warLines.append(WarLine{war.date, war.modality, war, std::nullopt});
    d.playerSummary = summary;
    return d;
}

} // namespace home_data
