/*
 * Builds what the war recap's cards show from a clan war and the player's own war. Free functions
 * derive results, texts, tones and member orders from their arguments; WarRecapScreenState holds
 * both wars and the page index and decides which cards exist. That choice rests on the standout:
 * without one, the standout and roster cards drop out. cards() and cardCount() must agree on it,
 * because page() and go() keep the index within cardCount().
 */
#include "services/hub/war_recap_model.h"

#include "core/format.h"
#include "core/l10n.h"
#include "data/engines/tolerance.h"
#include "data/models/war_outcome.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace war_recap_screen {

namespace {

// standoutOrder() and rosterOrder() both start from this list, so neither ranks a member without
// attacks.
QList<ClanWarMemberPerformance> recapAttackers(const QList<ClanWarMemberPerformance> &members)
{
    QList<ClanWarMemberPerformance> out;
    for (const ClanWarMemberPerformance &m : members) {
        if (m.attacks > 0)
            out.append(m);
    }
    return out;
}

QString recapPositionWord()
{
    const QString lang = L10n::lang();
    if (lang == QLatin1String("es"))
        return QStringLiteral("en");
    if (lang == QLatin1String("en"))
        return QStringLiteral("on");
    return QStringLiteral("na");
}

} // namespace

RecapResult recapResultOf(const RecentClanWar &war)
{
    war_outcome::Rules rules;
    rules.trim = false;
    switch (war_outcome::read(war, rules)) {
    case war_outcome::Outcome::win:
        return RecapResult::win;
    case war_outcome::Outcome::loss:
        return RecapResult::loss;
    case war_outcome::Outcome::draw:
        return RecapResult::draw;
    // Pending and unrecognised wars both end as unknown, which recapResultLabel() words as plain
    // "War" and recapResultTone() shows dim.
    case war_outcome::Outcome::pending:
    case war_outcome::Outcome::unknown:
        break;
    }
    return RecapResult::unknown;
}

QString recapResultLabel(RecapResult result)
{
    switch (result) {
    case RecapResult::win:
        return L10n::tr("Vitória", "Victory", "Victoria");
    case RecapResult::loss:
        return L10n::tr("Derrota", "Defeat", "Derrota");
    case RecapResult::draw:
        return L10n::tr("Empate", "Draw", "Empate");
    case RecapResult::unknown:
        break;
    }
    return L10n::tr("Guerra", "War", "Guerra");
}

HubTone recapResultTone(RecapResult result)
{
    switch (result) {
    case RecapResult::win:
        return HubTone::accent;
    case RecapResult::loss:
        return HubTone::bad;
    case RecapResult::draw:
    case RecapResult::unknown:
        break;
    }
    return HubTone::dim;
}

// Ranks by stars, then destruction bucket, then shorter time, and keeps the input order on a full
// tie. Destruction of 100, 80 and 80 gives buckets 0, 1 and 1, so with equal stars the two at 80
// are decided by time.
QList<ClanWarMemberPerformance> standoutOrder(const QList<ClanWarMemberPerformance> &members)
{
    QList<ClanWarMemberPerformance> list = recapAttackers(members);
    // A comparator that treats near values as equal is not a strict weak ordering, so the
    // destruction values are first put into buckets: sorted exactly, a value within the tolerance
    // of the one before joins its bucket. The final sort then compares plain integers.
    std::vector<int> byDestruction(size_t(list.size()));
    std::iota(byDestruction.begin(), byDestruction.end(), 0);
    std::stable_sort(byDestruction.begin(), byDestruction.end(),
                     [&](int a, int b) { return list[a].destruction > list[b].destruction; });
    std::vector<int> bucket(size_t(list.size()), 0);
    int current = 0;
    // Neighbours are compared, not the bucket's first value, so a chain of close values shares one
    // bucket even if its ends lie further apart than the tolerance. The loop starts at 1: the top
    // value stays in bucket 0, and an empty list skips it.
    for (size_t k = 1; k < byDestruction.size(); ++k) {
        if (tolerance::gt(list[byDestruction[k - 1]].destruction, list[byDestruction[k]].destruction))
            ++current;
        bucket[size_t(byDestruction[k])] = current;
    }
    std::vector<int> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (list[a].stars != list[b].stars)
            return list[a].stars > list[b].stars;
        // A lower bucket number means more destruction, hence the < where stars use >.
        if (bucket[size_t(a)] != bucket[size_t(b)])
            return bucket[size_t(a)] < bucket[size_t(b)];
        return list[a].durationSeconds < list[b].durationSeconds;
    });
    QList<ClanWarMemberPerformance> out;
    out.reserve(list.size());
    for (int i : order)
        out.append(list[i]);
    return out;
}

std::optional<ClanWarMemberPerformance> recapStandout(const RecentClanWar &war)
{
    const QList<ClanWarMemberPerformance> order = standoutOrder(war.members);
    if (order.isEmpty())
        return std::nullopt;
    return order.first();
}

// Compares destruction exactly and leaves time out, so its first member can differ from
// recapStandout(). Equal members keep their order from the war.
QList<ClanWarMemberPerformance> rosterOrder(const QList<ClanWarMemberPerformance> &members)
{
    QList<ClanWarMemberPerformance> list = recapAttackers(members);
    std::stable_sort(list.begin(), list.end(), [](const ClanWarMemberPerformance &a, const ClanWarMemberPerformance &b) {
        if (a.stars != b.stars)
            return a.stars > b.stars;
        return a.destruction > b.destruction;
    });
    return list;
}

QString formatLine(qint64 teamSize, const QString &modality)
{
    const QString size = QString::number(teamSize);
    // "ESPORT" and "esport" both become "Esport"; with a team size of 15 the line reads "15v15 ·
    // Esport".
    const QString mode = modality.isEmpty() ? QString() : modality.left(1).toUpper() + modality.mid(1).toLower();
    return size + QLatin1Char('v') + size + QStringLiteral(" · ") + mode;
}

int starsPerAttack(qint64 stars, qint64 attacks)
{
    if (attacks <= 0)
        return 0;
    // Rounds to the nearest star, halves up: 5 stars in 2 attacks are 2.5 and give 3, while 4 in 3
    // give 1. The early return above also prevents a division by zero.
    const double perAttack = std::round(double(stars) / double(attacks));
    return int(std::clamp(perAttack, 0.0, 3.0));
}

QString initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Cuts at the first grapheme boundary, since one visible character can span several QChars,
    // such as an emoji or a letter with a combining accent. Without a positive boundary it falls
    // back to one QChar.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

bool sameTag(const QString &a, const QString &b)
{
    // Copies, because remove() edits in place. "#abc1" equals "ABC1", and two empty tags are equal
    // too.
    QString x = a;
    QString y = b;
    return x.remove(QLatin1Char('#')).toUpper() == y.remove(QLatin1Char('#')).toUpper();
}

HubTone starsTone(int count)
{
    if (count >= 3)
        return HubTone::good;
    if (count == 2)
        return HubTone::accent;
    return HubTone::bad;
}

QString ownSideName(const RecentClanWar &war)
{
    const QString name = war.clanName.trimmed();
    return name.isEmpty() ? L10n::tr("Seu clã", "Your clan", "Tu clan") : name;
}

QString opponentSideName(const RecentClanWar &war)
{
    const QString name = war.opponentName.trimmed();
    return name.isEmpty() ? L10n::tr("Oponente", "Opponent", "Oponente") : name;
}

QString headerSubtitle(const RecentClanWar &clanWar, const RecentPlayerWar &playerWar)
{
    QString clan = clanWar.clanName.trimmed();
    // The player war's clan name steps in when the clan war has none; if both are empty the date
    // stands alone.
    if (clan.isEmpty())
        clan = playerWar.clanName;
    QStringList parts;
    if (!clan.isEmpty())
        parts.append(clan);
    parts.append(Format::dateShort(playerWar.date));
    return parts.join(QStringLiteral(" · "));
}

ResultStat resultSecondStat(const RecentClanWar &war)
{
    int all = 0;
    int triples = 0;
    // Counts single attacks, not members: 3 members with 2 detailed attacks each, 4 of those with
    // 3 stars, give "4 of 6". Without details the stat falls back to hitRate.
    for (const ClanWarMemberPerformance &m : war.members) {
        for (const WarAttackDetail &a : m.attackDetails) {
            ++all;
            if (a.stars >= 3)
                ++triples;
        }
    }
    if (all > 0) {
        const QString of = L10n::tr(" de ", " of ", " de ");
        return {QString::number(triples) + of + QString::number(all),
                L10n::tr("ataques com 3★", "3★ attacks", "ataques con 3★")};
    }
    // The recap's clan war comes from the live data, whose star efficiency is on the 0–100 scale.
    return {Format::percent(war.hitRate),
            L10n::tr("aproveitamento de estrelas", "star efficiency", "aprovechamiento")};
}

QString destructionLabel(const RecentClanWar &war)
{
    const QString pct = Format::percent(war.opponentDestruction);
    return L10n::tr("destruição · %1 deles", "destruction · %1 theirs", "destrucción · %1 de ellos").arg(pct);
}

QString standoutSentence(const ClanWarMemberPerformance &member)
{
    const QString word = member.attacks == 1 ? L10n::tr("ataque", "attack", "ataque")
                                             : L10n::tr("ataques", "attacks", "ataques");
    // The multi-argument arg() fills the places in one pass, so a percent sign in an inserted text
    // is not taken for a placeholder.
    return L10n::tr("%1 estrelas em %2 %3, com %4 de destruição.", "%1 stars in %2 %3, with %4 destruction.",
                    "%1 estrellas en %2 %3, con %4 de destrucción.")
        .arg(QString::number(member.stars), QString::number(member.attacks), word,
             Format::percent(member.destruction));
}

QString standoutCaption(const ClanWarMemberPerformance &member)
{
    const QString position = QLatin1Char('#') + QString::number(member.mapPosition);
    // A town hall below 1 is treated as unknown: level 15 at position 3 gives "TH 15 · #3", level
    // 0 just "#3".
    if (member.townhallLevel < 1)
        return position;
    return L10n::tr("CV", "TH", "AH") + QLatin1Char(' ') + QString::number(member.townhallLevel) +
           QStringLiteral(" · ") + position;
}

QString attackLine(const WarAttackDetail &attack)
{
    QStringList parts{Format::percent(attack.destructionPercentage)};
    // A time or map position of zero or less drops out of the line; the percentage stays even at
    // 0.
    if (attack.duration > 0)
        parts.append(Format::duration(double(attack.duration)));
    if (attack.defenderMapPosition > 0)
        parts.append(recapPositionWord() + QStringLiteral(" #") + QString::number(attack.defenderMapPosition));
    return parts.join(QStringLiteral(" · "));
}

QString rosterCount(int attackers)
{
    return L10n::tr("%1 jogadores atacaram", "%1 players attacked", "%1 jugadores atacaron").arg(attackers);
}

} // namespace war_recap_screen

WarRecapScreenState::WarRecapScreenState(RecentClanWar clanWar, QString playerName, QString playerTag,
                                         RecentPlayerWar playerWar)
    : m_clanWar(std::move(clanWar)), m_playerName(std::move(playerName)), m_playerTag(std::move(playerTag)),
      m_playerWar(std::move(playerWar))
{
}

QList<RecapCardEntry> WarRecapScreenState::cards() const
{
    // Evaluated once for both optional cards, so they come and go together: result, standout, you,
    // roster, or just result and you.
    const bool hasStandout = standout().has_value();
    QList<RecapCardEntry> out;
    out.append({RecapCardKind::result, L10n::tr("Resultado", "Result", "Resultado"),
                war_recap_screen::recapResultTone(result())});
    if (hasStandout)
        out.append({RecapCardKind::standout, L10n::tr("Destaque", "Standout", "Destacado"), HubTone::accent});
    out.append({RecapCardKind::you, L10n::tr("Sua guerra", "Your war", "Tu guerra"), HubTone::info});
    if (hasStandout)
        out.append({RecapCardKind::roster, L10n::tr("Elenco", "Roster", "Plantilla"), HubTone::good});
    return out;
}

int WarRecapScreenState::cardCount() const
{
    // 4 and 2 are the lengths of the list cards() builds; adding a card there means changing them
    // here.
    return standout() ? 4 : 2;
}

bool WarRecapScreenState::standoutIsYou() const
{
    const auto member = standout();
    return member && same(member->tag, m_playerTag);
}

int WarRecapScreenState::page() const
{
    // cardCount() is at least 2, so the upper bound stays above the lower one, as clamp requires.
    return std::clamp(m_page, 0, cardCount() - 1);
}

bool WarRecapScreenState::go(int i)
{
    const int next = std::clamp(i, 0, cardCount() - 1);
    // Compared after clamping: with 4 cards on page 3, go(9) stays at 3 and returns false.
    const bool changed = next != page();
    m_page = next;
    return changed;
}
